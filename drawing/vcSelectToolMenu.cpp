// The select tool's context menu: the editing commands for the selection, or the component menu
// for a single component preview.
#include "util/utAppServices.h"
#include "components/cmObjectNode.h"
#include "drawing/vcDrawingEdits.h"
#include "drawing/vcGuideHost.h"
#include "drawing/vcViewHost.h"
#include "drawing/vcDrawingShell.h"
#include "drawing/vcCadBitmap.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcComponentObjects.h"
#include "drawing/vcComponentPreview.h"
#include "drawing/vcDrawingForm.h"
#include "platform/vcKeyState.h"
#include "drawing/vcSelectTool.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "drawing/vcCommandIds.h"

namespace {
bool IsOpenContour(vcCadObject* object)
{
    // A null object fails the cast and a contour without geometry fails the second test, so both
    // answer false and IsClosed is asked only of a contour that has geometry.
    auto* contour = dynamic_cast<vcCadContour*>(object);
    return contour && contour->GetContour() && !contour->IsClosed();
}
}  // namespace

bool SelectionIsTwoOpenContours(const vcSelectionList* selection)
{
    if (!selection || selection->GetCount() != 2)
        return false;
    // One closed contour, or one object of another kind, is enough to refuse the pair.
    for (vcCadObject* object : *selection)
        if (!IsOpenContour(object))
            return false;
    return true;
}

bool SelectionIsSingleOpenContour(const vcSelectionList* selection)
{
    if (!selection || selection->GetCount() != 1 || !IsOpenContour(selection->GetHead()))
        return false;
    // The test above has proved that the head is a contour with geometry, so this pointer needs no
    // check. One arc passes and so do three joined lines; one line on its own does not.
    const vdContour* contour = selection->GetHead()->GetContour();
    // A lone straight span has nothing to join or close.
    return contour->GetSpanCount() != 1 || !contour->GetFirstSpan()->IsLine();
}

vcContextMenu vcSelectTool::BuildContextMenu(vcCadView* view, const gePoint2& point)
{
    vcContextMenu menu;
    vcSelectionList* selection = Selection();
    vcGuideHost* guides = GetGuideHost();
    // The component menu needs the component to be the only object selected. Two components
    // together get the selection menu.
    const bool component = selection && selection->GetCount() == 1 && IsComponentObject(selection->GetHead());
    menu.menuId = component ? vcContextMenu::componentMenu : vcContextMenu::selectionMenu;
    // Entries in this list are taken out of the menu, while Disable leaves them in it greyed. The
    // assignment replaces the whole list, so it has to come before TracePicture is appended below.
    menu.removed = {cmd::SelectLayer, cmd::EditNodesOnTheLayer, cmd::EditNodesOfTheGroup};
    if (component) {
        // Ungrouping needs the preview's component to be a group of the model tree.
        auto* preview = dynamic_cast<vcComponentPreview*>(selection->GetHead());
        // A component object that is not a vcComponentPreview leaves the node null, which greys
        // UngroupComponent just as a node that is no group does.
        cmObjectNode* node = preview ? preview->GetComponentNode() : nullptr;
        if (!node || !node->AsGroup())
            menu.Disable(cmd::UngroupComponent);
        return menu;
    }
    // Tracing is offered on one picture (not a component's preview).
    if (!vcSelectedPicture(selection))
        menu.removed.push_back(cmd::TracePicture);
    // Splitting text into lines needs a text block of several lines.
    bool multiLine = false;
    if (!SelectionHasText(view, false, &multiLine) || !multiLine)
        menu.Disable(cmd::SplitTextIntoLines);
    // One pass answers both questions, and each flag stays set once an object has set it. A group
    // selected along with a plain contour therefore keeps Ungroup available.
    bool curves = false;
    bool group = false;
    for (vcCadObject* object : *selection) {
        curves = curves || vcIsOfClassNamed(object, "txtBlock") || vcIsOfClassNamed(object, "vcEnvelopeDistorter");
        group = group || dynamic_cast<vcCadObjectGroup*>(object) != nullptr;
    }
    if (!curves)
        menu.Disable(cmd::ConvertToCurves);
    if (!guides || !guides->HitTestGuideLine(view, point))
        menu.Disable(cmd::DeleteGuide);
    if (selection->GetCount() > 1)
        menu.Disable(cmd::ObjectProperties);
    // With one object there is nothing to group it with, and the properties entry depends on that
    // object. Several objects were handled just above, and an empty selection is handled at the
    // end.
    if (selection->GetCount() == 1) {
        menu.Disable(cmd::Group);
        if (!selection->GetHead()->HasProperties())
            menu.Disable(cmd::ObjectProperties);
    }
    if (!group) {
        menu.Disable(cmd::Ungroup);
        menu.Disable(cmd::UngroupOntoCurrentLayer);
    }
    // Joining takes either shape of selection, closing only the single one. Two open contours
    // leave the joins live and the closes greyed, one open polyline leaves all six live, and one
    // straight line leaves none.
    if (!SelectionIsTwoOpenContours(selection) && !SelectionIsSingleOpenContour(selection))
        for (int id : {cmd::JoinWithALine, cmd::JoinWithACurve, cmd::JoinByMovingTheEnds})
            menu.Disable(id);
    // Closing would do nothing to anything but one open contour: greyed rather than silent.
    if (!SelectionIsSingleOpenContour(selection))
        for (int id : {cmd::CloseWithASmoothCurve, cmd::CloseWithAStraightLine, cmd::CloseByMovingTheEndsTogether})
            menu.Disable(id);
    // The order changes one object at a time.
    if (selection->GetCount() != 1)
        for (int id : {cmd::BringToFront, cmd::SendToBack})
            menu.Disable(id);
    // Nothing to act on: node editing would open on nothing (and only its own menu leads out).
    if (selection->IsEmpty())
        for (int id : {cmd::Cut, cmd::Copy, cmd::Delete, cmd::DeselectAll, cmd::Group, cmd::Ungroup,
                       cmd::UngroupOntoCurrentLayer, cmd::JoinWithALine, cmd::JoinWithACurve, cmd::JoinByMovingTheEnds,
                       cmd::ObjectProperties, cmd::LeaveNodeEditing})
            menu.Disable(id);
    return menu;
}

