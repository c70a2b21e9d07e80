/*
 * Tells whether the wrapped display blocks an action, optionally offering to leave it; declining
 * keeps it blocked.
 */
#include "app/BramlexWrappedDisplay.h"

#include "post/mcRotaryWrap.h"
#include "util/utMessageBox.h"

bool BramlexIsBlockedByWrappedDisplay(bool ask)
{
    if (!mcIsRotaryWrapActive())
        return false;
    if (!ask || utMessageBoxId(BramlexIdsLeaveRotaryPreview, 0x84) != IDYES)
        return true;
    mcResetRotaryWrap();
    return false;
}
