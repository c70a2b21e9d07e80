#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "tools/mcBallNoseTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/windows/mcToolDatabaseDialog.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcVBitTool.h"
#include "tools/tests/mcToolTestKit.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/tests/utTempFolder.h"
#include "util/controls/utEditFields.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "geometry/mcParameterUnits.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"
#include "util/controls/CCalcEdit.h"

namespace {

std::unique_ptr<mcTool> Start(const wchar_t* name, bool expanded)
{
    auto marker = std::make_unique<mcToolGroupMarker>(mcToolGroupStart, mcToolData());
    marker->SetName(name);
    marker->SetExpanded(expanded);
    return marker;
}
std::unique_ptr<mcTool> End() { return std::make_unique<mcToolGroupMarker>(mcToolGroupEnd, mcToolData()); }

// Ball 3 | Mills( End 6, Ball 6 ) | Carving( V 90 ) ; Mills expanded, Carving collapsed.
std::string WriteSample(const utTempFolder& folder, bool millsExpanded = true)
{
    mcToolList list;
    list.push_back(std::make_unique<mcBallNoseTool>(tool_kit::Data(true, 3, "Ball 3")));
    list.push_back(Start(L"Mills", millsExpanded));
    list.push_back(std::make_unique<mcEndMillTool>(tool_kit::Data(true, 6, "End 6")));
    list.push_back(std::make_unique<mcBallNoseTool>(tool_kit::Data(true, 6, "Ball 6")));
    list.push_back(End());
    list.push_back(Start(L"Carving", false));
    list.push_back(std::make_unique<mcVBitTool>(90.0, tool_kit::Data(true, 12, "V 90")));
    list.push_back(End());
    const std::string path = (folder.Path() / "tools.tool_db").string();
    EXPECT_TRUE(mcToolDatabaseFile::WriteToolFile(list, std::wstring(path.begin(), path.end())));
    return path;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::wstring W(const std::string& s) { return {s.begin(), s.end()}; }

// The tree's labels, children in brackets after their group.
std::wstring TreeText(wxTreeCtrl* tree, const wxTreeItemId& at)
{
    std::wstring out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(at, cookie); c.IsOk(); c = tree->GetNextChild(at, cookie)) {
        if (!out.empty())
            out += L' ';
        out += tree->GetItemText(c).ToStdWstring();
        if (tree->GetChildrenCount(c, false) > 0)
            out += L"(" + TreeText(tree, c) + L")";
    }
    return out;
}

int IndexOfName(mcToolDatabaseDialog& dialog, const std::wstring& name)
{
    for (size_t i = 0; i < dialog.GetModel().Size(); ++i)
        if (dialog.GetModel().At(i)->GetName() == name)
            return static_cast<int>(i);
    return -1;
}

// Shown at the screen's top left corner, where the capture expects it.
void ShowForScreenshot(wxDialog* shell)
{
    shell->Show();
    RunPendingEvents();
    shell->Move(0, 0);
    shell->Raise();
    RunPendingEvents();
}

}  // namespace

TEST(ToolDatabaseDialog, OpensOnTheFirstAllowedToolWithOtherKindsGreyedAndUnselectable)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);
    const std::string before = Bytes(path);
    StandInFrame frame;
    mcToolDatabaseDialog dialog(nullptr, {mcToolEndMill}, nullptr, nullptr, true, true, W(path));
    wxDialog* shell = dialog.CreateShell(&frame);
    ASSERT_NE(shell, nullptr);
    wxTreeCtrl* tree = dialog.GetTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(TreeText(tree, tree->GetRootItem()), L"Ball 3 Mills(End 6 Ball 6) Carving(V 90)");

    // The first end mill is current and loaded, its group open.
    EXPECT_EQ(dialog.GetCurrentIndex(), IndexOfName(dialog, L"End 6"));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "End 6");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1152))->GetValue(), "End 6");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1159))->GetValue(), "6.0");

    // Ball noses are greyed and cannot be selected; groups can, and are bold.
    const wxTreeItemId ball = dialog.ItemOf(dialog.GetModel().At(0));
    EXPECT_TRUE(dialog.IsItemGreyed(ball));
    EXPECT_FALSE(dialog.SelectEntry(0));
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "End 6");
    const int mills = IndexOfName(dialog, L"Mills");
    EXPECT_TRUE(tree->IsBold(dialog.ItemOf(dialog.GetModel().At(mills))));
    EXPECT_TRUE(dialog.SelectEntry(static_cast<size_t>(mills)));

    // Copying the open group puts the copy inside it, first; the tree shows it there.
    dialog.OnCopy();
    EXPECT_EQ(TreeText(tree, tree->GetRootItem()), L"Ball 3 Mills(Mills(End 6 2 Ball 6 2) End 6 Ball 6) Carving(V 90)");
    // A group dropped onto its own member does nothing.
    const wxTreeItemId outer = dialog.ItemOf(dialog.GetModel().At(mills));
    const wxTreeItemId member = dialog.ItemOf(dialog.GetModel().At(static_cast<size_t>(IndexOfName(dialog, L"Ball 6"))));
    EXPECT_FALSE(dialog.DropItem(outer, member, false));
    // A tool dropped below the collapsed group goes in first.
    const wxTreeItemId carving = dialog.ItemOf(dialog.GetModel().At(static_cast<size_t>(IndexOfName(dialog, L"Carving"))));
    EXPECT_TRUE(dialog.DropItem(dialog.ItemOf(dialog.GetModel().At(0)), carving, false));
    EXPECT_EQ(TreeText(tree, tree->GetRootItem()), L"Mills(Mills(End 6 2 Ball 6 2) End 6 Ball 6) Carving(Ball 3 V 90)");
    // Renaming to nothing keeps the name (the drop rebuilt the tree: look the item up again).
    const int carvingIndex = IndexOfName(dialog, L"Carving");
    const wxTreeItemId carvingNow = dialog.ItemOf(dialog.GetModel().At(static_cast<size_t>(carvingIndex)));
    EXPECT_FALSE(dialog.RenameItem(carvingNow, ""));
    EXPECT_EQ(tree->GetItemText(carvingNow), "Carving");
    EXPECT_TRUE(dialog.RenameItem(carvingNow, "Carving bits"));
    EXPECT_EQ(dialog.GetModel().At(static_cast<size_t>(carvingIndex))->GetName(), L"Carving bits");

    // Cancel: the file is untouched.
    shell->Hide();  // a destroyed window stays on screen until the next idle time
    shell->Destroy();
    EXPECT_EQ(Bytes(path), before);
}

