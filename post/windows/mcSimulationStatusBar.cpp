/*
 * Forwards the simulation's progress calls to a CSkinProgress owned by the bar object. Install
 * registers MakeBar, so code that knows only mcSimulationProgressBar can be given this bar.
 */
#include "post/windows/mcSimulationStatusBar.h"

#include "post/mcSimulationPostProcessor.h"
#include "util/controls/CSkinProgress.h"

namespace {
std::unique_ptr<mcSimulationProgressBar> MakeBar(const std::wstring& text)
{
    return std::make_unique<mcSimulationStatusBar>(text);
}
}  // namespace

mcSimulationStatusBar::mcSimulationStatusBar(const std::wstring& text)
    : m_bar(std::make_unique<CSkinProgress>(text, 100, 1, true))
{
}

// Defined here because the unique_ptr's deleter needs CSkinProgress complete, and the header only
// declares it.
mcSimulationStatusBar::~mcSimulationStatusBar() = default;

void mcSimulationStatusBar::SetPos(int percent)
{
    m_bar->SetPos(percent, true);
}

void mcSimulationStatusBar::PumpMessages()
{
    m_bar->PumpMessages();
}

bool mcSimulationStatusBar::IsCancelled()
{
    return m_bar->IsCancelled();
}

void mcSimulationStatusBar::Install()
{
    mcSimulationProgressBar::SetMaker(&MakeBar);
    mcSimulationPostProcessor::Install();
}
