#include "toolpath/mcWrappedDisplayQuestion.h"

#include "toolpath/mcRotaryWrap.h"
#include "util/utAppServices.h"
#include "util/utMessageBox.h"

bool mcIsBlockedByWrappedDisplay(bool ask)
{
    if (!mcIsRotaryWrapActive())
        return false;
    if (!ask || utMessageBoxId(mcIdsLeaveRotaryPreview, 0x84) != IDYES)
        return true;
    mcResetRotaryWrap();
    // The floor cannot reach the views: the application brings the flat job back in them.
    if (mcWrappedDisplayHost* host = FindAppRole<mcWrappedDisplayHost>())
        host->OnRotaryWrapLeft();
    return false;
}
