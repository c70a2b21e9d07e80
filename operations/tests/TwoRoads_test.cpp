// Two roads, one result: a job made in the machining forms (their Calculate on the imported
// drawing's selected layer, the save form writing the current toolpath) and the same job written
// as a job file for zentu-job write the same G-code, byte for byte: every kind the job file takes,
// a millimetre and an inch job, a millimetre and an inch tool.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <functional>
#include <optional>
#include <sstream>

#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "machining/tests/BuilderJob.h"
#include "operations/ToolpathPosForm.h"
#include "operations/ToolpathSaveForm.h"
#include "operations/uiDrillForm.h"
#include "operations/uiPassDepthEditor.h"
#include "operations/uiPocketMachineForm.h"
#include "operations/uiProfileMachineForm.h"
#include "operations/uiQuickEngraveDialog.h"
#include "operations/uiTabForm.h"
#include "operations/uiToolChooser.h"
#include "post/tests/mcSaverTestKit.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcStarterTools.h"
#include "tools/mcToolDatabaseFile.h"
#include "tools/mcToolListModel.h"
#include "util/tests/utScopedEnv.h"
#include "util/utAppDataFolder.h"
#include "util/utFilePaths.h"
#include "util/utStringConv.h"

extern char** environ;

namespace TwoRoads_test {

using namespace saver_test;

namespace {

const fs::path kSign = ZENTU_ROAD_SIGN;
const fs::path kPanel = fs::path(ZENTU_GOLDEN_JOBS) / "inch_panel" / "panel.dxf";
const std::wstring kMmPost = L"G-code RS274-NGC arcs (mm) (*.ngc)";
const std::wstring kInchPost = L"G-code RS274-NGC arcs (inch) (*.ngc)";

enum class Kind { Profile, Pocket, Drilling, QuickEngrave };

// One job of the table: its drawing and units, the layer and tools, what the form is given, and
// the same settings as a job file's lines.
struct Case {
    const char* name;
    bool metric;
    const char* layer;
    Kind kind;
    const wchar_t* tool;
    const wchar_t* secondTool;  // a pocket's clearance tool, or none
    std::function<void(uiProfileFormFields&)> profile;
    std::function<void(PocketFormValues&)> pocket;
    std::function<void(uiQuickEngraveDialog::Values&)> engrave;
    int tabs;                  // tabs per vector placed by the tab form, 0 for none
    double drillDepth;         // drilling: the cut depth and peck
    bool peck;
    std::string lines;         // the section's settings in the job file
    int passes = 0;            // the passes the profile cuts in, when checked
    double toolStepdown = 0;   // the form's tool's stepdown as its dialog was given it, 0: its own
    int profileMode = 0;       // the profile form's mode: a plain profile, or an inlay mode
    double tabSpacing = 0;     // tabs placed by the tab form one every so far, 2 to 8 a vector, 0 for none
    std::function<void(uiPassDepthEditor&)> passEditor = {};  // what the profile's pass depth editor is given
};

// The program run with the arguments in folder; its exit status, its errors in err.
int RunJob(const std::vector<std::string>& arguments, const fs::path& err, const fs::path& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = {ZENTU_JOB_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, ZENTU_JOB_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// The distinct depths the G-code cuts at (the Z words of its feed moves below zero).
std::set<std::string> CutDepths(const std::string& gcode)
{
    std::set<std::string> depths;
    std::istringstream lines(gcode);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("G1", 0) == 0 && line.find("Z-") != std::string::npos)
            depths.insert(line.substr(line.find("Z-")));
    return depths;
}

// The first line where two texts part, for a failure's message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    std::string p, q;
    for (int line = 1;; ++line) {
        const bool more = static_cast<bool>(std::getline(x, p)), again = static_cast<bool>(std::getline(y, q));
        if (!more && !again)
            return "the same";
        if (p != q || more != again)
            return "line " + std::to_string(line) + ": form \"" + p + "\", job file \"" + q + "\"";
    }
}

class TwoRoads : public SaverTest, public ::testing::WithParamInterface<Case> {
protected:
    // The forms start from the settings of a program run for the first time, as a job file does:
    // what earlier tests left in the settings does not count here.
    void SetUp() override
    {
        m_profile = utWidePath(utFsPath(utGetProfilePath()).stem());
        utSetProfileName(L"ZentuTwoRoadsV1");
        std::error_code failed;
        fs::remove(utFsPath(utGetProfilePath()), failed);
        utSetProfileName(L"ZentuTwoRoadsV1");
        SaverTest::SetUp();
    }
    void TearDown() override
    {
        uiSetToolDialogRunner({});
        theToolpathManager.DeleteAll();
        SaverTest::TearDown();
        utSetProfileName(m_profile);
    }

