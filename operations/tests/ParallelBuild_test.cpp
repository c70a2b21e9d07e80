// The builders split their work over the program's threads; what they make must not depend on
// how many there are. Each job of the table is built with 1, 2 and 8 threads and its stored
// bytes and G-code compared byte for byte; a cancel in the middle of a build of many regions
// leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "document/BramlexCadDoc.h"
#include "platform/CArchive.h"
#include "platform/CFile.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/vdContour.h"
#include "geometry/vdProgress.h"
#include "geometry/tests/vdOffsetTestShapes.h"
#include "operations/DrillingBuilder.h"
#include "operations/PocketBuilder.h"
#include "operations/ProfileBuilder.h"
#include "post/tests/mcPostTestKit.h"
#include "post/tests/mcSaverTestKit.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcDrillTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcVBitTool.h"
#include "util/tests/utTestStrings.h"
#include "util/utThreadPool.h"
#include "util/utUuid.h"
#include "util/utFilePaths.h"

namespace ParallelBuild_test {

using namespace saver_test;

namespace {
// Both stepovers are 40 % of the diameter, so a 6 mm tool steps over 2.4 mm. The V-bit overrides
// them after this call.
mcToolData Data(double diameter, double stepdown, int number)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetRateUnits(1);
    data.SetFeedRate(1000);
    data.SetPlungeRate(300);
    data.SetSpindleSpeed(18000);
    data.SetToolNumber(number);
    data.SetToolDia(diameter);
    data.SetStepdown(stepdown);
    data.SetStepover(0.4 * diameter);
    data.SetClearStepover(0.4 * diameter);
    return data;
}

// A ring of lines and arcs in turn around (cx, cy).
vdContour* Ring(double cx, double cy, double r, int spans, bool clockwise = false)
{
    auto* c = new vdContour(1, 0.001);
    auto at = [&](int i) {
        // Clockwise turns the angle the other way, and the arcs below change sign with it, so a
        // clockwise ring is the mirror image of the other.
        const double a = (clockwise ? -2.0 : 2.0) * std::numbers::pi * i / spans;
        return gePoint2(cx + r * std::cos(a), cy + r * std::sin(a));
    };
    c->MoveTo(at(0));
    // Odd steps are lines and even ones arcs, so 4 spans give line, arc, line, arc. The last step
    // comes back to the start point, up to rounding; with an even number of spans it is an arc.
    for (int i = 1; i <= spans; ++i) {
        if (i % 2)
            c->LineTo(at(i));
        else
            c->ArcTo(at(i), clockwise ? -0.15 : 0.15);
    }
    return c;
}

// A wavy closed curve of four cubic Beziers around (cx, cy).
vdContour* Blob(double cx, double cy, double r, double wave)
{
    auto* c = new vdContour(1, 0.001);
    // 0.5523 of the radius is the usual handle length for drawing a quarter circle as one cubic
    // Bezier. With wave 0 the curve is therefore nearly a circle, and a larger wave pushes one
    // control point of each quarter further out.
    const double k = 0.5523 * r;
    c->MoveTo(gePoint2(cx + r, cy));
    c->BezierTo(gePoint2(cx, cy + r), gePoint2(cx + r, cy + k + wave), gePoint2(cx + k, cy + r));
    c->BezierTo(gePoint2(cx - r, cy), gePoint2(cx - k - wave, cy + r), gePoint2(cx - r, cy + k));
    c->BezierTo(gePoint2(cx, cy - r), gePoint2(cx - r, cy - k), gePoint2(cx - k, cy - r - wave));
    c->BezierTo(gePoint2(cx + r, cy), gePoint2(cx + k + wave, cy - r), gePoint2(cx + r, cy - k));
    return c;
}

// New toolpaths take new random UUIDs: each one found in the stored bytes becomes a mark of the
// order it was met in, so that two builds compare by what they made.
void MaskUuids(mcToolpath& tp, std::vector<uint8_t>& bytes, std::vector<UUID>& seen)
{
    std::vector<UUID> ids{tp.GetUUID()};
    if (tp.HasSourceUUID())
        ids.push_back(tp.GetSourceUUID());
    for (const UUID& id : ids) {
        // A nil id is sixteen zero bytes, which would also match plain runs of zeros in the stored
        // data.
        if (utIsNilUuid(id))
            continue;
        uint8_t raw[16];
        utUuidToBytes(id, raw);
        // The mark is the id's place in seen, which the caller keeps for the whole build. An id
        // met again, such as a source shared by two toolpaths, thus gets the same mark: the first
        // id becomes sixteen bytes of 0xA0, the second of 0xA1.
        size_t mark = 0;
        while (mark < seen.size() && !utIsEqualUuid(seen[mark], id))
            ++mark;
        if (mark == seen.size())
            seen.push_back(id);
        // fill_n returns the position after the mark, so the search goes on behind it and every
        // occurrence is replaced, not just the first.
        for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), raw, raw + 16)) != bytes.end();)
            it = std::fill_n(it, 16, static_cast<uint8_t>(0xA0 + mark));
    }
    // The children are masked in the same buffer, because their ids are stored within the bytes of
    // the composite.
    if (auto* composite = dynamic_cast<mcCompositeToolpath*>(&tp))
        for (int i = 0; i < composite->GetChildCount(); ++i)
            MaskUuids(*composite->GetChild(i), bytes, seen);
}

