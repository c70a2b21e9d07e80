// The job's rotary parameters, its material in the 3D view, the zoom commands and the job's windows
// in the program's window layout.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/BramlexAppDefaults.h"
#include "app/bwmWindowLayoutList.h"
#include "document/BramlexCadDoc.h"
#include "document/BramlexDocShell.h"
#include "document/bcdCommandTable.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadView.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dRecordingView.h"
#include "geometry/vdContour.h"
#include "toolpath/mcRotaryWrap.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcDrawableMaterialBlock.h"
#include "tools/mcDrawableWrappedMaterialBlock.h"
#include "tools/mcMaterialBlock.h"
#include "util/tests/utTestStrings.h"
#include "util/utAppServices.h"
#include "view3d/b3dScreenLayout.h"

namespace {

// The windows of the program as the shell would report them, and what it was asked to place.
class WindowShell : public BramlexDocShell {
public:
    bool GetWindowState(bwmState& state) override
    {
        auto it = windows.find(state.name);
        if (it == windows.end())
            return false;
        const std::wstring name = state.name;
        state = it->second;
        state.name = name;
        return true;
    }
    void PlaceWindow(const bwmState& state) override { placed.push_back(state.name); }
    // The program's own layout list and options, as the application's shell answers them.
    bool KeepsDialogLayout() override { return GetWindowPreserveDialogLayout(); }
    bool KeepsViewLayout() override { return GetWindowPreserveViewLayout(); }
    const bwmState* FindLayoutState(const std::wstring& name) override { return GetWindowLayoutList().Find(name); }
    void SetLayoutState(const bwmState& state) override { GetWindowLayoutList().Set(state); }
    void Redraw3dViews() override { ++redraws3d; }

    std::map<std::wstring, bwmState> windows;
    std::vector<std::wstring> placed;
    int redraws3d = 0;
};

class UI : public bcdCommandUI {
public:
    void Enable(bool on) override { enabled = on; }
    void SetCheck(bool on) override { checked = on; }
    void SetText(const std::wstring&) override {}
    bool enabled = false;
    bool checked = false;
};

// A toolpath that counts how often its cached bounds are thrown away.
class CountingToolpath : public mcToolpath {
public:
    void InvalidateBoundingBox() override
    {
        ++invalidations;
        mcToolpath::InvalidateBoundingBox();
    }
    int invalidations = 0;
};

bwmState State(const std::wstring& name, int left, int top, int right, int bottom, bool visible = true)
{
    bwmState s;
    s.name = name;
    s.visible = visible;
    s.left = left;
    s.top = top;
    s.right = right;
    s.bottom = bottom;
    return s;
}

class Rotary : public ::testing::Test {
protected:
    Rotary() : strings({{318, L"Layer 1"}, {635, L"Untitled"}})
    {
        BramlexCadDoc::SetShell(&shell);
        mcResetRotaryWrap();
        doc = std::make_unique<BramlexCadDoc>();
        doc->SetView(&view);
        doc->OnNewDocument();
        view.SetClientSize(400, 400);
        // A millimetre job 300 x 200 x 20 with its datum at the bottom left.
        GetJobMaterialBlock().Define(true, 300, 200, 20, 0, gePoint2(0, 0), 0);
    }
    ~Rotary() override
    {
        doc.reset();
        mcResetRotaryWrap();
        BramlexCadDoc::SetShell(nullptr);
    }

    utScopedStrings strings;
    WindowShell shell;
    vcCadView view;
    std::unique_ptr<BramlexCadDoc> doc;
};

}  // namespace