// The tool it opens on lies in a folded group: the group unfolds and the tool is the selected row
// (GTK selects no row inside a folded group, and the first row took the selection instead).
TEST(ToolDatabaseDialog, OpensOnAToolInAFoldedGroupWithTheGroupUnfolded)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder, false);
    StandInFrame frame;
    mcToolDatabaseDialog dialog(nullptr, {mcToolEndMill}, nullptr, nullptr, true, true, W(path));
    wxDialog* shell = dialog.CreateShell(&frame);
    ASSERT_NE(shell, nullptr);
    shell->Show();
    RunPendingEvents();
    wxTreeCtrl* tree = dialog.GetTree();
    const wxTreeItemId mill = dialog.ItemOf(dialog.GetModel().At(static_cast<size_t>(IndexOfName(dialog, L"End 6"))));
    ASSERT_TRUE(mill.IsOk());
    EXPECT_EQ(dialog.GetCurrentIndex(), IndexOfName(dialog, L"End 6"));
    EXPECT_EQ(tree->GetSelection(), mill);
    EXPECT_TRUE(tree->IsExpanded(tree->GetItemParent(mill)));
    shell->Hide();
    shell->Destroy();
}

TEST(ToolDatabaseDialog, OkWritesTheListAndHandsBackACopyOfTheCurrentTool)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);
    utScopedMessageResponder boxes;
    StandInFrame frame;
    mcToolDatabaseDialog::SetKeyState([] { return false; });
    mcToolDatabaseDialog dialog(nullptr, {0, 1, 2, 3, 4, 5, 6, 9, 11}, nullptr, nullptr, true, true, W(path));
    wxDialog* shell = dialog.CreateShell(&frame);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"End 6"))));

    // Edit the diameter: the automatic name does not apply (the name is the user's own).
    auto* diameter = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1159));
    diameter->SetValue("8");
    EXPECT_TRUE(dialog.FindWindow(1139)->IsEnabled());
    ASSERT_TRUE(dialog.OnOKCommand());
    EXPECT_TRUE(boxes.Shown().empty());
    std::unique_ptr<mcTool> chosen = dialog.GetSelectedTool();
    ASSERT_NE(chosen, nullptr);
    EXPECT_DOUBLE_EQ(chosen->GetToolData().GetToolDia(), 8.0);
    EXPECT_EQ(chosen->GetName(), L"End 6");

    mcToolList reread;
    ASSERT_EQ(mcToolDatabaseFile::ReadToolFile(reread, W(path)), mcToolFileRead::Complete);
    ASSERT_EQ(reread.size(), 8u);
    EXPECT_DOUBLE_EQ(reread[2]->GetToolData().GetToolDia(), 8.0);
    EXPECT_EQ(reread[2]->GetToolData().GetGroupPath(), L"Mills");
    shell->Hide();  // a destroyed window stays on screen until the next idle time
    shell->Destroy();
}

// Chosen for a form, an entry too large for the program to model (written before Apply refused
// such a tool) is refused at OK with the reason, not handed back as no tool at all.
TEST(ToolDatabaseDialog, OkRefusesToHandBackAToolTooLargeToModel)
{
    utTempFolder folder;
    mcToolList list;
    list.push_back(std::make_unique<mcEndMillTool>(tool_kit::Data(true, 6, "End 6")));
    mcToolData huge = tool_kit::Data(true, 100000, "Huge");
    huge.SetToolNumber(2);
    list.push_back(std::make_unique<mcEndMillTool>(huge));
    ASSERT_FALSE(list.back()->CanBeModelled());
    const std::string path = (folder.Path() / "tools.tool_db").string();
    ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(list, W(path)));
    utScopedMessageResponder boxes;
    StandInFrame frame;
    mcToolDatabaseDialog::SetKeyState([] { return false; });
    mcToolDatabaseDialog dialog(nullptr, {0, 1, 2, 3, 4, 5, 6, 9, 11}, nullptr, nullptr, true, true, W(path));
    wxDialog* shell = dialog.CreateShell(&frame);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"Huge"))));
    boxes.Clear();
    EXPECT_FALSE(dialog.OnOKCommand());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(L"\"Huge\" is too large for the program to model"), std::wstring::npos)
        << boxes.Shown()[0].text;
    ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"End 6"))));
    EXPECT_TRUE(dialog.OnOKCommand());
    EXPECT_NE(dialog.GetSelectedTool(), nullptr);
    shell->Hide();  // a destroyed window stays on screen until the next idle time
    shell->Destroy();
}

