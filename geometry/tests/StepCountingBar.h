// The bar of a running vdProgress in tests of long loops: counts the steps that reach it, and
// Cancel is pressed at the cancelAt-th (never when negative).
#pragma once
#include <memory>
#include <string>

#include "util/utProgressBar.h"

struct StepCountingBar : utProgressBar {
    static inline int updates = 0;
    static inline int cancelAt = -1;
    bool SetPercent(int) override { return Update(); }
    bool Update() override
    {
        ++updates;
        return !IsCancelled();
    }
    bool IsCancelled() override { return cancelAt >= 0 && updates >= cancelAt; }
    bool SetText(const std::wstring&, bool) override { return true; }
    static std::unique_ptr<utProgressBar> Make(const std::wstring&) { return std::make_unique<StepCountingBar>(); }
};
