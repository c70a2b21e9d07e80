// The operations a job can hold, one entry a kind: the name of the form its toolpaths store as
// "EditingDialog" (stored in every job file, so these strings never change), the section a job
// file opens it with and whether Recalculate rebuilds it. The floors above add their part of a
// kind to tables indexed by the same kind, each checked to have an entry for every kind: the
// job files' settings and builder (jobfile/JobKinds.cpp), the window side's editor, rebuilder,
// command and name counter (operations/OperationKindsWindow.cpp). CONTRIBUTING.md lists the steps
// of adding one.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

enum class mcOperationKind { Profile, Pocket, Drilling, QuickEngrave, Imported };

struct mcOperationKindEntry {
    mcOperationKind kind;
    const wchar_t* formName;  // the stored form name ("EditingDialog")
    const char* section;      // the job file's section name; null when a job file cannot name it
    bool rebuilt;             // Recalculate rebuilds it from its settings
};

inline constexpr std::array<mcOperationKindEntry, 5> mcOperationKinds{{
    {mcOperationKind::Profile, L"uiProfileMachineForm", "profile", true},
    {mcOperationKind::Pocket, L"uiPocketMachineForm", "pocket", true},
    {mcOperationKind::Drilling, L"uiDrillForm", "drilling", true},
    {mcOperationKind::QuickEngrave, L"uiQuickEngraveDialog", "quick engrave", true},
    {mcOperationKind::Imported, L"uiImportedToolpathForm", nullptr, false},
}};
inline constexpr size_t mcOperationKindCount = mcOperationKinds.size();

// The entries stand in the order of the kinds, so a kind indexes its entry.
constexpr bool mcOperationKindsInOrder()
{
    for (size_t i = 0; i < mcOperationKinds.size(); ++i)
        if (static_cast<size_t>(mcOperationKinds[i].kind) != i)
            return false;
    return true;
}
static_assert(mcOperationKindsInOrder(), "each kind's entry stands at the kind's own place");

constexpr const mcOperationKindEntry& mcOperationKindOf(mcOperationKind kind)
{
    return mcOperationKinds[static_cast<size_t>(kind)];
}

// The key a toolpath stores its form name under. Every writer takes the name from this table (the
// kind's formName, or a form passed over below), never as a literal of its own.
inline constexpr const wchar_t* mcFormNameKey = L"EditingDialog";
// The form name a toolpath of kind stores.
constexpr const wchar_t* mcFormNameOf(mcOperationKind kind)
{
    return mcOperationKindOf(kind).formName;
}

// Forms of toolpath families this program keeps in a job but neither edits nor rebuilds (the
// two-tool pocket's composite among them): Edit and Recalculate pass over them.
// The form the carving of a two-tool pocket stores.
inline constexpr const wchar_t* mcTwoToolCarvingForm = L"TessakFlatToolpathDialog";
inline constexpr std::array<const wchar_t*, 6> mcPassedOverForms = {
    mcTwoToolCarvingForm, L"uiFlutingForm", L"TextureForm", L"uiBevelCarveForm", L"uiRoughMachineForm",
    L"uiFinishMachineForm"};
// The form toolpaths of the older machining dialog stored; read as the profile's or the pocket's.
inline constexpr const wchar_t* mcOlderMachiningForm = L"Machine2dDialog";

// The kind whose toolpaths store formName; null for none.
const mcOperationKindEntry* mcFindOperationKind(const std::wstring& formName);
// The kind a job file opens with "[section]"; null for none.
const mcOperationKindEntry* mcFindOperationKindBySection(std::string_view section);
