#include "util/controls/utProgressWiring.h"

#include <memory>

#include "components/cmLoadSaveProgress.h"
#include "platform/CArchive.h"
#include "platform/CompoundFile.h"
#include "geometry/vdProgress.h"
#include "post/mcToolpathSaver.h"
#include "toolpath/mcToolpathDocument.h"
#include "util/controls/CSkinProgress.h"
#include "util/controls/uiFileLoadSaveProgress.h"
#include "util/controls/uiProgressBar.h"

namespace {
// A busy bar with a cancel button, bouncing at 20 ms a step. Without a status bar it has no
// window but still pumps the waiting events, so the program stays alive either way.
std::unique_ptr<utProgressBar> MakeGeometryBar(const std::wstring& text)
{
    auto bar = std::make_unique<CSkinProgress>(text, true, true, 2000);
    bar->SetRange(0, 100, 1, false, true);
    bar->SetPos(0, true);
    // Drawn at once: the work may go on for a while before its first step.
    bar->PumpMessages();
    return bar;
}

// Writing a machine file: a bar that shows its percentage, with a cancel button.
std::unique_ptr<utProgressBar> MakeFileWritingBar(const std::wstring& text)
{
    auto bar = std::make_unique<uiProgressBar>(text, true, false);
    if (bar->GetControl())
        bar->GetControl()->PumpMessages();
    return bar;
}
}  // namespace

void utInstallProgressBars()
{
    vdProgress::SetBarMaker(&MakeGeometryBar);
    // Every component object read or written moves the file bar on.
    cmSetLoadSaveStepHook(&uiFileLoadSaveProgress::StepGlobalProgress);
    // So does every toolpath, and every region of a pocket.
    mcGetToolpathShellHooks().stepLoadSaveProgress = &uiFileLoadSaveProgress::StepGlobalProgress;
    // And every few dozen objects of any kind, inside one big object too.
    CArchive::SetObjectStepHook(&uiFileLoadSaveProgress::StepGlobalProgress);
    // Reading a job file's bytes (a stream's pieces as its objects are read, or a whole file read
    // at once) keeps the window alive; a Cancel is seen by the first object read after it.
    CompoundFileReader::SetReadStepHook([] {
        if (CSkinProgress* bar = uiFileLoadSaveProgress::GetGlobalProgress()) {
            bar->Animate(true);
            bar->PumpIfDue();
        }
    });
    mcToolpathSaver::SetProgressMaker(&MakeFileWritingBar);
}
