/*
 * Checks a geometry filter in the three ways it is used: carried as named values with a toolpath,
 * stored in an archive, and run over a drawing's layers to pick vectors. Lengths are kept in the
 * job's units, which live in the shared material block, so each test sets those units before it
 * creates a filter. The selection tests build a small drawing and compare ids in the order they
 * are found. The last test joins both sides and shows when a reopened toolpath is selected by its
 * filter and when by its own vectors.
 */
#include "drawing/vcGeometryFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcSelectionMonitor.h"
#include "geometry/veEntityGroup.h"
#include "drawing/CircleShapes.h"
#include "drawing/RectangleEllipseShapes.h"
#include "geometry/vdContour.h"
#include "operations/ProfileBuilder.h"
#include "operations/uiSelectionChangeSuppressor.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CFile.h"
#include "toolpath/mcProfileToolpath.h"
#include "tools/mcMaterialBlock.h"
#include "util/utParameterObject.h"

namespace {
// An empty parameter object that takes the place of a toolpath as the holder of the named values.
struct Keys : utParameterObject {};

// Switches the job units for one scope and puts the old ones back. It must exist before a filter
// is constructed, because the filter's default tolerance depends on the units: 0.01 in a
// millimetre job, 0.004 in an inch job.
class ScopedUnits {
public:
    explicit ScopedUnits(bool mm) : m_old(GetJobMaterialBlock().IsMetric()) { GetJobMaterialBlock().SetMetric(mm); }
    ~ScopedUnits() { GetJobMaterialBlock().SetMetric(m_old); }

private:
    bool m_old;
};

TEST(GeometryFilter, SettingsTravelWithAToolpathIntoTheJobUnits)
{
    Keys keys;
    vcGeometryFilter read;
    // Before anything is written there is no stored filter, a null object counts as having none,
    // and reading reports failure.
    EXPECT_FALSE(HasStoredGeometryFilter(&keys));
    EXPECT_FALSE(HasStoredGeometryFilter(nullptr));
    EXPECT_FALSE(read.ReadParameters(&keys));
    {
        ScopedUnits mm(true);
        vcGeometryFilter filter;
        EXPECT_DOUBLE_EQ(filter.m_circleTolerance, 0.01);
        filter.m_filterUsed = true;
        filter.m_selectClosed = true;
        filter.m_selectCircles = true;
        filter.m_circleMatchAll = false;
        filter.m_matchToolDia = true;
        filter.SetToolDiameter(25.4);
        // The empty name in the middle is dropped on the way: the list read back below has two
        // entries with no gap.
        filter.m_layerNames = {L"Holes", L"", L"Cut"};
        ASSERT_TRUE(filter.WriteParameters(&keys));
    }
    ScopedUnits inch(false);
    EXPECT_TRUE(HasStoredGeometryFilter(&keys));
    // Reading replaces the list, so this name must be gone afterwards.
    read.m_layerNames = {L"old"};
    ASSERT_TRUE(read.ReadParameters(&keys));
    EXPECT_TRUE(read.m_filterUsed);
    EXPECT_TRUE(read.m_allowToolDia);
    // Lengths are converted from the units they were written in: 25.4 mm becomes 1 inch, and the
    // tolerance 0.01 / 25.4 becomes 0.00039370.
    EXPECT_NEAR(read.m_toolDia, 1.0, 1e-9);
    EXPECT_NEAR(read.m_circleTolerance, 0.0003937007874, 1e-12);
    EXPECT_EQ(read.m_layerNames, (std::vector<std::wstring>{L"Holes", L"Cut"}));
    EXPECT_TRUE(read.IsActive());
    read.SetToolDiameter(0.0);
    EXPECT_FALSE(read.IsActive());  // circles of the tool's size, and no tool
    EXPECT_FALSE(read.m_allowToolDia);
}
// The filter picking vectors out of a real drawing, and the read-back of a toolpath's vectors.
class FilterSelection : public ::testing::Test {
protected:
    // The document is created in the constructor body, after the units member has already set
    // millimetres.
    FilterSelection() : units(true)
    {
        doc = std::make_unique<BramlexCadDoc>();
        doc->OnNewDocument();
        layers = &doc->GetLayers();
        base = layers->GetActiveLayer();
    }
    ~FilterSelection() override { doc.reset(); }

