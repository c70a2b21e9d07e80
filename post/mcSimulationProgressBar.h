// The progress bar of a simulation run: a percentage and a Cancel button in the status bar. The
// window side installs the maker of the real one; without it the run has no bar and cannot be
// cancelled, which is what a program without windows needs.
#pragma once
#include <memory>
#include <string>

class mcSimulationProgressBar {
public:
    virtual ~mcSimulationProgressBar() = default;
    // 0 to 100.
    virtual void SetPos(int percent) = 0;
    // Lets the windows repaint and the Cancel button be pressed.
    virtual void PumpMessages() = 0;
    virtual bool IsCancelled() = 0;

    using Maker = std::unique_ptr<mcSimulationProgressBar> (*)(const std::wstring& text);
    static void SetMaker(Maker maker);
    // None without a maker, or when the maker gives none.
    static std::unique_ptr<mcSimulationProgressBar> Make(const std::wstring& text);
};
