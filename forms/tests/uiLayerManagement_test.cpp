// The layer panel and the new-layer and delete-layer dialogs without their windows, over a real
// job: its layer manager, selection and undo history, with the shipped English strings.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadLayerMonitor.h"
#include "forms/tests/FormFixtures.h"
#include "forms/uiLayerDeletePresenter.h"
#include "forms/uiLayerManagementPresenter.h"
#include "forms/uiLayerNewPresenter.h"
#include "util/utMessagePresenter.h"

namespace {

// Installed before the job is made, so the job's own layer takes its shipped name.
struct ShippedStrings {
    utScopedStrings strings{utShippedEnglishStrings()};
};

// Bases are built in the order they are listed and destroyed in reverse, so ShippedStrings has to
// stay before FormDocTest: the strings are then in place while the job is made and until it is
// gone.
class LayerPanelTest : private ShippedStrings, public FormDocTest {
protected:
    LayerPanelTest() : FormDocTest(true) {}

    vcCadLayerManager& Layers() { return doc->GetLayers(); }
    // The job's layers named as given, in order, the first active; the panel made over them.
    void MakeLayers(std::initializer_list<const wchar_t*> names)
    {
        // The list must not be empty, since its first name goes to the layer the job already has.
        // The others are appended as new layers.
        auto it = names.begin();
        Layers().GetActiveLayer()->SetName(*it);
        for (++it; it != names.end(); ++it)
            Layers().InsertLayer(new vcCadLayer(*it), Layers().GetLayerCount());
        // Inserting a layer can make it the active one, so the first layer is activated again once
        // all are in.
        Layers().SetActiveLayer(Named(*names.begin()));
        MakePanel();
    }
    void MakePanel()
    {
        panel = std::make_unique<uiLayerManagementPresenter>(doc.get());
        panel->RefreshList();
        panel->UpdateDetails();
        // Building and filling the panel may touch the job, so the modified flag and the status
        // count are cleared last. What a test finds in them afterwards comes from its own steps.
        doc->SetModifiedFlag(false);
        shell.statusUpdates = 0;
    }
    vcCadLayer* Named(const std::wstring& name) { return Layers().FindLayerByName(name); }
    // Adds a closed contour of three lines, 10 wide and starting at x, to the layer and, if asked,
    // to the job's selection. The tests count these objects or compare their pointers, so the
    // shape itself does not matter; different x values keep them apart.
    vcCadContour* Square(vcCadLayer* layer, double x, bool select)
    {
        auto* c = new vdContour(-1, 0.001);
        c->MoveTo(x, 0);
        c->LineTo(x + 10, 0);
        c->LineTo(x + 10, 10);
        c->LineTo(x, 0);
        auto* object = new vcCadContour(c);
        layer->AddObject(object, true);
        if (select)
            doc->GetSelectionList().Add(object, true, false);
        return object;
    }
    // The names of the listed rows, in order.
    std::vector<std::wstring> RowNames() const
    {
        std::vector<std::wstring> names;
        for (const auto& row : panel->GetRows())
            names.push_back(row.text);
        return names;
    }
    // The panel's rows agree with the layer manager: every non-system layer once, in order, with
    // its name and visibility.
    void ExpectRowsMirrorLayers()
    {
        // The expected list is built from the manager itself, so the check holds after any change
        // to the layers. A failed size check leaves this helper, not the calling test, and keeps
        // the loop below from indexing past the rows.
        std::vector<vcCadLayer*> listed;
        for (vcCadLayer* layer : Layers().GetLayers())
            if (!layer->IsSystemLayer())
                listed.push_back(layer);
        ASSERT_EQ(panel->GetRows().size(), listed.size());
        for (size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(panel->GetRows()[i].layer, listed[i]);
            EXPECT_EQ(panel->GetRows()[i].text, listed[i]->GetName());
            EXPECT_EQ(panel->GetRows()[i].checked, listed[i]->IsVisible());
        }
    }
    // Turns the recorded boxes back into string ids by comparing their text with the strings
    // loaded now. A box with any other text adds nothing to the result, so an empty result does
    // not prove that no box came up.
    std::vector<unsigned> Messages() const
    {
        std::vector<unsigned> ids;
        for (const utMessageRecord& box : boxes.Shown())
            for (unsigned id : {453u, 454u, 455u, 456u})
                if (box.text == utGetString(id))
                    ids.push_back(id);
        return ids;
    }

