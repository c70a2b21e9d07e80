// What the options dialog edits: its own copy of the program options, read when it opens,
// written back through the setters when it closes (however it closes), and the list of grid
// items built from string ids.
#pragma once
#include <variant>
#include <vector>

class BramlexOptionsModel {
public:
    BramlexOptionsModel() { ReadOptions(); }

    // Copies every option into the fields.
    void ReadOptions();
    // Writes every field through its setter, in the program's order (the time limit is clamped
    // by its setter).
    void ApplyOptions() const;
    // ResetAppDefaults (written at once), then the fields read again.
    void Reset();

    enum class Kind { Bool, Colour, Number };
    struct Item {
        unsigned category;     // string id
        unsigned caption;      // string id
        Kind kind;
        unsigned description;  // string id
        std::variant<bool BramlexOptionsModel::*, unsigned BramlexOptionsModel::*, int BramlexOptionsModel::*> field;
    };
    // The grid's items in order, each bound to a field of this model.
    static const std::vector<Item>& Items();
    // Categories shown, in order (the last one has no items).
    static constexpr unsigned Categories[] = {728, 737, 738, 739};
    static constexpr unsigned TrueText = 716;
    static constexpr unsigned FalseText = 717;

    bool preserveTabs = false;
    bool preserveDialogs = false;
    bool preserveViews = false;
    bool showSplash = true;
    bool shadedBackground = true;
    unsigned topColour = 0;
    unsigned bottomColour = 0;
    bool drawOrigin = false;
    bool printShaded = false;
    bool swapTo3d = true;
    bool createPreviews = true;
    unsigned previewColour = 0;
    bool opsVisibleWithPreview = false;
    int timeout = 60;
};