    // The case through the forms: the G-code the save form writes for the toolpath made.
    std::string ThroughTheForms(const Case& c, const fs::path& file)
    {
        BramlexCadDoc doc;
        EXPECT_TRUE(doc.OnNewDocument());
        theToolpathManager.DeleteAll();
        for (auto reset : {&uiProfileMachineForm::ResetNameCounter, &uiPocketMachineForm::ResetNameCounter,
                           &uiDrillForm::ResetNameCounter, &uiQuickEngraveDialog::ResetNameCounter})
            reset();
        EXPECT_TRUE(GetJobMaterialBlock().Define(c.metric, c.metric ? 600 : 8, c.metric ? 400 : 6,
                                                 c.metric ? 18 : 0.75, mcMaterialBlock::XYBottomLeft, {0, 0},
                                                 mcMaterialBlock::ZSurface));
        // The job position as a new job has it.
        GlobalToolpathPosData() = mcToolpathPosData();
        GlobalToolpathPosData().SetMaterial(&GetJobMaterialBlock());
        GlobalToolpathPosData().CheckValues();
        const fs::path drawing = !m_drawing.empty() ? m_drawing : c.metric ? kSign : kPanel;
        EXPECT_TRUE(doc.ImportVectorFile(utWidePath(drawing), utWidePath(drawing.stem()), nullptr, false));
        vcCadLayer* layer = doc.GetLayers().FindLayerByName(utUtf8ToWide(c.layer));
        if (!layer) {
            ADD_FAILURE() << "the drawing has no layer " << c.layer;
            return {};
        }
        doc.GetSelectionList().Clear();
        for (vcCadObject* object : layer->GetObjects())
            doc.GetSelectionList().Add(object, true, false);
        const std::wstring firstTool = c.tool;
        uiSetToolDialogRunner([this, firstTool](wxWindow*, const uiToolChoice&) { return ToolNamed(firstTool); });

        mcToolpath* made = nullptr;
        switch (c.kind) {
        case Kind::Profile: {
            if (c.tabs > 0 || c.tabSpacing > 0) {
                uiTabForm tabs(doc, nullptr);
                tabs.Open();
                uiTabFormFields fields;
                fields.number = c.tabs;
                if (c.tabSpacing > 0) {
                    fields.placement = 1;
                    fields.distance = c.tabSpacing;
                    fields.minimum = 2;
                    fields.maximum = 8;
                    fields.tabAtStart = false;
                }
                tabs.SetFields(fields);
                EXPECT_TRUE(tabs.AddTabs());
            }
            if (c.toolStepdown > 0)
                uiSetToolDialogRunner([this, &c](wxWindow*, const uiToolChoice&) {
                    std::unique_ptr<mcTool> tool = ToolNamed(c.tool);
                    tool->GetToolData().SetStepdown(c.toolStepdown);
                    return tool;
                });
            uiProfileMachineForm form(doc, nullptr, c.profileMode);
            form.Open();
            EXPECT_TRUE(form.SelectTool(nullptr));
            uiProfileFormFields fields = form.GetFields();
            fields.cutDirection = 0;
            c.profile(fields);
            form.SetFields(fields);
            form.OnCutDepthChanged(fields.cutDepth);
            if (c.passEditor) {
                double cutDepth = 0.0;
                const mcTool* tool = form.GetTool(cutDepth);
                uiPassDepthEditor editor(cutDepth, form.Settings().depths, uiPassDepthEditor::ToolStepdown(tool, c.metric));
                c.passEditor(editor);
                editor.WriteBack(form.Settings().depths);
            }
            EXPECT_NE(form.OnCalculate(), uiProfileMachineForm::CalcRefused);
            break;
        }
        case Kind::Pocket: {
            uiPocketMachineForm form(doc, 0);
            form.InitDialog();
            form.SetTool(ToolNamed(c.tool));
            if (c.secondTool)
                form.SetSecondTool(ToolNamed(c.secondTool));
            PocketFormValues values = form.GetValues();
            values.useAreaClearTool = c.secondTool != nullptr;
            values.raster = false;
            values.rasterAngle = 0;
            values.cutDirection = 0;
            c.pocket(values);
            form.SetValues(values);
            form.OnCalculate();
            break;
        }
        case Kind::Drilling: {
            uiDrillForm form(doc);
            form.Init();
            form.SetTool(ToolNamed(c.tool));
            form.ReadControls(0.0, c.drillDepth, c.peck, c.metric ? 2.0 : 0.08, form.Record().m_toolpathName);
            made = form.Calculate();
            break;
        }
        case Kind::QuickEngrave: {
            uiQuickEngraveDialog form(doc, &doc.GetParameterList(), false, services);
            form.OnInitDialog();
            form.SetTool(ToolNamed(c.tool));
            uiQuickEngraveDialog::Values values = form.GetValues();
            c.engrave(values);
            form.ReadControls(values);
            made = form.Calculate();
            break;
        }
        }
        (void)made;
        if (theToolpathManager.GetCount() == 0) {
            ADD_FAILURE() << "the form made no toolpath: "
                          << (messages.Shown().empty() ? std::string() : utWideToUtf8(messages.Shown()[0].text));
            return {};
        }
        // The save form writes the current toolpath alone; a two-tool pocket's clearance goes into a
        // file of its own.
        const std::wstring post = c.metric ? kMmPost : kInchPost;
        UsePosts({{"mm.pp", ReadFile(ShippedFolder() / "GCode_RS274_Arcs_mm.pp")},
                  {"inch.pp", ReadFile(ShippedFolder() / "GCode_RS274_Arcs_inch.pp")}},
                 post);
        services.manager = nullptr;
        for (int i = 0; i < theToolpathManager.GetCount(); ++i) {
            theToolpathManager.SetCurrentToolpath(i, false);
            utWriteProfileBool(mcToolpathsSection, L"OutputVisibleToolpaths", false);
            ToolpathSaveForm form(&doc, nullptr, &doc.GetParameterList(), true, services);
            form.OnInitDialog();
            const bool carving = theToolpathManager.GetToolpath(i)->GetTool()->GetName() == c.tool;
            const fs::path path = carving ? file : file.parent_path() / (file.stem().string() + "_clearance.ngc");
            dialogs.answer = utWidePath(path);
            form.OnSaveToolpath();
        }
        std::string written = ReadFile(file);
        if (c.secondTool)
            written += ReadFile(file.parent_path() / (file.stem().string() + "_clearance.ngc"));
        theToolpathManager.DeleteAll();
        return written;
    }

