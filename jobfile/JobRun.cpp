/*
 * Turns a parsed job into toolpaths, G-code and a readable summary without opening a window.
 * BuildJob first hands the job's units to the application services, then BuildOperations reads the
 * drawing and goes through the operations in order: contours from the layer, tools from the tool
 * list, toolpaths from the kind's build function, stopping at the first failure. The result goes
 * to SaveGCode, which writes through a post, and to DescribeBuiltJob, which words it for a person.
 * The units, the string source and the post scanner are shared by the whole program, so two jobs
 * cannot be built side by side.
 */
#include "jobfile/JobRun.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "geometry/vdContourGroup.h"
#include "jobfile/JobDrawingChecks.h"
#include "jobfile/JobKinds.h"
#include "machining/BuildRules.h"
#include "machining/FormChecks.h"
#include "machining/MachiningTime.h"
#include "platform/CompoundFile.h"
#include "post/mcMachineFileWriter.h"
#include "post/mcPostProcessorScanner.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcBallNoseTool.h"
#include "tools/mcDrillTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcMachineList.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcStarterTools.h"
#include "tools/mcToolListModel.h"
#include "util/utAppDataFolder.h"
#include "util/utAppServices.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"
#include "util/utNumberFormat.h"
#include "util/utProfile.h"
#include "util/utSettingsStore.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"