// What a build left: the stored bytes of every toolpath in the manager and its G-code.
struct Made {
    // Both lists run in the manager's order: stored[i] and gcode[i] belong to the same toolpath.
    std::vector<std::vector<uint8_t>> stored;
    std::vector<std::string> gcode;
};

// Adds a 600 x 400 x 18 job and a document to the saver's test kit, so that a built toolpath can
// be both serialized and posted to G-code. The Select functions draw the shapes, and Collect
// gathers what a build left.
class ParallelBuild : public SaverTest {
public:
    void SetUp() override
    {
        SaverTest::SetUp();
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0));
        doc = std::make_unique<BramlexCadDoc>();
        doc->OnNewDocument();
        // Defined a second time because starting a new document sets the job up from the new-job
        // settings; the block has to be the tests' own.
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0));
        theToolpathManager.DeleteAll();
        position.m_inMM = true;
        position.m_safeZGap = 6.0;
        UsePosts({{"GCode_RS274_Arcs_mm.pp", ReadFile(ShippedFolder() / "GCode_RS274_Arcs_mm.pp")}},
                 L"G-code RS274-NGC arcs (mm) (*.ngc)");
        services.manager = nullptr;
    }
    void TearDown() override
    {
        // The pool is shared by the whole program, so the last thread count a test set must not
        // reach the tests that follow.
        utThreadPool::SetSharedThreadCount(utThreadCount());
        theToolpathManager.DeleteAll();
        doc.reset();
        SaverTest::TearDown();
    }
    void Select(vdContour* contour)
    {
        auto* object = new vcCadContour(contour);
        doc->GetLayers().GetActiveLayer()->AddObject(object, true);
        doc->GetSelectionList().Add(object, true, false);
    }
    // Far-apart rings (each its own piece), pairs close enough for their offsets to meet, and
    // frames with rings inside them (holes), with lines and arcs.
    void SelectSign()
    {
        // Eight to a row at a pitch of 45 with radii from 12 to 14: neighbours stay some 17 mm or
        // more apart, too far for the 3 mm offsets of a 6 mm mill to meet.
        for (int i = 0; i < 24; ++i)
            Select(Ring(30.0 + 45.0 * (i % 8), 30.0 + 45.0 * (i / 8), 12.0 + (i % 3), 10 + 2 * (i % 4)));
        for (int i = 0; i < 4; ++i) {
            // Centres 22 apart with radii 10 and 9 leave a gap of 3 mm, less than the 6 mm that
            // two 3 mm offsets need.
            Select(Ring(40.0 + 70.0 * i, 200.0, 10.0, 12));
            Select(Ring(62.0 + 70.0 * i, 200.0, 9.0, 8));
        }
        for (int i = 0; i < 3; ++i) {
            Select(offset_shapes::Box(20.0 + 120.0 * i, 250.0, 120.0 + 120.0 * i, 330.0));
            // The inner rings run clockwise, against the direction of the single rings above.
            Select(Ring(50.0 + 120.0 * i, 290.0, 12.0, 10, true));
            Select(Ring(90.0 + 120.0 * i, 290.0, 8.0, 6, true));
        }
    }
    // Enough holes for their centres to be found in several blocks, or (few) too few to split.
    void SelectHoles(int count = 1200)
    {
        // Forty to a row at a pitch of 8, with holes 6 across, so they do not touch; 1200 of them
        // fill 30 rows.
        for (int i = 0; i < count; ++i)
            Select(Ring(10.0 + 8.0 * (i % 40), 10.0 + 8.0 * (i / 40), 3.0, 4));
    }
    // Curves to be fitted with arcs in several blocks, and one open curve.
    void SelectCurves()
    {
        // Radius and wave repeat at different rates, 4 and 5, so the first twenty curves all
        // differ in shape.
        for (int i = 0; i < 40; ++i)
            Select(Blob(30.0 + 50.0 * (i % 10), 30.0 + 50.0 * (i / 10), 15.0 + (i % 4), 2.0 * (i % 5)));
        auto* open = new vdContour(1, 0.001);
        open->MoveTo(gePoint2(20.0, 250.0));
        open->BezierTo(gePoint2(300.0, 260.0), gePoint2(100.0, 330.0), gePoint2(200.0, 180.0));
        Select(open);
    }
    std::vector<vcCadObject*> Selected() { return doc->GetSelectionList().ToVector(); }
    // Selects the same objects in the same order again. They stay on the layer all the while;
    // clearing the list just deselects them.
    void Reselect(const std::vector<vcCadObject*>& objects)
    {
        doc->GetSelectionList().Clear();
        for (vcCadObject* object : objects)
            doc->GetSelectionList().Add(object, true, false);
    }
    Made Collect()
    {
        Made made;
        // Kept over all toolpaths of the build, so that ids referring from one toolpath to another
        // keep matching marks.
        std::vector<UUID> seen;
        for (int i = 0; i < theToolpathManager.GetCount(); ++i) {
            mcToolpath* tp = theToolpathManager.GetToolpath(i);
            CMemFile file;
            CArchive ar(&file, CArchive::store);
            // Goes through the CObject pointer so that the object is written with its class,
            // whichever toolpath type it is.
            ar << static_cast<const CObject*>(tp);
            // The archive buffers its output; it has to be closed before the file's data is
            // complete.
            ar.Close();
            made.stored.push_back(file.Data());
            MaskUuids(*tp, made.stored.back(), seen);

            // The saver below is told not to take all visible toolpaths, so the current one is
            // what it writes.
            theToolpathManager.SetCurrentToolpath(i, false);
            const fs::path gcode = out() / ("tp" + std::to_string(i) + ".ngc");
            // File names repeat for every thread count. Without this, a save that wrote nothing
            // would leave the previous count's file to be read and compared as equal.
            fs::remove(gcode);
            auto saver = MakeSaver();
            saver->allVisible = false;
            // Stands for the file name a user would pick in the save dialog.
            dialogs.answer = utWidePath(gcode);
            saver->OnSaveToolpath();
            made.gcode.push_back(ReadFile(gcode));
        }
        return made;
    }

    std::unique_ptr<BramlexCadDoc> doc;
    mcToolpathPosData position;
    utScopedStrings strings{{{116, L"Computing"}, {285, L"No toolpath"}}};
};

