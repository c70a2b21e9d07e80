// A toolpath brought in from elsewhere, for the imported-toolpath form's tests: a 6 mm end mill's
// cut along X at z, between rapids at the job's safe Z.
#pragma once

#include "toolpath/mcMoveBuffer.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "tools/mcEndMillTool.h"

inline mcToolpath* ImportedCut(const wchar_t* name, float z)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetToolDia(6);
    data.SetStepdown(2);
    data.SetStepover(2.4);
    data.SetFeedRate(1000);
    data.SetPlungeRate(300);
    data.SetSpindleSpeed(18000);
    data.SetName("Mill 6");
    mcToolpathPosData pos;
    GetGlobalToolpathPosData(pos);
    const float safe = static_cast<float>(pos.GetSafeZ());
    auto* tp = new mcToolpath(name, new mcEndMillTool(data), pos, nullptr);
    tp->SetMoveBuffer(move_test::Buffer({{mcMoveToolpathStart, {0, 0, safe, 0}, {0, 0, safe, 0}},
                                         {mcMoveTypeRapid, {0, 0, safe, 0}, {10, 10, safe, 0}},
                                         {mcMoveTypePlunge, {10, 10, safe, 0}, {10, 10, z, 0}},
                                         {mcMoveTypeFeed, {10, 10, z, 0}, {50, 10, z, 0}},
                                         {mcMoveTypeRetract, {50, 10, z, 0}, {50, 10, safe, 0}},
                                         {mcMoveToolpathEnd, {}, {}}}));
    return tp;
}