namespace jobfile {
namespace {
namespace fs = std::filesystem;

// A tool of a kind and diameter, with the cutting data the starter tools of that size have: a
// stepdown of half the diameter, 40 % stepover, feeds for soft wood.
std::unique_ptr<mcTool> ToolBySize(const std::string& kind, double diameter, bool metric)
{
    // For "end mill 6" in a metric job this gives a stepdown of 3, a stepover of 2.4, a feed of
    // 1500 and a plunge of 500 mm/min. In an inch job a 0.25 tool gets 0.125 and 0.1, at 60 and 20
    // inches a minute.
    mcToolData data;
    data.SetInMM(metric);
    data.SetToolDia(diameter);
    data.SetStepdown(diameter / 2);
    data.SetStepover(diameter * 0.4);
    data.SetFeedRate(metric ? 1500 : 60);
    data.SetPlungeRate(metric ? 500 : 20);
    data.SetRateUnits(metric ? mcRateMmPerMin : mcRateInchPerMin);
    data.SetSpindleSpeed(18000);
    data.SetToolNumber(1);
    std::unique_ptr<mcTool> tool;
    // Whatever is neither a ball nose nor a drill becomes an end mill, so a further kind needs a
    // branch of its own here.
    if (kind == "ball nose")
        tool = std::make_unique<mcBallNoseTool>(data);
    else if (kind == "drill") {
        // A drill has no sideways feed. The rate is cleared before the tool is constructed from
        // the data; the plunge rate stays.
        data.SetFeedRate(0);
        tool = std::make_unique<mcDrillTool>(data, 118.0);
    } else
        tool = std::make_unique<mcEndMillTool>(data);
    char name[64];
    // %g drops trailing zeros, so a diameter of 6.0 reads "end mill 6 mm". A longer text would be
    // cut to the buffer, still terminated.
    std::snprintf(name, sizeof name, "%s %g %s", kind.c_str(), diameter, metric ? "mm" : "inch");
    tool->SetName(utUtf8ToWide(name));
    return tool;
}

// Finds or makes the tool of an operation, then lays the job's own cutting values over it. Returns
// null with error set when the name is ambiguous, unknown without a kind and diameter to fall back
// on, or the tool is too large to model.
std::unique_ptr<mcTool> ToolOf(const Job& job, const Operation& operation, const mcToolList& tools,
                               std::string& error)
{
    // The database's tool of that name first: "V-Bit 60" or "Laser 3" is never an end mill.
    std::string twoTools;
    // FindTool hands back a copy, so the job's values set on it further down do not leak into the
    // list that the next operations search.
    std::unique_ptr<mcTool> tool = FindTool(tools, operation.tool, &twoTools);
    // An ambiguous name also comes back as null, so this test has to precede the fallback by kind
    // and diameter, which would otherwise hide the ambiguity behind a made-up tool.
    if (!twoTools.empty())
        return error = job.Where(operation.toolLine) + "the tool database has more than one tool named \"" +
                       Shown(utWideToUtf8(operation.tool)) + "\": " + twoTools +
                       "; give each a name of its own in the Tool Database",
               nullptr;
    if (!tool && !operation.toolKind.empty())
        tool = ToolBySize(operation.toolKind, operation.toolDiameter, job.metric);
    if (!tool) {
        error = job.Where(operation.toolLine) + "the tool database has no tool named \"" +
                Shown(utWideToUtf8(operation.tool)) + "\" (or give its kind and diameter: end mill 6)";
        return nullptr;
    }
    // A tool's shape is sampled finely along its whole height: one too large for those tables
    // has no shape, and every toolpath and G-code writer would drop it.
    if (!tool->CanBeModelled())
        return error = job.Where(operation.toolLine) + "the tool \"" + Shown(utWideToUtf8(tool->GetName())) +
                       "\" is too large for the program to model (a diameter of " +
                       utReadableNumber(tool->GetToolData().GetToolDia()) +
                       (tool->IsMetric() ? " mm" : " inches") + "): give a smaller tool",
               nullptr;
    // The job file's numbers are in the job's units, whatever the tool's own. Whether the form would
    // take the tool so is its build's check.
    SetToolValuesInJobUnits(tool->GetToolData(), job.metric, operation.stepdown, operation.stepover,
                            operation.feedRate, operation.plungeRate);
    return tool;
}

// The machining time settings the person keeps in the window program's Machining time, read
// from its settings file (never written: the runner keeps no settings of its own), and where they
// came from: the file, or the defaults when there is none.
struct TimeSettings {
    mcSummarySettings settings;
    std::string from;
};

TimeSettings ReadTimeSettings()
{
    const std::wstring path = utProfilePathOf(utApplicationProfileName());
    utSettingsFileReader file(path);
    const std::string shown = Shown(utWideToUtf8(path), 1000);  // a folder's control bytes never reach the terminal
    TimeSettings read;
    // Without a file that reads, settings keeps its default values and only the wording of from
    // differs, so the estimate can go on in all three states.
    switch (file.GetState()) {
    case utSettingsFileReader::State::Read:
        read.settings = ReadSummarySettings(utSettingsReader(file));
        read.from = "the settings of " + shown;
        break;
    case utSettingsFileReader::State::Unreadable:
        read.from = "defaults, as " + shown + " cannot be read";
        break;
    case utSettingsFileReader::State::Missing: read.from = "defaults"; break;
    }
    return read;
}

std::string RapidRateText(const mcSummarySettings& settings)
{
    // The index is the rapidUnits code of the settings, so the order must follow those codes: 3
    // reads "in/s".
    static const char* const units[] = {"mm/s", "mm/min", "m/min", "in/s", "in/min", "ft/min"};
    // Written as a negated comparison so that a NaN rate lands here too, along with zero and
    // negative ones.
    if (!(settings.rapidRate > 0.0))
        return "50 mm/s";  // what the estimate takes for no rapid rate
    // A code outside 0 to 5 would index past the table; it is shown as mm/s instead.
    const int code = settings.rapidUnits >= 0 && settings.rapidUnits <= 5 ? settings.rapidUnits : 0;
    return utReadableNumber(settings.rapidRate) + " " + units[code];
}

std::string TimeText(int seconds)
{
    return utWideToUtf8(utFormatSeconds(seconds));
}

// A read-out as a person reads it; what rounding leaves of 0 shows as 0.
std::string Number(double value)
{
    // The replacement is a positive zero, so -1e-12 loses its sign as well as its digits.
    return utReadableNumber(std::abs(value) < 1e-9 ? 0.0 : value);
}

}  // namespace

// Reads the text table out of the zipped language bundle and installs it as the program's string
// source. When the entry cannot be read it returns before installing anything, so a source set
// earlier stays in force.
bool LoadProgramStrings()
{
    class Table : public utStringSource {
    public:
        explicit Table(std::map<unsigned, std::wstring> strings) : m_strings(std::move(strings)) {}
        bool Find(unsigned id, std::wstring& text) const override
        {
            // An unknown id leaves text as the caller passed it; the return value alone tells the
            // difference.
            const auto found = m_strings.find(id);
            if (found == m_strings.end())
                return false;
            text = found->second;
            return true;
        }

    private:
        std::map<unsigned, std::wstring> m_strings;
    };
    std::string table;
    if (!ReadZipEntry(utNativePath(GetProgramFolder() + L"Language/ENU/Resources_ENU.zres"), "strings.txt", table))
        return false;
    // The table is handed over as a shared pointer because lookups go on long after this function
    // has returned.
    utSetStringSource(std::make_shared<Table>(utParseStringTable(table)));
    return true;
}

std::vector<std::wstring> ToolDatabaseFiles()
{
    // The window program's database first; the installed starter database stands in for it
    // until the window program has put a copy in the user's folder.
    return {mcUserToolDatabasePath(), GetProgramFolder() + L"ToolDatabase/tools.tool_db"};
}

// Takes the first file that reads completely and holds at least one tool. A file that is missing,
// read in part or empty is passed over for the next one, and the built-in starter tools are the
// last resort, so a caller gets a list without any error to handle.
mcToolList LoadToolDatabase()
{
    mcToolList tools;
    for (const std::wstring& path : ToolDatabaseFiles()) {
        // With an error code exists() does not throw; a path that cannot be examined counts as
        // missing.
        std::error_code failed;
        if (!fs::exists(utFsPath(path), failed))
            continue;
        // A new list for each file, so tools from an incomplete read do not mix with those of the
        // next file.
        mcToolList read;
        if (mcToolDatabaseFile::ReadToolFile(read, path) == mcToolFileRead::Complete && !read.empty())
            return read;
    }
    return mcMakeStarterTools();
}

// Gives a tool only when exactly one has the name. The caller tells "none" from "several" by
// twoTools, which is written only for several, so it must be empty on the way in.
std::unique_ptr<mcTool> FindTool(const mcToolList& tools, const std::wstring& name, std::string* twoTools)
{
    const std::vector<const mcTool*> named = mcToolListModel::ToolsNamed(tools, name);
    if (named.size() == 1)
        return named.front()->Clone(named.front()->IsMetric());
    if (named.size() > 1 && twoTools) {
        // Each as the tool database dialog shows it: its name, number and group.
        twoTools->clear();
        // Names are joined as a sentence would: two as "x and y", three as "x, y and z". Number
        // and group are added since the names themselves may look alike.
        for (size_t i = 0; i < named.size(); ++i) {
            const std::wstring group = named[i]->GetToolData().GetGroupPath();
            *twoTools += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + std::string("\"") +
                         Shown(utWideToUtf8(named[i]->GetName())) + "\" (T" +
                         std::to_string(named[i]->GetToolData().GetToolNumber()) +
                         (group.empty() ? std::string() : ", in " + Shown(utWideToUtf8(group))) + ")";
        }
    }
    return nullptr;
}

fs::path PostFolder()
{
    const fs::path user = utFsPath(utGetPostProcessorFolder());
    std::error_code failed;
    // One file ending in ".pp" is enough to choose the user's folder, whether or not it is a valid
    // post, and the shipped folder is then not looked at. If the user's folder cannot be opened,
    // the error code form yields an end iterator, the loop does not run and the shipped folder is
    // used.
    for (const fs::directory_entry& entry : fs::directory_iterator(user, failed))
        if (entry.path().extension() == ".pp")
            return user;
    return utFsPath(GetProgramFolder() + L"PostP");
}

// Points the program's one scanner at the folder and scans it again, then returns a copy of its
// list. The scanner keeps the folder and the result, which is what LeftOutPosts reads afterwards.
std::vector<mcPostPInfo> ScanPosts(const fs::path& folder)
{
    mcGetPostProcessorScanner().SetFolder(utWidePath(folder));
    mcGetPostProcessorScanner().Scan();
    std::vector<mcPostPInfo> posts;
    mcGetPostProcessorScanner().CopyPostList(posts);
    return posts;
}

// Does no scan itself: it tells what the scanner holds from the latest one, so ScanPosts or
// FindPost must have run on the wanted folder first.
std::vector<std::string> LeftOutPosts(const std::wstring& name)
{
    std::vector<std::string> lines;
    for (const mcPostProcessorScanner::LeftOut& post : mcGetPostProcessorScanner().CopyLeftOut())
        if (name.empty() || post.name == name)
            lines.push_back(utWideToUtf8(post.path) +
                            (post.name.empty() ? std::string() : " (post \"" + utWideToUtf8(post.name) + "\")") + " " +
                            utWideToUtf8(post.reason));
    return lines;
}

// Scans the folder anew at each call, so a caller looking up several names does better with one
// ScanPosts. The name must match exactly, case included, unlike tool names. Without a match post
// is left unchanged.
bool FindPost(const fs::path& folder, const std::wstring& name, mcPostPInfo& post)
{
    for (const mcPostPInfo& found : ScanPosts(folder))
        if (found.name == name) {
            post = found;
            return true;
        }
    return false;
}

namespace {
// Builds the operations one after another into built, with an entry per operation. At a failure it
// sets error and returns at once, leaving the operations already finished in built.
bool BuildOperations(const Job& job, const BuildOptions& options, BuiltJob& built, std::vector<std::string>& notices,
                     std::string& error)
{
    // Names are proposed as in a new job of the windows: each kind counts from 1, past the names
    // the job's toolpaths already have.
    ToolpathNameCounters names;
    // Looks at built by reference, so it sees the toolpaths of the operations finished so far.
    // Those of the operation being built are added only after its builder returns.
    const std::function<bool(const std::wstring&)> nameUsed = [&built](const std::wstring& name) {
        for (const Toolpaths& toolpaths : built)
            for (const std::unique_ptr<mcToolpath>& toolpath : toolpaths)
                if (utSameName(toolpath->GetName(), name))
                    return true;
        return false;
    };
    MachiningContext context;
    context.material = job.material;
    context.metric = job.metric;
    context.unitLabel = job.metric ? L"mm" : L"inches";
    Drawing drawing;
    std::wstring why;
    // If the job gives an absolute path for the drawing, the / operator drops the job's folder and
    // uses that path alone.
    const fs::path drawingPath = job.folder / job.drawing;
    if (!drawing.Read(drawingPath, job.metric, why))
        return error = job.Where(job.drawingLine) + "the drawing " + Shown(job.drawing) + " does not read: " +
                       (why.empty() ? std::string("no such file or not a DXF drawing") : utWideToUtf8(why)),
               false;
    // Geometry outside the material is worth telling but does not stop the build, so it goes to
    // notices rather than error.
    if (std::string outside = DrawingOutsideMaterialNotice(job, drawing); !outside.empty())
        notices.push_back(std::move(outside));
    // Loaded once for the whole job, and skipped when the caller brings a list. own has to stay in
    // scope for the loop, as tools may refer to it.
    const mcToolList own = options.tools ? mcToolList{} : LoadToolDatabase();
    const mcToolList& tools = options.tools ? *options.tools : own;
    for (size_t i = 0; i < job.operations.size(); ++i) {
        const Operation& operation = job.operations[i];
        if (options.progress)
            options.progress(i, operation);
        const JobKind& kind = JobKindOf(operation.kind->kind);
        // Wording for messages only; the contours are looked up by operation.layer itself.
        const std::string layer = operation.allLayers ? std::string("all layers") : Shown(utWideToUtf8(operation.layer));
        if (!operation.allLayers) {
            // Layers are named as tools are: a name two of the drawing's layers read as is
            // refused, naming both, rather than taken as the first.
            const std::vector<std::wstring> named = drawing.LayersNamed(operation.layer);
            if (named.size() > 1) {
                std::string both;
                for (size_t k = 0; k < named.size(); ++k)
                    both += std::string(k == 0 ? "" : k + 1 == named.size() ? " and " : ", ") + "\"" +
                            Shown(utWideToUtf8(named[k])) + "\"";
                return error = job.Where(operation.layerLine) + "the drawing has more than one layer named \"" +
                               Shown(utWideToUtf8(operation.layer)) + "\": " + both +
                               "; give each a name of its own in the drawing",
                       false;
            }
        }
        std::unique_ptr<vdContourGroup> vectors = drawing.Contours(operation.layer);
        // Null means that the drawing has no such layer, an empty group that the layer is there
        // with nothing on it. The message below words the two apart.
        if (!vectors || vectors->IsEmpty()) {
            // Each name as the job file's texts are shown, and a drawing of many layers cut short.
            constexpr size_t kMostLayersShown = 20;
            const std::vector<std::wstring> layers = drawing.Layers();
            std::string names;
            // With 25 layers the first 20 are named, followed by "and 5 more".
            for (size_t k = 0; k < layers.size() && k < kMostLayersShown; ++k)
                names += (names.empty() ? "" : ", ") + Shown(utWideToUtf8(layers[k]), 40);
            if (layers.size() > kMostLayersShown)
                names += " and " + std::to_string(layers.size() - kMostLayersShown) + " more";
            return error = job.Where(operation.layerLine) + (vectors ? "the layer " + layer + " holds nothing"
                                                                     : "the drawing has no layer " + layer) +
                           " (its layers: " + (names.empty() ? "none" : names) + ")",
                   false;
        }
        std::unique_ptr<mcTool> tool = ToolOf(job, operation, tools, error);
        if (!tool)
            return false;
        // Stays null for an operation without a clearance tool, and the builder is then given a
        // null pointer.
        std::unique_ptr<mcTool> second;
        if (!operation.clearanceTool.empty()) {
            // The pocket form's clearance tool comes from the tool database only.
            std::string twoTools;
            second = FindTool(tools, operation.clearanceTool, &twoTools);
            if (!twoTools.empty())
                return error = job.Where(operation.clearanceToolLine) +
                               "the tool database has more than one tool named \"" +
                               Shown(utWideToUtf8(operation.clearanceTool)) + "\": " + twoTools +
                               "; give each a name of its own in the Tool Database",
                       false;
            if (!second)
                return error = job.Where(operation.clearanceToolLine) +
                               "a clearance tool is named as in the tool database, which has no tool named \"" +
                               Shown(utWideToUtf8(operation.clearanceTool)) + "\"",
                       false;
            // The same size limit as in ToolOf, repeated because this tool does not come through
            // there.
            if (!second->CanBeModelled())
                return error = job.Where(operation.clearanceToolLine) + "the tool \"" +
                               Shown(utWideToUtf8(second->GetName())) + "\" is too large for the program to model",
                       false;
            SetToolValuesInJobUnits(second->GetToolData(), job.metric, operation.clearanceStepdown,
                                    operation.clearanceStepover, operation.clearanceFeedRate,
                                    operation.clearancePlungeRate);
        }
        // Made anew for each operation, so nothing a builder changes in it carries over to the
        // next. It points at the job's material rather than at a copy.
        mcToolpathPosData position;
        position.SetMaterial(&job.material);
        position.CheckValues();
        Toolpaths toolpaths;
        std::string failed;
        // release() gives the contours away at the call, so the builder has to take them over even
        // when it fails. A kind without a build function stops the condition before that, and the
        // contours are freed here. The tools and the position live only until the end of this
        // pass: a builder must copy what its toolpaths keep of them.
        if (!kind.build ||
            !kind.build(
                {operation, vectors.release(), *tool, second.get(), position, context, notices, toolpaths, nameUsed,
                 names},
                failed)) {
            // A stored key's mistake names its own line.
            int line = operation.line;
            if (failed.starts_with("line ")) {
                line = std::atoi(failed.c_str() + 5);
                failed = failed.substr(failed.find(": ") + 2);
            }
            error = job.Where(line) + operation.section + " on " + layer + ": " + failed;
            return false;
        }
        // Success without a toolpath counts as a failure; otherwise the operation would silently
        // be absent from the G-code.
        if (toolpaths.empty())
            return error = job.Where(operation.line) + operation.section + " on " + layer + ": no toolpath came out",
                   false;
        // One entry per finished operation keeps built[i] in step with job.operations[i], which
        // OutputNames and DescribeBuiltJob count on. From here nameUsed sees these names too.
        built.push_back(std::move(toolpaths));
    }
    return true;
}
}  // namespace

bool BuildJob(const Job& job, const BuildOptions& options, BuiltJob& built, std::vector<std::string>& notices,
              std::string& error)
{
    // Emptied before anything can fail, so a caller does not find an earlier job's toolpaths after
    // a false return.
    built.clear();
    JobUnitsHost* host = FindAppRole<JobUnitsHost>();
    if (!host)
        return error = job.Where(0) + "the program runs no jobs (its services do not take a job's units)", false;
    // Must come before the build, because toolpath records take their length units from the
    // services and not from the job.
    host->SetJobMetric(job.metric);
    return BuildOperations(job, options, built, notices, error);
}

std::string SaveGCode(const std::vector<mcToolpath*>& toolpaths, const mcPostPInfo& post, const fs::path& path,
                      int* error)
{
    mcMachineFileWriter::Request request;
    request.toolpaths = toolpaths;
    request.path = utWidePath(path);
    mcMachineFileWriter writer(post);
    const mcMachineFileWriter::Result result = writer.Write(request);
    // Set whatever the outcome, before the early return, so that a caller can explain an empty
    // result.
    if (error)
        *error = writer.GetOutputError();
    if (result != mcMachineFileWriter::Result::Written)
        return {};
    // Read back from disk rather than gathered while writing, and in binary mode, so the line ends
    // are returned just as the post wrote them.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> OutputNames(const Job& job, const BuiltJob& built, size_t index, const std::wstring& extension)
{
    std::vector<std::string> names = {job.OutputName(index, extension)};
    // An operation not built yet, or with a single toolpath, has the one name. With a second
    // toolpath "part.nc" is joined by "part_clearance.nc".
    if (index < built.size() && built[index].size() > 1) {
        const fs::path first(names[0]);
        names.push_back(first.stem().string() + "_clearance" + first.extension().string());
    }
    return names;
}

std::vector<std::string> DescribeBuiltJob(const Job& job, const BuiltJob& built)
{
    std::vector<std::string> lines;
    const std::string unit = job.metric ? " mm" : " inch";
    // Read once before the loop, so the lines, the total and the closing text all rest on the same
    // settings.
    const TimeSettings time = ReadTimeSettings();
    int total = 0;
    int count = 0;
    // Bounded by both lists, since a build that failed midway leaves fewer entries than the job
    // has operations.
    for (size_t i = 0; i < built.size() && i < job.operations.size(); ++i) {
        const Operation& operation = job.operations[i];
        for (const std::unique_ptr<mcToolpath>& each : built[i]) {
            mcToolpath& toolpath = *each;
            // Numbers toolpaths, not operations: when the second operation is a pocket with a
            // clearance tool, it takes numbers 2 and 3 after a single toolpath.
            ++count;
            const mcMoveStatistics& stats = toolpath.GetMoveStatistics();
            const geBox2 box = toolpath.GetCutExtents2D();
            const int seconds = EstimateMachiningTime(toolpath, time.settings);
            total = AddMachiningTimes(total, seconds);
            std::string line = std::to_string(count) + ". " + operation.section + " \"" +
                Shown(utWideToUtf8(toolpath.GetName())) + "\" on " +
                (operation.allLayers ? std::string("all layers") : Shown(utWideToUtf8(operation.layer))) + " with " +
                (toolpath.GetTool() ? Shown(utWideToUtf8(toolpath.GetTool()->GetName())) : "no tool") +
                ": down to Z " +
                Number(stats.lowestZ) + unit;
            // A toolpath without cut extents has no corners to print, so the line leaves X and Y
            // out.
            if (!box.IsEmpty())
                line += ", X " + Number(box.minX) + " to " + Number(box.maxX) + ", Y " + Number(box.minY) + " to " +
                    Number(box.maxY);
            line += ", about " + TimeText(seconds);
            lines.push_back(line);
        }
    }
    lines.push_back("the job: " + std::to_string(count) + " toolpaths, about " + TimeText(total) +
                    " (as Machining time estimates it, with " + time.from + ": rapid rate " +
                    RapidRateText(time.settings) + ", scale factor " + utReadableNumber(time.settings.scaleFactor) +
                    ")");
    return lines;
}

}  // namespace jobfile
