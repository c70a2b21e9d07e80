// The question the commands that make or edit toolpaths ask while the job is shown wrapped round
// the rotary axis.
#pragma once

// Whether such a command must stop: with ask, string 863 asks to leave the wrapped display (Yes
// leaves it and the command goes on); without, a wrapped job always stops it.
bool mcIsBlockedByWrappedDisplay(bool ask);

constexpr unsigned mcIdsLeaveRotaryPreview = 863;
