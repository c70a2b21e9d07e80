/*
 * Checks how sheets are laid out in a grid beside and above a job rectangle, found by point,
 * stored, made current and drawn. Sheets get into a manager through an archive: LoadSheets writes
 * a stream by hand, the manager reads it, and a layout call then gives the sheets their placement,
 * gap and label point. The last two tests reach the sheet manager through a layer manager, which
 * tells monitors about a new current sheet and draws onto a recording canvas whose operations are
 * inspected.
 */
#include "drawing/vcCadSheetManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "drawing/tests/DrawingFixtures.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadLayerMonitor.h"
#include "drawing/vcRecordingCanvas.h"
#include "platform/tests/ArchiveBytes.h"

using namespace archive_bytes;

namespace {

// Sheets with the given stored indexes, as only a file can give them.
void LoadSheets(vcCadSheetManager& manager, const std::vector<int>& indexes)
{
    // Written field by field in the order the manager's Serialize reads it, so a change to the
    // stored form has to be followed here. Tests that need positions call SetLayout afterwards.
    const Bytes bytes = Store([&](CArchive& ar) {
        ar << int32_t(1);
        gePoint2().Serialize(ar);
        ar << 10.0 << 10.0 << 0.0;
        geMatrix3::Identity().Serialize(ar);
        ar << static_cast<int32_t>(indexes.size());
        // All sheets are built before the first is written, because growing the vector could move
        // them and WriteObject is given their addresses.
        std::vector<vcCadSheet> sheets;
        for (int i : indexes)
            sheets.emplace_back(i);
        for (const vcCadSheet& sheet : sheets)
            ar.WriteObject(&sheet);
    });
    Load(bytes, [&](CArchive& ar) { manager.Serialize(ar); });
}

gePoint2 Offset(const vcCadSheet* sheet)
{
    return sheet->GetPlacement().TransformXY({0, 0});
}

// A change of current sheet reaches monitors through LayersReordered, so this counts the
// notifications.
struct Reorders : vcCadLayerMonitor {
    using vcCadLayerMonitor::vcCadLayerMonitor;
    void LayersReordered() override { ++count; }
    int count = 0;
};

}  // namespace

TEST(vcCadSheetManager, FiveSheetsMakeATwoColumnGridAboveTheJob)
{
    vcCadSheetManager manager;
    LoadSheets(manager, {0, 1, 2, 3, 4});
    // A last argument of 0.0 still gives a gap: 30, which is 0.05 x 600. Columns then repeat every
    // 630 and rows every 430.
    manager.SetLayout({0, 0}, 600, 400, 0.0);
    EXPECT_DOUBLE_EQ(manager.GetSheet(1)->GetGap(), 30.0);
    // Sheet 0 stands right of the job, sheet 1 starts the row above it, and the rest follow left
    // to right. Sheet 4 is 3 places after sheet 1: row 1 + 3 / 2 = 2, column 3 % 2 = 1, so (630,
    // 860).
    const gePoint2 expected[] = {{630, 0}, {0, 430}, {630, 430}, {0, 860}, {630, 860}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Offset(manager.GetSheet(i)), expected[i]) << "sheet " << i;
    // Centred on the width and halfway down the gap below the sheet: 430 - 30 / 2 = 415.
    EXPECT_EQ(manager.GetSheet(1)->GetLabelPoint(), gePoint2(300, 415));
    EXPECT_EQ(manager.GetSheet(5), nullptr);
    geBox2 box;
    EXPECT_EQ(manager.GetExtents(box), geBox2({0, 0}, {1230, 1260}));
}

