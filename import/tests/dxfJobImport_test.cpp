#include "import/dxfJobImport.h"

#include "document/umUndoDocument.h"
#include "document/umUndoRedoManager.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geBox2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Layers "A" (colour 1) and "B"; a line on each, and a circle of radius 5 about (50, 50) on "A".
const char* const kDrawing =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
    "0\nLAYER\n2\nA\n70\n0\n62\n1\n6\nCONTINUOUS\n"
    "0\nLAYER\n2\nB\n70\n0\n62\n7\n6\nCONTINUOUS\n"
    "0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nA\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
    "0\nLINE\n8\nB\n10\n0\n20\n5\n30\n0\n11\n10\n21\n5\n31\n0\n"
    "0\nCIRCLE\n8\nA\n10\n50\n20\n50\n30\n0\n40\n5\n"
    "0\nENDSEC\n0\nEOF\n";

class Job : public umUndoDocument, public ::testing::Test {
protected:
    void SetUp() override
    {
        existing = new vcCadLayer(L"A");
        layers.InsertLayer(existing, -1);
    }
    vcCadLayerManager* GetLayerManager() override { return &layers; }
    vcSelectionList* GetSelection() override { return &selection; }

    vcCadLayerManager layers;
    vcSelectionList selection;
    umUndoRedoManager undo;
    vcCadLayer* existing = nullptr;
};

TEST_F(Job, LayersMergeByExactNameAndOneUndoTakesTheImportBack)
{
    dxfJobImport import(this, &undo);
    geBox2 bounds;
    ASSERT_TRUE(import.ImportVectorBuffer(kDrawing, true, &bounds, false, true));
    ASSERT_EQ(layers.GetLayerCount(), 2);
    EXPECT_EQ(existing->GetObjectCount(), 2);  // the line and the circle of "A"
    vcCadLayer* b = layers.FindLayerByName(L"B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetColour(), 0u);
    EXPECT_EQ(b->GetObjectCount(), 1);
    EXPECT_EQ(selection.GetCount(), 3);
    EXPECT_DOUBLE_EQ(bounds.maxX, 55);
    EXPECT_EQ(undo.GetUndoCount(), 1);

    selection.Clear();  // the document empties its selection before every undo
    ASSERT_TRUE(undo.Undo(this));
    EXPECT_EQ(layers.GetLayerCount(), 1);
    EXPECT_EQ(existing->GetObjectCount(), 0);

    ASSERT_TRUE(undo.Redo(this));
    ASSERT_EQ(layers.GetLayerCount(), 2);
    EXPECT_EQ(existing->GetObjectCount(), 2);
    EXPECT_EQ(layers.FindLayerByName(L"B")->GetObjectCount(), 1);
}

TEST_F(Job, FailedImportLeavesTheJobAsItWas)
{
    dxfJobImport import(this, &undo);
    std::string cut(kDrawing);
    cut.resize(cut.find("0\nCIRCLE") + 10);
    EXPECT_FALSE(import.ImportVectorBuffer(cut, true, nullptr, false, true));
    EXPECT_EQ(layers.GetLayerCount(), 1);
    EXPECT_EQ(existing->GetObjectCount(), 0);
    EXPECT_EQ(undo.GetUndoCount(), 0);
    EXPECT_EQ(import.GetFailureMessage().rfind(L"Failed to import data\nThe drawing is cut short", 0), 0u);
}

TEST_F(Job, ProgressRisesThroughBothHalvesOfTheRead)
{
    dxfJobImport import(this, &undo);
    std::vector<int> seen;
    import.SetProgress([&](int percent) {
        seen.push_back(percent);
        return true;
    });
    ASSERT_TRUE(import.ImportVectorBuffer(kDrawing, true, nullptr, false, true));
    // Three entities parsed, then the same three turned into geometry.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen[2], 0);
    EXPECT_LE(seen[2], 50);
    EXPECT_GE(seen[3], 50);
    EXPECT_LE(seen.back(), 100);
}

TEST_F(Job, CancelAtAnyEntityLeavesTheJobAsItWasAndAsksNothing)
{
    for (int cancelAt = 1; cancelAt <= 6; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        dxfJobImport import(this, &undo);
        int calls = 0;
        import.SetProgress([&](int) { return ++calls < cancelAt; });
        bool asked = false;
        geBox2 bounds;
        EXPECT_FALSE(import.ImportVectorBuffer(kDrawing, true, &bounds, false, true, [&](const std::wstring&) {
            asked = true;
            return true;
        }));
        EXPECT_EQ(calls, cancelAt);
        EXPECT_TRUE(import.GetImport().WasCancelled());
        EXPECT_FALSE(asked);
        EXPECT_TRUE(bounds.IsEmpty());
        EXPECT_EQ(layers.GetLayerCount(), 1);
        EXPECT_EQ(existing->GetObjectCount(), 0);
        EXPECT_EQ(selection.GetCount(), 0);
        EXPECT_EQ(undo.GetUndoCount(), 0);
    }
}

}  // namespace
