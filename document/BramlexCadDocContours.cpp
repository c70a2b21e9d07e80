// The document's contour operations: new geometry becomes drawing objects, and the selected or
// remembered objects give their contours to the machining builders and the forms (gathered by the
// selection, vcSelectionList; the document says what was left out or that nothing was there).
#include <cmath>
#include <memory>
#include <vector>

#include "document/BramlexCadDoc.h"
#include "document/bcdFormatText.h"
#include "document/bcdNoticeStyle.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadToolpathOutline.h"
#include "geometry/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdProgress.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"

namespace {
constexpr unsigned IdsNoVectorsSelected = 102;
constexpr unsigned IdsOnlyOpenVectors = 820;
constexpr unsigned IdsOnlyOneOpenVector = 829;  // the same for a single vector
constexpr unsigned StyleOkCancel = MB_USERICON | MB_OKCANCEL;

template <typename... Args>
std::wstring FormatCountsText(unsigned id, const char* expected, Args... args)
{
    std::wstring format;
    if (!utLoadFormatString(id, expected, format))
        return {};
    return bcdFormatText(format, args...);
}

}  // namespace

vcCadObject* BramlexCadDoc::AddContourGroup(vdContourGroup* group, bool asGroup, bool withUndo, int undoKind,
                                            bool asOutline, vcCadObjectList* collect, int sheet)
{
    if (!group)
        return nullptr;
    std::unique_ptr<vdContourGroup> owned(group);
    if (group->IsEmpty())
        return nullptr;
    if (sheet == -1)
        sheet = m_layers.GetCurrentSheet();
    if (sheet < 0 || sheet >= std::max(1, m_layers.GetSheetCount()))
        sheet = 0;
    if (undoKind == 0)
        undoKind = defaultCreateKind;
    vcCadLayer* layer = m_layers.GetActiveLayer();
    if (!layer)
        return nullptr;
    if (!layer->IsVisible()) {
        layer->SetVisible(true);
        m_layers.NotifyLayerChanged(layer);
    }
    const bool individual = !asGroup && !asOutline;
    vcCadObjectList made(false);
    while (vdContour* contour = group->RemoveFirstContour()) {
        auto* object = new vcCadContour(contour);
        made.AddTail(object);
        if (individual) {
            object->SetSheetIndex(sheet);
            layer->AddObject(object, false);
            if (collect)
                collect->AddTail(object);
        }
    }
    owned.reset();
    if (made.IsEmpty())
        return nullptr;
    // New geometry makes the job modified, so closing asks first: its undo step moves the job off
    // its saved step, and without one the job is marked.
    if (!withUndo)
        SetModifiedFlag(true);
    layer->NotifyChanged();
    if (individual) {
        if (withUndo)
            m_undo.Push(std::make_unique<umVectorCreateState>(undoKind, &made));
        return *made.begin();
    }
    vcCadObjectGroup* container = asOutline ? new vcCadToolpathOutline : new vcCadObjectGroup;
    for (auto* object : made)
        container->AddObject(object);
    container->SetSheetIndex(sheet);
    layer->AddObject(container, false);
    if (withUndo)
        m_undo.Push(std::make_unique<umVectorCreateState>(undoKind, container));
    if (collect)
        collect->AddTail(container);
    return container;
}

vdContourGroup* BramlexCadDoc::GetSelectionAsContourGroup(bool* allMarked, bool reportEmpty)
{
    if (m_selection.IsEmpty())
        return nullptr;
    std::unique_ptr<vdContourGroup> group = m_selection.GatherContours(m_layers, GetSelectionTolerance(), allMarked);
    if (group)
        return group.release();
    if (reportEmpty)
        utMessageBoxId(IdsNoVectorsSelected, StyleNotice);
    return nullptr;
}

vdContourGroup* BramlexCadDoc::ContoursFromEntityGroup(const veEntityGroup* entities, bool* allMarked, bool warn,
                                                       bool dropOpen, bool dropDuplicates)
{
    if (!entities || entities->GetCount() == 0)
        return nullptr;
    vcGatheredContours gathered = vcSelectionList::GatherGroupContours(
        *entities, m_layers, GetSelectionTolerance(), dropOpen, dropDuplicates ? GetDuplicateTolerance() : 0.0);
    if (allMarked)
        *allMarked = gathered.allMarked;
    // Cancelled while gathering: the user's own choice, nothing more is said.
    if (vdProgress::CancelRequested())
        return nullptr;
    const int open = gathered.open;
    const int duplicates = gathered.duplicates;
    if (!gathered.contours && open == 0 && duplicates == 0) {
        // The vectors gave no contours at all.
        if (warn)
            utMessageBoxId(IdsNoVectorsSelected, StyleNotice);
        return nullptr;
    }
    const int left = gathered.contours ? gathered.contours->GetCount() : 0;
    if (left > 0 && (!warn || (open == 0 && duplicates == 0) || WarnRemovedContours(open, duplicates, left)))
        return gathered.contours.release();
    // Everything that was selected was dropped as open: say so rather than that nothing is selected.
    if (left == 0 && warn) {
        const std::wstring text = open > 0 ? FormatCountsText(open == 1 ? IdsOnlyOneOpenVector : IdsOnlyOpenVectors, "%d", open)
                                            : std::wstring();
        if (text.empty())
            utMessageBoxId(IdsNoVectorsSelected, StyleNotice);
        else
            utMessageBox(text, StyleNotice);
    }
    return nullptr;
}

bool BramlexCadDoc::WarnRemovedContours(int open, int duplicates, int left)
{
    const bool mixedObject =
        open > 0 && vcSelectionList::HasSelectedMixedObject(m_layers, GetSelectionTolerance() * 10.0);
    std::wstring text;
    if (open > 0 && mixedObject)
        text = duplicates > 0 ? FormatCountsText(817, "%d%d%d", open, duplicates, left) : FormatCountsText(816, "%d%d", open, left);
    else if (open > 0)
        text = duplicates > 0 ? FormatCountsText(819, "%d%d%d", open, duplicates, left) : FormatCountsText(818, "%d%d", open, left);
    else
        text = FormatCountsText(815, "%d%d", duplicates, left);
    return utMessageBox(text, StyleOkCancel) == IDOK;
}