    vcCadObject* Add(vcCadObject* object, vcCadLayer* layer = nullptr)
    {
        (layer ? layer : base)->AddObject(object, true);
        return object;
    }
    static vcCadObject* Line(double x0, double y0, double x1, double y1)
    {
        auto* c = new vdContour(1, 0.001);
        c->MoveTo(x0, y0);
        c->LineTo(x1, y1);
        return new vcCadContour(c);
    }
    // Returns the ids the filter picks, or an empty list when SelectMatching gives null. The
    // caller owns the returned group, hence the unique_ptr. The counts start at -1, so an expected
    // 0 shows that the filter really wrote them.
    std::vector<UUID> Matching(const vcGeometryFilter& filter, int* open = nullptr, int* closed = nullptr)
    {
        int o = -1, c = -1;
        std::unique_ptr<veEntityGroup> group(filter.SelectMatching(layers, o, c));
        if (open)
            *open = o;
        if (closed)
            *closed = c;
        std::vector<UUID> ids;
        for (int i = 0; group && i < group->GetCount(); ++i)
            ids.push_back(group->GetGuid(i));
        return ids;
    }
    std::vector<UUID> Selected()
    {
        std::vector<UUID> ids;
        for (vcCadObject* o : doc->GetSelectionList().ToVector())
            ids.push_back(o->GetGuid());
        return ids;
    }

