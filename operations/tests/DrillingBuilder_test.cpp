/*
 * Builds drilling toolpaths from contours selected in a small material job and checks what the
 * builder leaves in the toolpath manager, the messages it shows and the moves it outputs. The
 * fixture's members are the builder's inputs: a test changes a few of them, selects contours and
 * calls Build, which passes them on together. Holes then replays a finished toolpath into a
 * recording sink, while Shown turns the recorded message boxes back into string ids. The toolpath
 * manager and the material block are global state, which the fixture's MachiningJob clears and
 * restores, so the counts in each test start from zero.
 */
#include "operations/DrillingBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/vdContour.h"
#include "operations/tests/MachiningJob.h"
#include "machining/tests/BuilderJob.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcDrillingToolpath.h"
#include "geometry/mcSequencingData.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "util/tests/utTestStrings.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utParameter.h"

namespace DrillingBuilder_test {

using move_test::RecordingSink;

namespace {
using builder_job::Polyline;
using offset_shapes::Circle;

class DrillingBuilder : public ::testing::Test {
protected:
    DrillingBuilder()
        : strings({{102, L"Nothing selected"},
                   {127, L"Material %ls thick, holes %ls deep"},
                   {285, L"No toolpath"},
                   {435, L"No centre"}})
    {
        mcToolData data;
        data.SetInMM(true);
        data.SetToolDia(6.0);
        data.SetStepdown(3.0);
        data.SetStepover(1.0);
        tool = std::make_unique<mcEndMillTool>(data);
        record.m_toolpathName = L"Holes";
        record.m_cutDepth = 10.0;
        record.m_retractGap = 1.0;
        position.m_inMM = true;
        position.m_safeZGap = 5.0;
        sequencing.SetOption(10, true);
    }
    static void Job(int zOrigin, double thickness)
    {
        // Replaces the global block of the job. A failed ASSERT in this helper returns from the
        // helper alone, and the calling test goes on.
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 300, 200, thickness, 0, {0, 0}, zOrigin));
    }
    void Select(vdContour* contour)
    {
        job.Select(contour);
    }
    mcToolpath* Build(bool interactive = true)
    {
        return BuildDrillingToolpathFromSelection(*doc, interactive ? uiWindowPresenter() : uiQuietPresenter(), record,
                                                  sequencing, position, filter, tool.get(), true, model);
    }
    // The points at which the toolpath plunges from safe Z, in order.
    static std::vector<gePoint2> Holes(mcToolpath& toolpath)
    {
        RecordingSink sink;
        EXPECT_TRUE(toolpath.OutputMoves(&sink, true, nullptr));
        std::vector<gePoint2> out;
        double z = 0;
        for (const auto& m : sink.moves) {
            // z still holds the end height of the move before, so a plunge counts if it starts
            // above 4.9. With the safe gap of 5.0 the first plunge into a hole starts at 5 and is
            // listed, while one starting from the retract gap of 1.0 is not.
            if (m.kind == 4 && z > 4.9)
                out.push_back({m.x, m.y});
            z = m.z;
        }
        return out;
    }
    std::vector<unsigned> Shown() const
    {
        // Ids come out in the order the boxes were shown. The text of 127 has numbers formatted
        // into it, so it is matched by its first word; a text that fits none of the four ids is
        // left out of the list.
        std::vector<unsigned> out;
        for (const auto& r : responder.Shown())
            for (unsigned id : {102u, 127u, 285u, 435u})
                if (r.text == utGetString(id) || (id == 127 && r.text.rfind(L"Material ", 0) == 0))
                    out.push_back(id);
        return out;
    }

    // Declared first and so destroyed last: the strings are still in place while the job below
    // takes down its toolpaths and document.
    utScopedStrings strings;
    std::unique_ptr<mcTool> tool;
    mcDrillParameterData record;
    mcSequencingData sequencing;
    mcToolpathPosData position;
    vcGeometryFilter filter;
    // Not owned. While it stays null the build gets no model to project onto.
    cmMeshModel* model = nullptr;
    utScopedMessageResponder responder;
    MachiningJob job;
    // Another name for the job's own pointer. It has to stay below job, because a reference to a
    // member may not be taken before the object's construction has begun.
    std::unique_ptr<BramlexCadDoc>& doc = job.doc;
};
}  // namespace