    // Members are destroyed in reverse order, so the panel goes before the responder, and both go
    // before the job in the base class.
    utScopedMessageResponder boxes;
    std::unique_ptr<uiLayerManagementPresenter> panel;
};

}  // namespace

TEST_F(LayerPanelTest, ListsEveryLayerButTheSystemLayerAndFollowsTheManager)
{
    MakeLayers({L"Layer 1", L"Layer 2"});
    // Without a system layer in the job, the row check would pass without showing that it is left
    // out.
    ASSERT_TRUE(Layers().GetSystemLayer(false));
    ExpectRowsMirrorLayers();
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"Layer 1", L"Layer 2"}));
    EXPECT_EQ(panel->GetSelectedLayer(), Named(L"Layer 1"));

    // Changes made elsewhere show at once: a new layer, a rename, the active layer, a removal.
    Layers().InsertLayer(new vcCadLayer(L"Layer 3"), -1);
    ExpectRowsMirrorLayers();
    // The inserted layer has become the active one, and the panel's selection follows the active
    // layer.
    EXPECT_EQ(panel->GetSelectedLayer(), Named(L"Layer 3"));
    Named(L"Layer 2")->SetName(L"Walls");
    EXPECT_EQ(panel->GetRows()[1].text, L"Walls");
    Layers().SetActiveLayer(Named(L"Walls"));
    EXPECT_EQ(panel->GetSelectedIndex(), 1);
    EXPECT_EQ(panel->GetDetails().name, L"Walls");
    // RemoveLayer hands the layer back to the caller, who has to delete it.
    delete Layers().RemoveLayer(Named(L"Layer 1"));
    ExpectRowsMirrorLayers();
    EXPECT_EQ(panel->GetSelectedLayer(), Named(L"Walls"));

    // Without the job the list empties.
    doc.reset();
    // The panel outlives its job here, so refreshing must not reach for the manager that went with
    // it.
    panel->RefreshList();
    EXPECT_TRUE(panel->GetRows().empty());
    EXPECT_EQ(panel->GetSelectedIndex(), -1);
}

