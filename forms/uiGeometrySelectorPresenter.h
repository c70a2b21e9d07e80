// The geometry selector without its window: which controls are open to the user, the layer rows
// with their check marks, and the live selection of the vectors the filter passes, with the
// message that counts them.
#pragma once
#include <string>
#include <vector>

class vcViewHost;
class vcCadLayer;
class vcGeometryFilter;

class uiGeometrySelectorPresenter {
public:
    static constexpr int TemplateId = 625;
    static constexpr unsigned IdsNothingSelectable = 806;
    static constexpr unsigned IdsSelected = 807;
    static constexpr unsigned IdsLayerColumn = 478;
    // Row pictures, as the layer panel's: visible, hidden, locked and visible, locked and hidden.
    enum Image { ImageVisible = 1, ImageHidden = 2, ImageLockedVisible = 3, ImageLockedHidden = 4 };

    struct Enabling {
        bool selectOpen = false;    // 1945
        bool shapeChoice = false;   // 1963, 1964
        bool anyDiameter = false;   // 1947
        bool toolDiameter = false;  // 1948
        bool givenDiameter = false; // 1949
        bool diameterFields = false;  // 1950 to 1955
        bool layerChoice = false;   // 1943, 1961, 1962
        bool layerList = false;     // 1190
    };
    struct LayerRow {
        vcCadLayer* layer = nullptr;
        std::wstring name;
        int image = ImageVisible;
        bool checked = false;
    };

    // The filter stays the caller's; the selection is made in the job (none: nothing is).
    uiGeometrySelectorPresenter(vcGeometryFilter& filter, bool offerOption, vcViewHost* job);

    vcGeometryFilter& GetFilter() const { return m_filter; }
    bool IsOptionOffered() const { return m_offerOption; }

    Enabling GetEnabling() const;
    // Every layer but the system layers, in the document's order.
    std::vector<LayerRow> GetLayerRows() const;
    // A layer's check changed in the list: the filter's names follow (case kept, exact match for
    // removal). False, changing nothing, for a hidden layer.
    bool SetLayerChecked(vcCadLayer* layer, bool checked);

    // Selects what the filter passes (after clearing the selection) and answers the message; the
    // option check box is open only while the filter can select anything.
    std::wstring UpdateSelection();
    bool IsOptionEnabled() const { return m_optionEnabled; }
    int GetSelectedCount() const { return m_selected; }

    // Where the dialog was last closed, for the run of the program (sides of 0: nowhere yet).
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static Rect lastRect;

private:
    vcGeometryFilter& m_filter;
    bool m_offerOption;
    vcViewHost* m_doc;
    bool m_optionEnabled = false;
    int m_selected = 0;
};
