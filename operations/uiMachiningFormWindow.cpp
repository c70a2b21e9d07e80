#include "operations/uiMachiningFormWindow.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include "app/BramlexAppToolbox.h"
#include "app/MainFrame.h"

namespace {
uiMachiningFormWindow::Closer& InstalledCloser()
{
    static uiMachiningFormWindow::Closer closer;
    return closer;
}
}  // namespace

uiMachiningFormWindow::uiMachiningFormWindow(bool groupBoxes)
    : uiMachiningTemplateDialog(groupBoxes), m_controls(this)
{
}

void uiMachiningFormWindow::SetImageIndex(int pictureId, int index)
{
    utTaskPanelDlgImage* image = FindImage(pictureId);
    if (!image)
        return;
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
    auto it = m_indexes.find(pictureId);
    return it != m_indexes.end() && it->second == 1;
}

void uiMachiningFormWindow::CloseForm()
{
    if (InstalledCloser()) {
        InstalledCloser()(this);
        return;
    }
    if (MainFrame* frame = GetMainFrame())
        frame->CloseTaskPanelForm();
}

uiMachiningFormWindow::Closer uiMachiningFormWindow::SetCloser(Closer closer)
{
    Closer previous = std::move(InstalledCloser());
    InstalledCloser() = std::move(closer);
    return previous;
}

void uiMachiningFormWindow::OnClick(int id, std::function<void()> handler)
{
    auto call = [handler](wxCommandEvent&) { handler(); };
    Bind(wxEVT_BUTTON, call, id);
    Bind(wxEVT_CHECKBOX, call, id);
    Bind(wxEVT_RADIOBUTTON, call, id);
}

bool ShowToolpathForm(utTaskPanelDlg* form, int templateId, int captionId, int iconId)
{
    MainFrame* frame = GetMainFrame();
    BramlexAppToolbox* toolbox = frame ? frame->GetToolpathToolbox() : nullptr;
    if (!toolbox || !toolbox->RemoveForm()) {
        delete form;
        return false;
    }
    // The operation icons come back above the form (a form shown before may have cleared them).
    frame->BuildToolboxGroups(true);
    if (!toolbox->ShowForm(form, templateId, captionId, iconId)) {
        delete form;
        return false;
    }
    // The form is seen where it opened: the toolpath pane comes out of its strip.
    frame->ShowToolpathPane(false);
    return true;
}
