/*
 * Default event handling: event 0 reaches an OnDefault that does nothing until overridden.
 */
#include "util/controls/FLbase_Controller.h"

void FLbase_Controller::OnEvent(int event, FLtextControl* control)
{
    if (event == 0) OnDefault(control);
}

void FLbase_Controller::OnDefault(FLtextControl*) {}