bool vcSelectTool::MoveObjectInOrder(vcCadObject* object, bool toFront)
{
    vcViewHost* drawing = GetViewHost();
    // A null drawing or object gives a null layer, so the next test covers all three cases. The
    // view is redrawn only if the layer reports that the order changed.
    vcCadLayer* layer = drawing && object ? drawing->GetLayers().FindLayerByGuid(object->GetLayerId()) : nullptr;
    if (!layer || !layer->MoveObjectInOrder(object, toFront))
        return false;
    drawing->RedrawView(true);
    return true;
}

void vcSelectTool::RunContextCommand(vcCadView* view, int command, const gePoint2& point)
{
    vcViewHost* drawing = GetViewHost();
    vcDrawingEdits* edits = GetEdits();
    vcGuideHost* guides = GetGuideHost();
    vcSelectionList* selection = Selection();
    if (!drawing || !edits || !guides || command == 0)
        return;
    // A nonzero answer is handed to the shell to be posted, and the switch is not reached. Zero
    // means that the command is carried out here.
    if (const int posted = vcContextMenu::PostedCommand(command)) {
        vcDrawingShell::Get().PostCommand(posted);
        return;
    }
    switch (command) {
    case cmd::Delete: edits->OnEditDelete(); break;
    case cmd::Group: GroupSelection(view); break;
    case cmd::JoinWithALine:
    case cmd::JoinWithACurve:
    // The join mode is the distance from JoinWithALine, which itself gives 0. The ids of the three
    // join commands must keep their spacing, or JoinSelection receives another mode.
    case cmd::JoinByMovingTheEnds: JoinSelection(view, command - cmd::JoinWithALine); break;
    // The close modes are written out, so they don't depend on the order of the ids: 0 is the
    // straight line, 1 the smooth curve and 2 moving the ends together.
    case cmd::CloseWithASmoothCurve: CloseSelection(view, 1); break;
    case cmd::CloseWithAStraightLine: CloseSelection(view, 0); break;
    case cmd::CloseByMovingTheEndsTogether: CloseSelection(view, 2); break;
    case cmd::ConvertToCurves: edits->ConvertSelectionToCurves(); break;
    case cmd::SplitTextIntoLines: edits->SplitTextIntoLines(view); break;
    case cmd::DeleteGuide: guides->DeleteGuideAt(view, point); break;
    case cmd::ObjectProperties:
        // The conditions that grey this entry in BuildContextMenu are tested again, so a command
        // that arrives with another selection does nothing.
        if (selection->GetCount() == 1 && selection->GetHead()->HasProperties())
            selection->GetHead()->ShowProperties(*drawing);
        break;
    case cmd::BringToFront:
    case cmd::SendToBack:
        if (selection->GetCount() == 1)
            MoveObjectInOrder(selection->GetHead(), command == cmd::BringToFront);
        break;
    case cmd::UngroupComponent:
    // Shift is read when the command runs, not when the menu was opened. The last argument is what
    // sets this apart from UngroupOntoCurrentLayer, which passes false.
    case cmd::Ungroup: UngroupSelection(view, vcIsKeyDown(VK_SHIFT), true); break;
    case cmd::UngroupOntoCurrentLayer: UngroupSelection(view, vcIsKeyDown(VK_SHIFT), false); break;
    default: break;
    }
}

void vcSelectTool::OnRButtonDown(vcCadView* view, unsigned, vcPixel pixel, gePoint2 point)
{
    vcGuideHost* guides = GetGuideHost();
    if (!guides || !view || IsAppWorking())
        return;
    // A guide under the cursor has its own properties dialog.
    if (vcGuideLine* guide = IsMouseCaptured() ? nullptr : guides->HitTestGuideLine(view, point)) {
        // The dialog takes the whole press, so no context menu follows. While the mouse is
        // captured the guide is not looked for, and the press goes on to the menu.
        vcRunGuidePropertiesDialog(*guides, *guide, view);
        return;
    }
    vcContextMenuHost* host = vcGetContextMenuHost();
    if (!host)
        return;
    const vcContextMenu menu = BuildContextMenu(view, point);
    // The menu opens two pixels right of and below the press, so a press at 100, 50 puts it at
    // 102, 52. The command gets the point of the press, not the place where the entry was clicked,
    // so DeleteGuide acts on the guide the menu was built for. An answer of 0 runs nothing.
    RunContextCommand(view, host->TrackMenu(menu, {pixel.x + 2, pixel.y + 2}), point);
}
