// The question the commands that make or edit toolpaths ask while the job is shown wrapped round
// the rotary axis.
#pragma once

// Whether such a command must stop: with ask, string 863 asks to leave the wrapped display (Yes
// leaves it and the command goes on); without, a wrapped job always stops it.
bool mcIsBlockedByWrappedDisplay(bool ask);

constexpr unsigned mcIdsLeaveRotaryPreview = 863;

// What the application does once the user chose to leave the wrapped display and the rotary wrap
// was reset: the 3D view shows the job flat again, with its flat material. The application's
// services play this role beside utAppServices; services without views have nothing to show.
class mcWrappedDisplayHost {
public:
    virtual ~mcWrappedDisplayHost() = default;
    virtual void OnRotaryWrapLeft() = 0;
};
