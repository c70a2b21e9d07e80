/*
 * Turns a chosen path into a call on the document: Run gets the path from a chooser, ImportFile
 * asks FormatOf which reader it belongs to and then updates the selection or shows a message. Two
 * file-scope pointers are shared: s_chooser, which replaces the file dialog when set, and
 * s_importUI, which is owned here and lent to BramlexCadDoc. Install and Uninstall must bracket
 * the frame's life, because the lent object keeps a bare pointer to it.
 */
#include "app/BramlexImportCommand.h"

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cwctype>
#include <memory>

#include "app/MainFrame.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdFormatText.h"
#include "document/bcdImportUI.h"
#include "geometry/veEntityGroup.h"
#include "import/dxfAuditDialog.h"
#include "util/controls/uiProgressBar.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"

namespace {
class DialogChooser : public BramlexFileChooser {
public:
    explicit DialogChooser(const char* title = "Import vectors") : m_title(title) {}
    bool ChooseFileToOpen(wxWindow* parent, const std::wstring& filter, const std::wstring& extension,
                          std::wstring& chosen) override
    {
        // wxFD_CHANGE_DIR moves the process's working directory to the picked folder, so relative
        // paths resolve differently afterwards.
        wxFileDialog dialog(parent, wxString(m_title), wxEmptyString, wxEmptyString, wxString(filter),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR);
        const int answer = dialog.ShowModal();
        // The dialog object lives until the return, so it is hidden and the windows repainted
        // before the caller starts on the import.
        dialog.Hide();
        BramlexRepaintNow();
        if (answer != wxID_OK)
            return false;
        wxFileName picked(dialog.GetPath());
        // With extension "dxf", a typed "part" becomes "part.dxf", unless a file named plainly
        // "part" exists.
        if (!picked.HasExt() && !picked.FileExists())
            picked.SetExt(wxString(extension));
        chosen = picked.GetFullPath().ToStdWstring();
        return true;
    }

private:
    // Not copied, so the text must outlive the chooser; string literals do.
    const char* m_title;
};

// Not owned: whoever sets it must clear or replace it before destroying the chooser.
BramlexFileChooser* s_chooser = nullptr;

class WindowImportUI : public bcdImportUI {
public:
    explicit WindowImportUI(wxWindow* frame) : m_frame(frame) {}
    bool IsShiftDown() override { return wxGetKeyState(WXK_SHIFT); }
    std::unique_ptr<utProgressBar> MakeProgressBar(const std::wstring& text) override
    {
        return std::unique_ptr<utProgressBar>(CreateProgressBar(text, true));
    }
    void ShowAuditReports(const std::vector<dxfAuditReport>& reports) override
    {
        dxfAuditDialog dialog(m_frame, reports);
        dialog.ShowModal();
    }
    void ShowStatusText(const std::wstring& text) override
    {
        // A parent that is no wxFrame, or a frame without a status bar, drops the text silently.
        if (auto* frame = dynamic_cast<wxFrame*>(m_frame); frame && frame->GetStatusBar())
            frame->SetStatusText(wxString(text), 0);
    }
    bool ChooseFileToOpen(const std::wstring& filter, const std::wstring& extension, std::wstring& chosen) override
    {
        DialogChooser dialog("Import toolpaths");
        // A chooser set through SetFileChooser replaces this dialog as well as the one in Run.
        return (s_chooser ? *s_chooser : dialog).ChooseFileToOpen(m_frame, filter, extension, chosen);
    }
    wxWindow* GetFrame() const { return m_frame; }

private:
    wxWindow* m_frame;
};

std::unique_ptr<WindowImportUI> s_importUI;

std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}
}  // namespace

