// The simulation form in the main frame (see BramlexSimulationShell.cpp).
#pragma once

// The form's services and the model manager's link to it, installed while the main frame exists.
void BramlexInstallSimulationShell(bool install);
// The simulation form in the toolpath toolbox, replacing the form shown there; false without a
// job or when the form there may not go (the program is working).
bool BramlexShowSimulationForm();
// The open job's simulation block, made again; false without a job.
bool BramlexSimulateActiveDoc();
// A close of the main frame asked for while an animation lets the messages run: the animation
// ends its run at once, and the close is asked for again once the animation has returned, so
// the program then closes the usual way. True when the close was taken over that way (the close
// event is then refused).
bool BramlexCloseDuringSimulation();