TEST(ToolDatabaseDialog, OpensWithoutAToolWhoseKindDoesNotFitItsClass)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);
    // The end mill stored under the kind of a group start.
    std::string bytes = Bytes(path);
    std::vector<uint8_t> raw(bytes.begin(), bytes.end());
    ASSERT_TRUE(tool_kit::ForgeKind(raw, "mcEndMillTool", mcToolGroupStart));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(raw.data()), raw.size());
    utScopedMessageResponder boxes;
    StandInFrame frame;
    mcToolDatabaseDialog dialog(nullptr, {0, 1, 2, 3, 4, 5, 6, 9, 11}, nullptr, nullptr, true, true, W(path));
    wxDialog* shell = dialog.CreateShell(&frame);
    ASSERT_NE(shell, nullptr);
    wxTreeCtrl* tree = dialog.GetTree();
    EXPECT_EQ(TreeText(tree, tree->GetRootItem()), L"Ball 3 Mills(Ball 6) Carving(V 90)");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(L"\n    End 6"), std::wstring::npos);
    // The file keeps the damaged entry: OK does not write the list over it.
    EXPECT_TRUE(dialog.OnOKCommand());
    const std::string after = Bytes(path);
    EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.end()), raw);
    shell->Hide();  // a destroyed window stays on screen until the next idle time
    shell->Destroy();
}

TEST(ToolDatabaseDialog, SingleToolModeEditsACopyAndHidesTheList)
{
    StandInFrame frame;
    mcVBitTool vbit(90.0, tool_kit::Data(true, 12, "V 90"));
    mcToolDatabaseDialog::SetKeyState([] { return false; });
    mcToolDatabaseDialog dialog(&vbit, {mcToolVBit}, nullptr, nullptr, true, true);
    wxDialog* shell = dialog.CreateShell(&frame);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->GetTitle(), wxString(utGetString(259)));
    EXPECT_FALSE(dialog.FindWindow(1915)->IsShown());
    EXPECT_FALSE(dialog.FindWindow(1139)->IsShown());
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1005))->GetValue(), "90.0");
    EXPECT_TRUE(dialog.FindWindow(1132)->IsShown());  // V-bits have the clearance row
    EXPECT_FALSE(dialog.FindWindow(1143)->IsShown()); // and no second value

    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1005))->SetValue("60");
    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1145))->SetValue("2");
    ASSERT_TRUE(dialog.OnOKCommand());
    std::unique_ptr<mcTool> edited = dialog.GetSelectedTool();
    ASSERT_NE(edited, nullptr);
    EXPECT_NEAR(edited->GetIncludedAngle(), 60.0, 1e-9);
    EXPECT_DOUBLE_EQ(vbit.GetIncludedAngle(), 90.0);
    shell->Hide();  // a destroyed window stays on screen until the next idle time
    shell->Destroy();
}

TEST(ToolDatabaseDialog, ScreenshotWithAVBitLoaded)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);
    StandInFrame frame;
    mcToolDatabaseDialog dialog(nullptr, {0, 1, 2, 3, 4, 5, 6, 9, 11}, nullptr, nullptr, true, true, W(path));
    wxDialog* shell = dialog.CreateShell(&frame);
    ASSERT_NE(shell, nullptr);
    wxTreeCtrl* tree = dialog.GetTree();
    const wxTreeItemId carving = dialog.ItemOf(dialog.GetModel().At(static_cast<size_t>(IndexOfName(dialog, L"Carving"))));
    tree->Expand(carving);
    ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"V 90"))));
    EXPECT_EQ(dynamic_cast<wxChoice*>(dialog.FindWindow(1141))->GetStringSelection(), wxString(utGetString(397)));
    ShowForScreenshot(shell);
    CaptureWindow(shell, "tool_database_vbit.png");
    shell->Hide();  // a destroyed window stays on screen until the next idle time
    shell->Destroy();
}

TEST(ToolDatabaseDialog, OkAndTheDialogStayPutWhicheverEntryIsSelected)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);
    StandInFrame frame;
    mcToolDatabaseDialog dialog(nullptr, {0, 1, 2, 3, 4, 5, 6, 9, 11}, nullptr, nullptr, true, true, W(path));
    wxDialog* shell = dialog.CreateShell(&frame);
    ASSERT_NE(shell, nullptr);
    shell->Show();
    RunPendingEvents();
    wxWindow* ok = dialog.FindWindow(1);
    ASSERT_NE(ok, nullptr);
    const wxPoint okAt = ok->GetScreenPosition();
    const wxSize size = shell->GetSize();
    const wxRect tree = dialog.GetTree()->GetScreenRect();
    // A group shows only its name, a V-bit its angle and clearance rows: neither moves OK.
    for (const wchar_t* name : {L"Mills", L"V 90", L"Ball 3"}) {
        SCOPED_TRACE(testing::Message() << wxString(name));
        ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, name))));
        RunPendingEvents();
        EXPECT_EQ(ok->GetScreenPosition(), okAt);
        EXPECT_EQ(shell->GetSize(), size);
        EXPECT_EQ(dialog.GetTree()->GetScreenRect(), tree);
    }
    shell->Hide();  // a destroyed window stays on screen until the next idle time
    shell->Destroy();
}

