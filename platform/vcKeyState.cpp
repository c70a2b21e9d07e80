/*
 * Keeps one program-wide key source that can be swapped, and answers key queries through it, or
 * false when it is empty.
 */
#include "platform/vcKeyState.h"

#include <utility>

namespace {
vcKeyStateSource& KeyStateSource()
{
    static vcKeyStateSource source;
    return source;
}
}  // namespace

vcKeyStateSource vcSetKeyStateSource(vcKeyStateSource source)
{
    return std::exchange(KeyStateSource(), std::move(source));
}

bool vcIsKeyDown(int virtualKey)
{
    const auto& source = KeyStateSource();
    return source ? source(virtualKey) : false;
}