TEST_F(LayerPanelTest, APanelWithoutAJobWaitsUntilItIsShownForOne)
{
    MakeLayers({L"Layer 1", L"Layer 2"});
    uiLayerManagementPresenter waiting(nullptr);
    waiting.RefreshList();
    EXPECT_TRUE(waiting.GetRows().empty());
    // A job's layers taking it in do not make it that job's panel.
    AttachLayerMonitors(&Layers());
    // Attaching gives the panel a manager but no job, and without a job it lists nothing.
    EXPECT_EQ(waiting.GetManager(), &Layers());
    EXPECT_TRUE(waiting.GetRows().empty());
    // Shown for the job, it lists its layers and acts on them.
    waiting.SetJob(*doc);
    ASSERT_EQ(waiting.GetRows().size(), 2u);
    EXPECT_EQ(waiting.GetRows()[1].text, L"Layer 2");
    // MakeLayers left the job unmodified, so the flag checked next can only come from this panel
    // acting on the job it was given.
    waiting.OnToggleAll();
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(LayerPanelTest, RowPicturesFollowVisibilityAndLock)
{
    // Visibility and lock are independent, so four layers cover the four pictures: A plain, B
    // hidden, C locked, D both.
    MakeLayers({L"A", L"B", L"C", L"D"});
    Named(L"B")->SetVisible(false);
    Named(L"C")->SetLocked(true);
    Named(L"D")->SetLocked(true);
    Named(L"D")->SetVisible(false);
    panel->RefreshList();
    using P = uiLayerManagementPresenter;
    std::vector<int> images;
    for (const auto& row : panel->GetRows())
        images.push_back(row.image);
    EXPECT_EQ(images, (std::vector<int>{P::ImageVisible, P::ImageHidden, P::ImageLockedVisible, P::ImageLockedHidden}));
}

TEST_F(LayerPanelTest, ToggleAllShowsAMinorityAndHidesOtherwise)
{
    struct Case {
        int layers;
        int visible;
        bool allShownAfter;
    };
    // The expected results fit this rule: show all if none is visible or if fewer than half are,
    // the half rounded down; otherwise hide all. With 4 layers the half is 2, so 1 visible shows
    // all and 2 hide all. With 3 it is 1, so 1 visible already hides all. A single hidden layer
    // has a half of 0 and is shown because none is visible.
    for (Case c : {Case{4, 1, true}, Case{4, 2, false}, Case{3, 0, true}, Case{3, 1, false}, Case{3, 3, false},
                   Case{1, 1, false}, Case{1, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.layers << " layers, " << c.visible << " visible");
        // A fresh layer list of the case.
        while (Layers().GetOrdinaryLayerCount() > 1)
            delete Layers().RemoveLayer(Layers().GetLayer(Layers().GetLayerCount() - 1));
        // Layers were taken from the end until one ordinary layer was left. It gets the first name
        // back, and the new ones count on from 2.
        Layers().GetActiveLayer()->SetName(L"Layer 1");
        for (int i = 2; i <= c.layers; ++i)
            Layers().InsertLayer(new vcCadLayer(L"Layer " + std::to_wstring(i)), -1);
        int index = 0;
        for (vcCadLayer* layer : Layers().GetLayers())
            if (!layer->IsSystemLayer())
                layer->SetVisible(index++ < c.visible);
        // Made after the visibility is set up, which also clears the modified flag, so the check
        // at the end of the case sees the toggle's own change.
        MakePanel();
        panel->OnToggleAll();
        for (vcCadLayer* layer : Layers().GetLayers()) {
            if (!layer->IsSystemLayer()) {
                EXPECT_EQ(layer->IsVisible(), c.allShownAfter) << layer->GetName();
            }
        }
        EXPECT_EQ(panel->GetToggleAllState(), c.allShownAfter ? uiLayerManagementPresenter::AllVisible
                                                              : uiLayerManagementPresenter::NoneVisible);
        ExpectRowsMirrorLayers();
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(LayerPanelTest, ToggleAllStateIsNoneAllOrSome)
{
    MakeLayers({L"A", L"B"});
    EXPECT_EQ(panel->GetToggleAllState(), uiLayerManagementPresenter::AllVisible);
    // Both layers start visible, so hiding them one after the other passes through all three
    // states.
    panel->ToggleLayerVisibility(Named(L"B"));
    EXPECT_EQ(panel->GetToggleAllState(), uiLayerManagementPresenter::SomeVisible);
    panel->ToggleLayerVisibility(Named(L"A"));
    EXPECT_EQ(panel->GetToggleAllState(), uiLayerManagementPresenter::NoneVisible);
}

TEST_F(LayerPanelTest, HidingALayerDropsItsObjectsFromTheSelectionButToggleAllDoesNot)
{
    MakeLayers({L"Layer 1", L"Layer 2"});
    Square(Named(L"Layer 1"), 0, true);
    vcCadContour* kept = Square(Named(L"Layer 2"), 20, true);
    Square(Named(L"Layer 2"), 40, false);
    // Two of the three contours are selected, one on each layer, so hiding Layer 1 must bring the
    // count to 1 and not to 0.
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 2);

    // Through the list's check box of the first row.
    panel->OnItemCheckChanged(0, false);
    EXPECT_FALSE(Named(L"Layer 1")->IsVisible());
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 1);
    EXPECT_TRUE(kept->IsSelected());
    // One status update, for the one contour that left the selection.
    EXPECT_EQ(shell.statusUpdates, 1);
    EXPECT_FALSE(panel->GetRows()[0].checked);
    EXPECT_EQ(panel->GetRows()[0].image, uiLayerManagementPresenter::ImageHidden);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_GT(shell.focus, 0);  // the keyboard goes back to the view

    // A check event that says what the layer already is changes nothing.
    panel->OnItemCheckChanged(0, false);
    // A handler that merely flipped the layer at each event would have shown it again here.
    EXPECT_FALSE(Named(L"Layer 1")->IsVisible());

    // Hiding a layer with nothing selected on it leaves the status alone; toggling all keeps the
    // selection whatever it hides.
    panel->OnToggleAll();
    // One of two layers is visible, which is not below the half of 1, so toggling hides Layer 2 as
    // well. Its contour stays selected, and no further status update follows.
    EXPECT_FALSE(Named(L"Layer 2")->IsVisible());
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 1);
    EXPECT_EQ(shell.statusUpdates, 1);
}

TEST_F(LayerPanelTest, LockAndColourChangeTheSelectedLayerWithoutUndo)
{
    MakeLayers({L"Layer 1", L"Layer 2"});
    panel->OnItemSelected(1);
    EXPECT_EQ(Layers().PeekActiveLayer(), Named(L"Layer 2"));
    EXPECT_TRUE(doc->IsModified());
    // Choosing the row made its layer active and marked the job as changed. The flag is cleared so
    // that the last check speaks for the lock and the colour alone.
    doc->SetModifiedFlag(false);
    const int undos = Undos();
    panel->OnLayerLocked(true);
    panel->OnLayerColour(0x0000FF);
    EXPECT_TRUE(Named(L"Layer 2")->IsLocked());
    EXPECT_EQ(Named(L"Layer 2")->GetColour(), 0x0000FFu);
    EXPECT_EQ(panel->GetRows()[1].image, uiLayerManagementPresenter::ImageLockedVisible);
    EXPECT_TRUE(panel->GetDetails().locked);
    EXPECT_EQ(panel->GetDetails().colour, 0x0000FFu);
    EXPECT_FALSE(Named(L"Layer 1")->IsLocked());
    EXPECT_EQ(Undos(), undos);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(LayerPanelTest, RenameTrimsAndRefusesNamesInUse)
{
    MakeLayers({L"Layer 1", L"Layer 2"});
    panel->OnItemSelected(1);
    doc->SetModifiedFlag(false);
    struct Case {
        const wchar_t* typed;
        const wchar_t* shownAfter;
        const wchar_t* nameAfter;
    };
    // The cases run in order on the same layer, and the last is the one that renames it, so it has
    // to stay last. The layer's own name in other capitals is refused like a name in use, as are
    // blank names.
    for (Case c : {Case{L"layer 1", L"Layer 2", L"Layer 2"}, Case{L"LAYER 2", L"Layer 2", L"Layer 2"},
                   Case{L"   ", L"Layer 2", L"Layer 2"}, Case{L"", L"Layer 2", L"Layer 2"},
                   Case{L"  Walls  ", L"Walls", L"Walls"}}) {
        SCOPED_TRACE(testing::Message() << "typed \"" << testing::PrintToString(std::wstring(c.typed)) << "\"");
        // OnRename returns the text the name box should show afterwards: the old name after a
        // refusal, the trimmed one after a rename.
        EXPECT_EQ(panel->OnRename(c.typed), c.shownAfter);
        EXPECT_EQ(Named(c.nameAfter), Layers().GetLayer(Layers().GetLayerCount() - 1));
    }
    EXPECT_EQ(panel->GetRows()[1].text, L"Walls");
    EXPECT_EQ(panel->GetDetails().name, L"Walls");
    // A rename is no undo step, but the job changed.
    EXPECT_TRUE(doc->IsModified());

    // The rename button is offered only for a new name.
    for (auto [typed, enabled] : {std::pair{L"walls", false}, std::pair{L" ", false}, std::pair{L"Doors", true}}) {
        // The layer is called Walls by now, so walls differs in case alone and leaves the button
        // off.
        panel->OnNameChanged(typed);
        EXPECT_EQ(panel->IsRenameEnabled(), enabled) << testing::PrintToString(std::wstring(typed));
    }
    // Leaving the box renames with a new name.
    panel->OnNameKillFocus(L" Doors");
    // The leading blank is trimmed. The box then holds the layer's own name, so the button goes
    // off again.
    EXPECT_EQ(Named(L"Doors"), panel->GetSelectedLayer());
    EXPECT_FALSE(panel->IsRenameEnabled());
}

// Layer names clash as a person reads them: every letter's case ignored (beyond A to Z too) and a
// combining diaeresis the same as the accented letter, in the rename's check, the lookup that
// import and New layer use and the manager's free names.
TEST_F(LayerPanelTest, RenameRefusesANameInUseBeyondAscii)
{
    MakeLayers({L"Au\u00dfenkontur", L"M\u00fchle", L"Layer 3"});
    panel->OnItemSelected(2);
    for (const wchar_t* typed : {L"AU\u00dfENKONTUR", L"au\u00dfenkontur", L"Mu\u0308hle", L"MU\u0308HLE"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(typed)));
        EXPECT_EQ(panel->OnRename(typed), L"Layer 3");
        // The spellings that begin with M must find the second layer, the others the first.
        EXPECT_EQ(uiFindLayerNamedNoCase(Layers(), typed), Named(typed[0] == L'M' ? L"M\u00fchle" : L"Au\u00dfenkontur"));
    }
    EXPECT_EQ(Layers().MakeUniqueLayerName(L"M\u00dcHLE"), L"M\u00dcHLE 2");
    // The start of a name is no match; the whole name has to agree.
    EXPECT_EQ(uiFindLayerNamedNoCase(Layers(), L"Au\u00dfen"), nullptr);
}

TEST_F(LayerPanelTest, DeletingALayerAndMovingItsObjectsIsOneUndoStep)
{
    MakeLayers({L"Layer 1", L"Layer 2", L"Layer 3"});
    vcCadLayer* doomed = Named(L"Layer 2");
    // The id is kept because the deletion may end the life of the layer behind the pointer, and
    // undo and redo are checked by looking the layer up again.
    const UUID doomedId = doomed->GetGuid();
    for (int i = 0; i < 3; ++i)
        Square(doomed, 20.0 * i, i == 0);
    Square(Named(L"Layer 1"), 100, false);
    panel->OnItemSelected(1);
    const int undos = Undos();
    int asked = 0;
    // The runner takes the place of the dialog's window: it receives the presenter, makes the
    // choices a person would make and returns whether the dialog was accepted. The proposed target
    // is an index into GetTargets().
    panel->SetDeleteLayerRunner([&](uiLayerDeletePresenter& dialog) {
        ++asked;
        EXPECT_EQ(dialog.GetTargets()[static_cast<size_t>(dialog.GetProposedTarget())], Named(L"Layer 1"));
        dialog.moveObjects = true;
        dialog.selectedTarget = dialog.GetProposedTarget();
        return dialog.OnOK();
    });
    panel->OnDeleteLayer();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Layers().FindLayerByGuid(doomedId));
    // The three moved contours join the one already there. Moving them and removing the layer add
    // one undo step together, not four.
    EXPECT_EQ(Named(L"Layer 1")->GetObjectCount(), 4);
    EXPECT_EQ(Undos(), undos + 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"Layer 1", L"Layer 3"}));
    ExpectRowsMirrorLayers();
    // The moved objects stay selected: they still exist.
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 1);

    doc->EditUndo();
    vcCadLayer* back = Layers().FindLayerByGuid(doomedId);
    ASSERT_TRUE(back);
    EXPECT_EQ(Layers().GetLayerIndex(doomedId), 2);  // after the system layer and Layer 1, as before
    EXPECT_EQ(back->GetObjectCount(), 3);
    EXPECT_EQ(Named(L"Layer 1")->GetObjectCount(), 1);
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"Layer 1", L"Layer 2", L"Layer 3"}));
    ExpectRowsMirrorLayers();

    doc->EditRedo();
    // Redo must move the contours again as well as remove the layer, so Layer 1 is back at 4.
    EXPECT_FALSE(Layers().FindLayerByGuid(doomedId));
    EXPECT_EQ(Named(L"Layer 1")->GetObjectCount(), 4);
    ExpectRowsMirrorLayers();
}