namespace {

// The kind box set as a person sets it: the item chosen, then the box tells the dialog.
void ChooseKind(mcToolDatabaseDialog& dialog, int kind)
{
    auto* box = dynamic_cast<wxChoice*>(dialog.FindWindow(1141));
    ASSERT_NE(box, nullptr);
    for (unsigned i = 0; i < box->GetCount(); ++i)
        if (reinterpret_cast<intptr_t>(box->GetClientData(i)) == kind) {
            box->SetSelection(static_cast<int>(i));
            wxCommandEvent e(wxEVT_CHOICE, 1141);
            e.SetEventObject(box);
            e.SetInt(static_cast<int>(i));
            box->GetEventHandler()->ProcessEvent(e);
            return;
        }
    FAIL() << "no kind " << kind << " in the kind box";
}

void ChooseRateUnits(mcToolDatabaseDialog& dialog, int code)
{
    auto* box = dynamic_cast<wxChoice*>(dialog.FindWindow(1151));
    ASSERT_NE(box, nullptr);
    box->SetSelection(code);
    wxCommandEvent e(wxEVT_CHOICE, 1151);
    e.SetEventObject(box);
    e.SetInt(code);
    box->GetEventHandler()->ProcessEvent(e);
}

void Type(mcToolDatabaseDialog& dialog, int id, const wxString& text)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->SetValue(text);  // sends the text event, as typing does
}

void ForgetPlaceAndKindDefaults()
{
    for (const wchar_t* key : {L"WindowLeft", L"WindowTop", L"VBitToolAngle"})
        utWriteProfileString(L"ToolDbDialog", key, nullptr);
    for (const wchar_t* key : {L"ToolInMM", L"ToolDia", L"Stepdown", L"Stepover", L"ClearStepover", L"FeedRate",
                               L"PlungeRate", L"RateUnits", L"SpindleSpeed", L"ToolNumber"})
        utWriteProfileString(L"ToolDbEndMill", key, nullptr);
}

// Runs the dialog modally on the database at path; steps runs inside the modal loop and ends it
// by a click on OK or Cancel. Answers the dialog's result.
int RunModal(wxWindow* parent, const std::string& path, const std::function<void(mcToolDatabaseDialog&)>& steps)
{
    mcToolDatabaseDialog dialog(nullptr, {0, 1, 2, 3, 4, 5, 6, 9, 11}, nullptr, nullptr, true, true, W(path));
    bool ran = false;
    wxTheApp->CallAfter([&] {
        ran = true;
        steps(dialog);
        // A step that failed leaves the dialog open: close it so that the test goes on.
        if (wxWindow* shell = dialog.GetParent(); shell && dynamic_cast<wxDialog*>(shell)->IsModal())
            dynamic_cast<wxDialog*>(shell)->EndModal(2);
    });
    const int result = dialog.DoModal(parent);
    EXPECT_TRUE(ran);
    return result;
}

}  // namespace

