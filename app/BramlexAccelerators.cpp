#include "app/BramlexAccelerators.h"

#include "util/controls/utTaskPanelDlg.h"

const std::vector<BramlexAccelKey>& BramlexStandardAccelerators()
{
    static const std::vector<BramlexAccelKey> keys = {
        {'Z', true, false, 57643},          {'Y', true, false, 57644},
        {WXK_PAGEDOWN, false, false, 57651}, {WXK_PAGEDOWN, true, false, 57651}, {WXK_PAGEDOWN, true, true, 57651},
        {WXK_PAGEUP, false, false, 57652},   {WXK_PAGEUP, true, false, 57652},   {WXK_PAGEUP, true, true, 57652},
        {WXK_F2, false, false, 32918},       {WXK_F3, false, false, 32917},      {WXK_F6, false, false, 33047},
        {WXK_F6, false, true, 33047},        {WXK_F9, false, false, 32938},      {WXK_F11, false, false, 32974},
        {WXK_F12, false, false, 32915},
    };
    // F4, F8 and Ctrl+L stay free: the commands they once posted (33151, 33189, 33259) do nothing in
    // this program, and a key that does nothing is not bound.
    return keys;
}

void AddStandardAccelerators(utTaskPanelDlg& form)
{
    for (const BramlexAccelKey& key : BramlexStandardAccelerators()) {
        form.AddAccelerator(key.key, key.ctrl, key.shift, key.command);
        // Letters in either case.
        if (key.key >= 'A' && key.key <= 'Z')
            form.AddAccelerator(key.key - 'A' + 'a', key.ctrl, key.shift, key.command);
    }
}

std::vector<wxAcceleratorEntry> BramlexFrameAcceleratorEntries()
{
    std::vector<wxAcceleratorEntry> entries = {
        {wxACCEL_CTRL, 'N', 57600}, {wxACCEL_CTRL, 'O', 57601}, {wxACCEL_CTRL, 'S', 57603},
        {wxACCEL_CTRL, 'W', 57602}, {wxACCEL_CTRL, 'Z', 57643}, {wxACCEL_CTRL, 'Y', 57644}};
    // The function keys; the other letter and the paging keys stay with the focused control.
    for (const BramlexAccelKey& key : BramlexStandardAccelerators())
        if (key.key >= WXK_F1 && key.key <= WXK_F24)
            entries.emplace_back((key.ctrl ? wxACCEL_CTRL : 0) | (key.shift ? wxACCEL_SHIFT : 0), key.key, key.command);
    return entries;
}

wxAcceleratorTable BramlexFrameAccelerators()
{
    std::vector<wxAcceleratorEntry> entries = BramlexFrameAcceleratorEntries();
    return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}
