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
class mcToolpath;
class vdContourGroup;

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
    ToolTooLarge,  // a tool too large for the program to model (mcTool::CanBeModelled); text says so
    Setting,     // a setting the form refuses with its own message
};

// The setting a limit refusal comes from, for a form or a job file to point at: the stepdown or
// stepover of the tool or of the clearance tool (the tool's own when none is given beside it), the
// allowance.
enum class FormField { None, Stepdown, Stepover, ClearanceStepdown, ClearanceStepover, Allowance, InlayStepWidth };

struct FormRefusal {
    FormRefusalKind kind = FormRefusalKind::None;
    // Setting: the setting it comes from, when it is a limit of one.
    FormField field = FormField::None;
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
// inlay mode a step depth above 0 and below the cut depth and a step width above 0 that takes no
// more rings at the tool's stepover than a machine can run (SteppedInlayRings); in every other
// mode the step values are set to 0. metric: the job's units.
FormRefusal CheckProfileForm(mcProfileParameterData& record, const mcTool* tool, bool metric);
// The rings the stepped inlay cuts its step with: the step width and the allowance at the tool's
// stepover (counted in doubles), at least 1.
double SteppedInlayRings(const mcProfileParameterData& record, const mcTool& tool, bool metric);
// The pocket form's: its tool and, with the clearance switched on, its clearance tool, each of the
// chooser's kinds with whole cutting data. warning: what the form tells and builds anyway (a
// clearance tool more pointed than the carving V-bit), empty for nothing.
FormRefusal CheckPocketForm(const mcPocketParameterData& record, const mcTool* tool, const mcTool* clearanceTool,
                            std::wstring& warning);
FormRefusal CheckDrillingForm(const mcTool* tool);

// The most passes a cut to cutDepth takes at the tool's stepdown and at the clearance tool's (when
// given): more than mcValueRanges::kMostPasses refuses the cut (966, or 968 for the clearance tool).
// A diamond drag tool scratches in one pass; a stepdown not above 0 is the tool form's to refuse.
FormRefusal CheckPassLimits(double cutDepth, const mcTool* tool, const mcTool* clearanceTool, bool metric);
// What a pocket (and a quick engraving's fill) keeps to before anything is built, counted on the
// boundary the builder will clear: the passes (CheckPassLimits; an engraving with a nose cone
// takes its own count of them), and the offsets or raster lines of
// each tool's stepover (mcPocketStepover) across each contour grown by what the allowance adds (a
// negative allowance, and in the inlay mode the allowance either way), at most
// mcValueRanges::kMostClearanceSteps (967, or 969 when the allowance makes them too many); a
// positive allowance of at least half a contour's narrower side for every contour leaves no
// boundary (696). Counted on the contours' boxes, so a refusal comes at once whatever the values.
FormRefusal CheckPocketLimits(const vdContourGroup& contours, const mcPocketParameterData& record, const mcTool* tool,
                              const mcTool* clearanceTool, bool metric);
FormRefusal CheckQuickEngraveForm(const mcTool* tool);

// A toolpath that came out whole: neither it nor a part of it would have held more moves than one
// toolpath holds (mcToolpath::HasTooManyMoves), which comes out without them. Every builder
// refuses such a toolpath with this refusal's notice (976), told by silent builds too; the forms
// tell it and keep no toolpath, and the job runner refuses it in the same words.
FormRefusal CheckToolpathMoves(const mcToolpath& toolpath);

// How the tab form places tabs on each vector from its settings (its Add Tabs): a number of them
// (spacing 0, fewest = most = the number, 1 to 100), or one every spacing along the vector, at
// least fewest (from 0) and at most most (up to 100, never below fewest, at least 1).
struct TabPlacement {
    double spacing = 0.0;
    int fewest = 1, most = 1;
    bool firstAtStart = true;
};
TabPlacement SettleTabPlacement(const mcTabsData& tabs);