// New with a tool or a group selected adds a tool beside it (in the group) and leaves the
// selected entry as it was; OK keeps both in the file, and the next opening shows them.
TEST(ToolDatabaseDialog, NewAddsAToolBesideTheSelectionAndNeverOverwritesIt)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);
    ForgetPlaceAndKindDefaults();
    utScopedMessageResponder boxes;
    StandInFrame frame;
    mcToolDatabaseDialog::SetKeyState([] { return false; });
    const int result = RunModal(&frame, path, [](mcToolDatabaseDialog& dialog) {
        wxTreeCtrl* tree = dialog.GetTree();
        // A tool selected.
        ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"End 6"))));
        ClickControl(&dialog, 1134);
        ChooseKind(dialog, mcToolEndMill);
        Type(dialog, 1152, "My End Mill 4mm");
        ClickControl(&dialog, 1139);
        EXPECT_EQ(TreeText(tree, tree->GetRootItem()),
                  L"Ball 3 Mills(End 6 My End Mill 4mm Ball 6) Carving(V 90)");
        EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "My End Mill 4mm");
        // The new tool starts from the kind's own starting values in the job's units.
        const mcTool* added = dialog.GetModel().At(static_cast<size_t>(IndexOfName(dialog, L"My End Mill 4mm")));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->IsMetric(), mcJobIsMetric());
        EXPECT_EQ(added->GetToolData().GetRateUnits(), mcJobIsMetric() ? mcRateMmPerMin : mcRateInchPerMin);

        // A group selected: the tool goes in as its first member; the group keeps its name.
        ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"Carving"))));
        ClickControl(&dialog, 1134);
        ChooseKind(dialog, mcToolEndMill);
        Type(dialog, 1152, "Carver");
        ClickControl(&dialog, 1139);
        EXPECT_EQ(TreeText(tree, tree->GetRootItem()),
                  L"Ball 3 Mills(End 6 My End Mill 4mm Ball 6) Carving(Carver V 90)");

        // Apply on an edited entry changes that entry only.
        ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"Ball 6"))));
        Type(dialog, 1159, "5");
        ClickControl(&dialog, 1139);
        EXPECT_EQ(TreeText(tree, tree->GetRootItem()),
                  L"Ball 3 Mills(End 6 My End Mill 4mm Ball 6) Carving(Carver V 90)");
        EXPECT_DOUBLE_EQ(dialog.GetModel().At(static_cast<size_t>(IndexOfName(dialog, L"End 6")))->GetToolData().GetToolDia(), 6.0);
        EXPECT_DOUBLE_EQ(dialog.GetModel().At(static_cast<size_t>(IndexOfName(dialog, L"Ball 6")))->GetToolData().GetToolDia(), 5.0);
        ClickControl(&dialog, 1);
    });
    EXPECT_EQ(result, 1);
    for (const utMessageRecord& box : boxes.Shown())
        ADD_FAILURE() << "message: " << wxString(box.text);

    // The file, as the next start of the program reads it.
    mcToolList reread;
    ASSERT_EQ(mcToolDatabaseFile::ReadToolFile(reread, W(path)), mcToolFileRead::Complete);
    std::vector<std::wstring> names;
    for (const auto& entry : reread)
        if (entry->GetKind() != mcToolGroupEnd)
            names.push_back(entry->GetName());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Ball 3", L"Mills", L"End 6", L"My End Mill 4mm", L"Ball 6",
                                                 L"Carving", L"Carver", L"V 90"}));
    EXPECT_EQ(reread[3]->GetToolData().GetGroupPath(), L"Mills");

    // Reopened: the tree shows them.
    RunModal(&frame, path, [](mcToolDatabaseDialog& dialog) {
        wxTreeCtrl* tree = dialog.GetTree();
        tree->ExpandAll();
        EXPECT_EQ(TreeText(tree, tree->GetRootItem()),
                  L"Ball 3 Mills(End 6 My End Mill 4mm Ball 6) Carving(Carver V 90)");
        ClickControl(&dialog, 2);
    });
}

TEST(ToolDatabaseDialog, AfterNewTheKindBoxIsEmptyUntilAKindIsChosen)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);
    ForgetPlaceAndKindDefaults();
    utScopedMessageResponder boxes;
    StandInFrame frame;
    mcToolDatabaseDialog::SetKeyState([] { return false; });
    RunModal(&frame, path, [](mcToolDatabaseDialog& dialog) {
        auto* kind = dynamic_cast<wxChoice*>(dialog.FindWindow(1141));
        ASSERT_NE(kind, nullptr);
        for (const wchar_t* shown : {L"V 90", L"Ball 3"}) {
            SCOPED_TRACE(wxString(shown));
            ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, shown))));
            RunPendingEvents();
            ASSERT_FALSE(kind->GetStringSelection().empty());
            ClickControl(&dialog, 1134);
            RunPendingEvents();
            EXPECT_TRUE(kind->IsShown());
            EXPECT_EQ(kind->GetSelection(), wxNOT_FOUND);
            EXPECT_EQ(kind->GetStringSelection(), "");
            EXPECT_FALSE(dialog.FindWindow(1139)->IsEnabled());
            // The kind chosen shows, and its tool can be applied.
            ChooseKind(dialog, mcToolEndMill);
            EXPECT_NE(kind->GetStringSelection(), "");
            EXPECT_EQ(kind->GetStringSelection(), kind->GetString(static_cast<unsigned>(kind->GetSelection())));
        }
        ClickControl(&dialog, 2);
    });
}

// A new tool's rates are in its kind's rate units: changing the rate box converts them from those,
// whatever units the entry shown before it had.
// New proposes a name and a tool number no entry has, also on a group where a new tool was just
// added; its stepover follows a typed diameter at the percentage shown, so that Apply takes it.
TEST(ToolDatabaseDialog, ANewToolTakesAFreeNameAndNumberAndItsStepoverFollowsATypedDiameter)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);  // every tool in it is number 1
    ForgetPlaceAndKindDefaults();
    utScopedMessageResponder boxes;
    StandInFrame frame;
    mcToolDatabaseDialog::SetKeyState([] { return false; });
    RunModal(&frame, path, [](mcToolDatabaseDialog& dialog) {
        const auto text = [&dialog](int id) { return dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id))->GetValue(); };
        const auto newEndMillInMills = [&] {
            ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"Mills"))));
            ClickControl(&dialog, 1134);
            ChooseKind(dialog, mcToolEndMill);
        };
        newEndMillInMills();
        const std::wstring first = text(1152).ToStdWstring();
        EXPECT_EQ(text(1040), "2");
        ClickControl(&dialog, 1139);
        ASSERT_GE(IndexOfName(dialog, first), 0);

        newEndMillInMills();
        EXPECT_NE(text(1152).ToStdWstring(), first);
        EXPECT_EQ(text(1040), "3");
        const double percent = dialog.GetPanel().StepoverPercent();
        ASSERT_GT(percent, 0);
        Type(dialog, 1159, "4");
        EXPECT_NEAR(utReadNumberField(&dialog, 1131).value, 4 * percent / 100, 1e-3);
        EXPECT_NEAR(dialog.GetPanel().StepoverPercent(), percent, 0.1);
        const std::wstring second = text(1152).ToStdWstring();
        ClickControl(&dialog, 1139);
        const int added = IndexOfName(dialog, second);
        ASSERT_GE(added, 0) << "Apply refused the new tool";
        const mcToolData& data = dialog.GetModel().At(static_cast<size_t>(added))->GetToolData();
        EXPECT_DOUBLE_EQ(data.GetToolDia(), 4.0);
        EXPECT_NEAR(data.GetStepover(), 4 * percent / 100, 1e-3);
        EXPECT_EQ(data.GetToolNumber(), 3);
        ClickControl(&dialog, 2);
    });
    for (const utMessageRecord& box : boxes.Shown())
        ADD_FAILURE() << "message: " << wxString(box.text);
}

