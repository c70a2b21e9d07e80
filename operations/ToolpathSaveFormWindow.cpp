/*
 * Shows the save form's state in wx widgets and carries the user's clicks back to it. The state
 * lives in the ToolpathSaveForm presenter: a click goes there, and ControlsChanged copies the
 * presenter's control records to the widgets. The presenter has the window as its view only from
 * OnInitDialog until the destructor. OpenToolpathSaveForm joins the parts, making the file dialogs
 * before the presenter that points to them and handing both to the window.
 */
#include "operations/ToolpathSaveFormWindow.h"

#include <wx/checkbox.h>
#include <wx/html/htmlwin.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "post/windows/mcSaverControls.h"
#include "post/windows/mcWxSaverDialogs.h"
#include "operations/uiMachiningShell.h"

namespace {
// The reason as a page of the HTML text: our texts are plain, with line breaks.
wxString ReasonPage(const std::wstring& text)
{
    wxString page;
    // Each character is translated once, so an ampersand written by one case is not escaped again.
    // Dropping '\r' makes "\r\n" a single break.
    for (wchar_t c : text) {
        switch (c) {
        case L'&': page += "&amp;"; break;
        case L'<': page += "&lt;"; break;
        case L'>': page += "&gt;"; break;
        case L'\n': page += "<br>"; break;
        case L'\r': break;
        default: page += c;
        }
    }
    return "<html><body>" + page + "</body></html>";
}
}  // namespace

ToolpathSaveFormWindow::ToolpathSaveFormWindow(std::unique_ptr<ToolpathSaveForm> form) : m_form(std::move(form)) {}

ToolpathSaveFormWindow::~ToolpathSaveFormWindow()
{
    // Members are destroyed after this body, so the form is still alive here; detaching keeps it
    // from calling ControlsChanged on a window being torn down.
    m_form->SetView(nullptr);
}

bool ToolpathSaveFormWindow::OnInitDialog()
{
    if (!uiDrawingPanelDialog::OnInitDialog())
        return false;
    mcBindSaverControls(this, *m_form);
    // The form's own commands wait while the program is working.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        // wx has already flipped the box when this event arrives; ControlsChanged sets it back to
        // the form's own state.
        if (IsAppWorking())
            ControlsChanged();
        else
            m_form->OnOutputChoiceClicked();
    }, ToolpathSaveForm::IdOutputChoice);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!IsAppWorking())
            m_form->OnClose();
    }, 2);
    if (auto* html = dynamic_cast<wxHtmlWindow*>(FindWindow(ToolpathSaveForm::IdReason)))
        html->SetBorders(2);
    // The view is set before the form's initialisation so that changes announced there reach the
    // widgets.
    m_form->SetView(this);
    m_form->OnInitDialog();
    ControlsChanged();
    return true;
}

void ToolpathSaveFormWindow::OnTaskPanelGroupSet()
{
    // The reason text takes the panel's colour.
    if (wxWindow* html = FindWindow(ToolpathSaveForm::IdReason))
        html->SetBackgroundColour(GetPanelColour());
}

void ToolpathSaveFormWindow::ControlsChanged()
{
    mcShowSaverControls(this, *m_form);
    if (auto* choice = dynamic_cast<wxCheckBox*>(FindWindow(ToolpathSaveForm::IdOutputChoice)))
        choice->SetValue(m_form->Control(ToolpathSaveForm::IdOutputChoice).checked);
    const mcSaverControl& list = m_form->Control(ToolpathSaveForm::IdList);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(ToolpathSaveForm::IdList))) {
        edit->Show(list.shown);
        // The text control keeps plain line feeds.
        wxString text(list.text);
        text.Replace("\r\n", "\n");
        // Compared after the replacement, since text with "\r\n" would differ on every call.
        // Unchanged text is left alone, which keeps the caret and scroll position.
        if (edit->GetValue() != text)
            edit->ChangeValue(text);
    }
    const mcSaverControl& reason = m_form->Control(ToolpathSaveForm::IdReason);
    if (auto* html = dynamic_cast<wxHtmlWindow*>(FindWindow(ToolpathSaveForm::IdReason))) {
        html->Show(reason.shown);
        html->SetPage(ReasonPage(reason.text));
    }
    Refresh();
}

namespace {
// The file to save into is asked through the main frame's file chooser, as for the job file; the
// printer chooser is the desktop's.
class FrameSaverDialogs : public mcWxSaverDialogs {
public:
    explicit FrameSaverDialogs(uiMachiningShell& shell) : mcWxSaverDialogs(shell.GetFormOwner()), m_shell(shell) {}
    bool ChooseSaveFile(const std::wstring& extension, const std::wstring& filter, const std::wstring& proposed,
                        std::wstring& path) override
    {
        // A proposed "part" with extension "tap" is offered as "part.tap". An empty path means
        // that nothing was chosen.
        path = m_shell.ChooseSaveFile(FileType(filter, extension), proposed + L"." + extension, extension, Title);
        return !path.empty();
    }

private:
    uiMachiningShell& m_shell;
};
}  // namespace

std::unique_ptr<mcSaverDialogs> MakeFrameSaverDialogs(uiMachiningShell& shell)
{
    return std::make_unique<FrameSaverDialogs>(shell);
}

bool OpenToolpathSaveForm(uiMachiningShell& shell, BramlexCadDoc* doc)
{
    if (!doc || !shell.HasToolpathToolbox()) {
        wxBell();
        return false;
    }
    // The services only borrow the dialogs through a raw pointer. Moving the unique_ptr into the
    // window later leaves the object in place, so the pointer stays valid.
    std::unique_ptr<mcSaverDialogs> dialogs = MakeFrameSaverDialogs(shell);
    mcSaverServices services;
    services.dialogs = dialogs.get();
    // The job is looked up on each call, so when it is gone the path is empty.
    services.documentPath = [job = bcdDocumentRef(*doc)] {
        BramlexCadDoc* open = job.Get();
        return open ? open->GetPathName() : std::wstring();
    };
    auto* window = new ToolpathSaveFormWindow(
        std::make_unique<ToolpathSaveForm>(doc, nullptr, &doc->GetParameterList(), true, std::move(services)));
    window->KeepDialogs(std::move(dialogs));
    uiMachiningShell* owner = &shell;
    window->GetForm().SetCloser([owner, window] { owner->CloseToolboxForm(window); });
    if (!shell.ShowToolpathToolboxForm(window, ToolpathSaveForm::TemplateId, ToolpathSaveForm::CaptionId,
                                       ToolpathSaveForm::IconId)) {
        // The window is still ours when showing fails; deleting it also frees the form and the
        // dialogs.
        delete window;
        return false;
    }
    // As the machining forms: the form is seen where it opened, out of the pane's strip.
    shell.BringOutToolpathPane();
    return true;
}
