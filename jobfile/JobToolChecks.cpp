/*
 * Words the refusal of a machining form as a single line for a job runner. RefusalText chooses the
 * sentence by the refusal's kind and starts it with the job file's line when a tool is at fault.
 * Tool kinds are named from one table, through NameOf for a single kind and Many for a list.
 */
#include "jobfile/JobToolChecks.h"

#include "jobfile/JobFile.h"
#include "machining/FormChecks.h"
#include "tools/mcTool.h"
#include "tools/mcToolType.h"
#include "util/utStringConv.h"

namespace jobfile {
namespace {

// A tool kind as a person names it, one and many.
struct KindName {
    int kind;
    // one carries its article and many has none, as the sentences built from them add neither.
    const char *one, *many;
};
// A kind without a row is no error: it reads as "a tool of another kind" or, in a list, as
// "tools".
constexpr KindName kKindNames[] = {
    {mcToolBallNose, "a ball nose", "ball noses"},
    {mcToolEndMill, "an end mill", "end mills"},
    {mcToolRadiusedEndMill, "a radiused end mill", "radiused end mills"},
    {mcToolVBit, "a V-bit", "V-bits"},
    {mcToolEngraving, "an engraving tool", "engraving tools"},
    {mcToolRadiusedEngraving, "a radiused engraving tool", "radiused engraving tools"},
    {mcToolDrill, "a drill", "drills"},
    {mcToolForm, "a form tool", "form tools"},
    {mcToolDiamondDrag, "a diamond drag tool", "diamond drag tools"},
};

const KindName* NameOf(int kind)
{
    for (const KindName& name : kKindNames)
        if (name.kind == kind)
            return &name;
    return nullptr;
}

// "end mills, V-bits and drills"
std::string Many(std::span<const int> kinds)
{
    std::string text;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const KindName* name = NameOf(kinds[i]);
        text += (i == 0 ? "" : i + 1 == kinds.size() ? " and " : ", ") + std::string(name ? name->many : "tools");
    }
    return text;
}

}  // namespace

std::string RefusalText(const Operation& operation, const FormRefusal& refusal, const std::string& what,
                        std::span<const int> kinds)
{
    const int line = refusal.clearanceTool ? operation.clearanceToolLine : operation.toolLine;
    // BuildOperations in JobRun.cpp parses this prefix when it reports a builder's failure, so
    // "line ", the number and ": " must keep their form.
    const std::string where = "line " + std::to_string(line) + ": ";
    const std::string tool = refusal.tool ? utWideToUtf8(refusal.tool->GetName()) : std::string();
    const std::string role = refusal.clearanceTool ? "clearance tool" : "tool";
    switch (refusal.kind) {
    case FormRefusalKind::None: return {};
    case FormRefusalKind::NoTool: return where + what + " names no " + role;
    case FormRefusalKind::ToolKind: {
        const KindName* name = refusal.tool ? NameOf(refusal.tool->GetKind()) : nullptr;
        return where + "the " + role + " " + tool + " is " + (name ? name->one : "a tool of another kind") + ": " +
               what + (refusal.clearanceTool ? " clears its floor" : " cuts") + " only with " + Many(kinds) +
               ", as its form offers";
    }
    case FormRefusalKind::ToolValues: {
        // The texts of the tool form, one a line: one line here.
        std::wstring why = refusal.text;
        for (wchar_t& c : why)
            if (c == L'\n')
                c = L' ';
        return where + "the " + role + " " + tool + " cannot cut with these values: " + utWideToUtf8(why);
    }
    // No line prefix, as no tool is at fault; BuildOperations then falls back to the operation's
    // line.
    case FormRefusalKind::Setting: return utWideToUtf8(refusal.text);
    case FormRefusalKind::ToolTooLarge: return where + utWideToUtf8(refusal.text);
    }
    // Reached only by a value outside the cases above; like None it gives an empty text.
    return {};
}

}  // namespace jobfile