TEST(ToolDatabaseDialog, ANewToolsRatesConvertFromItsOwnUnits)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);
    ForgetPlaceAndKindDefaults();
    utScopedMessageResponder boxes;
    StandInFrame frame;
    mcToolDatabaseDialog::SetKeyState([] { return false; });
    const int perSecond = mcJobIsMetric() ? mcRateMmPerSec : mcRateInchPerSec;
    RunModal(&frame, path, [&](mcToolDatabaseDialog& dialog) {
        // The entry shown first is put into rates per second, not applied.
        ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"End 6"))));
        ChooseRateUnits(dialog, perSecond);
        ClickControl(&dialog, 1134);
        ChooseKind(dialog, mcToolEndMill);
        auto* feed = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1149));
        ASSERT_NE(feed, nullptr);
        const double perMinute = utGetEditDouble(feed);
        ASSERT_GT(perMinute, 0.0);
        ChooseRateUnits(dialog, perSecond);
        EXPECT_NEAR(utGetEditDouble(feed), perMinute / 60.0, 0.01);
        ClickControl(&dialog, 2);
    });
    ForgetPlaceAndKindDefaults();
}

// Apply means applied: a tool applied and the dialog then cancelled is in the database, the next
// opening shows it, and its values are the kind's starting values; what was not applied is
// dropped. Escape closes as Cancel (in a tree label's editing it ends only that). The dialog opens
// where it was last closed, inside the screen.
TEST(ToolDatabaseDialog, CancelKeepsWhatApplyAppliedAndEscapeCancels)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);
    ForgetPlaceAndKindDefaults();
    utScopedMessageResponder boxes;
    StandInFrame frame;
    mcToolDatabaseDialog::SetKeyState([] { return false; });
    const auto escape = [](mcToolDatabaseDialog& dialog) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(&dialog);
        dialog.GetEventHandler()->ProcessEvent(key);
        RunPendingEvents();
    };
    wxPoint closedAt;
    std::wstring applied;
    EXPECT_EQ(RunModal(&frame, path, [&](mcToolDatabaseDialog& dialog) {
        ClickControl(&dialog, 1134);
        ChooseKind(dialog, mcToolEndMill);
        Type(dialog, 1149, "777");
        Type(dialog, 1159, "3");
        applied = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1152))->GetValue().ToStdWstring();
        ClickControl(&dialog, 1139);
        // Changed after the Apply, not applied: dropped by Cancel.
        ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"Ball 3"))));
        Type(dialog, 1149, "555");
        dialog.GetParent()->Move(40, 30);
        RunPendingEvents();
        closedAt = dialog.GetParent()->GetPosition();
        ClickControl(&dialog, 2);
    }), 2);
    mcToolList reread;
    ASSERT_EQ(mcToolDatabaseFile::ReadToolFile(reread, W(path)), mcToolFileRead::Complete);
    ASSERT_EQ(reread.size(), 9u);
    bool found = false;
    for (const auto& entry : reread) {
        if (entry->GetName() == applied) {
            found = true;
            EXPECT_DOUBLE_EQ(entry->GetToolData().GetToolDia(), 3.0);
            EXPECT_DOUBLE_EQ(entry->GetToolData().GetFeedRate(), 777.0);
        }
        if (entry->GetName() == L"Ball 3") {
            EXPECT_NE(entry->GetToolData().GetFeedRate(), 555.0);
        }
    }
    EXPECT_TRUE(found) << "the applied tool is not in the database";

    EXPECT_EQ(RunModal(&frame, path, [&](mcToolDatabaseDialog& dialog) {
        EXPECT_EQ(dialog.GetParent()->GetPosition(), closedAt);
        EXPECT_GE(IndexOfName(dialog, applied), 0);
        ClickControl(&dialog, 1134);
        ChooseKind(dialog, mcToolEndMill);
        EXPECT_EQ(utGetEditDouble(dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1149))), 777.0);
        // Escape while a group's name is edited keeps the name and the dialog.
        ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"Mills"))));
        wxTreeCtrl* tree = dialog.GetTree();
        tree->EditLabel(tree->GetSelection());
        RunPendingEvents();
        if (tree->GetEditControl()) {
            escape(dialog);
            EXPECT_FALSE(tree->GetEditControl());
            EXPECT_TRUE(dynamic_cast<wxDialog*>(dialog.GetParent())->IsModal());
            EXPECT_EQ(tree->GetItemText(tree->GetSelection()), "Mills");
        }
        // Closed reaching past the bottom right of the screen, with Escape.
        dialog.GetParent()->Move(wxGetDisplaySize().x - 50, wxGetDisplaySize().y - 40);
        RunPendingEvents();
        escape(dialog);
        EXPECT_FALSE(dynamic_cast<wxDialog*>(dialog.GetParent())->IsModal()) << "Escape left the dialog open";
    }), 2);
    RunModal(&frame, path, [&](mcToolDatabaseDialog& dialog) {
        const wxRect shown = dialog.GetParent()->GetScreenRect();
        const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
        EXPECT_TRUE(screen.Contains(shown.GetTopLeft())) << shown.x << "," << shown.y;
        if (shown.width <= screen.width && shown.height <= screen.height) {
            EXPECT_TRUE(screen.Contains(shown)) << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height;
        }
        ClickControl(&dialog, 2);
    });
    for (const utMessageRecord& box : boxes.Shown())
        ADD_FAILURE() << "message: " << wxString(box.text);
    ForgetPlaceAndKindDefaults();
}

