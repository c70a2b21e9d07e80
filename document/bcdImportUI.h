// What an import of a drawing asks of the window layer: whether Shift is held as it starts (a
// lenient read at once), a progress bar with a cancel button for a long read, the list of what a
// lenient read left out, a line for the status bar (how the drawing was scaled into the job's
// units, what was left out), and the file to import. The window layer installs its implementation
// with BramlexCadDoc::SetImportUI; without one Shift is never held, there is no bar, nothing is
// listed or shown and no file is chosen.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "import/reader/dxfAuditReport.h"
#include "util/utProgressBar.h"

class bcdImportUI {
public:
    virtual ~bcdImportUI() = default;
    virtual bool IsShiftDown() { return false; }
    // A determinate bar (0 to 100) with a cancel button, or none.
    virtual std::unique_ptr<utProgressBar> MakeProgressBar(const std::wstring& /*text*/) { return nullptr; }
    virtual void ShowAuditReports(const std::vector<dxfAuditReport>& /*reports*/) {}
    // Empty clears what an earlier import showed.
    virtual void ShowStatusText(const std::wstring& /*text*/) {}
    // The open-file dialog of an import: filter ("text|patterns|..."), default extension. False
    // when cancelled.
    virtual bool ChooseFileToOpen(const std::wstring& /*filter*/, const std::wstring& /*extension*/,
                                  std::wstring& /*chosen*/)
    {
        return false;
    }
};
