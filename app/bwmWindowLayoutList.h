// The named window states of a job (the floating panels, the main window and the two views) with
// the monitor arrangement they were recorded on, kept in the settings so that a job opens its
// windows where they were left on the same screens.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "document/bwmState.h"

class b3dScreenLayout;

// The settings section of the job's window layout.
constexpr const wchar_t* WindowLayoutSection = L"WindowLayout";

class bwmWindowLayoutList {
public:
    bwmWindowLayoutList();
    ~bwmWindowLayoutList();
    bwmWindowLayoutList(const bwmWindowLayoutList&) = delete;
    bwmWindowLayoutList& operator=(const bwmWindowLayoutList&) = delete;

    // Forgets every state and records the monitors of the screen as they are now.
    void ResetAndCapture();
    // Forgets every state and takes the given monitor arrangement (tests; none: no arrangement).
    void Reset(std::unique_ptr<b3dScreenLayout> screens);

    // The state of that name without regard to case; with create, a new empty one appended when
    // there is none. Null for an empty name.
    bwmState* Find(const std::wstring& name, bool create = false);
    // Stores the state under its name (replacing the one of that name); an empty name is ignored.
    void Set(const bwmState& state);
    const std::vector<bwmState>& GetStates() const { return m_states; }
    const b3dScreenLayout* GetScreenLayout() const { return m_screens.get(); }

    // The settings values "ScreenLayout", "WindowInfoCount" and "WindowInfo0".. in the section;
    // false for an empty section, without a monitor arrangement or at the first value not written.
    bool Save(const std::wstring& section) const;
    // All or nothing: false, the list unchanged, when the stored arrangement is missing or differs
    // from this one or any state does not parse.
    bool Load(const std::wstring& section);

private:
    std::vector<bwmState> m_states;
    std::unique_ptr<b3dScreenLayout> m_screens;
};

// The program's one list (reset and captured at start-up).
bwmWindowLayoutList& GetWindowLayoutList();
