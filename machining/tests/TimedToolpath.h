// A toolpath for the time tests: a feed of feedLength along X, a retract of retractLength and a
// rapid of rapidLength back, in millimetres or inches, cut with a tool of the given rates.
#pragma once
#include <string>

#include "toolpath/mcToolpath.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "tools/mcEndMillTool.h"

inline mcToolpath* TimedToolpath(const std::wstring& name, bool inMM, double feedLength, double rapidLength,
                                 double feedRate, int rateUnits, double retractLength = 0.0)
{
    mcToolData data;
    data.SetInMM(inMM);
    data.SetToolDia(inMM ? 6.0 : 0.25);
    data.SetFeedRate(feedRate);
    data.SetPlungeRate(feedRate);
    data.SetRateUnits(rateUnits);
    mcToolpathPosData pos;
    pos.SetUnits(inMM);
    auto* tp = new mcToolpath(name, new mcEndMillTool(data), pos, nullptr);
    const float f = static_cast<float>(feedLength), r = static_cast<float>(retractLength);
    tp->SetMoveBuffer(move_test::Buffer({{mcMoveToolpathStart, {0, 0, 0, 0}, {0, 0, 0, 0}},
                                         {mcMoveTypeFeed, {0, 0, 0, 0}, {f, 0, 0, 0}},
                                         {mcMoveTypeRetract, {f, 0, 0, 0}, {f, 0, r, 0}},
                                         {mcMoveTypeRapid, {f, 0, r, 0}, {f - static_cast<float>(rapidLength), 0, r, 0}},
                                         {mcMoveToolpathEnd, {}, {}}}));
    return tp;
}