// Used as an index into the selections array of the test below, so the two orders have to agree.
enum Selection { kSign, kHoles, kCurves, kFewHoles };

struct Job {
    const char* name;
    Selection selection;
    std::function<mcToolpath*(ParallelBuild&)> build;
};

TEST_F(ParallelBuild, EveryJobComesOutTheSameForAnyNumberOfThreads)
{
    // The job functions refer to these tools by reference or pointer, so they have to live until
    // the last job has run.
    const mcEndMillTool mill(Data(6.0, 3.0, 1));
    const mcEndMillTool flat(Data(6.0, 1.5, 2));
    mcToolData vData = Data(12.0, 1.0, 3);
    vData.SetStepover(0.5);
    vData.SetClearStepover(1.0);
    const mcVBitTool vBit(90.0, vData);
    const mcDrillTool drill(Data(3.0, 2.0, 4), 118.0);

    auto profile = [&](int type, double allowance, bool square, int mode = 0) {
        // The settings are captured by value, since profile's parameters are gone by the time the
        // job runs; the tool and the fixture outlive it and are taken by reference.
        return [&, type, allowance, square, mode](ParallelBuild& t) {
            ProfileSettings s;
            s.record.m_type = type;
            s.record.m_cutDepth = 6.0;
            s.record.m_allowance = allowance;
            s.record.m_squareCorners = square;
            s.record.m_profileMode = mode;
            // Mode 2 gets the depth and width of its steps, mode 1 a width alone; the other modes
            // leave both at their defaults.
            if (mode == 2) {
                s.record.m_inlayStepDepth = 2.0;
                s.record.m_inlayStepWidth = 4.0;
            } else if (mode == 1) {
                s.record.m_inlayStepWidth = 1.0;
            }
            s.sequencing.SetDefaultOptions(0);
            return BuildProfileToolpath(*doc, uiQuietPresenter(), s.ForBuild(t.position, nullptr), &mill, nullptr, false);
        };
    };
    // A null second tool makes it a one-tool pocket. Mode 1, the inlay, also gets an allowance of
    // 0.2.
    auto pocket = [&](bool raster, const mcTool* first, const mcTool* second, int mode = 0) {
        return [&, raster, first, second, mode](ParallelBuild& t) {
            PocketSettings s;
            s.record.m_cutDepth = 3.0;
            s.record.m_tolerance = 0.001;
            s.record.m_doRaster = raster;
            s.record.m_pocketMode = mode;
            s.record.m_allowance = mode == 1 ? 0.2 : 0.0;
            s.record.m_toolpathName = L"Pocket";
            s.sequencing.SetDefaultOptions(4);
            return BuildPocketToolpath(*doc, uiQuietPresenter(), s.ForBuild(t.position, nullptr), first, second, nullptr,
                                       true);
        };
    };
    auto drilling = [&](ParallelBuild& t) {
        mcDrillParameterData record;
        record.m_toolpathName = L"Drilling";
        record.m_cutDepth = 6.0;
        mcSequencingData sequencing;
        return BuildDrillingToolpathFromSelection(*doc, uiQuietPresenter(), record, sequencing, t.position,
                                                  vcGeometryFilter(), &drill, false, nullptr);
    };
    const std::vector<Job> jobs = {
        {"profile outside", kSign, profile(0, 0.0, false)},
        {"profile inside", kSign, profile(1, 0.0, false)},
        {"profile outside, allowance, square corners", kSign, profile(0, 1.0, true)},
        {"profile on the vectors", kSign, profile(2, 0.0, false)},
        {"profile on curves (fitted with arcs)", kCurves, profile(2, 0.0, false)},
        {"inlay profile, one step", kSign, profile(0, 0.5, false, 1)},
        {"inlay profile with stepped rings (two toolpaths)", kSign, profile(0, 0.5, false, 2)},
        {"inlay profile per region", kSign, profile(0, 0.5, false, 3)},
        {"inlay pocket", kSign, pocket(false, &mill, nullptr, 1)},
        {"pocket, offset clearance", kSign, pocket(false, &mill, nullptr)},
        {"pocket, raster clearance", kSign, pocket(true, &mill, nullptr)},
        {"two-tool pocket (V-bit carving, end mill floor)", kSign, pocket(false, &vBit, &flat)},
        {"drilling", kHoles, drilling},
        {"drilling a few holes (on the calling thread)", kFewHoles, drilling},
    };
    SelectSign();
    const std::vector<vcCadObject*> sign = Selected();
    // Cleared after each group, so that every list holds its own shapes alone, although all of
    // them share one layer.
    doc->GetSelectionList().Clear();
    SelectHoles();
    const std::vector<vcCadObject*> holes = Selected();
    doc->GetSelectionList().Clear();
    SelectCurves();
    const std::vector<vcCadObject*> curves = Selected();
    doc->GetSelectionList().Clear();
    // Five holes are too few to be split into blocks, which covers the path that stays on the
    // calling thread.
    SelectHoles(5);
    const std::vector<vcCadObject*> fewHoles = Selected();
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.name);
        Made first;
        for (int threads : {1, 2, 8}) {
            SCOPED_TRACE(threads);
            // Set before the build, which takes its workers from this shared pool.
            utThreadPool::SetSharedThreadCount(threads);
            theToolpathManager.DeleteAll();
            // The builders may orient or number the selection: every count starts from the same.
            const std::vector<vcCadObject*>* selections[] = {&sign, &holes, &curves, &fewHoles};
            Reselect(*selections[job.selection]);
            ASSERT_NE(job.build(*this), nullptr);
            const Made made = Collect();
            ASSERT_FALSE(made.gcode.empty());
            // Two empty programs would also compare equal, so each one has to contain a cutting
            // move.
            for (const std::string& text : made.gcode)
                EXPECT_NE(text.find("G1"), std::string::npos);
            if (threads == 1) {
                // One thread comes first in the list and gives the result that 2 and 8 threads are
                // held against.
                first = made;
                continue;
            }
            // Fatal, because the loop below indexes both results with the same i.
            ASSERT_EQ(made.stored.size(), first.stored.size());
            for (size_t i = 0; i < made.stored.size(); ++i) {
                // Compared inside EXPECT_TRUE so that a difference prints the toolpath's number
                // instead of dumping both byte arrays.
                EXPECT_TRUE(made.stored[i] == first.stored[i]) << "stored toolpath " << i;
                EXPECT_TRUE(made.gcode[i] == first.gcode[i]) << "G-code of toolpath " << i;
            }
        }
        EXPECT_TRUE(messages.Shown().empty());
    }
}