TEST(vcCadSheetManager, ColumnCountsFollowTheSquareRoot)
{
    // For 10 sheets the last is 8 places after sheet 1: row 1 + 8 / 3 = 3, column 8 % 3 = 2, so (2
    // x 630, 3 x 430).
    struct Case {
        int sheets;
        int lastSheet;
        gePoint2 offset;
    } cases[] = {
        {4, 3, {0, 860}},      // sqrt(3) rounds to 2 columns
        {3, 2, {630, 430}},    // sqrt(2) rounds to 1, too few: 2 columns
        {2, 1, {0, 430}},
        {10, 9, {1260, 1290}}, // 3 columns
    };
    for (const Case& c : cases) {
        vcCadSheetManager manager;
        std::vector<int> indexes;
        for (int i = 0; i < c.sheets; ++i)
            indexes.push_back(i);
        LoadSheets(manager, indexes);
        manager.SetLayout({0, 0}, 600, 400, 0.0);
        EXPECT_EQ(Offset(manager.GetSheet(c.lastSheet)), c.offset) << c.sheets << " sheets";
    }
}

TEST(vcCadSheetManager, AStoredIndexBeyondTheCountStillGetsAColumn)
{
    vcCadSheetManager manager;
    // The stored index 3 sets the place in the grid, while GetSheet(0) looks up by position. With
    // one sheet the square root of count - 1 is 0, so the column count has to be raised to 1.
    LoadSheets(manager, {3});
    manager.SetLayout({0, 0}, 600, 400, 0.1);
    const gePoint2 offset = Offset(manager.GetSheet(0));
    EXPECT_EQ(offset, gePoint2(0, 3 * 460));
    EXPECT_DOUBLE_EQ(manager.GetSheet(0)->GetGap(), 60.0);
}

TEST(vcCadSheetManager, LayoutKeepsWhatIsNotGivenAndSheetsAreFoundStrictly)
{
    vcCadSheetManager manager;
    EXPECT_FALSE(manager.IsLayoutSet());
    EXPECT_EQ(manager.SheetAtPoint({5, 5}, true), -1);
    LoadSheets(manager, {0, 1});
    manager.SetLayout({100, 100}, 600, 400, 0.0);
    // An unset origin, a negative width and a zero height each count as not given.
    manager.SetLayout(gePoint2(), -1, 0, 0.0);
    EXPECT_EQ(manager.GetOrigin(), gePoint2(100, 100));
    EXPECT_DOUBLE_EQ(manager.GetWidth(), 600);
    EXPECT_DOUBLE_EQ(manager.GetHeight(), 400);

    // With the origin at (100, 100), sheet 0 spans (730, 100) to (1330, 500). The flag decides
    // whether sheet 0 may be the answer; sheet 1, from (100, 530) to (700, 930), is found with
    // false too.
    EXPECT_EQ(manager.SheetAtPoint({800, 200}, true), 0);
    EXPECT_EQ(manager.SheetAtPoint({800, 200}, false), -1);
    EXPECT_EQ(manager.SheetAtPoint({300, 700}, false), 1);
    EXPECT_EQ(manager.SheetAtPoint({100, 530}, false), -1);  // on the edge
    EXPECT_EQ(manager.SheetAtPoint(gePoint2(), true), -1);
}

