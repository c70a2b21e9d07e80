/*
 * Runs DXF imports into a small in-memory job and checks what they leave behind: layers, objects,
 * selection, bounds, messages and undo steps. The fixture is itself the undo document, so the
 * importer and the undo manager both reach its layers and selection through the two overridden
 * getters. The job starts with one empty layer "A", and the tests measure an import against that
 * state. A successful import must add one undo step, while a failed, empty or cancelled one must
 * leave the job as it was. Progress and merge callbacks steer the cancel tests by returning false
 * at a chosen moment.
 */
#include "import/dxfJobImport.h"

#include "drawing/umUndoDocument.h"
#include "drawing/umUndoRedoManager.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geBox2.h"
#include "platform/HeapReserve.h"
#include "platform/PagesAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dxfJobImport_test {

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

// The test object doubles as the document, which is why the tests pass this both to the importer
// and to Undo and Redo. GoogleTest builds a fresh Job for each test, so layers and undo steps
// carry over between loop rounds inside a test but not between tests.
class Job : public umUndoDocument, public ::testing::Test {
protected:
    void SetUp() override
    {
        // Named exactly like the first layer of kDrawing, so an import has something to merge
        // into. The pointer is kept so that tests can tell whether objects landed on this very
        // layer or on a second "A".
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
    // The importer gets the fixture as its document and the undo manager that is to receive the
    // step.
    dxfJobImport import(this, &undo);
    geBox2 bounds;
    ASSERT_TRUE(import.ImportVectorBuffer(kDrawing, true, &bounds, false, true));
    // The job's own "A" plus the new "B"; a drawing layer "A" that failed to merge would make
    // three.
    ASSERT_EQ(layers.GetLayerCount(), 2);
    EXPECT_EQ(existing->GetObjectCount(), 2);  // the line and the circle of "A"
    vcCadLayer* b = layers.FindLayerByName(L"B");
    ASSERT_NE(b, nullptr);
    // The drawing gives "B" colour number 7, which arrives here as 0.
    EXPECT_EQ(b->GetColour(), 0u);
    EXPECT_EQ(b->GetObjectCount(), 1);
    // What was imported is selected, layer by layer in the drawing's order.
    std::vector<vcCadObject*> expected;
    // The expected order is the layers as the drawing's table lists them, "A" before "B", and
    // within a layer the order in which it holds its objects.
    for (vcCadLayer* layer : {existing, b})
        for (vcCadObject* object : layer->GetObjects()) expected.push_back(object);
    EXPECT_EQ(selection.ToVector(), expected);
    // The circle reaches furthest right: centre 50 plus radius 5 gives 55, while the lines end at
    // 10.
    EXPECT_DOUBLE_EQ(bounds.maxX, 55);
    EXPECT_EQ(undo.GetUndoCount(), 1);

    selection.Clear();  // the document empties its selection before every undo
    ASSERT_TRUE(undo.Undo(this));
    // Undo removes the layer the import created, but "A" was there before and stays, emptied of
    // the two objects it was given.
    EXPECT_EQ(layers.GetLayerCount(), 1);
    EXPECT_EQ(existing->GetObjectCount(), 0);

    ASSERT_TRUE(undo.Redo(this));
    ASSERT_EQ(layers.GetLayerCount(), 2);
    EXPECT_EQ(existing->GetObjectCount(), 2);
    // Looked up by name again instead of through b, so the check does not depend on redo bringing
    // back the same layer object.
    EXPECT_EQ(layers.FindLayerByName(L"B")->GetObjectCount(), 1);
}

TEST_F(Job, FailedImportLeavesTheJobAsItWas)
{
    dxfJobImport import(this, &undo);
    std::string cut(kDrawing);
    // The search text is 8 characters long, so 10 keeps it with the line break and the group code
    // 8 that follow. The drawing then stops between a group code and its value, after two complete
    // lines.
    cut.resize(cut.find("0\nCIRCLE") + 10);
    // The two complete lines must not reach the job either. No bounds are asked for here, so null
    // is passed.
    EXPECT_FALSE(import.ImportVectorBuffer(cut, true, nullptr, false, true));
    EXPECT_EQ(layers.GetLayerCount(), 1);
    EXPECT_EQ(existing->GetObjectCount(), 0);
    EXPECT_EQ(undo.GetUndoCount(), 0);
    // Finding the text at position 0 means the message starts with it; what follows the reason is
    // left open.
    EXPECT_EQ(import.GetFailureMessage().rfind(L"Failed to import data\nThe drawing is cut short", 0), 0u);
}

// The directory comes from the build as a string macro; the name is appended to it unchecked.
std::string Fixture(const char* name) { return std::string(ZENTU_DXF_FIXTURES) + "/" + name; }

TEST_F(Job, ADrawingThatGivesNothingRecordsNothingAndSaysWhatItHeld)
{
    // One drawing that imports nothing, together with the exact message the user should get.
    struct Case {
        const char* what;
        std::string path;  // or the bytes, when empty
        std::string bytes;
        const wchar_t* message;
    };
    // The three ways to end up with nothing differ in the message: an entity kind the import
    // leaves out, a drawing without entities, and a line whose two ends are both (1, 1), which is
    // read but has no length to make a vector of.
    const Case cases[] = {
        {"solid hatch", Fixture("hatch_only.dxf"), "",
         L"Nothing was imported: the drawing holds 1 HATCH. The import leaves out 1 HATCH."},
        {"no entities", "", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n",
         L"Nothing was imported: the drawing holds no entities."},
        {"a point of a line", "", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nX\n10\n1\n20\n1\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n",
         L"Nothing was imported: the drawing holds 1 LINE. None of it gives a vector."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dxfJobImport import(this, &undo);
        geBox2 bounds;
        // An empty path selects the in-memory bytes, otherwise the fixture file is read; both
        // calls must behave alike from here on.
        const bool ok = c.path.empty() ? import.ImportVectorBuffer(c.bytes, true, &bounds, false, true)
                                       : import.ImportVectorFile(c.path, true, &bounds, false, true);
        EXPECT_FALSE(ok);
        // An empty result returns false like a failure does, so this flag is what tells the two
        // apart.
        EXPECT_TRUE(import.ImportedNothing());
        EXPECT_EQ(import.GetFailureMessage(), c.message);
        EXPECT_EQ(undo.GetUndoCount(), 0);
        // The third drawing names a layer "X", which must not be created when nothing lands on it.
        EXPECT_EQ(layers.GetLayerCount(), 1);
        EXPECT_EQ(selection.GetCount(), 0);
        EXPECT_TRUE(bounds.IsEmpty());
    }
}

TEST_F(Job, AFlat3DPolylineComesInAsItsOutline)
{
    dxfJobImport import(this, &undo);
    geBox2 bounds;
    ASSERT_TRUE(import.ImportVectorFile(Fixture("flat3d.dxf"), true, &bounds, false, true));
    // The polyline has to arrive as one object, not as one object per side.
    EXPECT_EQ(selection.GetCount(), 1);
    EXPECT_EQ(undo.GetUndoCount(), 1);
    EXPECT_DOUBLE_EQ(bounds.maxX, 10);
    EXPECT_DOUBLE_EQ(bounds.maxY, 10);
}

TEST_F(Job, TheSamePlateInInchesAndMillimetresComesInAtOneSize)
{
    // The four rounds import into the same job, which keeps the earlier plates. The inch rounds
    // still expect a width of 4 after plates of 101.6 were added, so the bounds cover only what
    // the current import brought in.
    for (bool metric : {true, false}) {
        const double inch = metric ? 25.4 : 1.0;
        // The tolerance follows the job's unit: 0.001 mm is about 0.00004 inch.
        const double deviation = metric ? 0.001 : 0.00004;
        for (const char* file : {"plate_in.dxf", "plate_mm.dxf"}) {
            SCOPED_TRACE(std::string(file) + (metric ? " into mm" : " into inches"));
            dxfJobImport import(this, &undo);
            geBox2 bounds;
            ASSERT_TRUE(import.ImportVectorFile(Fixture(file), false, &bounds, false, metric));
            EXPECT_NEAR(bounds.minX, 0, deviation);
            EXPECT_NEAR(bounds.maxX, 4 * inch, deviation);
            EXPECT_NEAR(bounds.maxY, 2 * inch, deviation);
            // True when the drawing's unit differs from the job's. The inch plate into millimetres
            // gives true == true, the millimetre plate into inches false == false, and both are
            // scaled; the other two pairs are not.
            const bool scaled = (std::string(file) == "plate_in.dxf") == metric;
            // Without scaling the status stays empty. The factor for inches is 1 / 25.4, shown
            // rounded to 0.03937.
            const std::wstring expected = !scaled ? L""
                                          : metric ? L"The drawing is in inches: scaled by 25.4 into the job's millimetres."
                                                   : L"The drawing is in millimetres: scaled by 0.03937 into the job's inches.";
            EXPECT_EQ(import.GetStatusMessage(), expected);
        }
    }
}

TEST_F(Job, ProgressRisesThroughBothHalvesOfTheRead)
{
    dxfJobImport import(this, &undo);
    std::vector<int> seen;
    import.SetProgress([&](int percent) {
        // Returning true lets the import go on; false would cancel it.
        seen.push_back(percent);
        return true;
    });
    ASSERT_TRUE(import.ImportVectorBuffer(kDrawing, true, nullptr, false, true));
    // Three entities parsed, then the same three turned into geometry.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // seen[2] is the last report of parsing and seen[3] the first of building geometry, so 50 is
    // the border between the halves, and either side may touch it.
    EXPECT_GT(seen[2], 0);
    EXPECT_LE(seen[2], 50);
    EXPECT_GE(seen[3], 50);
    EXPECT_LE(seen.back(), 100);
}

TEST_F(Job, CancelAtAnyEntityLeavesTheJobAsItWasAndAsksNothing)
{
    // kDrawing causes six progress calls, three in each half, so these values stop the import at
    // each of them in turn.
    for (int cancelAt = 1; cancelAt <= 6; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        dxfJobImport import(this, &undo);
        // The callback returns false on call number cancelAt: with 3, calls one and two give 1 < 3
        // and 2 < 3, and the third gives 3 < 3, which cancels.
        int calls = 0;
        import.SetProgress([&](int) { return ++calls < cancelAt; });
        bool asked = false;
        geBox2 bounds;
        // The extra callback notes that it was called and would agree to go on. A cancel must not
        // reach it, or the user would be questioned about an import they had just stopped.
        EXPECT_FALSE(import.ImportVectorBuffer(kDrawing, true, &bounds, false, true, [&](const std::wstring&) {
            asked = true;
            return true;
        }));
        // No further progress call may follow the one that returned false.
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

// Once the drawing is read the import asks whether to go on before the job changes (its bar then
// drops Cancel): a Cancel seen by then imports nothing, as a cancelled read; otherwise all of it.
TEST_F(Job, ACancelSeenAsTheReadEndsImportsNothing)
{
    // The stopped round has to come first: the callback expects "A" to be empty, and the second
    // round leaves the imported objects in the job.
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop);
        dxfJobImport import(this, &undo);
        int asked = 0;
        import.SetBeforeMerge([&] {
            ++asked;
            // Checked while the question is being asked, which proves that the job has not been
            // touched by then.
            EXPECT_EQ(existing->GetObjectCount(), 0);
            return !stop;
        });
        geBox2 bounds;
        EXPECT_EQ(import.ImportVectorBuffer(kDrawing, true, &bounds, false, true), !stop);
        EXPECT_EQ(asked, 1);
        // Asked of the job import itself, because the stop comes here after the reading is done.
        EXPECT_EQ(import.WasCancelled(), stop);
        EXPECT_EQ(bounds.IsEmpty(), stop);
        EXPECT_EQ(undo.GetUndoCount(), stop ? 0 : 1);
        // The left side is true as soon as a layer or an object was added, so a stopped import
        // must have added neither.
        EXPECT_EQ(layers.GetLayerCount() > 1 || existing->GetObjectCount() > 0, !stop);
    }
}

// A drawing big enough that its read makes its pages ready ahead (its groups, its entities and the
// heap room of its objects), cancelled in each half of the read: the threads stop with the read,
// the next read may make its own pages ready, and it imports the whole drawing.
TEST_F(Job, CancellingABigImportStopsItsLookAheadAndTheNextImportIsWhole)
{
    // At about 47 bytes a circle this gives roughly 8.5 million bytes, just above the 8 MiB
    // demanded below. Shortening the text of a circle means raising this count.
    constexpr int kCircles = 180000;
    std::string drawing = "0\nSECTION\n2\nENTITIES\n";
    // Lays the circles on a grid of 400 columns 7 apart and rows 5 apart, so with radius 2 they do
    // not touch. Circle 401, for example, is centred on (7.5, 5.25).
    for (int i = 0; i < kCircles; ++i)
        drawing += "0\nCIRCLE\n8\nC\n10\n" + std::to_string(i % 400 * 7) + ".5\n20\n" + std::to_string(i / 400 * 5) +
                   ".25\n30\n0.0\n40\n2.0\n";
    drawing += "0\nENDSEC\n0\nEOF\n";
    ASSERT_GT(drawing.size(), std::size_t(8) << 20);
    // One value in the parsing half and one in the geometry half, since progress passes from one
    // to the other at 50.
    for (const int cancelAt : {25, 75}) {
        SCOPED_TRACE(cancelAt);
        dxfJobImport import(this, &undo);
        import.SetProgress([&](int percent) { return percent < cancelAt; });
        EXPECT_FALSE(import.ImportVectorBuffer(drawing, true, nullptr, false, true));
        EXPECT_TRUE(import.GetImport().WasCancelled());
        EXPECT_EQ(layers.GetLayerCount(), 1);
        // The cancelled import is still alive here, so it must have given up the look-ahead when
        // it was cancelled and not only in its destructor. The room goes away at the end of the
        // round, before the next import needs the look-ahead.
        HeapReserve room(2 * HeapReserve::kPrepareMinimum);
        room.PrepareAhead();
        // Where no room could be reserved, or look-ahead is not offered on this machine, there is
        // nothing to check.
        if (room.GetReserved() > 0 && PagesAhead::IsOffered()) {
            EXPECT_TRUE(room.IsPreparingAhead()) << "the cancelled import still holds the look-ahead";
        }
    }
    dxfJobImport import(this, &undo);
    ASSERT_TRUE(import.ImportVectorBuffer(drawing, true, nullptr, false, true));
    // The total covers the whole job, so an object left over from either cancelled round would
    // show up here.
    EXPECT_EQ(layers.GetObjectCount(), kCircles);
    EXPECT_EQ(selection.GetCount(), kCircles);
}

}  // namespace

}  // namespace dxfJobImport_test
