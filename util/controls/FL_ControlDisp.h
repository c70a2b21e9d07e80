// Routes the numbered events of one control to the first of its controllers of the wanted kind
// (the calculating edit box hands "evaluate" to its calculator this way). The controllers stay
// their owners'.
#pragma once
#include <vector>

#include "util/controls/FLbase_Controller.h"

class FL_ControlDisp {
public:
    virtual ~FL_ControlDisp() = default;

    void SetControl(FLtextControl* control) { m_control = control; }
    void AddController(FLbase_Controller* controller) { m_controllers.push_back(controller); }
    // Nothing while no control is set; otherwise the first controller of the kind gets the event.
    void Dispatch(int kind, int event);

private:
    std::vector<FLbase_Controller*> m_controllers;
    FLtextControl* m_control = nullptr;
};
