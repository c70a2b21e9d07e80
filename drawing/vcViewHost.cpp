/*
 * Changes the selection first and tells the shell afterwards; DeselectUnsupported skips both when
 * every selected object supports the operation.
 */
#include "drawing/vcViewHost.h"

#include "drawing/vcDrawingShell.h"

void vcViewHost::DeselectAll()
{
    GetSelectionList().Clear();
    vcDrawingShell::Get().UpdateSelectionStatus();
}

int vcViewHost::DeselectUnsupported(uint32_t operation)
{
    vcSelectionList& selection = GetSelectionList();
    if (selection.CountUnsupported(operation) == 0)
        return 0;
    const int removed = selection.RemoveUnsupported(operation);
    vcDrawingShell::Get().UpdateSelectionStatus();
    return removed;
}
