/*
 * Keeps one table of shortcut keys and feeds it to two consumers: task panel forms, which receive
 * every row, and a frame accelerator table, which takes only the function keys. The frame adds its
 * own Ctrl+letter entries, so a changed Undo or Redo key must be edited in both places.
 */
#include "util/controls/BramlexAccelerators.h"

#include "util/controls/utTaskPanelDlg.h"
#include "util/controls/utCommandIds.h"

const std::vector<BramlexAccelKey>& BramlexStandardAccelerators()
{
    // Built on the first call and kept until exit, so the returned reference stays valid. A row
    // holds one modifier combination, which is why Page Down takes three.
    static const std::vector<BramlexAccelKey> keys = {
        {'Z', true, false, cmd::Undo},
        {'Y', true, false, cmd::Redo},
        {WXK_PAGEDOWN, false, false, cmd::TileHorizontally},
        {WXK_PAGEDOWN, true, false, cmd::TileHorizontally},
        {WXK_PAGEDOWN, true, true, cmd::TileHorizontally},
        {WXK_PAGEUP, false, false, cmd::TileVertically},
        {WXK_PAGEUP, true, false, cmd::TileVertically},
        {WXK_PAGEUP, true, true, cmd::TileVertically},
        {WXK_F2, false, false, cmd::View2d},
        {WXK_F3, false, false, cmd::View3d},
        {WXK_F6, false, false, cmd::ZoomToExtents},
        {WXK_F6, false, true, cmd::ZoomToExtents},
        {WXK_F9, false, false, cmd::CentreSelection},
        {WXK_F11, false, false, cmd::DrawingPane},
        {WXK_F12, false, false, cmd::ToolpathPane},
    };
    // F4, F8 and Ctrl+L stay free: the commands they once posted (33151, 33189, 33259) do nothing in
    // this program, and a key that does nothing is not bound.
    return keys;
}

void AddStandardAccelerators(utTaskPanelDlg& form)
{
    // Ctrl+Z is registered twice: 'Z' (90) - 65 + 97 gives 'z' (122). The WXK_ codes lie above 'Z'
    // and go in once.
    for (const BramlexAccelKey& key : BramlexStandardAccelerators()) {
        form.AddAccelerator(key.key, key.ctrl, key.shift, key.command);
        // Letters in either case.
        if (key.key >= 'A' && key.key <= 'Z')
            form.AddAccelerator(key.key - 'A' + 'a', key.ctrl, key.shift, key.command);
    }
}

std::vector<wxAcceleratorEntry> BramlexFrameAcceleratorEntries()
{
    // Undo and Redo are written out here because the loop below skips letters. Its seven
    // function-key rows bring the total to 13.
    std::vector<wxAcceleratorEntry> entries = {{wxACCEL_CTRL, 'N', cmd::NewJob}, {wxACCEL_CTRL, 'O', cmd::Open},
                                               {wxACCEL_CTRL, 'S', cmd::Save},   {wxACCEL_CTRL, 'W', cmd::Close},
                                               {wxACCEL_CTRL, 'Z', cmd::Undo},   {wxACCEL_CTRL, 'Y', cmd::Redo}};
    // The function keys; the other letter and the paging keys stay with the focused control.
    for (const BramlexAccelKey& key : BramlexStandardAccelerators())
        if (key.key >= WXK_F1 && key.key <= WXK_F24)
            entries.emplace_back((key.ctrl ? wxACCEL_CTRL : 0) | (key.shift ? wxACCEL_SHIFT : 0), key.key, key.command);
    return entries;
}

wxAcceleratorTable BramlexFrameAccelerators()
{
    std::vector<wxAcceleratorEntry> entries = BramlexFrameAcceleratorEntries();
    // wxAcceleratorTable keeps its own copy, so the local vector can go out of scope.
    return wxAcceleratorTable(static_cast<int>(entries.size()), entries.data());
}