// A bar whose cancel button is pressed once the build has been polled a few times: in the
// middle, while workers are busy with their regions.
struct LateCancelBar : utProgressBar {
    // Static because the progress object makes the bar itself and the test never holds it; atomic
    // because the polls may come from worker threads.
    static inline std::atomic<int> polls{0};
    static inline int cancelAfter = 3;
    bool SetPercent(int) override { return !IsCancelled(); }
    bool Update() override
    {
        // Only Update counts. With cancelAfter at 3 the first two calls return true and the third
        // false, and the bar then stays cancelled until polls is reset.
        ++polls;
        return !IsCancelled();
    }
    bool IsCancelled() override { return polls.load() >= cancelAfter; }
    bool SetText(const std::wstring&, bool) override { return true; }
    static std::unique_ptr<utProgressBar> Make(const std::wstring&) { return std::make_unique<LateCancelBar>(); }
};

TEST_F(ParallelBuild, ACancelInTheMiddleLeavesNothingHalfBuilt)
{
    const mcEndMillTool mill(Data(6.0, 1.0, 1));
    // Many pockets of many spans, and rings far enough apart for the inlay offsets to run side by
    // side: the build takes long enough to be cancelled half-way, while the pieces are cut short.
    struct Build {
        const char* name;
        // The spacing goes with the rings' radius of 18: at 45 they are about 9 mm apart, at 52
        // about 16.
        int spans;
        double spacing;
        std::function<mcToolpath*(vdProgress*)> run;
    };
    const std::vector<Build> builds = {
        {"pocket", 400, 45.0,
         [&](vdProgress* progress) {
             PocketSettings s;
             s.record.m_cutDepth = 3.0;
             s.record.m_tolerance = 0.001;
             s.record.m_toolpathName = L"Pocket";
             s.sequencing.SetDefaultOptions(4);
             return BuildPocketToolpath(*doc, uiQuietPresenter(), s.ForBuild(position, nullptr), &mill, nullptr, progress,
                                        true);
         }},
        {"inlay profile with stepped rings", 1000, 52.0,
         [&](vdProgress* progress) {
             ProfileSettings s;
             s.record.m_cutDepth = 3.0;
             s.record.m_profileMode = 2;
             s.record.m_inlayStepDepth = 1.0;
             s.record.m_inlayStepWidth = 3.0;
             s.sequencing.SetDefaultOptions(0);
             return BuildProfileToolpath(*doc, uiQuietPresenter(), s.ForBuild(position, nullptr), &mill, progress, true);
         }},
    };
    for (const Build& b : builds) {
        doc->GetSelectionList().Clear();
        for (int i = 0; i < 60; ++i)
            Select(Ring(20.0 + b.spacing * (i % 10), 20.0 + b.spacing * (i / 10), 18.0, b.spans));
        for (int threads : {1, 8}) {
            SCOPED_TRACE(std::string(b.name) + ", threads " + std::to_string(threads));
            utThreadPool::SetSharedThreadCount(threads);
            theToolpathManager.DeleteAll();
            // The count is left at 3 or more by the run before, which would cancel this build
            // before it began.
            LateCancelBar::polls = 0;
            vdProgress::SetBarMaker(&LateCancelBar::Make);
            {
                // Made after the bar maker is installed, so that it gets the cancelling bar, and
                // gone at the end of the block before the maker is taken away.
                vdProgress progress(L"Working");
                EXPECT_EQ(b.run(&progress), nullptr);
                progress.Close();
            }
            vdProgress::SetBarMaker(nullptr);
            // Shows that the cancel point was really reached; a build that failed early for
            // another reason would also return null.
            EXPECT_GE(LateCancelBar::polls.load(), LateCancelBar::cancelAfter);
            EXPECT_EQ(theToolpathManager.GetCount(), 0);
            EXPECT_TRUE(messages.Shown().empty());
            // Nothing of the cancelled build lingers: the same job then builds whole.
            EXPECT_NE(b.run(nullptr), nullptr);
            // The run without progress cannot be cancelled, and its toolpath is the only one
            // there.
            EXPECT_EQ(theToolpathManager.GetCount(), 1);
        }
    }
}
}  // namespace

}  // namespace ParallelBuild_test
