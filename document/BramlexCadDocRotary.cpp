// The job settings that concern how it is shown rather than what is drawn: the rotary (wrapped)
// parameters, the material and the origin marker in the 3D view, the notes, the zoom to the
// material or the selection, and the job's windows in the program's window layout.
#include <numbers>

#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bwmState.h"
#include "document/uiLayerPanelHost.h"
#include "drawing/vcCadView.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dGraphicsView.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcDrawableMaterialBlock.h"
#include "tools/mcDrawableWrappedMaterialBlock.h"
#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"

namespace {
constexpr const wchar_t* kWrapAxis = L"WrapAxis";
constexpr const wchar_t* kWrapDiameter = L"WrapDiameter";
constexpr const wchar_t* kWrapInMM = L"WrapInMM";
constexpr const wchar_t* kWrapZOnSurface = L"WrapZOnSurface";
constexpr const wchar_t* kWrapUserCanChange = L"WrapUserCanChangeParameters";
constexpr const wchar_t* kNotes = L"Notes";
constexpr const wchar_t* kToolpathDialog = L"ToolpathManagementDialog";
constexpr const wchar_t* kNoteDialog = L"NoteEditingDialog";
constexpr const wchar_t* kMainWindow = L"MainWindow";
constexpr const wchar_t* k2dView = L"2dView";
constexpr const wchar_t* k3dView = L"3dView";

// Wrapped by the program's rotary settings (the 3D view's rotary display).
bool ProgramWrapActive()
{
    // An axis alone is not enough: the circumference must also exceed the minimum.
    return mcGetRotaryWrapAxis() != mcWrapNone && mcGetRotaryWrapCircumference() > mcMinWrapCircumference;
}

bool HasSize(const bwmState& state)
{
    // Both comparisons are strict, so a rectangle of no width or height counts as having no size
    // and is not restored.
    return state.right > state.left && state.bottom > state.top;
}

void SetVisible(b3dDrawable* drawable, bool visible, bool redraw)
{
    if (drawable)
        drawable->SetVisible(visible, redraw);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Rotary parameters

bool BramlexCadDoc::IsWrapped() const
{
    // The program's settings are asked first; the job's own axis counts when they are not
    // wrapping. The cast is needed because this const method calls GetInt through a non-const
    // document.
    if (ProgramWrapActive())
        return true;
    const int axis = const_cast<BramlexCadDoc*>(this)->GetInt(kWrapAxis, 0);
    return axis == mcWrapX || axis == mcWrapY;
}

void BramlexCadDoc::SetWrapParameters(double diameter, bool zOnSurface, bool wrapX, bool userCanChange)
{
    // Written as a negation so that a NaN diameter is turned away along with zero and negative
    // ones. All of them unwrap the job.
    if (!(diameter > 0.0)) {
        ClearWrapAxis();
        return;
    }
    SetInt(kWrapAxis, wrapX ? mcWrapX : mcWrapY);
    SetDouble(kWrapDiameter, diameter);
    // The unit is stored beside the diameter, so that GetWrapParameters can convert it if the
    // job's units have changed since.
    SetBool(kWrapInMM, GetJobMaterialBlock().IsMetric());
    SetBool(kWrapZOnSurface, zOnSurface);
    SetBool(kWrapUserCanChange, userCanChange);
}

void BramlexCadDoc::ClearWrapAxis()
{
    // Only an axis that is already there is overwritten, so a job that was never wrapped gains no
    // parameter.
    if (HasParameter(kWrapAxis, utParamInt))
        SetInt(kWrapAxis, mcWrapNone);
}

bool BramlexCadDoc::GetWrapParameters(double& diameter, bool& zOnSurface, bool& wrapX, bool& userCanChange) const
{
    // The four outputs are left untouched when the job is not wrapped, so callers must test the
    // result or set defaults first.
    if (!IsWrapped())
        return false;
    auto& self = const_cast<BramlexCadDoc&>(*this);
    const mcMaterialBlock& block = GetJobMaterialBlock();
    const int axis = self.GetInt(kWrapAxis, 0);
    // The job's own axis wins over the program's settings. This branch also serves when there is
    // no cylinder drawable to ask; the axis is then neither X nor Y and wrapX comes out false.
    if (axis == mcWrapX || axis == mcWrapY || !m_wrappedMaterial) {
        diameter = self.GetDouble(kWrapDiameter, 0.0);
        zOnSurface = self.GetBool(kWrapZOnSurface, true);
        wrapX = axis == mcWrapX;
        userCanChange = self.GetBool(kWrapUserCanChange, true);
        const bool inMM = self.GetBool(kWrapInMM, block.IsMetric());
        // A diameter stored as 2 in inches reads as 50.8 in a metric job; 50.8 stored in
        // millimetres reads as about 2 in an inch job. Only the output is converted, the stored
        // value stays.
        if (inMM != block.IsMetric())
            diameter *= block.IsMetric() ? 25.4 : 0.03937007874;
        // Without a usable diameter the material's width is taken as the circumference: a width of
        // 314.16 gives a diameter of about 100.
        if (diameter <= 0.0)
            diameter = block.GetWidth() / std::numbers::pi;
        return true;
    }
    // Wrapped by the program's settings alone: the cylinder the 3D view shows.
    if (m_wrappedMaterial->IsActive()) {
        diameter = m_wrappedMaterial->GetWrapDiameter();
        wrapX = m_wrappedMaterial->GetWrapAxis() == mcWrapX;
    } else {
        // The thickness is taken as the radius, so a block 25 thick gives a diameter of 50.
        diameter = 2.0 * block.GetThickness();
        wrapX = mcGetRotaryWrapAxis() == mcWrapX;
    }
    zOnSurface = false;
    userCanChange = true;
    return true;
}

void BramlexCadDoc::UpdateWrappedMaterialDisplay()
{
    if (ProgramWrapActive()) {
        // Must be read before m_wrapShown is set, or the change from flat to wrapped would go
        // unnoticed.
        const bool entering = !m_wrapShown;
        m_wrapShown = true;
        const bool flatWasShown = m_material && m_material->IsShown();
        // No redraw here: the cylinder, when it is shown below, asks for one itself.
        if (flatWasShown)
            m_material->SetVisible(false, false);
        if (m_wrappedMaterial) {
            const int axis = mcGetRotaryWrapAxis();
            // The wrap is set up again only when the cylinder is inactive or its axis has changed;
            // repeated calls with the same axis skip this.
            if (!m_wrappedMaterial->IsActive() || m_wrappedMaterial->GetWrapAxis() != axis) {
                m_wrappedMaterial->SetWrapAxis(axis);
                double diameter = 0.0;
                bool zOnSurface = true, wrapX = true, userCanChange = true;
                GetWrapParameters(diameter, zOnSurface, wrapX, userCanChange);
                // The job's diameter is passed on only when the user may not change the
                // parameters; otherwise 0.0 goes in its place.
                mcSetRotaryWrap(axis, GetJobMaterialBlock(), userCanChange ? 0.0 : diameter);
            }
            // The simulated material is never drawn wrapped: without the cylinder a wrapped
            // display would look flat.
            if ((flatWasShown || entering) && !m_wrappedMaterial->IsShown()) {
                // Remembers that the flat block was hidden when the wrap brought the cylinder up.
                // On leaving the wrap the flat block then stays hidden, as it was before.
                m_cylinderOnlyForWrap = !flatWasShown;
                m_wrappedMaterial->SetVisible(true, true);
            }
        }
    } else {
        m_wrapShown = false;
        if (m_wrappedMaterial && m_wrappedMaterial->IsShown()) {
            // Redraws here only when the flat block is not coming back. When it is, its own
            // SetVisible redraws, so the view is not drawn in between with neither of them.
            m_wrappedMaterial->SetVisible(false, m_cylinderOnlyForWrap);
            if (!m_cylinderOnlyForWrap)
                SetVisible(m_material.get(), true, true);
        }
        m_cylinderOnlyForWrap = false;
    }
    // Runs after both branches, so bounds worked out for the earlier flat or wrapped display are
    // not used again.
    GetToolpaths().InvalidateAllBounds();
}

// ---------------------------------------------------------------------------------------------
// The material and the origin marker in the 3D view

bool BramlexCadDoc::IsMaterialShown() const
{
    if (!m_material || !m_wrappedMaterial)
        return false;
    // Only the drawable that fits the present mode counts: the cylinder for a wrapped job, the
    // flat block otherwise.
    return IsWrapped() ? m_wrappedMaterial->IsShown() : m_material->IsShown();
}

void BramlexCadDoc::ShowMaterial(bool show, bool redraw)
{
    if (!m_material || !m_wrappedMaterial)
        return;
    b3dDrawable* counting = IsWrapped() ? static_cast<b3dDrawable*>(m_wrappedMaterial.get()) : m_material.get();
    b3dDrawable* other = counting == m_material.get() ? static_cast<b3dDrawable*>(m_wrappedMaterial.get()) : m_material.get();
    // An explicit choice replaces what the wrap did by itself. A cylinder shown from here on is
    // followed by the flat block when the wrap ends.
    m_cylinderOnlyForWrap = false;
    // The other drawable is hidden even when show is false, so the flat block and the cylinder are
    // not seen together.
    other->SetVisible(false, false);
    if (counting->IsVisible() != show)
        counting->SetVisible(show, redraw);
}

void BramlexCadDoc::ToggleMaterialShown()
{
    if (!m_material || !m_wrappedMaterial)
        return;
    // Taken once, so both pointers are chosen from the same answer.
    const bool wrapped = IsWrapped();
    b3dDrawable* counting = wrapped ? static_cast<b3dDrawable*>(m_wrappedMaterial.get()) : m_material.get();
    b3dDrawable* other = wrapped ? static_cast<b3dDrawable*>(m_material.get()) : m_wrappedMaterial.get();
    m_cylinderOnlyForWrap = false;
    counting->SetVisible(!counting->IsVisible(), true);
    other->SetVisible(false, true);
}

bool BramlexCadDoc::CanToggleMaterial() const
{
    return m_material && m_wrappedMaterial && theDrawableList.GetView() != nullptr;
}

bool BramlexCadDoc::IsOriginShownIn3d() const
{
    return b3dGetDisplaySettings().drawOrigin;
}

void BramlexCadDoc::ShowOriginIn3d(bool show, bool redraw)
{
    // The flag belongs to the shared 3D display settings rather than to this document, and the
    // reference writes straight into them.
    bool& drawOrigin = b3dGetDisplaySettings().drawOrigin;
    if (drawOrigin == show)
        return;
    drawOrigin = show;
    if (redraw)
        Redraw3dViews();
}

std::wstring BramlexCadDoc::GetNotes() const
{
    return const_cast<BramlexCadDoc*>(this)->GetString(kNotes, L"");
}

// ---------------------------------------------------------------------------------------------
// Zooming

void BramlexCadDoc::ZoomToSelection()
{
    if (!GetView())
        return;
    // A selection whose bounds are empty leaves the view as it is; only with nothing selected does
    // the view go to the whole drawing.
    if (!m_selection.IsEmpty()) {
        const geBox2 box = m_selection.GetBounds();
        if (!box.IsEmpty())
            GetView()->ZoomToBox(box, SelectionZoomMargin, true);
        return;
    }
    GetView()->ZoomToDrawing(false, SelectionZoomMargin);
}

// ---------------------------------------------------------------------------------------------
// The window layout

void BramlexCadDoc::SaveWindowLayout()
{
    BramlexDocShell& shell = GetShell();
    // Dialogs and views are kept under two separate switches, so either part may be saved without
    // the other.
    if (shell.KeepsDialogLayout()) {
        bwmState layers;
        layers.name = LayerPanelStateName;
        uiPanelRect rect;
        // The panel answers with a corner and a size, while the layout stores edges: x 100 with
        // width 250 becomes left 100 and right 350. The visible flag goes straight into the state.
        if (GetLayerManagementPanelPlacement(rect, layers.visible)) {
            layers.left = rect.x;
            layers.top = rect.y;
            layers.right = rect.x + rect.width;
            layers.bottom = rect.y + rect.height;
        }
        layers.dialog = true;
        shell.SetLayoutState(layers);

        bwmState toolpaths;
        toolpaths.name = kToolpathDialog;
        shell.GetWindowState(toolpaths);
        toolpaths.dialog = true;
        shell.SetLayoutState(toolpaths);

        const std::array<int, 4>& note = m_noteRect;
        // A note rectangle without width or height is not recorded, so it replaces nothing in the
        // layout.
        if (note[2] - note[0] > 0 && note[3] - note[1] > 0) {
            bwmState notes;
            notes.name = kNoteDialog;
            notes.dialog = true;
            notes.left = note[0];
            notes.top = note[1];
            notes.right = note[2];
            notes.bottom = note[3];
            shell.SetLayoutState(notes);
        }
    }
    if (shell.KeepsViewLayout()) {
        for (const wchar_t* name : {kMainWindow, k2dView, k3dView}) {
            bwmState state;
            // Comparing pointers is enough here, because the list holds the very constant k3dView.
            // The main window and the 2D view are recorded whatever GetWindowState answers.
            state.name = name;
            // The 3D view is recorded only while it exists.
            if (shell.GetWindowState(state) || name != k3dView)
                shell.SetLayoutState(state);
        }
    }
}

void BramlexCadDoc::RestoreWindowLayout()
{
    BramlexDocShell& shell = GetShell();
    if (shell.KeepsDialogLayout()) {
        if (const bwmState* layers = shell.FindLayoutState(LayerPanelStateName); layers && HasSize(*layers)) {
            // Turns the stored edges back into a corner and a size, the reverse of
            // SaveWindowLayout: left 100 and right 350 give width 250.
            const uiPanelRect rect{layers->left, layers->top, layers->right - layers->left,
                                   layers->bottom - layers->top};
            RestoreLayerPanelState(layers->visible, rect);
        }
        if (const bwmState* toolpaths = shell.FindLayoutState(kToolpathDialog); toolpaths && HasSize(*toolpaths))
            shell.PlaceWindow(*toolpaths);
        // Only the rectangle is put back into m_noteRect; no window is placed here.
        if (const bwmState* notes = shell.FindLayoutState(kNoteDialog); notes && HasSize(*notes))
            m_noteRect = {notes->left, notes->top, notes->right, notes->bottom};
    }
    if (!shell.KeepsViewLayout())
        return;
    // The views go back only into a main window of the size they were recorded in.
    const bwmState* main = shell.FindLayoutState(kMainWindow);
    const bwmState* view2d = shell.FindLayoutState(k2dView);
    const bwmState* view3d = shell.FindLayoutState(k3dView);
    bwmState now;
    now.name = kMainWindow;
    // The views are placed both or not at all: one missing record, a maximised view or an
    // unreadable main window leaves them where they are.
    if (!main || !view2d || !view3d || view2d->maximised || view3d->maximised || !shell.GetWindowState(now))
        return;
    // Only sizes are compared, so a moved window still matches: edges 0 to 1600 and 100 to 1700
    // are both 1600 wide.
    if (now.right - now.left != main->right - main->left || now.bottom - now.top != main->bottom - main->top)
        return;
    shell.PlaceWindow(*view2d);
    shell.PlaceWindow(*view3d);
}