TEST_F(Rotary, WrapParametersComeInTheJobsUnitsWithTheMaterialWidthForAMissingDiameter)
{
    EXPECT_FALSE(doc->IsWrapped());
    double diameter = -1;
    bool zOnSurface = false, wrapX = true, userCanChange = false;
    EXPECT_FALSE(doc->GetWrapParameters(diameter, zOnSurface, wrapX, userCanChange));

    // Stored in inches, read in a millimetre job.
    doc->SetInt(L"WrapAxis", 2);
    doc->SetDouble(L"WrapDiameter", 2);
    doc->SetBool(L"WrapInMM", false);
    ASSERT_TRUE(doc->IsWrapped());
    ASSERT_TRUE(doc->GetWrapParameters(diameter, zOnSurface, wrapX, userCanChange));
    EXPECT_DOUBLE_EQ(diameter, 50.8);
    EXPECT_FALSE(wrapX);
    EXPECT_TRUE(zOnSurface);
    EXPECT_TRUE(userCanChange);

    doc->SetDouble(L"WrapDiameter", 0);
    ASSERT_TRUE(doc->GetWrapParameters(diameter, zOnSurface, wrapX, userCanChange));
    EXPECT_DOUBLE_EQ(diameter, 95.49296585513721);

    // A program-wide wrap too small to count, and an axis of the job's that is off.
    doc->SetInt(L"WrapAxis", 0);
    mcSetRotaryWrap(mcWrapY, 20.0, 0, 0.00001 / std::numbers::pi);
    EXPECT_EQ(mcGetRotaryWrapAxis(), mcWrapY);
    EXPECT_FALSE(doc->IsWrapped());
    EXPECT_FALSE(doc->GetWrapParameters(diameter, zOnSurface, wrapX, userCanChange));

    // Wrapped by the program alone: the cylinder the 3D view shows, Z zero not on its surface.
    mcSetRotaryWrap(mcWrapX, GetJobMaterialBlock(), 0);
    ASSERT_TRUE(doc->GetWrapParameters(diameter, zOnSurface, wrapX, userCanChange));
    EXPECT_DOUBLE_EQ(diameter, 40.0);
    EXPECT_FALSE(zOnSurface);
    EXPECT_TRUE(userCanChange);
}

TEST_F(Rotary, SettingAWrapWithoutDiameterOnlyTurnsAnExistingAxisOff)
{
    doc->SetWrapParameters(0, true, true, true);
    EXPECT_FALSE(doc->HasParameter(L"WrapAxis", utParamInt));
    EXPECT_FALSE(doc->HasParameter(L"WrapDiameter", utParamDouble));

    GetJobMaterialBlock().SetUnits(false, true);
    doc->SetWrapParameters(3.5, false, true, false);
    EXPECT_EQ(doc->GetInt(L"WrapAxis", -1), 1);
    EXPECT_DOUBLE_EQ(doc->GetDouble(L"WrapDiameter", 0), 3.5);
    EXPECT_FALSE(doc->GetBool(L"WrapInMM", true));
    EXPECT_FALSE(doc->GetBool(L"WrapZOnSurface", true));
    EXPECT_FALSE(doc->GetBool(L"WrapUserCanChangeParameters", true));

    doc->SetWrapParameters(-1, true, false, true);
    EXPECT_EQ(doc->GetInt(L"WrapAxis", -1), 0);
    EXPECT_DOUBLE_EQ(doc->GetDouble(L"WrapDiameter", 0), 3.5);
    EXPECT_FALSE(doc->IsWrapped());

    doc->SetInt(L"WrapAxis", 2);
    doc->ClearWrapAxis();
    EXPECT_EQ(doc->GetInt(L"WrapAxis", -1), 0);
}