TEST(vcCadSheetManager, SheetsRoundTripAndOldSheetsHaveNoGap)
{
    vcCadSheetManager manager;
    LoadSheets(manager, {0, 1});
    manager.SetLayout({1, 2}, 30, 20, 0.2);
    const Bytes first = Store([&](CArchive& ar) { manager.Serialize(ar); });
    vcCadSheetManager read;
    Load(first, [&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.GetSheetCount(), 2);
    EXPECT_EQ(Store([&](CArchive& ar) { read.Serialize(ar); }), first);

    vcCadSheet old;
    Load(Store([](CArchive& ar) {
             // The older form ends after the label point, so reading has to supply the gap of 0.
             ar << int32_t(1) << int32_t(4);
             geMatrix3::Translation({5, 6}).Serialize(ar);
             gePoint2(7, 8).Serialize(ar);
         }),
         [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_EQ(old.GetIndex(), 4);
    EXPECT_EQ(old.GetGap(), 0.0);
    EXPECT_EQ(old.GetLabelPoint(), gePoint2(7, 8));
}

TEST(vcCadLayerManagerSheets, CurrentSheetChangesTellTheMonitors)
{
    vcCadLayerManager manager;
    LoadSheets(manager.GetSheetManager(), {0, 1, 2});
    Reorders monitor(&manager);
    // Sheet 0 is already current, so choosing it succeeds without a notification. Indexes outside
    // 0 to count - 1 are refused, which leaves sheet 2 as the only change counted.
    EXPECT_TRUE(manager.SetCurrentSheet(0));
    EXPECT_EQ(monitor.count, 0);
    EXPECT_FALSE(manager.SetCurrentSheet(3));
    EXPECT_FALSE(manager.SetCurrentSheet(-1));
    EXPECT_TRUE(manager.SetCurrentSheet(2));
    EXPECT_EQ(monitor.count, 1);
    EXPECT_EQ(manager.GetCurrentSheet(), 2);

    auto* layer = new vcCadLayer(L"L");
    manager.InsertLayer(layer, -1);
    auto* object = new TestBox;
    // With true the object takes the current sheet's index; the drawing test passes false to keep
    // the index set beforehand.
    layer->AddObject(object, true);
    EXPECT_EQ(object->GetSheetIndex(), 2);
}

TEST(vcCadLayerManagerSheets, DrawSheetsOutlinesLabelsAndPreviewsTheOtherSheets)
{
    vcCadLayerManager manager;
    vcCadView view;
    vcRecordingCanvas canvas;
    view.SetCanvas(&canvas);
    view.SetClientSize(2000, 2000);
    view.SetScale(1.0);

    manager.DrawSheets(&view, L"Sheet %d", L"Main");
    EXPECT_EQ(canvas.Count(vcRecordingCanvas::Op::lines), 0u);  // no job rectangle yet

    LoadSheets(manager.GetSheetManager(), {0, 1, 2});
    manager.SetSheetLayout({0, 0}, 600, 400);
    auto* layer = new vcCadLayer(L"L");
    manager.InsertLayer(layer, -1);
    auto* onTwo = new TestBox;
    onTwo->SetSheetIndex(2);
    auto* onZero = new TestBox;
    layer->AddObject(onTwo, false);
    layer->AddObject(onZero, false);
    manager.SetCurrentSheet(1);
    view.SelectPen(0x123456, true);
    canvas.Clear();

    manager.DrawSheets(&view, L"Sheet %d", L"Main");
    // Three outlines and the current sheet's two diagonals, in light grey.
    std::vector<vcRecordingCanvas::Op> lines;
    std::vector<std::wstring> labels;
    for (const auto& op : canvas.ops) {
        if (op.kind == vcRecordingCanvas::Op::lines)
            lines.push_back(op);
        if (op.kind == vcRecordingCanvas::Op::text)
            labels.push_back(op.str);
    }
    ASSERT_EQ(lines.size(), 5u);
    for (const auto& op : lines)
        EXPECT_EQ(op.colour, vcRGB(200, 200, 200));
    EXPECT_EQ(lines[0].points.size(), 5u);
    // The current sheet, 1, is labelled after the others, and sheet 0 takes the main label instead
    // of the number format.
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Main", L"Sheet 2", L"Sheet 1"}));
    EXPECT_EQ(onTwo->transformedDraws, 1);
    EXPECT_EQ(onTwo->lastPlacement, manager.GetSheetManager().GetSheet(2)->GetPlacement());
    EXPECT_EQ(onZero->transformedDraws, 1);
    // The pen the caller had is selected again, solid.
    EXPECT_EQ(view.GetPenColour(), 0x123456u);
    EXPECT_FALSE(view.IsPenDotted());

    // A label format that does not take exactly one integer is not used.
    canvas.Clear();
    // With %s the integer would be read as a string pointer. The plain number is used instead, and
    // an empty main label likewise gives 0.
    manager.DrawSheets(&view, L"Sheet %s", L"");
    labels.clear();
    for (const auto& op : canvas.ops)
        if (op.kind == vcRecordingCanvas::Op::text)
            labels.push_back(op.str);
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"0", L"2", L"1"}));
}