TEST_F(LayerPanelTest, DeletingALayerWithItsObjectsTakesThemOutOfTheSelectionFirst)
{
    MakeLayers({L"Layer 1", L"Layer 2"});
    vcCadLayer* doomed = Named(L"Layer 2");
    const UUID doomedId = doomed->GetGuid();
    Square(doomed, 0, true);
    Square(doomed, 20, true);
    // Selected on a layer that stays, so the selection has to go from 3 to 1 with this contour
    // left in it.
    vcCadContour* other = Square(Named(L"Layer 1"), 40, true);
    panel->OnItemSelected(1);
    panel->SetDeleteLayerRunner([](uiLayerDeletePresenter& dialog) {
        dialog.moveObjects = false;
        return dialog.OnOK();
    });
    panel->OnDeleteLayer();
    EXPECT_FALSE(Layers().FindLayerByGuid(doomedId));
    ASSERT_EQ(doc->GetSelectionList().GetCount(), 1);
    EXPECT_EQ(doc->GetSelectionList().GetHead(), other);
    // Both contours leave the selection with a single status update.
    EXPECT_EQ(shell.statusUpdates, 1);
    EXPECT_EQ(Layers().GetObjectCount(), 1);

    doc->EditUndo();
    ASSERT_TRUE(Layers().FindLayerByGuid(doomedId));
    // The undo step holds the layer together with its contours, so both come back.
    EXPECT_EQ(Layers().FindLayerByGuid(doomedId)->GetObjectCount(), 2);
    ExpectRowsMirrorLayers();
}