TEST_F(Rotary, TheWrappedMaterialTakesTheFlatOnesPlaceWhileTheProgramWraps)
{
    mcDrawableMaterialBlock* flat = doc->GetMaterialDrawable();
    mcDrawableWrappedMaterialBlock* wrapped = doc->GetWrappedMaterialDrawable();
    ASSERT_TRUE(flat && wrapped);
    // Both are in the scene from the start, hidden.
    EXPECT_TRUE(theDrawableList.Contains(flat));
    EXPECT_TRUE(theDrawableList.Contains(wrapped));
    EXPECT_FALSE(flat->IsVisible());
    EXPECT_FALSE(wrapped->IsVisible());
    EXPECT_EQ(flat->GetLineColour(), 0xA0C8A0u);
    EXPECT_EQ(wrapped->GetLineColour(), 0xC8C8C8u);

    auto* toolpath = new CountingToolpath;
    ASSERT_TRUE(theToolpathManager.AddToolpath(toolpath));
    doc->ShowMaterial(true, false);
    ASSERT_TRUE(flat->IsShown());

    // The job keeps a cylinder of its own that the user may not change: the program takes it.
    doc->SetWrapParameters(40, true, true, false);
    mcSetRotaryWrap(mcWrapX, GetJobMaterialBlock(), 0);
    doc->UpdateWrappedMaterialDisplay();
    EXPECT_FALSE(flat->IsShown());
    EXPECT_TRUE(wrapped->IsShown());
    EXPECT_EQ(wrapped->GetWrapAxis(), mcWrapX);
    EXPECT_NEAR(mcGetRotaryWrapCircumference(), 40 * std::numbers::pi, 1e-3);
    EXPECT_EQ(toolpath->invalidations, 1);
    EXPECT_TRUE(doc->IsMaterialShown());

    mcResetRotaryWrap();
    doc->ClearWrapAxis();
    doc->UpdateWrappedMaterialDisplay();
    EXPECT_TRUE(flat->IsShown());
    EXPECT_FALSE(wrapped->IsShown());
    EXPECT_EQ(toolpath->invalidations, 2);
    theToolpathManager.DeleteAll();
}

// A new job hides its material, and the simulated material a person sees is never drawn wrapped:
// the wrapped display shows its cylinder all the same, and going flat again puts back what was
// shown before, or what the person chose while the display was wrapped.
TEST_F(Rotary, TheWrappedDisplayShowsItsCylinderWithTheMaterialHidden)
{
    mcDrawableMaterialBlock* flat = doc->GetMaterialDrawable();
    mcDrawableWrappedMaterialBlock* wrapped = doc->GetWrappedMaterialDrawable();
    ASSERT_TRUE(flat && wrapped);
    struct Case {
        const char* what;
        bool flatBefore;
        bool toggledWhileWrapped;
        bool flatAfter;
    };
    for (const Case& c : {Case{"material hidden", false, false, false}, Case{"material shown", true, false, true},
                          Case{"hidden, then the cylinder switched off", false, true, false}}) {
        SCOPED_TRACE(c.what);
        doc->ShowMaterial(c.flatBefore, false);
        mcSetRotaryWrap(mcWrapX, GetJobMaterialBlock(), 0);
        doc->UpdateWrappedMaterialDisplay();
        EXPECT_TRUE(wrapped->IsShown());
        EXPECT_FALSE(flat->IsShown());
        // Another axis keeps the cylinder.
        mcSetRotaryWrap(mcWrapY, GetJobMaterialBlock(), 0);
        doc->UpdateWrappedMaterialDisplay();
        EXPECT_TRUE(wrapped->IsShown());
        EXPECT_EQ(wrapped->GetWrapAxis(), mcWrapY);
        if (c.toggledWhileWrapped) {
            doc->ToggleMaterialShown();
            EXPECT_FALSE(wrapped->IsShown());
            // Its choice holds while the display stays wrapped.
            doc->UpdateWrappedMaterialDisplay();
            EXPECT_FALSE(wrapped->IsShown());
        }
        mcResetRotaryWrap();
        doc->UpdateWrappedMaterialDisplay();
        EXPECT_FALSE(wrapped->IsShown());
        EXPECT_EQ(flat->IsShown(), c.flatAfter);
    }
    // Switched on while wrapped, the material shows flat afterwards.
    doc->ShowMaterial(false, false);
    mcSetRotaryWrap(mcWrapX, GetJobMaterialBlock(), 0);
    doc->UpdateWrappedMaterialDisplay();
    doc->ToggleMaterialShown();
    doc->ToggleMaterialShown();
    ASSERT_TRUE(wrapped->IsShown());
    mcResetRotaryWrap();
    doc->UpdateWrappedMaterialDisplay();
    EXPECT_TRUE(flat->IsShown());
}