    // The case as a job file through zentu-job: the G-code it writes.
    std::string ThroughTheJobFile(const Case& c, const fs::path& folder, const std::string& output)
    {
        fs::create_directories(folder);
        std::ofstream job(folder / m_jobName);
        job << "drawing = " << (!m_drawing.empty() ? m_drawing : c.metric ? kSign : kPanel).string() << "\n"
            << "units = " << (c.metric ? "mm" : "inch") << "\n"
            << "material = " << (c.metric ? "600 400 18" : "8 6 0.75") << "\n"
            << "post = " << utWideToUtf8(c.metric ? kMmPost : kInchPost) << "\n\n"
            << "[" << (c.kind == Kind::Profile    ? "profile"
                       : c.kind == Kind::Pocket   ? "pocket"
                       : c.kind == Kind::Drilling ? "drilling"
                                                  : "quick engrave")
            << "]\nlayer = " << c.layer << "\ntool = " << utWideToUtf8(c.tool) << "\n"
            << (c.secondTool ? "clearance tool = " + utWideToUtf8(c.secondTool) + "\n" : std::string())
            << (c.tabs > 0 ? "tabs = yes\ntabs per vector = " + std::to_string(c.tabs) + "\n" : std::string())
            << c.lines << "output = " << output << "\n";
        job.close();
        std::vector<std::string> arguments = {(folder / m_jobName).string()};
        fs::path written = folder;
        if (!m_outFolder.empty()) {
            arguments.insert(arguments.end(), {"-o", m_outFolder});
            written = folder / m_outFolder;
        }
        const int status = RunJob(arguments, folder / "stderr.txt", folder);
        EXPECT_EQ(status, 0) << ReadFile(folder / "stderr.txt");
        std::string bytes = ReadFile(written / output);
        if (c.secondTool)
            bytes += ReadFile(written / (fs::path(output).stem().string() + "_clearance.ngc"));
        return bytes;
    }