TEST_F(LayerPanelTest, RefusedAndCancelledDeletesChangeNothing)
{
    MakeLayers({L"Layer 1"});
    Square(Named(L"Layer 1"), 0, false);
    int asked = 0;
    // Stands for a person who cancels, and counts how often the dialog is opened.
    panel->SetDeleteLayerRunner([&](uiLayerDeletePresenter&) {
        ++asked;
        return false;
    });
    const int undos = Undos();
    // The only ordinary layer: message 456, no dialog.
    panel->OnDeleteLayer();
    EXPECT_EQ(Messages(), std::vector<unsigned>{456});
    EXPECT_EQ(asked, 0);

    // Cancel in the dialog.
    Layers().InsertLayer(new vcCadLayer(L"Layer 2"), -1);
    // The inserted layer took over as the active one. Layer 1 must be active again, because it has
    // an object and so brings up the dialog.
    Layers().SetActiveLayer(Named(L"Layer 1"));
    doc->SetModifiedFlag(false);
    panel->OnDeleteLayer();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Named(L"Layer 1"));
    EXPECT_EQ(Named(L"Layer 1")->GetObjectCount(), 1);
    EXPECT_EQ(Undos(), undos);
    EXPECT_FALSE(doc->IsModified());

    // An empty layer goes without a question.
    Layers().SetActiveLayer(Named(L"Layer 2"));
    panel->OnDeleteLayer();
    // The count is still 1: the runner, which would have cancelled, was not called for the empty
    // layer.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Named(L"Layer 2"));
    EXPECT_EQ(Undos(), undos + 1);
}

