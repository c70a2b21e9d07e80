// The job files' part of each operation kind (toolpath/mcOperationKinds.h): the plain settings a
// person writes and the stored keys they stand for, and how the kind is built from its section.
// A kind a job file cannot name has no builder.
#pragma once
#include <string>
#include <vector>

#include "machining/MachiningContext.h"
#include "toolpath/mcOperationKinds.h"

class mcTool;
class mcToolpathPosData;
class vdContourGroup;

namespace jobfile {

struct Operation;

// A plain setting: "cut depth = 18" stands for "_ppdCutDepth = 18". Words, when given, are the
// values it takes and the stored value each stands for ("side = inside" for 1).
struct PlainKey {
    std::string name;
    std::string stored;
    std::vector<std::pair<const char*, const char*>> words;
};

// What a build gets: the operation's vectors (taken over), its tool and position, the job they are
// built for, and where the build's notices go (one text each).
struct KindBuild {
    const Operation& operation;
    vdContourGroup* vectors;
    const mcTool& tool;
    const mcToolpathPosData& position;
    const MachiningContext& job;
    std::vector<std::string>& notices;
};

struct JobKind {
    mcOperationKind kind;
    std::vector<PlainKey> plainKeys;
    // Puts the operation's settings over the form's defaults, builds its toolpath and adds it to
    // the toolpath manager; false with what failed. Null for a kind a job file cannot name.
    bool (*build)(const KindBuild& build, std::string& error);
};

// The entry of the kind (every kind has one).
const JobKind& JobKindOf(mcOperationKind kind);
// Every entry, in the kinds' order.
const std::vector<JobKind>& JobKinds();

}  // namespace jobfile
