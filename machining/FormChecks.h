// What each machining form offers and refuses before it builds, in one place: the tool kinds of
// each operation and mode, the rules a mode puts on the settings, the name a form proposes, and the
// checks of Calculate. The forms and the command-line job runner both call these, so a job file can
// ask for no cut a form would refuse. Lengths are in the job's units.
#pragma once
#include <array>
#include <functional>
#include <span>
#include <string>

class mcPocketParameterData;
class mcProfileParameterData;
class mcTabsData;
class mcTool;

// The tool kinds (mcToolType) each form's tool chooser offers, in the order it lists them.
std::span<const int> ProfileToolKinds(int profileMode);
std::span<const int> PocketToolKinds();
// The second tool of a pocket, which clears its flat floor.
std::span<const int> ClearanceToolKinds();
std::span<const int> DrillingToolKinds();
std::span<const int> QuickEngraveToolKinds();
// Whether the tool is of one of the kinds.
bool IsToolKindOffered(std::span<const int> kinds, const mcTool& tool);

// The profile modes: a plain profile and the three inlay modes.
inline constexpr int kMostProfileMode = 3;
// The side an inlay mode cuts on (mcProfileParameterData::m_type), -1 for a plain profile, whose
// side is the person's choice.
int ProfileModeSide(int profileMode);
// An inlay mode cuts on its own side, without square or sharpened corners.
void ApplyProfileModeRules(mcProfileParameterData& record);
// The string ids of the names the forms propose ("Inlay Profile %d").
unsigned ProfileNamePattern(int profileMode);
unsigned PocketNamePattern(int pocketMode);

// The kinds whose forms propose a toolpath name from a counter of their own ("Pocket 1").
enum class ToolpathNameKind { Profile, Pocket, Drilling, QuickEngrave, Count };

// The counters from which the forms propose names, one for each kind, held by whoever proposes
// names for as long as the numbers go on (the window program for its run, the job runner for a
// job).
class ToolpathNameCounters {
public:
    // The first free name of the pattern (string patternId, "%d" for the number) from the kind's
    // counter, which stays on the number proposed and goes on past 98 as far as the names are
    // taken; empty only when the string table has no such pattern.
    // used: whether the job already has a toolpath of that name.
    std::wstring Propose(ToolpathNameKind kind, unsigned patternId,
                         const std::function<bool(const std::wstring&)>& used);
    // The counter from 1 again (a new job).
    void Reset(ToolpathNameKind kind);
    void ResetAll();

private:
    std::array<int, static_cast<size_t>(ToolpathNameKind::Count)> m_counters = {1, 1, 1, 1};
};

// Why Calculate builds nothing (the forms tell it with uiShowFormRefusal, operations/uiFormRefusal.h).
enum class FormRefusalKind {
    None,
    NoTool,      // no tool chosen (the form greys Calculate)
    ToolKind,    // a tool of a kind the form's chooser does not offer
    ToolValues,  // the tool's cutting data are not whole (the tool form's values)
    Setting,     // a setting the form refuses with its own message
};

struct FormRefusal {
    FormRefusalKind kind = FormRefusalKind::None;
    // Whether it is about a pocket's clearance tool rather than its first tool.
    bool clearanceTool = false;
    // ToolValues: the values refused, one a line; Setting: the form's message.
    std::wstring text;
    // Setting: the message's string id.
    unsigned stringId = 0;
    // ToolKind and ToolValues: the tool refused.
    const mcTool* tool = nullptr;
    explicit operator bool() const { return kind != FormRefusalKind::None; }
};

// The profile form's Calculate: a tool of the mode's kinds with whole cutting data; in the stepped
// inlay mode a step depth above 0 and below the cut depth and a step width above 0; in every other
// mode the step values are set to 0.
FormRefusal CheckProfileForm(mcProfileParameterData& record, const mcTool* tool);
// The pocket form's: its tool and, with the clearance switched on, its clearance tool, each of the
// chooser's kinds with whole cutting data. warning: what the form tells and builds anyway (a
// clearance tool more pointed than the carving V-bit), empty for nothing.
FormRefusal CheckPocketForm(const mcPocketParameterData& record, const mcTool* tool, const mcTool* clearanceTool,
                            std::wstring& warning);
FormRefusal CheckDrillingForm(const mcTool* tool);
FormRefusal CheckQuickEngraveForm(const mcTool* tool);

// How the tab form places tabs on each vector from its settings (its Add Tabs): a number of them
// (spacing 0, fewest = most = the number, 1 to 100), or one every spacing along the vector, at
// least fewest (from 0) and at most most (up to 100, never below fewest, at least 1).
struct TabPlacement {
    double spacing = 0.0;
    int fewest = 1, most = 1;
    bool firstAtStart = true;
};
TabPlacement SettleTabPlacement(const mcTabsData& tabs);
