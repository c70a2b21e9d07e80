/*
 * Gives machining forms their common window behaviour: control access, number fields that refresh
 * the form, dimmed pictures and closing. A derived form calls OnInitDialog first, then registers
 * its number fields and clicks; a later change in a field calls the virtual UpdateControls.
 * Closing goes to an installed closer if there is one, otherwise to the machining shell.
 * ShowToolpathForm puts a new form into the toolbox and owns it until the toolbox accepts it.
 */
#include "operations/uiMachiningFormWindow.h"
#include "operations/uiMachiningShell.h"
#include "forms/uiFormBeep.h"
#include "document/uiFormShell.h"
#include "util/controls/CCalcEdit.h"
#include "util/utAppServices.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>


namespace {
// One closer shared by all forms, made at the first call, so it can be set at any point of program
// start.
uiMachiningFormWindow::Closer& InstalledCloser()
{
    static uiMachiningFormWindow::Closer closer;
    return closer;
}
}  // namespace

uiMachiningFormWindow::uiMachiningFormWindow(BramlexCadDoc* doc, bool groupBoxes)
    : uiMachiningTemplateDialog(doc, groupBoxes), m_controls(this)
{
}

uiMachiningFormWindow::~uiMachiningFormWindow()
{
    uiShowFormProblem({});
}

bool uiMachiningFormWindow::OnInitDialog()
{
    if (!uiMachiningTemplateDialog::OnInitDialog())
        return false;
    utOnNumberFieldChange(this, [this] { UpdateControls(); });
    return true;
}

void uiMachiningFormWindow::SetNumberField(int id, uiNumberKind kind, unsigned nameId)
{
    uiSetNumberField(this, id, kind, nameId, GetJob().IsMetric());
}

bool uiMachiningFormWindow::ShowCalculateState(int button, bool allowed)
{
    return uiShowApplyState(this, button, allowed);
}

bool uiMachiningFormWindow::RefusesTypedNumber()
{
    const std::wstring problem = utCheckNumberFields(this);
    if (problem.empty())
        return false;
    uiShowFormProblem(problem, true);
    uiFormBeep(2000, 250);
    return true;
}

// The first call for a picture keeps its loaded bitmap, and both states are made from that copy.
// Dimming the shown image instead would lose the original, and index 1 could not bring it back.
void uiMachiningFormWindow::SetImageIndex(int pictureId, int index)
{
    utTaskPanelDlgImage* image = FindImage(pictureId);
    if (!image)
        return;
    // Recorded even when the bitmap turns out not to be usable, so IsImageLit answers the state
    // asked for.
    m_indexes[pictureId] = index;
    auto it = m_pictures.find(pictureId);
    if (it == m_pictures.end())
        it = m_pictures.emplace(pictureId, image->image).first;
    if (!it->second.IsOk())
        return;
    image->image = index == 1 ? it->second : wxBitmap(it->second.ConvertToImage().ConvertToDisabled());
    RefreshRect(image->rect);
}

bool uiMachiningFormWindow::IsImageLit(int pictureId) const
{
    // A picture that SetImageIndex has not touched counts as not lit.
    auto it = m_indexes.find(pictureId);
    return it != m_indexes.end() && it->second == 1;
}

void uiMachiningFormWindow::CloseForm()
{
    if (InstalledCloser()) {
        InstalledCloser()(this);
        return;
    }
    uiGetMachiningShell().CloseShownTaskForm();
}

// Hands back the closer it replaces, so a caller can restore it; an empty one returns closing to
// the shell.
uiMachiningFormWindow::Closer uiMachiningFormWindow::SetCloser(Closer closer)
{
    Closer previous = std::move(InstalledCloser());
    InstalledCloser() = std::move(closer);
    return previous;
}

// Binds all three event kinds because the id does not tell which kind of control it names. Each
// binding holds its own copy of the handler.
void uiMachiningFormWindow::OnClick(int id, std::function<void()> handler)
{
    auto call = [handler](wxCommandEvent&) { handler(); };
    Bind(wxEVT_BUTTON, call, id);
    Bind(wxEVT_CHECKBOX, call, id);
    Bind(wxEVT_RADIOBUTTON, call, id);
}

bool ShowToolpathForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId)
{
    uiMachiningShell& shell = uiGetMachiningShell();
    // The old form goes first. If the new one is then refused, the old one does not come back; in
    // both failures form is deleted, so the caller must not use it after false.
    if (!shell.RemoveToolpathToolboxForm()) {
        delete form;
        return false;
    }
    // The operation icons come back above the form (a form shown before may have cleared them).
    shell.RebuildToolpathToolboxGroups();
    if (!shell.ShowToolpathToolboxForm(form, templateId, captionId, iconId)) {
        delete form;
        return false;
    }
    // The form is seen where it opened: the toolpath pane comes out of its strip.
    shell.BringOutToolpathPane();
    return true;
}
