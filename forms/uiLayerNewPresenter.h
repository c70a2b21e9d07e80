// The new-layer dialog without its window: the proposed name, the checks of OK and the creation of
// the layer with its undo state. Also the name rules the layer forms share: names are compared
// with case ignored and trimmed of white space at both ends.
#pragma once
#include <cstdint>
#include <string>

class BramlexCadDoc;
class vcCadLayer;
class vcCadLayerManager;

// The layer whose name reads as name (utSameName: every letter's case ignored, Unicode forms made
// one); null when none (or the name is empty).
vcCadLayer* uiFindLayerNamedNoCase(const vcCadLayerManager& layers, const std::wstring& name);
// The text without white space at either end.
std::wstring uiTrimLayerName(const std::wstring& text);

class uiLayerNewPresenter {
public:
    static constexpr int TemplateId = 420;
    static constexpr unsigned IdsEmptyName = 453;
    static constexpr unsigned IdsNameUsed = 454;
    static constexpr unsigned IdsWhite = 455;
    static constexpr int KindCreate = 457;
    static constexpr unsigned IdsNameFormat = 463;
    static constexpr uint32_t White = 0xFFFFFF;
    // The most numbered names tried.
    static constexpr int MaxNumber = 100;

    uiLayerNewPresenter(BramlexCadDoc* doc, bool makeActive);

    // The first of the names string 463 makes from 1 to 100 that no layer has (case ignored);
    // empty without a document, without a usable format, or when all are taken.
    static std::wstring MakeUniqueLayerName(BramlexCadDoc* doc);

    BramlexCadDoc* GetDocument() const { return m_doc; }
    const std::wstring& GetProposedName() const { return m_proposedName; }
    bool GetProposedMakeActive() const { return m_proposedMakeActive; }

    // What the dialog's controls hold: the name as typed, the colour (Windows value, red in the low
    // byte), whether the layer is visible and whether it becomes the active layer.
    std::wstring name;
    uint32_t colour = 0;
    bool visible = true;
    bool makeActive = true;

    // Checks the name and the colour (a message and false when they do not do), then adds the
    // layer at the end with its undo state. True: the dialog ends.
    bool OnOK();
    // The layer OK made, or null.
    vcCadLayer* GetCreatedLayer() const { return m_created; }

private:
    BramlexCadDoc* m_doc;
    std::wstring m_proposedName;
    bool m_proposedMakeActive;
    vcCadLayer* m_created = nullptr;
};