namespace {
// The status bar as the tool database speaks to it.
struct StatusRecorder {
    StatusRecorder()
    {
        mcToolDatabaseDialog::SetReasonShower([this](const std::wstring& text, bool) { texts.push_back(text); });
    }
    ~StatusRecorder() { mcToolDatabaseDialog::SetReasonShower({}); }
    std::vector<std::wstring> texts;
};

// The values of the panel's number fields but one.
std::vector<wxString> FieldValues(mcToolDatabaseDialog& dialog, int except)
{
    std::vector<wxString> values;
    for (int id : {1159, 1005, 1143, 1131, 1146, 1132, 1147, 1145, 1148, 1149, 1150})
        if (auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id)); field && id != except)
            values.push_back(field->GetValue());
    return values;
}
}  // namespace

// The panel's number fields as the forms' ones: a number a shown field cannot take marks the field
// with its reason, greys Apply with the reason in the status bar and leaves the other fields as
// they are; OK then says why and writes nothing. A decimal comma is a decimal.
TEST(ToolDatabaseDialog, ANumberAFieldCannotTakeGreysApplyAndOkWritesNothing)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);
    const std::string before = Bytes(path);
    utScopedMessageResponder boxes;
    StatusRecorder status;
    StandInFrame frame;
    mcToolDatabaseDialog::SetKeyState([] { return false; });
    mcToolDatabaseDialog dialog(nullptr, {0, 1, 2, 3, 4, 5, 6, 9, 11}, nullptr, nullptr, true, true, W(path));
    wxDialog* shell = dialog.CreateShell(&frame);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"End 6"))));
    wxWindow* apply = dialog.FindWindow(1139);
    const struct {
        int id;
        const char* typed;
        const wchar_t* reason;
    } cases[] = {
        {1149, "abc", L"Feed Rate: \"abc\" is not a number."},
        {1159, "abc", L"Diameter (D): \"abc\" is not a number."},
        {1159, "0", L"Diameter (D) must be above 0 mm."},
        {1145, "10/2", L"Pass Depth: \"10/2\" is a calculation. Type = at its end to work it out."},
        {1146, "150", L"Stepover percent must be at most 100."},
        {1150, "-5", L"Plunge Rate must be at least 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.typed);
        auto* field = dynamic_cast<CCalcEdit*>(dialog.FindWindow(c.id));
        ASSERT_NE(field, nullptr);
        const wxString was = field->GetValue();
        const std::vector<wxString> others = FieldValues(dialog, c.id);
        field->SetValue(c.typed);  // a change event, as typing gives
        RunPendingEvents();
        EXPECT_FALSE(apply->IsEnabled());
        EXPECT_TRUE(field->IsShowingRefusal());
        EXPECT_EQ(field->GetToolTipText().ToStdWstring(), c.reason);
        ASSERT_FALSE(status.texts.empty());
        EXPECT_EQ(status.texts.back(), c.reason);
        EXPECT_EQ(FieldValues(dialog, c.id), others) << "a field the person did not touch changed";
        // OK all the same: the reason, nothing written, the dialog stays.
        boxes.Clear();
        EXPECT_FALSE(dialog.OnOKCommand());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find(c.reason), std::wstring::npos) << boxes.Shown()[0].text;
        EXPECT_EQ(Bytes(path), before);
        field->SetValue(was);
        RunPendingEvents();
        EXPECT_FALSE(field->IsShowingRefusal());
        EXPECT_EQ(status.texts.back(), L"");
    }
    // A decimal comma: the diameter is twelve and a half, not twelve.
    boxes.Clear();
    dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1159))->SetValue("12,5");
    RunPendingEvents();
    EXPECT_TRUE(apply->IsEnabled());
    ASSERT_TRUE(dialog.OnOKCommand()) << (boxes.Shown().empty() ? std::wstring() : boxes.Shown()[0].text);
    mcToolList reread;
    ASSERT_EQ(mcToolDatabaseFile::ReadToolFile(reread, W(path)), mcToolFileRead::Complete);
    ASSERT_EQ(reread.size(), 8u);
    EXPECT_DOUBLE_EQ(reread[2]->GetToolData().GetToolDia(), 12.5);
    EXPECT_DOUBLE_EQ(reread[2]->GetToolData().GetFeedRate(), 1500.0);
    shell->Hide();  // a destroyed window stays on screen until the next idle time
    shell->Destroy();
}

