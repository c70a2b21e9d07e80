// The window side's part of each operation kind (toolpath/mcOperationKinds.h), in the kinds'
// order: how a toolpath of the kind reopens in its form, how Recalculate rebuilds it, the command
// that opens its form for a new toolpath and how the form's proposed names count from 1 again.
// The file installs every editor and rebuilder with the toolpath manager as the program starts.
#pragma once
#include <array>

#include "toolpath/mcOperationKinds.h"
#include "toolpath/mcToolpathManager.h"

struct uiOperationKindWindow {
    mcOperationKind kind;
    bool (*edit)(mcToolpath& toolpath);  // opens the kind's form on the toolpath; false when nothing opened
    mcToolpathManager::Rebuilder rebuild;  // null for a kind Recalculate does not rebuild
    int commandId;  // the command that opens the form for a new toolpath; 0 for none
    void (*resetNameCounter)();  // null for a form that proposes no names
};

const std::array<uiOperationKindWindow, mcOperationKindCount>& uiOperationKindsWindow();

// A new job: each form's proposed toolpath names count from 1 again ("Pocket 1").
void uiResetOperationNameCounters();
