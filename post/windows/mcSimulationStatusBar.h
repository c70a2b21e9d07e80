// The simulation's progress bar in the main window's status bar: the percentage of the toolpath
// cut, with a Cancel button. Install puts it, and the simulation sink's maker for
// mcToolpath::Simulate, in place once the main window exists.
#pragma once
#include <memory>
#include <string>

#include "post/mcSimulationProgressBar.h"

class CSkinProgress;

class mcSimulationStatusBar : public mcSimulationProgressBar {
public:
    explicit mcSimulationStatusBar(const std::wstring& text);
    ~mcSimulationStatusBar() override;

    void SetPos(int percent) override;
    void PumpMessages() override;
    bool IsCancelled() override;

    CSkinProgress& GetBar() { return *m_bar; }

    static void Install();

private:
    std::unique_ptr<CSkinProgress> m_bar;
};
