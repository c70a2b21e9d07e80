// The open job as the builders of machining/ take it, and their notices shown as the program
// shows its messages.
#pragma once
#include "machining/MachiningContext.h"

#include "toolpath/mcToolpathPosData.h"

class bcdJob;
class cmMeshModel;

// The job's units, material block and rotary wrap, with model (the job's model, or none).
MachiningContext JobMachiningContext(const bcdJob& job, cmMeshModel* model);

// Shows each notice in its box, in order: all of them in a build from a form (interactive), only
// those told in either case in a silent one.
void ShowBuildNotices(const BuildNotices& notices, bool interactive);