// The selection's holes go to the toolpath manager with their preview and the form's filter.
TEST_F(DrillingBuilder, HolesAreHandedOverWithTheirPreview)
{
    Select(Circle(50, 60, 10));
    Select(Rectangle(100, 20, 40, 10));
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(theToolpathManager.GetToolpath(0), toolpath);
    // The circle and the closed rectangle give one hole each.
    EXPECT_EQ(Holes(*toolpath).size(), 2u);
    EXPECT_EQ(toolpath->GetName(), L"Holes");
    EXPECT_TRUE(toolpath->HasParameter(L"_vcgfVersion", utParamInt));
    EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(DrillingBuilder, CollinearOpenSegmentsHaveNoCentre)
{
    Select(Polyline({{0, 0}, {10, 0}, {30, 0}}));
    EXPECT_EQ(Build(), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
    // The missing centre is reported first, then the lack of any toolpath. The quiet build further
    // down loses the second message and keeps the first.
    EXPECT_EQ(Shown(), (std::vector<unsigned>{435, 285}));
    // Shown even without the interactive flag.
    responder.Clear();
    EXPECT_EQ(Build(false), nullptr);
    EXPECT_EQ(Shown(), (std::vector<unsigned>{435}));

    doc->DeselectAll();
    responder.Clear();
    EXPECT_EQ(Build(), nullptr);
    // An empty selection is caught before centres are looked for, so neither 435 nor 285 appears.
    EXPECT_EQ(Shown(), (std::vector<unsigned>{102}));
}

TEST_F(DrillingBuilder, HolesDeeperThanTheMaterialAskInEveryZOrigin)
{
    Select(Rectangle(10, 10, 20, 20));
    for (int zOrigin : {mcMaterialBlock::ZSurface, mcMaterialBlock::ZMiddle, mcMaterialBlock::ZTable}) {
        Job(zOrigin, 18);
        // The counts below are per Z origin, so what the previous pass built has to go first.
        theToolpathManager.DeleteAll();
        responder.Clear();
        // Exactly the thickness is still allowed: 18.0 in 18 builds without a question, and 18.01
        // is the first depth here that asks.
        record.m_cutDepth = 18.0;
        EXPECT_NE(Build(false), nullptr) << zOrigin;
        EXPECT_TRUE(Shown().empty()) << zOrigin;

        record.m_cutDepth = 18.01;
        responder.SetResponder([](const utMessageRecord&) { return IDCANCEL; });
        EXPECT_EQ(Build(false), nullptr) << zOrigin;
        ASSERT_EQ(responder.Shown().size(), 1u) << zOrigin;
        EXPECT_EQ(responder.Shown()[0].text, L"Material 18.000 thick, holes 18.010 deep") << zOrigin;
        EXPECT_EQ(responder.Shown()[0].style, 0x181u);
        // The one toolpath is the 18.0 build from above; the cancelled build added nothing. After
        // OK the count is 2, as the record carries no toolpath id and each build adds a new one.
        EXPECT_EQ(theToolpathManager.GetCount(), 1) << zOrigin;

        responder.SetResponder([](const utMessageRecord&) { return IDOK; });
        EXPECT_NE(Build(false), nullptr) << zOrigin;
        EXPECT_EQ(theToolpathManager.GetCount(), 2) << zOrigin;
        // Back to the default answer, so that the next origin does not start with the OK
        // responder.
        responder.SetResponder({});
    }
}

TEST_F(DrillingBuilder, RebuildKeepsItsPlaceAndAFailedOneKeepsOrDropsTheOld)
{
    Select(Rectangle(10, 10, 20, 20));
    mcToolpath* first = Build();
    ASSERT_NE(first, nullptr);
    // Copied before the rebuild, which puts another toolpath in this one's place; from there on
    // the test goes by the id and no longer by first.
    const UUID id = first->GetUUID();
    record.m_toolpathId = id;
    record.m_cutDepth = 4.0;
    mcToolpath* second = Build();
    ASSERT_NE(second, nullptr);
    // Two builds but one toolpath: the id in the record makes the second build replace the first.
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(second->GetUUID(), id);
    EXPECT_TRUE(doc->FindToolpathPreview(id));

    // Recalculation through the manager finds the drilling builder by the form's name and gathers
    // the toolpath's own vectors, leaving the selection as it was.
    doc->DeselectAll();
    EXPECT_TRUE(theToolpathManager.RecalculateToolpath(second, nullptr));
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    // Looked up again in the manager, since the recalculation may have put a new object where
    // second was.
    EXPECT_EQ(theToolpathManager.GetToolpath(0)->GetUUID(), id);

    // A failed silent rebuild leaves it; a failed interactive one removes it.
    doc->DeselectAll();
    // The record still carries the id, so the failing builds below concern the toolpath already in
    // the manager.
    Select(Polyline({{0, 0}, {10, 0}, {30, 0}}));
    EXPECT_EQ(Build(false), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_EQ(Build(true), nullptr);
    EXPECT_EQ(theToolpathManager.GetCount(), 0);
}

TEST_F(DrillingBuilder, ParametersReadBackFromTheToolpathSelectingNothing)
{
    Select(Rectangle(10, 10, 20, 20));
    record.m_startDepth = 1.5;
    record.m_peckDrill = true;
    record.m_retractGap = 2.5;
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    // The blanks around the name are there to be trimmed: it reads back as "Holes".
    toolpath->SetName(L"  Holes  ");
    doc->DeselectAll();

    mcDrillParameterData read;
    mcSequencingData readSequence;
    vcGeometryFilter readFilter;
    std::unique_ptr<mcTool> readTool;
    ASSERT_TRUE(ReadDrillParametersFromToolpath(toolpath, read, readSequence, readFilter, readTool, true));
    EXPECT_EQ(read.m_toolpathName, L"Holes");
    EXPECT_EQ(read.m_toolpathId, toolpath->GetUUID());
    EXPECT_EQ(read.m_startDepth, 1.5);
    EXPECT_EQ(read.m_cutDepth, 10.0);
    EXPECT_TRUE(read.m_peckDrill);
    EXPECT_EQ(read.m_retractGap, 2.5);
    EXPECT_TRUE(readSequence.HasOption(10));
    ASSERT_NE(readTool, nullptr);
    // readTool deletes what it holds, so it must be given a tool of its own; with the toolpath's
    // tool in it, the toolpath would be left with a dangling pointer.
    EXPECT_NE(readTool.get(), toolpath->GetTool());
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);  // reading back selects nothing
    EXPECT_FALSE(ReadDrillParametersFromToolpath(nullptr, read, readSequence, readFilter, readTool, true));

}

// The form's model reaches the build: the dropped holes are handed over with their preview.
TEST_F(DrillingBuilder, ProjectedHolesAreHandedOver)
{
    // The model is 0 high for x below 100 and 2 high from there on, so the hole at x = 150 lies on
    // the raised part. stepped owns the mesh and has to live until the build is done.
    auto stepped = builder_job::JobModel([](double x, double) { return x < 100 ? 0.0f : 2.0f; });
    Select(Circle(150, 60, 5));
    record.m_projectToolpath = true;
    model = stepped.get();
    mcToolpath* toolpath = Build();
    ASSERT_NE(toolpath, nullptr);
    // A projected job comes back as another toolpath type than the plain drilling one.
    EXPECT_EQ(dynamic_cast<mcDrillingToolpath*>(toolpath), nullptr);
    ASSERT_EQ(theToolpathManager.GetCount(), 1);
    EXPECT_TRUE(doc->FindToolpathPreview(toolpath->GetUUID()));
    RecordingSink sink;
    ASSERT_TRUE(toolpath->OutputMoves(&sink, true, nullptr));
    double lowest = 0.0;
    for (const auto& m : sink.moves)
        lowest = std::min(lowest, m.z);
    // The depth counts from the model under the hole: 2 - 10 = -8, where an unprojected hole would
    // reach -10.
    EXPECT_DOUBLE_EQ(lowest, 2.0 - 10.0);
}

}  // namespace DrillingBuilder_test
