/*
 * Checks how a BramlexModelManager opens a component for editing, closes it again and splits the
 * open one along the selected vectors. The manager is driven against a fake host that keeps the
 * drawing, the selection and the undo records in plain vectors, so a test can compare the tree,
 * the drawing and the undo list after each call. The base fixture adds one master model and places
 * instances of it; the split fixture adds a component that covers the whole grid. In the split
 * tests the component is opened first, and after a refused or cancelled split it is still open and
 * has to be closed by DeactivateComponent. CopyMaskedCells is tested by itself on small
 * hand-written grids.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "components/BramlexModelManager.h"
#include "components/cmActiveComponentNode.h"
#include "components/cmCellMask.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelManagerHost.h"
#include "components/cmModelNode.h"
#include "components/rlfDrawableRelief.h"
#include "components/tests/cmTestContours.h"
#include "geometry/geBox3.h"
#include "geometry/vdContour.h"
#include "util/tests/utTestAppServices.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProgressBar.h"
#include "util/utStringTable.h"
#include "components/tests/cmNoHeightMark.h"

namespace {

// Every string id reads "#id", so that a test can tell which message was shown.
struct NumberStrings : utStringSource {
    bool Find(unsigned id, std::wstring& text) const override
    {
        text = L"#" + std::to_wstring(id);
        return true;
    }
};

struct ScopedNumberStrings {
    // Initialised before the constructor body runs, so it holds the source that was in force
    // before NumberStrings replaced it. The destructor puts that one back, and tests that follow
    // see their usual strings.
    std::shared_ptr<const utStringSource> previous = utGetStringSource();
    ScopedNumberStrings() { utSetStringSource(std::make_shared<NumberStrings>()); }
    ~ScopedNumberStrings() { utSetStringSource(previous); }
};

// A bar that the user cancels after so many steps (never when negative).
struct Bar : utProgressBar {
    int stepsLeft;
    explicit Bar(int steps) : stepsLeft(steps) {}
    // With 3 steps the calls answer true (2 left), true (1 left) and false (0 left), and
    // IsCancelled reads true from then on. The caller has to stop at the first false: one more
    // call takes the count below zero, where the bar counts as endless.
    bool SetPercent(int) override { return stepsLeft < 0 || --stepsLeft > 0; }
    bool Update() override { return true; }
    bool IsCancelled() override { return stepsLeft == 0; }
    bool SetText(const std::wstring&, bool) override { return true; }
};

GUID FreshGuid()
{
    GUID g;
    utCreateUuid(g);
    return g;
}

// The job as the manager sees it: a 10 x 10 grid of unit cells from the origin, and a drawing of
// one layer holding, in order, the components' previews and the active component's markers.
class DrawingHost : public cmModelManagerHost {
public:
    struct Object {
        GUID id;
        GUID node;  // nil for a marker
        bool marker = false;
    };

    void GetSimulationGrid(geBox3& box, int& columns, int& rows, const cmMeshModel*) override
    {
        // The box runs from 0 to 10 over 10 columns and 10 rows, which makes the cells 1 x 1, so
        // in these tests a coordinate and a cell index are the same number. Its height of 18
        // agrees with GetMaterialThickness.
        box.Reset();
        box.AddPoint(gePoint3(0, 0, 0));
        box.AddPoint(gePoint3(10, 10, 18));
        columns = rows = 10;
    }
    double GetMaterialThickness() const override { return 18.0; }
    bool IsZZeroOnMaterialSurface() const override { return true; }
    void RedrawView() override {}
    void Redraw3dViews() override {}
    void Show3dView() override {}
    std::unique_ptr<utProgressBar> CreateProgressBar(const std::wstring&) override
    {
        ++bars;
        // Each bar starts with the full cancelAfter count. A test that changes cancelAfter
        // therefore affects the bars made afterwards, not one that is already running.
        return std::make_unique<Bar>(cancelAfter);
    }
    bool IsWorkingPreviewOn() const override { return false; }
    cmPreviewPicture* CreatePreviewPicture(std::unique_ptr<utImage>, double, double, double, double,
                                           const std::wstring&) override
    {
        return nullptr;
    }
    bool CreateComponentPreview(cmObjectNode* node, const GUID& previewId) override
    {
        // A nil id asks for a new one, any other id is kept. The preview goes to the end of the
        // list, so the drawing order follows the order in which a test places its components.
        const GUID id = utIsNilUuid(previewId) ? FreshGuid() : previewId;
        node->SetPreviewObjectId(id);
        objects.push_back({id, node->GetGuid(), false});
        return true;
    }
    void FreeSimulationTextures() override {}
    void ApplyMaterialShading(rlfDrawableRelief*) override {}
    bool FindTextureByName(const std::wstring&, std::wstring&) override { return false; }

    double GetDefaultTolerance() const override { return 0.001; }
    std::unique_ptr<vdContourGroup> GetSelectionContours(double) override
    {
        // No vectors selected is answered with null instead of an empty group. Otherwise the
        // contours are cloned, so that the host's own vectors stay as they are whatever the
        // manager does with the result.
        if (vectors.IsEmpty())
            return nullptr;
        auto copy = std::make_unique<vdContourGroup>(true);
        for (const vdContour* c : vectors.GetContours())
            copy->AddContour(c->Clone());
        return copy;
    }
    bool AddActiveComponentPreview(const GUID& sourcePreview, GUID& marker, GUID& layer) override
    {
        const Object made{FreshGuid(), GUID{}, true};
        // The marker takes over the slot of the source's preview, which disappears from the
        // drawing. Writing in place keeps the order of the other objects; when the source has no
        // preview the marker goes to the end.
        auto at = Find(sourcePreview);
        if (at != objects.end())
            *at = made;
        else
            objects.push_back(made);
        marker = made.id;
        layer = layerId;
        return true;
    }
    int CountActiveComponentPreviews() const override
    {
        return static_cast<int>(std::count_if(objects.begin(), objects.end(), [](const Object& o) { return o.marker; }));
    }
    bool DeleteActiveComponentPreview(const GUID& marker) override
    {
        auto at = Find(marker);
        // Refuses an id that belongs to a component's preview, so a mix-up of the two kinds of id
        // shows as a false answer and not as a lost preview.
        if (at == objects.end() || !at->marker)
            return false;
        objects.erase(at);
        return true;
    }
    int DeleteActiveComponentPreviews() override
    {
        const int count = CountActiveComponentPreviews();
        objects.erase(std::remove_if(objects.begin(), objects.end(), [](const Object& o) { return o.marker; }),
                      objects.end());
        return count;
    }
    bool PlaceComponentPreview(cmObjectNode* node, const GUID& previewId, const GUID& layer,
                               const GUID& after) override
    {
        // The layer is written down because closing has to hand back the layer that
        // AddActiveComponentPreview gave out when the component was opened.
        placedOnLayers.push_back(layer);
        const Object made{utIsNilUuid(previewId) ? FreshGuid() : previewId, node->GetGuid(), false};
        node->SetPreviewObjectId(made.id);
        auto at = Find(after);
        // The preview goes directly behind the object named by the last argument, or to the end
        // when that object is not on the drawing. With P, marker, Q and the marker as that object,
        // the list becomes P, marker, X, Q until the marker is deleted.
        objects.insert(at == objects.end() ? at : at + 1, made);
        return true;
    }

    void ClearSelection() override { selected.clear(); }
    bool SelectObject(const GUID& object) override
    {
        selected.push_back(object);
        return true;
    }
    void SetModified() override { modified = true; }
    void BeginUndoBatch(int kind) override { undo.push_back("begin " + std::to_string(kind)); }
    void EndUndoBatch(int kind) override { undo.push_back("end " + std::to_string(kind)); }
    bool PushComponentCreate(int kind, cmObjectNode*, bool refill) override
    {
        // The records are plain text, such as "create 619 refill", so a test can compare or count
        // them without a type for each kind of undo step.
        undo.push_back("create " + std::to_string(kind) + (refill ? " refill" : ""));
        return true;
    }

    std::vector<Object>::iterator Find(const GUID& id)
    {
        // Gives end() for an unknown id. The iterator is good only until the list next grows or
        // shrinks, which is why the methods above search directly before they change it.
        return std::find_if(objects.begin(), objects.end(), [&](const Object& o) { return o.id == id; });
    }

    GUID layerId = FreshGuid();
    std::vector<Object> objects;
    vdContourGroup vectors{true};
    std::vector<GUID> selected;
    std::vector<GUID> placedOnLayers;
    std::vector<std::string> undo;
    bool modified = false;
    int bars = 0;
    int cancelAfter = -1;
};

// The order of the members matters. They are destroyed from the last to the first, so the manager
// goes while the host it points to is still alive, and the application services outlast both.
struct ActiveTest : ::testing::Test {
    utTestAppServices services;
    utScopedAppServices scoped{services};
    utScopedMessageResponder messages;
    ScopedNumberStrings strings;
    DrawingHost host;
    BramlexModelManager manager;
    GUID master{};

    ActiveTest()
    {
        manager.SetHost(&host);
        // A 4 x 4 block of height 2 over unit cells.
        auto mesh = std::make_unique<cmMeshModel>(4, 4, 4.0f, 4.0f);
        mesh->Fill(2.0f);
        auto* node = new cmModelNode(std::move(mesh), cmCombineAdd, L"Block");
        node->UpdateBounds();
        // Only the GUID is kept, since the instances made by Place refer to their master by it and
        // not by pointer.
        master = node->GetGuid();
        manager.AddMasterModel(node);
    }
    // A component with its preview on the drawing.
    cmInstanceNode* Place(double dx, double dy, const std::wstring& name)
    {
        auto* i = new cmInstanceNode(master, nullptr, &manager);
        i->SetName(name);
        i->SetTransform(geMatrix3::Translation({dx, dy}), false);
        EXPECT_TRUE(manager.AddNode(i, true));
        i->UpdateBounds();
        // The preview is made after the node has joined the tree. Both go to the end of their
        // lists, so at the start a component has the same position in the tree as on the drawing.
        host.CreateComponentPreview(i, GUID{});
        return i;
    }
    cmObjectNode* Child(int index)
    {
        const auto& children = manager.GetRoot().GetChildren();
        // An index past the end gives null, so a tree with too few children fails a comparison
        // instead of running off the list.
        return static_cast<int>(children.size()) > index ? *std::next(children.begin(), index) : nullptr;
    }
    std::vector<std::wstring> Names()
    {
        std::vector<std::wstring> names;
        for (const cmObjectNode* child : manager.GetRoot().GetChildren())
            names.push_back(child->GetName());
        return names;
    }
    std::vector<std::wstring> Shown()
    {
        std::vector<std::wstring> texts;
        for (const utMessageRecord& r : messages.Shown())
            texts.push_back(r.text);
        return texts;
    }
    cmMeshModel Composite()
    {
        EXPECT_TRUE(manager.UpdateCompositeModel(false, false));
        // Returned by value: the copy is a snapshot that later rebuilds of the manager's composite
        // do not touch, which lets a test compare the heights before and after an operation.
        return *manager.GetCompositeRelief();
    }
    // The cells of a component alone.
    int CellsOf(cmObjectNode* node, int& firstColumn, int& lastColumn)
    {
        cmMeshModel grid(10, 10, 10, 10);
        // The component is drawn into a private grid, and a cell counts when it no longer holds
        // the fill value. Other components cannot disturb the count. If nothing is drawn the
        // result is 0 with first column 10 and last column -1.
        grid.Fill(N);
        EXPECT_TRUE(RenderNodeIntoModel(node, &grid, nullptr));
        int cells = 0;
        firstColumn = 10;
        lastColumn = -1;
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                if (grid.Height(j, i) != N) {
                    ++cells;
                    firstColumn = std::min(firstColumn, j);
                    lastColumn = std::max(lastColumn, j);
                }
        return cells;
    }
};

void ExpectSameHeights(const cmMeshModel& a, const cmMeshModel& b)
{
    // The grids are compared first because the loops index both models by the size of the first. A
    // failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(a.HasSameGrid(b));
    for (int i = 0; i < a.m_rows; ++i)
        for (int j = 0; j < a.m_columns; ++j)
            EXPECT_NEAR(a.Height(j, i), b.Height(j, i), 1e-4) << j << "," << i;
}
}  // namespace

TEST_F(ActiveTest, OpeningAndClosingUnchangedPutsTheSourceBackInPlaceWithItsPreviewAndNoUndo)
{
    // Three components with X in the middle: a source put back at either end of the tree or of the
    // drawing would be noticed, which a single component could not show.
    Place(0, 0, L"P");
    cmInstanceNode* x = Place(3, 3, L"X");
    Place(6, 6, L"Q");
    const GUID xGuid = x->GetGuid(), xPreview = x->GetPreviewObjectId();
    const cmMeshModel before = Composite();

    ASSERT_TRUE(manager.ActivateComponent(xGuid, true));
    cmActiveComponentNode* active = manager.GetActiveComponentNode();
    ASSERT_NE(active, nullptr);
    // While a component is open, the active node stands in the tree in its place and holds on to
    // the source node. That is how closing without changes can put the very same node back.
    EXPECT_EQ(active->GetSource(), x);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"P", L"X", L"Q"}));
    EXPECT_EQ(Child(1), active);
    GUID open{};
    ASSERT_TRUE(manager.GetActiveComponentId(open));
    EXPECT_EQ(open, xGuid);
    // The marker stands where the source's preview stood.
    ASSERT_EQ(host.objects.size(), 3u);
    EXPECT_TRUE(host.objects[1].marker);
    EXPECT_EQ(host.objects[1].id, active->GetPreviewObjectId());
    EXPECT_EQ(active->GetPreviewLayerId(), host.layerId);
    EXPECT_GT(host.bars, 0);
    ExpectSameHeights(Composite(), before);

    // Asking again for the open component changes nothing.
    ASSERT_TRUE(manager.ActivateComponent(xGuid, true));
    EXPECT_EQ(manager.GetActiveComponentNode(), active);
    EXPECT_EQ(host.CountActiveComponentPreviews(), 1);

    ASSERT_TRUE(manager.DeactivateComponent(true));
    EXPECT_EQ(manager.GetActiveComponentNode(), nullptr);
    EXPECT_EQ(cmActiveComponentNode::GetLiveCount(), 0);
    EXPECT_EQ(manager.FindNode(xGuid), x);
    EXPECT_EQ(Child(1), x);
    ASSERT_EQ(host.objects.size(), 3u);
    EXPECT_FALSE(host.objects[1].marker);
    EXPECT_EQ(host.objects[1].id, xPreview) << "the same preview id, so earlier undo steps still find it";
    EXPECT_EQ(host.objects[1].node, xGuid);
    // Exactly one preview was placed, on the layer that was handed out with the marker.
    EXPECT_EQ(host.placedOnLayers, std::vector<GUID>{host.layerId});
    EXPECT_TRUE(host.undo.empty());
    EXPECT_TRUE(Shown().empty());
    ExpectSameHeights(Composite(), before);
}

TEST_F(ActiveTest, ClosingAfterChangesReplacesTheSourceByANewComponentWithItsGuidInOneStep)
{
    Place(0, 0, L"P");
    cmInstanceNode* x = Place(3, 3, L"X");
    const GUID xGuid = x->GetGuid();
    ASSERT_TRUE(manager.ActivateComponent(xGuid, true));
    cmMeshModel* working = manager.GetWorkingModel();
    // Heights are stored row by row, so cell (4, 4) of the 10 columns is element 4 * 10 + 4 = 44.
    // The block covers 3 to 6 each way with height 2, so this cell becomes 5, (5, 5) stays 2 and
    // (8, 8) stays without a height.
    working->m_heights[4 * 10 + 4] += 3.0f;
    EXPECT_TRUE(manager.GetActiveComponentNode()->IsModified());

    ASSERT_TRUE(manager.DeactivateComponent(true));
    // Looked up again by GUID, because after a change the node that x points to is no longer the
    // one in the tree.
    cmObjectNode* edited = manager.FindNode(xGuid);
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"P", L"X"}));
    EXPECT_EQ(Child(1), edited);
    const cmMeshModel after = Composite();
    EXPECT_NEAR(after.Height(4, 4), 5.0f, 1e-4);
    EXPECT_NEAR(after.Height(5, 5), 2.0f, 1e-4);
    EXPECT_EQ(after.Height(8, 8), N);
    ASSERT_FALSE(host.undo.empty());
    // The first and last records are the two ends of the batch, so the creation checked next lies
    // between them and is undone together with whatever else was recorded.
    EXPECT_EQ(host.undo.front(), "begin 785");
    EXPECT_EQ(host.undo.back(), "end 785");
    EXPECT_NE(std::find(host.undo.begin(), host.undo.end(), "create 785"), host.undo.end());
    // Its preview is on the drawing, and no marker is left.
    EXPECT_EQ(host.CountActiveComponentPreviews(), 0);
    EXPECT_NE(host.Find(edited->GetPreviewObjectId()), host.objects.end());
    EXPECT_EQ(cmActiveComponentNode::GetLiveCount(), 0);
}

TEST_F(ActiveTest, OpeningAnotherComponentClosesTheFirst)
{
    cmInstanceNode* a = Place(0, 0, L"A");
    cmInstanceNode* b = Place(5, 5, L"B");
    ASSERT_TRUE(manager.ActivateComponent(a->GetGuid(), true));
    // No explicit close comes before this. The manager has to close A itself, unchanged, so the
    // original node is back in slot 0 and one active node and one marker remain, those of B.
    ASSERT_TRUE(manager.ActivateComponent(b->GetGuid(), true));
    EXPECT_EQ(Child(0), a);
    EXPECT_EQ(manager.GetActiveComponentNode()->GetSource(), b);
    EXPECT_EQ(cmActiveComponentNode::GetLiveCount(), 1);
    EXPECT_EQ(host.CountActiveComponentPreviews(), 1);
    ASSERT_TRUE(manager.DeactivateComponent(false));
    EXPECT_EQ(Child(1), b);
}

TEST_F(ActiveTest, WhatCannotBeOpenedLeavesTheTreeAsItWas)
{
    cmInstanceNode* x = Place(3, 3, L"X");
    // The block is 4 wide, so this one covers 40 to 44 while the grid ends at 10.
    cmInstanceNode* outside = Place(40, 40, L"Outside");
    const std::vector<std::wstring> names = Names();

    GUID nil{};
    EXPECT_FALSE(manager.ActivateComponent(nil, true));
    // Checked before the next two attempts, so that the list holds what the nil id alone produced.
    EXPECT_EQ(Shown(), std::vector<std::wstring>{BramlexModelManager::NullComponentText});
    EXPECT_FALSE(manager.ActivateComponent(cmActiveComponentNode::kActiveGuid, true));
    EXPECT_FALSE(manager.ActivateComponent(FreshGuid(), true));

    // Nothing of it lies on the job's grid.
    messages.Clear();
    EXPECT_FALSE(manager.ActivateComponent(outside->GetGuid(), true));
    EXPECT_EQ(Shown(), std::vector<std::wstring>{L"#837"});

    // The user cancels while its heights are copied.
    messages.Clear();
    // The third progress step answers false. The cancel is the user's own wish, so no message may
    // appear, and the half-filled working model has to be emptied again.
    host.cancelAfter = 3;
    EXPECT_FALSE(manager.ActivateComponent(x->GetGuid(), true));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(manager.GetWorkingModel()->IsEmpty());

    EXPECT_EQ(Names(), names);
    EXPECT_EQ(manager.FindNode(x->GetGuid()), x);
    EXPECT_EQ(cmActiveComponentNode::GetLiveCount(), 0);
    EXPECT_EQ(host.CountActiveComponentPreviews(), 0);
    // Both previews are still on the drawing: no failed attempt has swapped one for a marker.
    EXPECT_EQ(host.objects.size(), 2u);
    EXPECT_TRUE(host.undo.empty());
}

TEST_F(ActiveTest, ATiltedComponentIsOpenedOnlyWhenTheUserAgreesToBakeIt)
{
    cmInstanceNode* x = Place(3, 3, L"X");
    ASSERT_TRUE(x->SetTilt({3, 3}, {7, 3}, 10.0));
    x->SetTiltOn(true);
    // The user declines the question. PrepareForActivation then answers null instead of the node,
    // and ActivateComponent, which meets the same refusal, has to leave the component where it is.
    messages.SetResponder([](const utMessageRecord&) { return IDCANCEL; });
    EXPECT_EQ(manager.PrepareForActivation(x->GetGuid(), true), nullptr);
    EXPECT_EQ(Shown(), std::vector<std::wstring>{L"#840"});
    EXPECT_EQ(messages.Shown().back().style, MB_OKCANCEL | MB_USERICON);
    EXPECT_FALSE(manager.ActivateComponent(x->GetGuid(), true));
    EXPECT_EQ(manager.FindNode(x->GetGuid()), x);
    // Without baking planes it opens as it is.
    messages.Clear();
    EXPECT_EQ(manager.PrepareForActivation(x->GetGuid(), false), x);
    EXPECT_TRUE(Shown().empty());
}

TEST(BramlexModelManagerCopyMaskedCells, CopiesTheCellsOfOneSideAndTellsWhatWasLeftOut)
{
    cmMeshModel source(4, 2, 4, 2);
    // The cells are numbered row by row over 4 columns, so element 5 is column 1 of row 1.
    // Elements 0 and 5 are marked and have heights, element 1 has a height but no mark, and the
    // marked cell (3, 1) has none to copy.
    source.Fill(N);
    source.m_heights[0] = 1.0f;  // (0, 0) marked
    source.m_heights[1] = 2.0f;  // (1, 0) not marked
    source.m_heights[5] = 3.0f;  // (1, 1) marked
    cmCellMask mask(4, 2);
    mask.SetBit(0, 0);
    mask.SetBit(1, 1);
    mask.SetBit(3, 1);  // no height there

    // The marked side yields elements 0 and 5, the other side element 1 alone. In both cases a
    // height stays behind on the side not asked for, so leftOut has to be true each time.
    struct Case {
        bool marked;
        std::vector<float> expected;
    } cases[] = {{true, {1, N, N, N, N, 3, N, N}}, {false, {N, 2, N, N, N, N, N, N}}};
    for (const Case& c : cases) {
        cmMeshModel target(4, 2, 4, 2);
        target.Fill(N);
        bool leftOut = false;
        EXPECT_TRUE(BramlexModelManager::CopyMaskedCells(&target, &source, mask, c.marked, &leftOut));
        EXPECT_TRUE(leftOut);
        EXPECT_EQ(target.m_heights, c.expected);
    }
    // All on one side: copied, nothing left out; none on it: nothing copied.
    cmCellMask all(4, 2);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 2; ++i)
            all.SetBit(j, i);
    cmMeshModel target(4, 2, 4, 2);
    // Starts as true so that the false expected below proves that the call has written it.
    bool leftOut = true;
    EXPECT_TRUE(BramlexModelManager::CopyMaskedCells(&target, &source, all, true, &leftOut));
    EXPECT_FALSE(leftOut);
    // Every cell is marked, so asking for the unmarked side finds nothing to copy, and the answer
    // is false although the sizes agree.
    EXPECT_FALSE(BramlexModelManager::CopyMaskedCells(&target, &source, all, false, &leftOut));
    // Grids or mask of another size.
    cmMeshModel other(3, 2, 3, 2);
    EXPECT_FALSE(BramlexModelManager::CopyMaskedCells(&other, &source, mask, true, &leftOut));
    EXPECT_FALSE(BramlexModelManager::CopyMaskedCells(&target, &source, cmCellMask(3, 2), true, &leftOut));
}

struct SplitTest : ActiveTest {
    cmInstanceNode* whole = nullptr;
    // Kept as a GUID because a split takes the node out of the tree; afterwards this still serves
    // to check that it is gone.
    GUID source{};

    SplitTest()
    {
        // One component over the whole 10 x 10 grid.
        auto mesh = std::make_unique<cmMeshModel>(10, 10, 10.0f, 10.0f);
        mesh->Fill(1.5f);
        auto* node = new cmModelNode(std::move(mesh), cmCombineAdd, L"Big");
        node->UpdateBounds();
        manager.AddMasterModel(node);
        // No transform is set, so the component lies at the origin and its cells coincide with
        // those of the job's grid.
        whole = new cmInstanceNode(node->GetGuid(), nullptr, &manager);
        whole->SetName(L"Plate");
        whole->UpdateBounds();
        manager.AddNode(whole, true);
        host.CreateComponentPreview(whole, GUID{});
        source = whole->GetGuid();
    }
};

TEST_F(SplitTest, AnOpenLineSplitsIntoTheMarkedSideAndTheRest)
{
    const cmMeshModel before = Composite();
    // The line runs along x = 5 over the full height. Columns 0 to 4 of 10 rows give 50 cells for
    // A, and columns 5 to 9 give the other 50 for B. The release hands the contour over to the
    // host's group.
    host.vectors.AddContour(cmTestPolyline({{5, 0}, {5, 10}}).release());
    ASSERT_TRUE(manager.ActivateComponent(source, true));
    // Opening has already counted bars, so the count is cleared to show that the split makes its
    // own.
    host.bars = 0;
    ASSERT_TRUE(manager.SplitActiveComponent());
    EXPECT_GT(host.bars, 0);

    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Plate - A", L"Plate - B"}));
    // A split gives the parts GUIDs of their own, unlike closing after a change, which keeps the
    // GUID of the source.
    EXPECT_EQ(manager.FindNode(source), nullptr);
    EXPECT_EQ(manager.GetActiveComponentNode(), nullptr);
    cmObjectNode* a = Child(0);
    cmObjectNode* b = Child(1);
    int first = 0, last = 0;
    EXPECT_EQ(CellsOf(a, first, last), 50);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(CellsOf(b, first, last), 50);  // the cells on the line go with the rest
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 9);
    ExpectSameHeights(Composite(), before);

    EXPECT_EQ(host.undo.front(), "begin 784");
    EXPECT_EQ(host.undo.back(), "end 784");
    EXPECT_EQ(std::count(host.undo.begin(), host.undo.end(), "create 619 refill"), 2);
    EXPECT_EQ(host.selected, std::vector<GUID>{a->GetPreviewObjectId()});
    EXPECT_TRUE(host.modified);
    EXPECT_EQ(host.CountActiveComponentPreviews(), 0);
    EXPECT_TRUE(manager.GetWorkingModel()->IsEmpty());
}

TEST_F(SplitTest, AClosedSquareGivesTheInsideAsA)
{
    // Cells on the outline count as inside here: 2, 3, 4, 5 and 6 make 5 x 5 = 25 cells and leave
    // 75 of the 100. With the open line, the cells on it went to B.
    host.vectors.AddContour(cmTestPolyline({{2, 2}, {6, 2}, {6, 6}, {2, 6}}, true).release());
    ASSERT_TRUE(manager.ActivateComponent(source, true));
    ASSERT_TRUE(manager.SplitActiveComponent());
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Plate - A", L"Plate - B"}));
    int first = 0, last = 0;
    EXPECT_EQ(CellsOf(Child(0), first, last), 25);  // the points 2 to 6 each way
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 6);
    EXPECT_EQ(CellsOf(Child(1), first, last), 75);
}

TEST_F(SplitTest, AVectorThatDoesNotCrossCreatesNothing)
{
    struct Case {
        const char* name;
        // A function and not a ready list, because the contours are held by unique_ptr and cannot
        // be copied out of an initialiser list. Each case builds its own when its turn comes.
        std::vector<std::unique_ptr<vdContour>> (*vectors)();
        const wchar_t* message;
    } cases[] = {
        {"beside the component",
         [] {
             std::vector<std::unique_ptr<vdContour>> v;
             // The plate ends at x = 10, so this line passes it by.
             v.push_back(cmTestPolyline({{15, 0}, {15, 10}}));
             return v;
         },
         L"#783"},
        {"two open vectors",
         [] {
             std::vector<std::unique_ptr<vdContour>> v;
             v.push_back(cmTestPolyline({{3, 0}, {3, 10}}));
             v.push_back(cmTestPolyline({{6, 0}, {6, 10}}));
             return v;
         },
         L"#782"},
        {"none", [] { return std::vector<std::unique_ptr<vdContour>>{}; }, L"#782"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A removed contour belongs to the caller, so it is deleted here. The loop ends when the
        // group answers null, and the next case starts with no vectors of the one before.
        while (vdContour* old = host.vectors.RemoveFirstContour())
            delete old;
        for (auto& v : c.vectors())
            host.vectors.AddContour(v.release());
        messages.Clear();
        host.undo.clear();
        ASSERT_TRUE(manager.ActivateComponent(source, true));
        EXPECT_FALSE(manager.SplitActiveComponent());
        EXPECT_EQ(Shown(), std::vector<std::wstring>{c.message});
        EXPECT_TRUE(host.undo.empty());
        // The component stays open for the caller to close unchanged.
        ASSERT_NE(manager.GetActiveComponentNode(), nullptr);
        // Closing puts the plate back under its old GUID, which the next case needs in order to
        // open it again.
        ASSERT_TRUE(manager.DeactivateComponent(false));
        EXPECT_EQ(Names(), std::vector<std::wstring>{L"Plate"});
    }
}

TEST_F(SplitTest, ACancelWhileMarkingCreatesNothing)
{
    host.vectors.AddContour(cmTestPolyline({{5, 0}, {5, 10}}).release());
    ASSERT_TRUE(manager.ActivateComponent(source, true));
    // Set after the component is open, otherwise the bar of the opening could be the one to
    // cancel. The fourth step of the split then answers false.
    host.cancelAfter = 4;
    EXPECT_FALSE(manager.SplitActiveComponent());
    // Back to endless bars before the component is closed, so that no later bar is cancelled as
    // well.
    host.cancelAfter = -1;
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(host.undo.empty());
    ASSERT_TRUE(manager.DeactivateComponent(false));
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Plate"});
}