    // The case through both roads, whose G-code is the same byte for byte: the runner's.
    std::string ThroughBothRoads(const Case& c, const std::string& output)
    {
        const std::string forms = ThroughTheForms(c, out() / output);
        const std::string runner = ThroughTheJobFile(c, folder.Path() / "runner", output);
        EXPECT_FALSE(forms.empty());
        EXPECT_TRUE(forms == runner) << FirstDifference(forms, runner);
        return runner;
    }

    // The tool the tool database dialog gives for the name: the person's own database's when the
    // test made one, else the starter tool.
    std::unique_ptr<mcTool> ToolNamed(const std::wstring& name) const
    {
        for (const std::unique_ptr<mcTool>& tool : m_ownTools)
            if (tool && tool->GetName() == name)
                return tool->Clone(tool->IsMetric());
        return builder_job::StarterTool(name);
    }

    // What a test changes of the job file's road: the person's tools, the drawing, the job file's
    // name and the folder given with -o (relative to the job file's; empty: none).
    mcToolList m_ownTools;
    fs::path m_drawing;
    std::string m_jobName = "job";
    std::string m_outFolder;

    // The case through both roads under its own name's output.
    std::string BothRoads(const Case& c) { return ThroughBothRoads(c, std::string(c.name) + ".ngc"); }

private:
    std::wstring m_profile;
};

class TwoRoadsInlay : public TwoRoads {};

TEST_P(TwoRoads, TheFormsAndTheJobFileWriteTheSameGCode)
{
    const Case& c = GetParam();
    const std::string runner = ThroughBothRoads(c, std::string(c.name) + ".ngc");
    if (c.passes > 0) {  // each pass at most the tool's stepdown deep
        EXPECT_EQ(static_cast<int>(CutDepths(runner).size()), c.passes) << runner;
    }
}

// The outline cut through outside, with tabs 10 long and 3 thick.
void OutsideWithTabs(uiProfileFormFields& f)
{
    f.cutDepth = 18;
    f.profileType = 0;
    f.useTabs = true;
    f.tabLength = 10;
    f.tabThickness = 3;
}

// The outline cut 10 deep outside, in the passes the pass depth editor makes.
void OutsideTenDeep(uiProfileFormFields& f)
{
    f.cutDepth = 10;
    f.profileType = 0;
}

const Case kCases[] = {
    {"pocket_offset", true, "Letter", Kind::Pocket, L"End Mill (6 mm)", nullptr, {},
     [](PocketFormValues& v) { v.cutDepth = 3; }, {}, 0, 0, false, "cut depth = 3\n"},
    {"pocket_raster", true, "Letter", Kind::Pocket, L"End Mill (6 mm)", nullptr, {},
     [](PocketFormValues& v) {
         v.cutDepth = 4;
         v.raster = true;
         v.rasterAngle = 45;
     },
     {}, 0, 0, false, "cut depth = 4\nstrategy = raster\nraster angle = 45\n"},
    {"pocket_two_tools", true, "Letter", Kind::Pocket, L"V-Bit (90\u00b0 12 mm)", L"End Mill (6 mm)", {},
     [](PocketFormValues& v) { v.cutDepth = 3; }, {}, 0, 0, false, "cut depth = 3\n"},
    {"profile_outside_tabs", true, "Outline", Kind::Profile, L"End Mill (6 mm)", nullptr,
     &OutsideWithTabs,
     {}, {}, 4, 0, false, "cut depth = 18\nside = outside\ntab length = 10\ntab thickness = 3\n"},
    {"profile_inside", true, "Outline", Kind::Profile, L"End Mill (6 mm)", nullptr,
     [](uiProfileFormFields& f) {
         f.cutDepth = 6;
         f.profileType = 1;
     },
     {}, {}, 0, 0, false, "cut depth = 6\nside = inside\n"},
    {"profile_on_inch_tool", true, "Outline", Kind::Profile, L"End Mill (1/4 inch)", nullptr,
     [](uiProfileFormFields& f) {
         f.cutDepth = 10;
         f.profileType = 2;
     },
     {}, {}, 0, 0, false, "cut depth = 10\nside = on\n"},
    {"drilling", true, "Holes", Kind::Drilling, L"Drill (6 mm)", nullptr, {}, {}, {}, 0, 10, false,
     "cut depth = 10\npeck = no\n"},
    {"drilling_peck", true, "Holes", Kind::Drilling, L"Drill (6 mm)", nullptr, {}, {}, {}, 0, 12, true,
     "cut depth = 12\npeck = yes\nretract gap = 2\n"},
    {"quick_engrave", true, "Letter", Kind::QuickEngrave, L"V-Bit (90\u00b0 12 mm)", nullptr, {}, {},
     [](uiQuickEngraveDialog::Values& v) {
         v.cutDepth = 1;
         v.outline = true;
     },
     0, 0, false, "cut depth = 1\nengrave = outline\n"},
    {"quick_engrave_fill", true, "Letter", Kind::QuickEngrave, L"End Mill (3 mm)", nullptr, {}, {},
     [](uiQuickEngraveDialog::Values& v) {
         v.cutDepth = 0.5;
         v.outline = false;
     },
     0, 0, false, "cut depth = 0.5\nengrave = fill\n"},
    {"inch_profile_mm_tool", false, "Outline", Kind::Profile, L"End Mill (6 mm)", nullptr,
     [](uiProfileFormFields& f) {
         f.cutDepth = 0.75;
         f.profileType = 0;
     },
     {}, {}, 0, 0, false, "cut depth = 0.75\nside = outside\n", 7},
    // The job file's stepdown is in the job's units: 0.25 in is the 6.35 mm typed in the tool's.
    {"inch_profile_stepdown", false, "Outline", Kind::Profile, L"End Mill (6 mm)", nullptr,
     [](uiProfileFormFields& f) {
         f.cutDepth = 0.75;
         f.profileType = 1;
     },
     {}, {}, 0, 0, false, "cut depth = 0.75\nside = inside\nstepdown = 0.25\n", 3, 6.35},
    {"inch_pocket", false, "Window", Kind::Pocket, L"End Mill (1/4 inch)", nullptr, {},
     [](PocketFormValues& v) { v.cutDepth = 0.125; }, {}, 0, 0, false, "cut depth = 0.125\n"},
    // The forms' other fields, each by its plain key.
    {"profile_ramp_conventional", true, "Outline", Kind::Profile, L"End Mill (6 mm)", nullptr,
     [](uiProfileFormFields& f) {
         f.cutDepth = 6;
         f.profileType = 0;
         f.cutDirection = 1;
         f.ramping = true;
         f.rampDistance = 20;
         f.keepStartPoints = false;
     },
     {}, {}, 0, 0, false,
     "cut depth = 6\nside = outside\ndirection = conventional\nramp = yes\nramp distance = 20\n"
     "keep start points = no\n"},
    {"pocket_raster_ramp", true, "Letter", Kind::Pocket, L"End Mill (6 mm)", nullptr, {},
     [](PocketFormValues& v) {
         v.cutDepth = 3;
         v.raster = true;
         v.rasterAngle = 30;
         v.profileType = 2;
         v.ramping = true;
         v.rampDistance = 10;
         v.cutDirection = 1;
     },
     {}, 0, 0, false,
     "cut depth = 3\nstrategy = raster\nraster angle = 30\nboundary pass = last\nramp = yes\nramp distance = 10\n"
     "direction = conventional\n"},
    {"quick_engrave_cross_hatch", true, "Letter", Kind::QuickEngrave, L"End Mill (3 mm)", nullptr, {}, {},
     [](uiQuickEngraveDialog::Values& v) {
         v.cutDepth = 0.5;
         v.outline = false;
         v.rasterFill = true;
         v.rasterAngle = 30;
         v.secondRaster = true;
         v.stepover = 0.8;
     },
     0, 0, false,
     "cut depth = 0.5\nengrave = fill\nstrategy = raster\nraster angle = 30\ncross hatch = yes\n"
     "fill stepover = 0.8\n"},
    // The pass depth editor's equal passes, last pass and kept stepdown (the 6 mm end mill steps 3 down).
    {"profile_equal_passes", true, "Outline", Kind::Profile, L"End Mill (6 mm)", nullptr,
     &OutsideTenDeep,
     {}, {}, 0, 0, false, "cut depth = 10\nside = outside\npasses = 5\n", 5, 0, 0, 0,
     [](uiPassDepthEditor& e) { EXPECT_TRUE(e.MakeEqualPassesFromCount(5)); }},
    {"profile_equal_passes_last_pass", true, "Outline", Kind::Profile, L"End Mill (6 mm)", nullptr,
     &OutsideTenDeep,
     {}, {}, 0, 0, false, "cut depth = 10\nside = outside\npasses = 3\nlast pass thickness = 0.5\n", 3, 0, 0, 0,
     [](uiPassDepthEditor& e) {
         e.SetUseLastPass(true);
         EXPECT_TRUE(e.ApplyLastPass(0.5));
         EXPECT_TRUE(e.MakeEqualPassesFromCount(3));
     }},
    {"profile_stepdown_last_pass", true, "Outline", Kind::Profile, L"End Mill (6 mm)", nullptr,
     &OutsideTenDeep,
     {}, {}, 0, 0, false, "cut depth = 10\nside = outside\nlast pass thickness = 1\n", 4, 0, 0, 0,
     [](uiPassDepthEditor& e) {
         e.SetUseLastPass(true);
         EXPECT_TRUE(e.ApplyLastPass(1));
         e.MakePassesFromStepdown();
     }},
    {"profile_keep_tool_stepdown", true, "Outline", Kind::Profile, L"End Mill (6 mm)", nullptr,
     &OutsideTenDeep,
     {}, {}, 0, 0, false, "cut depth = 10\nside = outside\nkeep tool stepdown = yes\n", 4, 0, 0, 0,
     [](uiPassDepthEditor& e) {
         e.SetKeepToolStepdown(true);
         e.MakePassesFromStepdown();
     }},
    // Tabs by distance: the outline's 2000 mm at 300 rounds to 7 tabs, the first half a spacing in.
    {"profile_tabs_by_spacing", true, "Outline", Kind::Profile, L"End Mill (6 mm)", nullptr,
     &OutsideWithTabs,
     {}, {}, 0, 0, false,
     "cut depth = 18\nside = outside\ntabs = yes\ntab length = 10\ntab thickness = 3\ntab spacing = 300\n"
     "fewest tabs = 2\nmost tabs = 8\ntab at start = no\n",
     0, 0, 0, 300},
};

// The inlay modes, which a toolpath of that mode opens the form in: each cuts on its own side with
// an end mill and is named after its mode, whichever road it took.
const Case kInlayCases[] = {
    {"inlay", true, "Letter", Kind::Profile, L"End Mill (3 mm)", nullptr,
     [](uiProfileFormFields& f) { f.cutDepth = 3; }, {}, {}, 0, 0, false, "mode = inlay\ncut depth = 3\n", 0, 0, 1},
    {"stepped_inlay", true, "Letter", Kind::Profile, L"End Mill (3 mm)", nullptr,
     [](uiProfileFormFields& f) {
         f.cutDepth = 4;
         f.inlayStepDepth = 1.5;
         f.inlayStepWidth = 0.5;
     },
     {}, {}, 0, 0, false, "mode = stepped inlay\ncut depth = 4\ninlay step depth = 1.5\ninlay step width = 0.5\n", 0, 0,
     2},
    {"inlay_pocket", true, "Letter", Kind::Profile, L"End Mill (3 mm)", nullptr,
     [](uiProfileFormFields& f) { f.cutDepth = 3; }, {}, {}, 0, 0, false, "mode = inlay pocket\ncut depth = 3\n", 0, 0,
     3},
};

TEST_P(TwoRoadsInlay, TheInlayModesWriteTheSameGCodeAndNameThroughTheFormAndTheJobFile)
{
    const Case& c = GetParam();
    const std::string runner = BothRoads(c);
    // The name the mode's form proposes goes into the G-code's comments.
    const char* names[] = {"", "Inlay Profile 1", "Stepped Inlay Profile 1", "Inlay Pocket Profile 1"};
    EXPECT_NE(runner.find(names[c.profileMode]), std::string::npos) << runner.substr(0, 400);
}

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(Jobs, TwoRoads, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Modes, TwoRoadsInlay, ::testing::ValuesIn(kInlayCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The person's own tool database, as the window program keeps it: the starter tools with End Mill
// (6 mm) edited to 1.5 mm passes at F800, and a tool of their own. The forms are given these tools
// by the tool database dialog; the job file names them and the runner finds them in the same file.
class TwoRoadsOwnTools : public TwoRoads {
protected:
    void SetUp() override
    {
        TwoRoads::SetUp();
        m_ownTools = mcMakeStarterTools();
        for (std::unique_ptr<mcTool>& tool : m_ownTools)
            if (tool && tool->GetName() == L"End Mill (6 mm)") {
                tool->GetToolData().SetStepdown(1.5f);
                tool->GetToolData().SetFeedRate(800);
            }
        mcToolData data;
        data.SetInMM(true);
        data.SetToolDia(5);
        data.SetStepdown(2);
        data.SetStepover(2);
        data.SetFeedRate(1000);
        data.SetPlungeRate(300);
        data.SetRateUnits(mcRateMmPerMin);
        data.SetSpindleSpeed(16000);
        data.SetToolNumber(9);
        m_ownTools.push_back(std::make_unique<mcEndMillTool>(data));
        m_ownTools.back()->SetName(L"My 5 mm cutter");
        // The runner reads the database where the window program keeps it, under its data folder.
        const fs::path home = folder.Path() / "data";
        m_dataHome.emplace("XDG_DATA_HOME", home.string());
        const fs::path database = home / "Bramlex" / utWideToUtf8(GetApplicationTitle()) /
                                  utWideToUtf8(utVersionFolderName(GetProgramVersionNumber())) / "ToolDatabase" /
                                  "tools.tool_db";
        fs::create_directories(database.parent_path());
        ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(m_ownTools, utWidePath(database)));
    }
    void TearDown() override
    {
        m_dataHome.reset();
        TwoRoads::TearDown();
    }

private:
    std::optional<utScopedEnv> m_dataHome;
};

TEST_P(TwoRoadsOwnTools, TheFormsAndTheJobFileCutWithThePersonsTools)
{
    const Case& c = GetParam();
    const std::string runner = ThroughBothRoads(c, std::string(c.name) + ".ngc");
    // Cut with the person's tool, not the starter's: its feed, its passes, its number.
    EXPECT_NE(runner.find(c.passes > 0 ? "F800" : "T9"), std::string::npos) << runner.substr(0, 400);
    if (c.passes > 0) {
        EXPECT_EQ(static_cast<int>(CutDepths(runner).size()), c.passes);
    }
}

const Case kOwnTools[] = {
    {"edited_end_mill", true, "Outline", Kind::Profile, L"End Mill (6 mm)", nullptr,
     [](uiProfileFormFields& f) {
         f.cutDepth = 18;
         f.profileType = 0;
     },
     {}, {}, 0, 0, false, "cut depth = 18\nside = outside\n", 12},
    {"own_tool_pocket", true, "Letter", Kind::Pocket, L"My 5 mm cutter", nullptr, {},
     [](PocketFormValues& v) { v.cutDepth = 3; }, {}, 0, 0, false, "cut depth = 3\n"},
    {"own_tool_inch", false, "Outline", Kind::Profile, L"My 5 mm cutter", nullptr,
     [](uiProfileFormFields& f) {
         f.cutDepth = 0.25;
         f.profileType = 1;
     },
     {}, {}, 0, 0, false, "cut depth = 0.25\nside = inside\n"},
};

INSTANTIATE_TEST_SUITE_P(Jobs, TwoRoadsOwnTools, ::testing::ValuesIn(kOwnTools),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The person's database after an Import of a file holding a tool of the same name and number as one
// of theirs ("Down-Cut Fräser 1/8 in", T18; theirs feeds at F450, the imported one at F990), done
// as the tool database dialog does it: no two tools of one name are left, and the job file's name
// is the person's own tool on both roads (the imported one under its new name).
class TwoRoadsImportedTools : public TwoRoadsOwnTools {
protected:
    static std::unique_ptr<mcTool> Fraeser(double feed)
    {
        mcToolData data;
        data.SetInMM(true);
        data.SetToolDia(3.175);
        data.SetStepdown(1.5);
        data.SetStepover(1.2);
        data.SetFeedRate(feed);
        data.SetPlungeRate(300);
        data.SetRateUnits(mcRateMmPerMin);
        data.SetSpindleSpeed(18000);
        data.SetToolNumber(18);
        auto tool = std::make_unique<mcEndMillTool>(data);
        tool->SetName(L"Down-Cut Fr\u00e4ser 1/8 in");
        return tool;
    }
    void SetUp() override
    {
        TwoRoadsOwnTools::SetUp();
        m_ownTools.push_back(Fraeser(450));
        mcToolListModel model(std::move(m_ownTools));
        mcToolList imported;
        imported.push_back(Fraeser(990));
        const auto renamed = model.GiveFreeNamesAndNumbers(imported);
        ASSERT_EQ(renamed.size(), 1u);
        ASSERT_GE(model.Insert(std::move(imported), nullptr, false), 0);
        m_ownTools = std::move(model.Entries());
        ASSERT_EQ(mcToolListModel::ToolsNamed(m_ownTools, L"DOWN-CUT FRA\u0308SER 1/8 IN").size(), 1u);
        const fs::path database = folder.Path() / "data" / "Bramlex" / utWideToUtf8(GetApplicationTitle()) /
                                  utWideToUtf8(utVersionFolderName(GetProgramVersionNumber())) / "ToolDatabase" /
                                  "tools.tool_db";
        ASSERT_TRUE(mcToolDatabaseFile::WriteToolFile(m_ownTools, utWidePath(database)));
    }
};

TEST_P(TwoRoadsImportedTools, TheFormsAndTheJobFileCutWithTheToolOfThatName)
{
    const Case& c = GetParam();
    const std::string runner = ThroughBothRoads(c, std::string(c.name) + ".ngc");
    const bool own = std::wstring(c.tool).back() != L'2';
    EXPECT_NE(runner.find(own ? "T18 M6" : "T19 M6"), std::string::npos) << runner.substr(0, 400);
    EXPECT_NE(runner.find(own ? "F450" : "F990"), std::string::npos) << runner.substr(0, 400);
}

const Case kImportedTools[] = {
    {"imported_clash_own", true, "Letter", Kind::Pocket, L"Down-Cut Fr\u00e4ser 1/8 in", nullptr, {},
     [](PocketFormValues& v) { v.cutDepth = 3; }, {}, 0, 0, false, "cut depth = 3\n"},
    {"imported_clash_imported", true, "Letter", Kind::Pocket, L"Down-Cut Fr\u00e4ser 1/8 in 2", nullptr, {},
     [](PocketFormValues& v) { v.cutDepth = 3; }, {}, 0, 0, false, "cut depth = 3\n"},
};

INSTANTIATE_TEST_SUITE_P(Jobs, TwoRoadsImportedTools, ::testing::ValuesIn(kImportedTools),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Names beyond ASCII everywhere, in the C locale: the drawing, the job file, the output and the
// folder given with -o. The runner keeps every name as the bytes it was given.
class TwoRoadsNames : public TwoRoads {};

TEST_P(TwoRoadsNames, TheFormsAndTheJobFileWriteTheSameGCodeUnderAnyName)
{
    const Case& c = GetParam();
    const utScopedEnv plain("LC_ALL", "C");
    m_drawing = folder.Path() / "Schild-M\u00fcller.dxf";
    fs::copy_file(kSign, m_drawing);
    m_jobName = "schild_\u00fc.job";
    m_outFolder = "ausgabe_\u00e4";
    EXPECT_FALSE(ThroughBothRoads(c, "Au\u00dfenkontur.ngc").empty());
}

INSTANTIATE_TEST_SUITE_P(Jobs, TwoRoadsNames, ::testing::Values(kCases[3]),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace TwoRoads_test
