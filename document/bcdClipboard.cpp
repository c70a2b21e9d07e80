/*
 * Implements the in-memory clipboard, whose data moves only between a successful Open and its
 * Close, and the choice between it and an installed one.
 */
#include "document/bcdClipboard.h"

#include <utility>

namespace {
bcdClipboard* s_clipboard = nullptr;
}  // namespace

bool bcdMemoryClipboard::Open()
{
    ++opens;
    // With busyCount at 2, two calls fail and the third can succeed; opens counts all three.
    if (busyCount > 0) {
        --busyCount;
        return false;
    }
    if (open)
        return false;
    open = true;
    return true;
}

bool bcdMemoryClipboard::SetData(const std::vector<uint8_t>& bytes)
{
    if (!open || refuseSet)
        return false;
    ++sets;
    data = bytes;
    hasData = true;
    return true;
}

bool bcdMemoryClipboard::GetData(std::vector<uint8_t>& bytes)
{
    if (!open || !hasData)
        return false;
    bytes = data;
    return true;
}

bcdClipboard* bcdSetClipboard(bcdClipboard* clipboard)
{
    return std::exchange(s_clipboard, clipboard);
}

bcdClipboard& bcdGetClipboard()
{
    static bcdMemoryClipboard processClipboard;
    return s_clipboard ? *s_clipboard : processClipboard;
}