TEST_F(LayerPanelTest, MovingTheActiveLayerIsOneUndoStepEach)
{
    MakeLayers({L"Layer 1", L"Layer 2", L"Layer 3"});
    EXPECT_FALSE(panel->CanMoveUp());
    EXPECT_TRUE(panel->CanMoveDown());
    panel->OnItemSelected(1);
    EXPECT_TRUE(panel->CanMoveUp());
    const int undos = Undos();
    panel->OnMoveUp();
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"Layer 2", L"Layer 1", L"Layer 3"}));
    // The selection stays with the moved layer, now in the first row, and not with the row number.
    EXPECT_EQ(panel->GetSelectedLayer(), Named(L"Layer 2"));
    EXPECT_FALSE(panel->CanMoveUp());
    EXPECT_EQ(Undos(), undos + 1);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undos + 1);
    // On the first row up does nothing.
    panel->OnMoveUp();
    // A move that cannot happen must not leave an empty undo step behind.
    EXPECT_EQ(Undos(), undos + 1);
    doc->EditUndo();
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"Layer 1", L"Layer 2", L"Layer 3"}));

    Layers().SetActiveLayer(Named(L"Layer 3"));
    // The active layer is in the last row, so moving down is refused and the order stays.
    EXPECT_FALSE(panel->CanMoveDown());
    panel->OnMoveDown();
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"Layer 1", L"Layer 2", L"Layer 3"}));
}