// Import gives each imported tool whose name (as a person reads it) or tool number the database
// holds a free one, as Copy does, and says which; a copy's name follows the diameter typed for it;
// a tool renamed to another's name is refused. OK writes a database without two tools of one name.
TEST(ToolDatabaseDialog, ImportAndCopyLeaveNoTwoToolsOfOneName)
{
    utTempFolder folder;
    const std::string path = WriteSample(folder);  // every tool in it is number 1
    mcToolList incoming;
    incoming.push_back(Start(L"Fremd", true));
    incoming.push_back(std::make_unique<mcEndMillTool>(tool_kit::Data(true, 6, "END 6")));
    incoming.push_back(std::make_unique<mcEndMillTool>(tool_kit::Data(true, 6, "End Mill (6 mm)")));
    incoming.push_back(End());
    incoming[1]->GetToolData().SetToolNumber(1);
    incoming[2]->GetToolData().SetToolNumber(9);
    const std::string imported = (folder.Path() / "fremd.tool").string();
    ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(incoming, W(imported)));
    const tool_kit::Strings strings{{{125, L"mm"},
                                     {145, L"End Mill (%ls %ls)"},
                                     {1287, L"Renamed:"},
                                     {1288, L"%ls (T%ls) is now %ls (T%ls)"},
                                     {1289, L"Another tool is named \"%ls\"."}}};
    ForgetPlaceAndKindDefaults();
    utScopedMessageResponder boxes;
    StandInFrame frame;
    mcToolDatabaseDialog::SetKeyState([] { return false; });
    mcToolDatabaseDialog::SetFileChooser([&imported](wxWindow*, bool) { return W(imported); });
    const int result = RunModal(&frame, path, [&boxes](mcToolDatabaseDialog& dialog) {
        ASSERT_TRUE(dialog.SelectEntry(0));
        ClickControl(&dialog, 1142);
        ASSERT_GE(IndexOfName(dialog, L"END 6 2"), 0) << "the clashing tool kept its name";
        EXPECT_EQ(dialog.GetModel().At(static_cast<size_t>(IndexOfName(dialog, L"END 6 2")))->GetToolData().GetToolNumber(), 2);
        EXPECT_EQ(dialog.GetModel().At(static_cast<size_t>(IndexOfName(dialog, L"End Mill (6 mm)")))->GetToolData().GetToolNumber(), 9);
        const std::vector<utMessageRecord> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, L"Renamed:\nEND 6 (T1) is now END 6 2 (T2)");
        boxes.Clear();

        // A copy named after its diameter is named after the one typed for it.
        ASSERT_TRUE(dialog.SelectEntry(static_cast<size_t>(IndexOfName(dialog, L"End Mill (6 mm)"))));
        ClickControl(&dialog, 1136);
        auto* name = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1152));
        EXPECT_EQ(name->GetValue(), "End Mill (6 mm) 2");
        Type(dialog, 1159, "10");
        EXPECT_EQ(name->GetValue(), "End Mill (10 mm)");
        ClickControl(&dialog, 1139);
        const int copy = IndexOfName(dialog, L"End Mill (10 mm)");
        ASSERT_GE(copy, 0) << "Apply refused the copy";
        EXPECT_DOUBLE_EQ(dialog.GetModel().At(static_cast<size_t>(copy))->GetToolData().GetToolDia(), 10.0);

        // Renamed in the tree or the name box to another tool's name: refused, said, kept.
        const wxTreeItemId item = dialog.ItemOf(dialog.GetModel().At(static_cast<size_t>(copy)));
        EXPECT_FALSE(dialog.RenameItem(item, "end 6"));
        EXPECT_EQ(dialog.GetModel().At(static_cast<size_t>(copy))->GetName(), L"End Mill (10 mm)");
        Type(dialog, 1152, "BALL 3");
        ClickControl(&dialog, 1139);
        EXPECT_EQ(dialog.GetModel().At(static_cast<size_t>(copy))->GetName(), L"End Mill (10 mm)");
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_NE(boxes.Shown()[1].text.find(L"Another tool is named \"BALL 3\"."), std::wstring::npos);
        Type(dialog, 1152, "End Mill (10 mm)");
        ClickControl(&dialog, 1);
    });
    mcToolDatabaseDialog::SetFileChooser([](wxWindow*, bool) { return std::wstring(); });  // Cancel
    EXPECT_EQ(result, 1);
    mcToolList saved;
    ASSERT_EQ(mcToolDatabaseFile::ReadToolFile(saved, W(path)), mcToolFileRead::Complete);
    for (const auto& tool : saved) {
        if (tool->GetKind() != mcToolGroupStart && tool->GetKind() != mcToolGroupEnd) {
            EXPECT_EQ(mcToolListModel::ToolsNamed(saved, tool->GetName()).size(), 1u) << utWideToUtf8(tool->GetName());
        }
    }
}
