// Drawing imports into the open job.
#include <filesystem>
#include <memory>
#include <system_error>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "document/bcdImportUI.h"
#include "import/dxfJobImport.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utStringTable.h"

namespace {
// One pointer serves every document in the program. It is not owned here, so whoever sets it must
// keep the object alive, or set null before destroying it.
bcdImportUI* s_importUI = nullptr;

// The static is made on the first call and lives to the end of the program, so GetImportUI can
// return a reference and callers need no null test.
bcdImportUI& NullImportUI()
{
    static bcdImportUI none;
    return none;
}
}  // namespace

void BramlexCadDoc::SetImportUI(bcdImportUI* ui)
{
    s_importUI = ui;
}

bcdImportUI& BramlexCadDoc::GetImportUI()
{
    return s_importUI ? *s_importUI : NullImportUI();
}

bool BramlexCadDoc::ImportVectorFile(const std::wstring& path, geBox2& bounds)
{
    return ImportVectorFile(path, std::wstring(), &bounds, false);
}

bool BramlexCadDoc::ImportVectorFile(const std::wstring& path, const std::wstring& /*name*/, geBox2* bounds,
                                     bool withUndo)
{
    if (bounds)
        bounds->Reset();
    bcdImportUI& ui = GetImportUI();
    // Read once before the file is opened, so letting go of the key during a long read changes
    // nothing.
    const bool recover = ui.IsShiftDown();
    const std::string native = utNativePath(path);

    dxfJobImport import(this, &m_undo);
    // A long read shows a bar; its cancel button stops the read before anything reaches the job.
    std::unique_ptr<utProgressBar> bar;
    // With an error code file_size does not throw. A file whose size can't be read gets no bar,
    // and the import still runs and reports its own failure.
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(native), ec);
    if (!ec && size >= ImportProgressBytes)
        bar = ui.MakeProgressBar(ImportProgressText);
    // No percentage equals -1, so the first report gets through. After that only a changed number
    // reaches the bar: reports of 3, 3 and 4 make two updates.
    int shown = -1;
    if (bar) {
        import.SetProgress([&](int percent) {
            if (percent == shown)
                return true;
            shown = percent;
            return bar->SetPercent(percent) && !bar->IsCancelled();
        });
    }
    const auto retry = [&](const std::wstring& reason) {
        std::wstring question = reason.empty() ? std::wstring() : reason + L"\n\n";
        question += utGetString(IdsImportRetry);
        return utMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    const bool ok = import.ImportVectorFile(native, withUndo, bounds, recover, GetJobMaterialBlock().IsMetric(), retry);
    // The callback refers to the bar, so it goes only after the import has returned, and before
    // the message box below can open.
    bar.reset();
    ui.ShowStatusText(ok ? import.GetStatusMessage() : std::wstring());
    // A drawing that gave nothing records no step and says what it held, in one message.
    if (!ok) {
        if (bounds)
            bounds->Reset();
        // A cancelled read ends without a message, as the user asked for it.
        if (!import.GetImport().WasCancelled())
            utMessageBox(import.GetFailureMessage(), MB_USERICON);
        return false;
    }
    if (withUndo)
        SetModifiedFlag(true);
    if (import.GetImport().WasRecoverRead() && !import.GetImport().GetAuditReports().empty())
        ui.ShowAuditReports(import.GetImport().GetAuditReports());
    return true;
}