TEST_F(LayerPanelTest, ADoubleClickOnTheSelectedRowSelectsTheLayersObjects)
{
    MakeLayers({L"Layer 1", L"Layer 2"});
    Square(Named(L"Layer 1"), 0, false);
    Square(Named(L"Layer 1"), 20, false);
    Square(Named(L"Layer 2"), 40, false);
    panel->OnListDoubleClick(1);  // not the selected row
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 0);
    panel->OnListDoubleClick(0);
    // The two contours of Layer 1; the one on Layer 2 stays unselected.
    EXPECT_EQ(doc->GetSelectionList().GetCount(), 2);
}

TEST_F(LayerPanelTest, TheProposedNameIsTheFirstNumberNoLayerHas)
{
    MakeLayers({L"Layer 1", L"layer 2", L"Layer 4"});
    // Number 2 is taken although its layer is written in lower case, so 3 is the first free
    // number.
    EXPECT_EQ(uiLayerNewPresenter::MakeUniqueLayerName(doc.get()), L"Layer 3");
    EXPECT_EQ(uiLayerNewPresenter(doc.get(), true).name, L"Layer 3");
    // Fills the gaps from 1 to 100 and leaves out 2, which layer 2 already covers. With these
    // hundred names taken, the proposal is empty.
    for (int i = 1; i <= 100; ++i)
        if (!Named(L"Layer " + std::to_wstring(i)) && i != 2)
            Layers().InsertLayer(new vcCadLayer(L"Layer " + std::to_wstring(i)), -1);
    EXPECT_EQ(uiLayerNewPresenter::MakeUniqueLayerName(doc.get()), L"");
    EXPECT_EQ(uiLayerNewPresenter::MakeUniqueLayerName(nullptr), L"");

    // A format that does not take one integer proposes nothing.
    utScopedStrings bad({{463, L"Layer %ls"}});
    // With %ls the number would be read as a pointer to text, so the format has to be checked
    // before it is used.
    EXPECT_EQ(uiLayerNewPresenter::MakeUniqueLayerName(doc.get()), L"");
}

TEST_F(LayerPanelTest, NewLayerRefusesEmptyUsedAndWhiteAndStaysOpen)
{
    MakeLayers({L"Layer 1"});
    struct Case {
        const wchar_t* name;
        uint32_t colour;
        unsigned message;
    };
    // A name blank after trimming gives 453. A name in use gives 454, whatever its case or the
    // blanks around it. White gives 455, even with a free name.
    for (Case c : {Case{L"  ", 0, 453}, Case{L"LAYER 1", 0, 454}, Case{L" layer 1 ", 0xFF, 454},
                   Case{L"Walls", 0xFFFFFF, 455}}) {
        // The responder lives as long as the test, so without clearing it the messages of earlier
        // cases would be counted too.
        boxes.Clear();
        uiLayerNewPresenter dialog(doc.get(), true);
        dialog.name = c.name;
        dialog.colour = c.colour;
        EXPECT_FALSE(dialog.OnOK()) << c.message;
        EXPECT_EQ(Messages(), std::vector<unsigned>{c.message});
        EXPECT_EQ(Layers().GetOrdinaryLayerCount(), 1);
    }
}

