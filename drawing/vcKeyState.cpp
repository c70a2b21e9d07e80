/*
 * Answers whether a key is down by asking one replaceable source; while none is set, every key
 * reads as up.
 */
#include "drawing/vcKeyState.h"

#include <utility>

namespace {
vcKeyStateSource& Source()
{
    static vcKeyStateSource source;
    return source;
}
}  // namespace

vcKeyStateSource vcSetKeyStateSource(vcKeyStateSource source)
{
    return std::exchange(Source(), std::move(source));
}

bool vcIsKeyDown(int virtualKey)
{
    const auto& source = Source();
    return source ? source(virtualKey) : false;
}
