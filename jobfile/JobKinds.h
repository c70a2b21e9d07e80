// The job files' part of each operation kind (toolpath/mcOperationKinds.h): the plain settings a
// person writes and the stored keys they stand for, and how the kind is built from its section.
// A kind a job file cannot name has no builder. The table holds one entry per kind, in the kinds'
// order, which the compiler checks.
#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "machining/MachiningContext.h"
#include "toolpath/mcOperationKinds.h"

class mcTool;
class mcToolpath;
class ToolpathNameCounters;
class mcToolpathPosData;
class vdContourGroup;

namespace jobfile {

struct Operation;

// A word a plain setting takes and the stored value it stands for ("inside" for 1).
struct PlainWord {
    const char* word;
    const char* stored;
};

// A plain setting: "cut depth = 18" stands for "_ppdCutDepth = 18". Words, when given, are the
// values it takes.
struct PlainKey {
    const char* name;
    const char* stored;
    std::span<const PlainWord> words = {};
};

// What a build gets: the operation's vectors (taken over), its tools (the second one: a pocket's
// clearance tool, or none) and position, the job they are built for, where the build's notices go
// (one text each) and where its toolpaths go, whether the job already has a toolpath of a name, and
// the counters the job's names are proposed from.
struct KindBuild {
    const Operation& operation;
    vdContourGroup* vectors;
    const mcTool& tool;
    const mcTool* secondTool;
    const mcToolpathPosData& position;
    const MachiningContext& job;
    std::vector<std::string>& notices;
    std::vector<std::unique_ptr<mcToolpath>>& toolpaths;
    const std::function<bool(const std::wstring&)>& nameUsed;
    ToolpathNameCounters& names;
};

struct JobKind {
    mcOperationKind kind;
    std::span<const PlainKey> plainKeys;
    // Puts the operation's settings over the form's defaults and rules, checks them as the form's
    // Calculate does (machining/FormChecks.h) and builds its toolpaths (a two-tool pocket's carving
    // and clearance); false with what failed ("line N: " first when a line of its own is at fault).
    // Null for a kind a job file cannot name.
    bool (*build)(const KindBuild& build, std::string& error);
};

// The entry of the kind (every kind has one).
const JobKind& JobKindOf(mcOperationKind kind);
// Every entry, in the kinds' order.
std::span<const JobKind> JobKinds();

}  // namespace jobfile