TEST_F(LayerPanelTest, NewLayerIsAddedAtTheEndWithItsUndoStep)
{
    MakeLayers({L"Layer 1"});
    const int undos = Undos();
    {
        // The inner block ends the dialog and the walls pointer before undo takes the layer out of
        // the job, so the later checks go by name.
        uiLayerNewPresenter dialog(doc.get(), true);
        dialog.name = L"  Walls ";
        dialog.colour = 0x00FF00;
        ASSERT_TRUE(dialog.OnOK());
        vcCadLayer* walls = dialog.GetCreatedLayer();
        ASSERT_TRUE(walls);
        EXPECT_EQ(walls->GetName(), L"Walls");
        EXPECT_EQ(walls->GetColour(), 0x00FF00u);
        EXPECT_EQ(Layers().GetLayer(Layers().GetLayerCount() - 1), walls);
        EXPECT_EQ(Layers().PeekActiveLayer(), walls);
        EXPECT_EQ(panel->GetSelectedLayer(), walls);
        EXPECT_EQ(Undos(), undos + 1);
    }
    doc->EditUndo();
    EXPECT_FALSE(Named(L"Walls"));
    ExpectRowsMirrorLayers();
    doc->EditRedo();
    EXPECT_TRUE(Named(L"Walls"));
    ExpectRowsMirrorLayers();
}

TEST_F(LayerPanelTest, TheMakeActiveChoiceDecidesTheActiveLayerEvenForAHiddenLayer)
{
    MakeLayers({L"Layer 1"});
    struct Case {
        bool visible;
        bool makeActive;
    };
    for (Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "visible " << c.visible << ", make active " << c.makeActive);
        // The first case leaves its hidden layer active, so each case starts again from Layer 1.
        Layers().SetActiveLayer(Named(L"Layer 1"));
        doc->SetModifiedFlag(false);
        vcCadLayer* made = nullptr;
        // Set anew in each pass, because it refers to this pass's c and made and must not run
        // after they are gone. It sets no name: the dialog's own proposal is free each time, so
        // every pass adds another layer.
        panel->SetNewLayerRunner([&](uiLayerNewPresenter& dialog) {
            EXPECT_TRUE(dialog.GetProposedMakeActive());
            dialog.visible = c.visible;
            dialog.makeActive = c.makeActive;
            const bool ok = dialog.OnOK();
            made = dialog.GetCreatedLayer();
            return ok;
        });
        panel->OnNewLayer();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->IsVisible(), c.visible);
        EXPECT_EQ(Layers().PeekActiveLayer(), c.makeActive ? made : Named(L"Layer 1"));
        EXPECT_EQ(panel->GetSelectedLayer(), Layers().PeekActiveLayer());
        EXPECT_TRUE(doc->IsModified());
        ExpectRowsMirrorLayers();
    }
}

TEST_F(LayerPanelTest, TheDeleteDialogProposesTheLayerBeforeAndNeedsATarget)
{
    MakeLayers({L"Layer 1", L"Layer 2", L"Layer 3"});
    struct Case {
        const wchar_t* deleted;
        const wchar_t* proposed;
    };
    // Layer 3 gets Layer 2, the one before it. Layer 1 has just the system layer before it, which
    // is no target, so the one after it is proposed.
    for (Case c : {Case{L"Layer 2", L"Layer 1"}, Case{L"Layer 1", L"Layer 2"}, Case{L"Layer 3", L"Layer 2"}}) {
        uiLayerDeletePresenter dialog(Named(c.deleted), &Layers());
        ASSERT_TRUE(dialog.CanOpen());
        ASSERT_EQ(dialog.GetTargets().size(), 2u);  // neither the deleted nor the system layer
        EXPECT_EQ(dialog.GetTargets()[static_cast<size_t>(dialog.GetProposedTarget())], Named(c.proposed)) << c.deleted;
    }
    uiLayerDeletePresenter dialog(Named(L"Layer 2"), &Layers());
    // An index of -1 means no target is chosen. That is refused while the objects are to be moved
    // and accepted once they go with the layer; the result is then null.
    dialog.selectedTarget = -1;
    EXPECT_FALSE(dialog.OnOK());
    dialog.moveObjects = false;
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.GetResult(), nullptr);
    // Both the layer and the manager are needed, and CanOpen answers false if either is null.
    EXPECT_FALSE(uiLayerDeletePresenter(nullptr, &Layers()).CanOpen());
    EXPECT_FALSE(uiLayerDeletePresenter(Named(L"Layer 1"), nullptr).CanOpen());
}
