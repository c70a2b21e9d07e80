// The open job as the builders of machining/ take it, and their notices shown as the program
// shows its messages.
#pragma once
#include "machining/MachiningContext.h"

#include "toolpath/mcToolpathPosData.h"

class cmMeshModel;

// The job's units, material block and rotary wrap as the application holds them, with model (the
// job's model, or none).
MachiningContext JobMachiningContext(cmMeshModel* model);
// A copy of the position data on the job's block as the application holds it: the toolpaths built
// with it stand on that block and their heights follow its later changes (the job's setup).
mcToolpathPosData OnJobBlock(const mcToolpathPosData& position);

// Shows each information in its box, in order: all of them in a build from a form (interactive),
// only those told in either case in a silent one. The questions are left to AskBuildQuestion.
void ShowBuildNotices(const BuildNotices& notices, bool interactive);
// Asks the first question of notices, when there is one that this build asks (interactive, or one
// asked in either case); false when the user cancels it.
bool AskBuildQuestion(const BuildNotices& notices, bool interactive);