BramlexImportCommand::Format BramlexImportCommand::FormatOf(const std::wstring& path)
{
    // A dot counts only after the last separator: in "C:\jobs.v2\part" the dot is at 7 and the
    // slash at 10, so the file has no extension. In "plan.v2.dxf" the last dot wins and gives
    // ".DXF".
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return Format::NotImplemented;
    const std::wstring extension = Upper(path.substr(dot));
    if (extension == L".DXF" || extension == L".DWG")
        return Format::Vector;
    if (extension == L".EPS" || extension == L".AI" || extension == L".PDF")
        return Format::PostScript;
    if (extension == L".QLT")
        return Format::PhotoCarving;
    if (extension == L".B3D")
        return Format::DesignFile;
    if (extension == L".B3M")
        return Format::ModelFile;
    return Format::NotImplemented;
}

void BramlexImportCommand::SetFileChooser(BramlexFileChooser* chooser)
{
    s_chooser = chooser;
}

void BramlexImportCommand::Install(wxWindow* frame)
{
    s_importUI = std::make_unique<WindowImportUI>(frame);
    BramlexCadDoc::SetImportUI(s_importUI.get());
}

void BramlexImportCommand::Uninstall(wxWindow* frame)
{
    // Only the frame installed last may remove the object, so closing an earlier frame leaves its
    // successor's in place.
    if (!s_importUI || s_importUI->GetFrame() != frame)
        return;
    // The document's pointer is taken back before the object is destroyed, and only if nobody has
    // installed another since.
    if (&BramlexCadDoc::GetImportUI() == s_importUI.get())
        BramlexCadDoc::SetImportUI(nullptr);
    s_importUI.reset();
}

bool BramlexImportCommand::Run(wxWindow* parent, BramlexCadDoc& doc)
{
    DialogChooser dialog;
    BramlexFileChooser& chooser = s_chooser ? *s_chooser : dialog;
    std::wstring path;
    // An empty path counts as cancelled even when the chooser answers true.
    if (!chooser.ChooseFileToOpen(parent, utGetString(IdsImportFilter), DefaultExtension, path) || path.empty())
        return false;
    return ImportFile(doc, path);
}

bool BramlexImportCommand::ImportFile(BramlexCadDoc& doc, const std::wstring& path)
{
    const Format format = FormatOf(path);
    if (format == Format::NotImplemented) {
        utMessageBox(NotImplementedText, MB_USERICON);
        return false;
    }
    if (format == Format::PostScript) {
        veEntityGroup group;
        const bool ok = doc.ImportPostScriptFile(path, wxFileName(path).GetName().ToStdWstring(), nullptr, &group);
        // The group holds what the import brought in, so it decides on the selection, not ok. With
        // an empty group this code leaves the earlier selection alone.
        if (group.GetCount() > 0) {
            doc.DeselectAll();
            doc.SelectEntityGroup(&group);
            doc.RedrawView();
            BramlexCadDoc::GetShell().UpdateSelectionStatus();
        }
        return ok;
    }
    if (format == Format::PhotoCarving)
        return doc.ImportPhotoCarvingFile(path);
    if (format == Format::DesignFile || format == Format::ModelFile) {
        const bool ok = format == Format::DesignFile ? doc.ImportDesignFile(path) : doc.ReadB3x_file(path, nullptr);
        if (!ok) {
            std::wstring text;
            // The built-in text steps in when the string does not load or is empty, so the message
            // still names the file.
            if (!utLoadFormatString(IdsSiblingImportFailed, "%ls", text) || text.empty())
                text = L"The file %ls could not be imported.";
            utMessageBox(bcdFormatText(text, path.c_str()), MB_USERICON);
        }
        return ok;
    }
    // Cleared before the result is known, so a failed import also loses the earlier selection; the
    // redraw and status update therefore run either way.
    doc.DeselectAll();
    const bool ok = doc.ImportVectorFile(path, wxFileName(path).GetName().ToStdWstring(), nullptr, true);
    doc.RedrawView();
    BramlexCadDoc::GetShell().UpdateSelectionStatus();
    return ok;
}
