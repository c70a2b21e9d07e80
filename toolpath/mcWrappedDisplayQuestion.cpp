#include "toolpath/mcWrappedDisplayQuestion.h"

#include "toolpath/mcRotaryWrap.h"
#include "util/utMessageBox.h"

bool mcIsBlockedByWrappedDisplay(bool ask)
{
    if (!mcIsRotaryWrapActive())
        return false;
    if (!ask || utMessageBoxId(mcIdsLeaveRotaryPreview, 0x84) != IDYES)
        return true;
    mcResetRotaryWrap();
    return false;
}