TEST_F(Rotary, TheMaterialCommandTogglesTheDrawableThatCountsAndNeedsA3dView)
{
    const bcdCommandEntry* entry = bcdCommandTable::Get().Find(33202);
    ASSERT_TRUE(entry && entry->update);
    UI ui;
    entry->update(*doc, ui);
    EXPECT_FALSE(ui.enabled);

    b3dRecordingView view3d;
    theDrawableList.SetView(&view3d);
    entry->update(*doc, ui);
    EXPECT_TRUE(ui.enabled);
    EXPECT_FALSE(ui.checked);

    doc->OnCommand(33202);
    EXPECT_TRUE(doc->GetMaterialDrawable()->IsShown());
    entry->update(*doc, ui);
    EXPECT_TRUE(ui.checked);

    // A wrapped job counts the wrapped drawable: the flat one goes.
    doc->SetInt(L"WrapAxis", 1);
    entry->update(*doc, ui);
    EXPECT_FALSE(ui.checked);
    doc->OnCommand(33202);
    EXPECT_TRUE(doc->GetWrappedMaterialDrawable()->IsShown());
    EXPECT_FALSE(doc->GetMaterialDrawable()->IsShown());
    doc->OnCommand(33202);
    EXPECT_FALSE(doc->IsMaterialShown());
    theDrawableList.SetView(nullptr);
}

TEST_F(Rotary, TheOriginMarkerSwitchRepaintsOnlyOnAChange)
{
    doc->ShowOriginIn3d(false, true);
    shell.redraws3d = 0;
    doc->ShowOriginIn3d(false, true);
    EXPECT_EQ(shell.redraws3d, 0);
    doc->ShowOriginIn3d(true, true);
    EXPECT_TRUE(doc->IsOriginShownIn3d());
    EXPECT_EQ(shell.redraws3d, 1);
    doc->ShowOriginIn3d(false, false);
    EXPECT_FALSE(doc->IsOriginShownIn3d());
    EXPECT_EQ(shell.redraws3d, 1);
}

TEST_F(Rotary, ZoomsTakeTheMaterialWithTheOriginOrTheSelection)
{
    // Material 100..400 x 100..300: the origin widens the box to 0..400 x 0..300.
    GetJobMaterialBlock().Define(true, 300, 200, 20, 0, gePoint2(100, 100), 0);
    doc->ZoomToMaterial(0.0);
    EXPECT_NEAR(view.GetOrigin().x, 0.0, 1e-9);
    EXPECT_NEAR(view.GetScale(), 1.0, 1e-9);

    auto* box = new vdContour(0.001);
    box->AddLine(gePoint2(0, 0), gePoint2(100, 0));
    box->LineTo(gePoint2(100, 50));
    box->LineTo(gePoint2(0, 50));
    box->LineTo(gePoint2(0, 0));
    auto* object = new vcCadContour(box);
    doc->GetLayers().GetActiveLayer()->AddObject(object, true);
    doc->GetSelectionList().Add(object, true, false);
    ASSERT_TRUE(doc->OnCommand(32958));
    EXPECT_NEAR(view.GetOrigin().x, -2.5, 1e-9);
    EXPECT_NEAR(view.GetOrigin().y, -27.5, 1e-9);
    EXPECT_NEAR(view.GetScale(), 3.809524, 1e-6);
}

