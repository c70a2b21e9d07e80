// The open job as the builders of machining/ take it, and their notices shown as the program
// shows its messages.
#pragma once
#include "machining/MachiningContext.h"

#include "toolpath/mcToolpathPosData.h"

class bcdJob;
class uiNoticePresenter;
class cmMeshModel;

// The job's units, material block and rotary wrap, with model (the job's model, or none).
MachiningContext JobMachiningContext(const bcdJob& job, cmMeshModel* model);

// Tells each information notice through presenter, in order: a person is told all of them, a run
// without one only those told in either case. The questions are left to AskBuildQuestion.
void ShowBuildNotices(const BuildNotices& notices, const uiNoticePresenter& presenter);
// Asks the first question of notices, when there is one that this build asks (a person follows it,
// or it is asked in either case); false when the user cancels it.
bool AskBuildQuestion(const BuildNotices& notices, const uiNoticePresenter& presenter);
