/*
 * Proposes a free name for a new layer, checks what the user settled on and creates the layer with
 * its undo state. The proposal and the check in OnOK share one case-blind lookup, so a proposed
 * name is refused only if it was taken in the meantime. OnOK does its checks before it touches the
 * layer list, so a refusal leaves the document as it was.
 */
#include "forms/uiLayerNewPresenter.h"

#include <cwctype>
#include <memory>

#include "document/BramlexCadDoc.h"
#include "drawing/umLayerUndoRedoState.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "forms/uiNoticeStyle.h"
#include "util/utMessageBox.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"

vcCadLayer* uiFindLayerNamedNoCase(const vcCadLayerManager& layers, const std::wstring& name)
{
    if (name.empty())
        return nullptr;
    for (vcCadLayer* layer : layers.GetLayers())
        if (utSameName(layer->GetName(), name))
            return layer;
    return nullptr;
}

std::wstring uiTrimLayerName(const std::wstring& text)
{
    // The kept text is the half-open range from first to last. For two spaces, "a b" and one
    // space, first stops at 2 and last at 5, giving "a b". Text of white space alone makes the two
    // meet and gives an empty string.
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(static_cast<wint_t>(text[first])))
        ++first;
    while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// The proposed values stay as they were at opening, while name and makeActive are overwritten from
// the controls.
uiLayerNewPresenter::uiLayerNewPresenter(BramlexCadDoc* doc, bool makeActive)
    : makeActive(makeActive), m_doc(doc), m_proposedName(MakeUniqueLayerName(doc)), m_proposedMakeActive(makeActive)
{
    name = m_proposedName;
}

std::wstring uiLayerNewPresenter::MakeUniqueLayerName(BramlexCadDoc* doc)
{
    std::wstring format;
    // The bundle is data: a format that does not take exactly one integer proposes nothing.
    if (!doc || !utLoadFormatString(IdsNameFormat, "%d", format))
        return {};
    // With a format such as "L%d" and layers "L1" and "l2" present, 1 and 2 are rejected and "L3"
    // is returned.
    for (int i = 1; i <= MaxNumber; ++i) {
        wchar_t text[256];
        const int n = std::swprintf(text, 256, format.c_str(), i);
        // swprintf answers a negative count when the text does not fit the buffer; that ends the
        // search with no proposal.
        if (n <= 0)
            return {};
        const std::wstring candidate(text, static_cast<size_t>(n));
        if (!uiFindLayerNamedNoCase(doc->GetLayers(), candidate))
            return candidate;
    }
    return {};
}

bool uiLayerNewPresenter::OnOK()
{
    if (!m_doc)
        return false;
    const std::wstring trimmed = uiTrimLayerName(name);
    if (trimmed.empty()) {
        utMessageBoxId(IdsEmptyName, kFormNoticeStyle);
        return false;
    }
    vcCadLayerManager& layers = m_doc->GetLayers();
    if (uiFindLayerNamedNoCase(layers, trimmed)) {
        utMessageBoxId(IdsNameUsed, kFormNoticeStyle);
        return false;
    }
    // The mask drops the top byte, so 0xFFFFFFFF counts as white too, while 0xFEFFFF passes.
    if ((colour & 0xFFFFFF) == White) {
        utMessageBoxId(IdsWhite, kFormNoticeStyle);
        return false;
    }
    auto* layer = new vcCadLayer(trimmed);
    layer->SetColour(colour);
    // At the end of the list; the manager makes the new (visible, ordinary) layer active.
    if (!layers.InsertLayer(layer, layers.GetLayerCount())) {
        // The layer still belongs to this method when the insert fails; after a successful insert
        // it must not be deleted here.
        delete layer;
        return false;
    }
    // Recorded only after the insert has succeeded, so a refused layer leaves no undo step.
    m_doc->AddUndoState(std::make_unique<umLayerCreateState>(KindCreate, layer));
    if (!visible) {
        // Hidden only now, so it is still the active layer until the caller puts the old one back.
        layer->SetVisible(false);
        layer->NotifyChanged();
    }
    // makeActive is not acted on here; the caller reads it together with the created layer.
    m_created = layer;
    return true;
}
