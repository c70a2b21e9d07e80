/*
 * Passes an event to the first non-null controller of the wanted kind and stops there; without a
 * match nothing happens.
 */
#include "util/controls/FL_ControlDisp.h"

void FL_ControlDisp::Dispatch(int kind, int event)
{
    if (!m_control)
        return;
    for (FLbase_Controller* controller : m_controllers) {
        if (controller && controller->m_kind == kind) {
            controller->OnEvent(event, m_control);
            return;
        }
    }
}