    // Kept as the first member so that it is built before the document and restores the old units
    // only after the document is gone.
    ScopedUnits units;
    std::unique_ptr<BramlexCadDoc> doc;
    vcCadLayerManager* layers = nullptr;
    vcCadLayer* base = nullptr;  // the new job's first layer
};

TEST_F(FilterSelection, CirclesOfTheToolsSizeOnNamedVisibleLayersOfTheCurrentSheet)
{
    vcCadLayer* holes = new vcCadLayer(L"Holes");
    layers->InsertLayer(holes, -1);
    // Its name equals the other layer's except for case, so the name test further down would
    // accept it; only being invisible keeps its circle out.
    vcCadLayer* hidden = new vcCadLayer(L"holes");
    layers->InsertLayer(hidden, -1);
    hidden->SetVisible(false);
    vcCadObject* six = Add(CreateCircleObject(6.0, {10, 10}), holes);
    // 0.0005 off the tool's 6.0 lies inside the 0.001 slack, so this circle passes.
    vcCadObject* sixOnActive = Add(CreateCircleObject(6.0005, {30, 10}));
    Add(CreateCircleObject(6.0, {50, 10}), hidden);
    Add(CreateCircleObject(6.01, {70, 10}), holes);                     // beyond the tool's 0.001
    // An ellipse counts as a circle when its two axes are nearly equal: 6.0 by 6.0005 passes,
    // while 6.0 by 6.002 below does not.
    vcCadObject* round = Add(CreateEllipseObject(6.0, 6.0005, {90, 10}), holes);
    Add(CreateEllipseObject(6.0, 6.002, {110, 10}), holes);             // an ellipse, not a circle
    Add(CreateRectangleObject(6, 6, {130, 10}, 0), holes);
    Add(Line(0, 0, 50, 0), holes);
    Add(CreateCircleObject(6.0, {150, 10}), holes)->SetSheetIndex(1);  // another sheet
    Add(CreateCircleObject(6.0, {170, 10}), layers->GetSystemLayer(true));

    vcGeometryFilter filter;
    EXPECT_TRUE(Matching(filter).empty());  // selects nothing by default
    filter.m_selectClosed = true;
    filter.m_selectCircles = true;
    filter.m_circleMatchAll = false;
    filter.m_matchToolDia = true;
    // Circles are wanted by tool size, but no tool diameter is set yet, so the filter is inactive
    // and selects nothing.
    EXPECT_FALSE(filter.IsActive());
    int open = -1, closed = -1;
    EXPECT_EQ(filter.SelectMatching(layers, open, closed), nullptr);
    filter.SetToolDiameter(6.0);
    // The result follows layer order, then the order within a layer. The circle on the first layer
    // therefore leads, although it was added after the one on Holes.
    EXPECT_EQ(Matching(filter, &open, &closed), (std::vector<UUID>{sixOnActive->GetGuid(), six->GetGuid(),
                                                                    round->GetGuid()}));
    EXPECT_EQ(open, 0);
    EXPECT_EQ(closed, 3);

    filter.m_onlyOnLayers = true;
    filter.m_layerNames = {L"HOLES"};
    // Layer names are compared without regard to case. The circle on the first layer drops out
    // because its layer is not listed.
    EXPECT_EQ(Matching(filter), (std::vector<UUID>{six->GetGuid(), round->GetGuid()}));
    EXPECT_EQ(filter.SelectMatching(nullptr, open, closed), nullptr);
}

TEST_F(FilterSelection, OpenVectorsAndMixedGroups)
{
    vcCadObject* line = Add(Line(0, 0, 50, 0));
    // One group holding a closed circle and an open line, used to see how a group is judged as a
    // whole.
    auto* group = new vcCadObjectGroup();
    group->AddObject(CreateCircleObject(6.0, {10, 10}));
    group->AddObject(Line(0, 20, 50, 20));
    Add(group);
    vcCadObject* square = Add(CreateRectangleObject(6, 6, {130, 10}, 0));

    vcGeometryFilter filter;
    filter.m_selectOpen = true;
    filter.m_allowOpen = false;
    EXPECT_FALSE(filter.IsActive());  // open vectors wanted but not allowed
    filter.m_allowOpen = true;
    int open = -1, closed = -1;
    // The open line is enough to select the group. It counts as one open vector, and its circle
    // adds nothing to the closed count.
    EXPECT_EQ(Matching(filter, &open, &closed), (std::vector<UUID>{line->GetGuid(), group->GetGuid()}));
    EXPECT_EQ(open, 2);
    EXPECT_EQ(closed, 0);

    filter.m_selectOpen = false;
    filter.m_selectClosed = true;
    // Now the circle is what selects the same group, since mixed groups are accepted by default.
    EXPECT_EQ(Matching(filter, &open, &closed), (std::vector<UUID>{group->GetGuid(), square->GetGuid()}));
    EXPECT_EQ(closed, 2);
    filter.m_mixedGroupsOk = false;  // the group's open line fails it as a whole
    EXPECT_EQ(Matching(filter, &open, &closed), (std::vector<UUID>{square->GetGuid()}));
    EXPECT_EQ(closed, 1);
}

// An inch job allows the same thousandth of a millimetre (0.00004 inch) beyond the tolerance as a
// millimetre job, for the circle's and for the tool's diameter.
TEST(GeometryFilter, DiameterSlackInAnInchJobIsAThousandthOfAMillimetre)
{
    ScopedUnits inch(false);
    vcGeometryFilter filter;
    filter.m_selectClosed = true;
    filter.m_selectCircles = true;
    filter.m_circleMatchAll = false;
    filter.m_matchCircleDia = true;
    filter.m_circleDia = 0.25;
    EXPECT_DOUBLE_EQ(filter.m_circleTolerance, 0.004);
    struct Case {
        double diameter;
        bool byCircle;  // with the circle diameter 0.25, tolerance 0.004
        bool byTool;    // with the tool diameter 0.25 alone
    };
    // The limit by circle is 0.004 + 0.00004 = 0.00404: 0.254 is off by 0.004 and passes, 0.2541
    // is off by 0.0041 and fails. By tool only the slack remains: 0.25003 is off by 0.00003 and
    // passes, 0.2501 is off by 0.0001 and fails.
    const Case cases[] = {{0.25, true, true},     {0.25003, true, true},  {0.2501, true, false},
                          {0.254, true, false},   {0.2541, false, false}, {0.246, true, false},
                          {0.2459, false, false}, {0.27, false, false},   {0.28, false, false}};
    for (const Case& c : cases) {
        // The circle never enters a drawing, so the test has to own it.
        std::unique_ptr<vcCadObject> circle(CreateCircleObject(c.diameter, {1, 1}));
        // Starts as true so that the false checked below must have been written by ContourPasses,
        // which reports whether the contour is open as well as whether it passes.
        bool open = true;
        filter.m_matchCircleDia = true;
        filter.m_matchToolDia = false;
        EXPECT_EQ(filter.ContourPasses(circle->GetContour(), open), c.byCircle) << c.diameter;
        EXPECT_FALSE(open);
        // Only one of the two diameter rules is on at a time, so each column of the table tests
        // its own rule.
        filter.m_matchCircleDia = false;
        filter.m_matchToolDia = true;
        filter.SetToolDiameter(0.25);
        EXPECT_EQ(filter.ContourPasses(circle->GetContour(), open), c.byTool) << c.diameter;
    }
    bool open = false;
    EXPECT_FALSE(filter.ContourPasses(nullptr, open));
}

TEST(GeometryFilter, AMillimetreFilterReadIntoAnInchJobAndAHugeLayerCount)
{
    Keys keys;
    {
        // The scope ends before the inch job starts, so the values are written in millimetres and
        // read in inches: 6 / 25.4 = 0.23622.
        ScopedUnits mm(true);
        vcGeometryFilter filter;
        filter.SetToolDiameter(6.0);
        filter.m_layerNames = {L"Holes", L"Cut"};
        ASSERT_TRUE(filter.WriteParameters(&keys));
    }
    ScopedUnits inch(false);
    vcGeometryFilter read;
    ASSERT_TRUE(read.ReadParameters(&keys));
    EXPECT_NEAR(read.m_toolDia, 0.23622047244, 1e-11);

    // The count comes from a project file: only the names that are there are read, at once, in
    // the order of their numbers; names beyond the count and keys that only look alike are not.
    keys.SetInt(L"_vcgfNumLayers", 2000000000);
    // Number 7 is below the count and is read despite the gap before it. The number -1 and the one
    // above the count are refused, and number 3 is passed over because it holds an integer instead
    // of a string.
    keys.SetString(L"_vcgfLayerName7", L"Seventh");
    keys.SetString(L"_vcgfLayerName-1", L"Minus");
    keys.SetString(L"_vcgfLayerName99999999999", L"Huge");
    keys.SetInt(L"_vcgfLayerName3", 3);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(read.ReadParameters(&keys));
    // Trying two billion numbers one after another would not finish in this time, so the reader
    // has to work from the names that are present.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(read.m_layerNames, (std::vector<std::wstring>{L"Holes", L"Cut", L"Seventh"}));
    // A smaller count hides names that are still stored: Cut and Seventh remain in the keys but
    // are no longer read.
    keys.SetInt(L"_vcgfNumLayers", 1);
    ASSERT_TRUE(read.ReadParameters(&keys));
    EXPECT_EQ(read.m_layerNames, std::vector<std::wstring>{L"Holes"});
}

TEST(GeometryFilter, StoredFormKeepsEverySettingButMixedGroups)
{
    ScopedUnits mm(true);
    vcGeometryFilter filter;
    filter.m_filterUsed = true;
    filter.m_mixedGroupsOk = false;
    filter.m_allowOpen = false;
    filter.m_selectClosed = true;
    filter.m_onlyOnLayers = true;
    filter.m_layerNames = {L"Holes", L"Cut"};
    filter.m_selectCircles = true;
    filter.m_circleMatchAll = false;
    filter.m_matchCircleDia = true;
    filter.m_circleDia = 8.5;
    filter.SetToolDiameter(6.0);
    filter.m_circleTolerance = 0.05;

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        filter.Serialize(ar);
        // The archive is closed before the bytes are looked at, so that nothing is still waiting
        // in its buffer.
        ar.Close();
    }
    const std::vector<uint8_t> bytes = file.Data();
    // version, six flags, count 2, two wide strings (marker 0xFF 0xFFFE, length, UTF-16), four
    // flags, three doubles
    const size_t strings = (4 + 2 * 5) + (4 + 2 * 3);
    ASSERT_EQ(bytes.size(), 4u + 6u + 2u + strings + 4u + 24u);
    EXPECT_EQ(bytes[0], 1);
    // The six flags follow the four version bytes, then the layer count 2 with its low byte first.
    // A changed order would make existing files read wrongly, so the bytes are checked as well as
    // the round trip.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 12)),
              (std::vector<uint8_t>{1, 0, 1, 0, 1, 1, 2, 0}));

    CMemFile stored(bytes);
    vcGeometryFilter read;
    {
        CArchive ar(&stored, CArchive::load);
        read.Serialize(ar);
    }
    EXPECT_TRUE(read.m_filterUsed);
    // The filter had this off. The reader keeps the default of true, because the stored form has
    // no place for the setting.
    EXPECT_TRUE(read.m_mixedGroupsOk);  // not stored
    EXPECT_FALSE(read.m_allowOpen);
    EXPECT_TRUE(read.m_allowToolDia);
    EXPECT_EQ(read.m_layerNames, filter.m_layerNames);
    EXPECT_TRUE(read.m_matchCircleDia);
    EXPECT_FALSE(read.m_circleMatchAll);
    EXPECT_DOUBLE_EQ(read.m_circleDia, 8.5);
    EXPECT_DOUBLE_EQ(read.m_toolDia, 6.0);
    EXPECT_DOUBLE_EQ(read.m_circleTolerance, 0.05);

    std::vector<uint8_t> newer = bytes;
    // The first byte is the low byte of the version, so this turns version 1 into 2. Reading must
    // throw instead of taking the rest of the bytes for the known layout.
    newer[0] = 2;
    CMemFile later(newer);
    CArchive ar(&later, CArchive::load);
    try {
        read.Serialize(ar);
        ADD_FAILURE() << "a later version was read";
    } catch (const PersistError& e) {
        EXPECT_EQ(e.Text(), L"vcGeometryFilter::Serialize - wrong version");
    }
}