TEST_F(Rotary, TheJobsWindowsGoIntoTheLayoutByTheOptions)
{
    auto screens = std::make_unique<b3dScreenLayout>();
    screens->AddMonitor({0, 0, 1280, 1024});
    GetWindowLayoutList().Reset(std::move(screens));
    shell.windows[L"ToolpathManagementDialog"] = State(L"", 900, 100, 1200, 500);
    shell.windows[L"MainWindow"] = State(L"", 0, 0, 1280, 1000);
    shell.windows[L"2dView"] = State(L"", 10, 60, 1000, 900);

    // A notes rectangle without width is not kept.
    doc->GetNoteDialogRect() = {100, 100, 100, 400};
    SetWindowPreserveDialogLayout(true);
    SetWindowPreserveViewLayout(false);
    doc->SaveWindowLayout();
    bwmWindowLayoutList& list = GetWindowLayoutList();
    ASSERT_TRUE(list.Find(BramlexCadDoc::LayerPanelStateName));
    EXPECT_TRUE(list.Find(BramlexCadDoc::LayerPanelStateName)->dialog);
    ASSERT_TRUE(list.Find(L"ToolpathManagementDialog"));
    EXPECT_EQ(list.Find(L"ToolpathManagementDialog")->left, 900);
    EXPECT_TRUE(list.Find(L"ToolpathManagementDialog")->dialog);
    EXPECT_EQ(list.Find(L"NoteEditingDialog"), nullptr);
    EXPECT_EQ(list.Find(L"MainWindow"), nullptr);

    doc->GetNoteDialogRect() = {100, 100, 500, 400};
    SetWindowPreserveViewLayout(true);
    doc->SaveWindowLayout();
    ASSERT_TRUE(list.Find(L"NoteEditingDialog"));
    EXPECT_EQ(list.Find(L"NoteEditingDialog")->right, 500);
    ASSERT_TRUE(list.Find(L"mainwindow"));
    EXPECT_EQ(list.Find(L"2dView")->right, 1000);
    // No 3D view, no record of it.
    EXPECT_EQ(list.Find(L"3dView"), nullptr);

    SetWindowPreserveDialogLayout(false);
    SetWindowPreserveViewLayout(false);
}

TEST_F(Rotary, RestoringPlacesTheViewsOnlyInAMainWindowOfTheSavedSize)
{
    auto screens = std::make_unique<b3dScreenLayout>();
    screens->AddMonitor({0, 0, 1280, 1024});
    bwmWindowLayoutList& list = GetWindowLayoutList();
    list.Reset(std::move(screens));
    list.Set(State(L"ToolpathManagementDialog", 900, 100, 1200, 500));
    list.Set(State(L"NoteEditingDialog", 200, 200, 200, 600));  // no width: not taken
    list.Set(State(L"MainWindow", 0, 0, 1280, 1000));
    list.Set(State(L"2dView", 10, 60, 1000, 900, false));
    list.Set(State(L"3dView", 10, 60, 1000, 900, true));
    doc->GetNoteDialogRect() = {1, 2, 3, 4};
    SetWindowPreserveDialogLayout(true);
    SetWindowPreserveViewLayout(true);

    // The main window is now of another size: no view moves.
    shell.windows[L"MainWindow"] = State(L"", 50, 50, 1250, 1000);
    doc->RestoreWindowLayout();
    EXPECT_EQ(shell.placed, std::vector<std::wstring>{L"ToolpathManagementDialog"});
    EXPECT_EQ(doc->GetNoteDialogRect(), (std::array<int, 4>{1, 2, 3, 4}));

    // Moved, but of the same size: the views go back.
    shell.placed.clear();
    shell.windows[L"MainWindow"] = State(L"", 100, 20, 1380, 1020);
    list.Set(State(L"NoteEditingDialog", 200, 200, 600, 600));
    doc->RestoreWindowLayout();
    EXPECT_EQ(shell.placed, (std::vector<std::wstring>{L"ToolpathManagementDialog", L"2dView", L"3dView"}));
    EXPECT_EQ(doc->GetNoteDialogRect(), (std::array<int, 4>{200, 200, 600, 600}));

    // A view recorded maximised keeps the views where they are.
    shell.placed.clear();
    bwmState zoomed = State(L"3dView", 10, 60, 1000, 900);
    zoomed.maximised = true;
    list.Set(zoomed);
    SetWindowPreserveDialogLayout(false);
    doc->RestoreWindowLayout();
    EXPECT_TRUE(shell.placed.empty());
    SetWindowPreserveViewLayout(false);
}