TEST_F(FilterSelection, AReopenedToolpathSelectsByItsFilterWhenTheFilterWasUsed)
{
    // The toolpath owns the square and the filter picks only the circle, so the selected id tells
    // which of the two sources was used.
    vcCadObject* square = Add(CreateRectangleObject(20, 20, {0, 0}, 0));
    vcCadObject* hole = Add(CreateCircleObject(6.0, {50, 50}));
    mcProfileToolpath toolpath;
    auto* own = new veEntityGroup();
    own->AddGuid(square->GetGuid());
    toolpath.SetVectorGroup(own);

    vcGeometryFilter filter;
    filter.m_selectClosed = true;
    filter.m_selectCircles = true;
    // Not used: the toolpath's own vectors.
    SelectToolpathVectors(*doc, filter, &toolpath);
    EXPECT_EQ(Selected(), std::vector<UUID>{square->GetGuid()});

    // Used and active: what the filter picks now, and the form's monitor is told it was the form.
    filter.m_filterUsed = true;
    // Notes at every selection change whether the suppressor was on. A form uses that to tell its
    // own changes from the user's.
    struct Watcher : vcSelectionMonitor {
        std::vector<bool> suppressed;
        void SelectionChanged() override { suppressed.push_back(uiSelectionChangeSuppressor::IsOn()); }
    } watcher;
    // Attached only now, so the selection made by the first call is not recorded.
    watcher.Attach(&doc->GetSelectionList());
    SelectToolpathVectors(*doc, filter, &toolpath);
    EXPECT_EQ(Selected(), std::vector<UUID>{hole->GetGuid()});
    // all_of is true for an empty list, so there must first be at least one recorded change.
    ASSERT_FALSE(watcher.suppressed.empty());
    EXPECT_TRUE(std::all_of(watcher.suppressed.begin(), watcher.suppressed.end(), [](bool on) { return on; }));
    // The suppressor must be off again once the selection is done, or later changes by the user
    // would be taken for the form's.
    EXPECT_FALSE(uiSelectionChangeSuppressor::IsOn());

    // Used, and nothing matches any more: an empty selection, not the toolpath's vectors.
    filter.m_circleMatchAll = false;
    filter.m_matchCircleDia = true;
    // The only circle is 6 wide, so asking for 12 leaves the filter active with no match.
    filter.m_circleDia = 12.0;
    SelectToolpathVectors(*doc, filter, &toolpath);
    EXPECT_TRUE(Selected().empty());

    // Used but no longer active: the toolpath's own vectors again.
    filter.m_circleDia = 0.0;
    // A wanted diameter of 0 makes the filter inactive while m_filterUsed stays true, so being
    // used is not enough to select by the filter.
    ASSERT_FALSE(filter.IsActive());
    SelectToolpathVectors(*doc, filter, &toolpath);
    EXPECT_EQ(Selected(), std::vector<UUID>{square->GetGuid()});
    // The watcher is a local while the document belongs to the fixture and lives longer, so it
    // must leave the selection list before it goes out of scope.
    watcher.Detach();
}
}  // namespace
