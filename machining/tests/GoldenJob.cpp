/*
 * Turns a text job file into toolpaths without any window. ReadJob parses the file into a Job and
 * checks its form. BuildJob then sets the material, reads the drawing and builds the operations in
 * file order. For each operation, the records write their defaults into one parameter object, the
 * file's settings replace them by key name, and the records read the result back. Failures come
 * back as false with a message that gains context on its way up, so a stored key with a bad name
 * or value is reported by BuildJob, not by ReadJob.
 */
#include "machining/tests/GoldenJob.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <sstream>

#include "machining/tests/HeadlessRoad.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcTool.h"
#include "util/utAppServices.h"
#include "util/utParameter.h"
#include "util/utParameterObject.h"
#include "util/utStringConv.h"

namespace golden_job {
namespace {

// Strips the carriage return too, so a file with Windows line endings reads the same where the
// stream does not translate them. Text of blanks alone gives an empty string.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The whole text must be the number: "6" passes, while "6 mm", "+6" and empty text fail.
// from_chars ignores the locale, so the decimal sign is a point on every machine. Trailing text
// fails only after value has been written, so use value only on true.
bool ToDouble(const std::string& text, double& value)
{
    const char* end = text.data() + text.size();
    auto [at, failed] = std::from_chars(text.data(), end, value);
    return failed == std::errc() && at == end;
}

bool ToInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    auto [at, failed] = std::from_chars(text.data(), end, value);
    return failed == std::errc() && at == end;
}

// The records of an operation written into one object, so that a stored key can be set by its
// name whatever record it belongs to.
struct Keys : utParameterObject {
    // Each setting given the type its key has in the object; false with the first that does not fit.
    bool Apply(const std::vector<Setting>& settings, std::string& error)
    {
        for (const Setting& setting : settings) {
            utParameter* found = nullptr;
            const std::wstring name = utUtf8ToWide(setting.key);
            // Names match without regard to case and the first match ends the search. The setters
            // below are given the object's own spelling, not the job file's.
            for (size_t i = 0; i < m_parameters.GetCount() && !found; ++i)
                if (utSameTextNoCase(m_parameters.GetAt(i)->GetName(), name))
                    found = m_parameters.GetAt(i);
            const std::string where = "line " + std::to_string(setting.line) + ": ";
            if (!found) {
                error = where + "the operation stores no key \"" + setting.key + "\"";
                return false;
            }
            double number = 0.0;
            int whole = 0;
            switch (found->GetType()) {
            case utParamDouble:
                if (!ToDouble(setting.value, number))
                    return error = where + setting.key + " takes a number", false;
                SetDouble(found->GetName(), number);
                break;
            case utParamInt:
            case utParamBool:
                // A bool is written as a whole number: 0 is false and any other value true. The
                // words "true" and "false" are refused.
                if (!ToInt(setting.value, whole))
                    return error = where + setting.key + " takes a whole number", false;
                if (found->GetType() == utParamInt)
                    SetInt(found->GetName(), whole);
                else
                    SetBool(found->GetName(), whole != 0);
                break;
            case utParamString:
                SetString(found->GetName(), utUtf8ToWide(setting.value));
                break;
            default:
                return error = where + setting.key + " cannot be set from a job file", false;
            }
        }
        return true;
    }
};

// The records written into one object, the job's settings put over them and the records read back.
template <class... Records>
bool Settle(const std::vector<Setting>& settings, std::string& error, Records&... records)
{
    // The order matters: the records must write first, because Apply takes both the known names
    // and their types from what they wrote. When Apply fails, the records are not read back and
    // keep the values they came with.
    Keys keys;
    (records.WriteParameters(&keys), ...);
    if (!keys.Apply(settings, error))
        return false;
    (records.ReadParameters(&keys), ...);
    return true;
}

std::unique_ptr<mcTool> ToolOf(const Operation& operation, std::string& error)
{
    std::unique_ptr<mcTool> tool = headless_road::StarterTool(operation.tool);
    if (!tool) {
        error = "no starter tool is named \"" + utWideToUtf8(operation.tool) + "\"";
        return nullptr;
    }
    // Zero, the value of an operation that names no stepdown or stepover, leaves the tool as the
    // database gives it.
    if (operation.stepdown > 0.0)
        tool->GetToolData().SetStepdown(operation.stepdown);
    if (operation.stepover > 0.0)
        tool->GetToolData().SetStepover(operation.stepover);
    return tool;
}

// Lets a builder call end in "|| Failed(why, error)": on success the right side is not evaluated
// and error stays untouched; on failure the wide text is converted and the whole expression is
// false.
bool Failed(const std::wstring& why, std::string& error)
{
    error = utWideToUtf8(why);
    return false;
}

bool BuildOperation(const headless_road::Drawing& drawing, const Operation& operation, std::string& error)
{
    std::unique_ptr<mcTool> tool = ToolOf(operation, error);
    if (!tool)
        return false;
    mcToolpathPosData position;
    position.CheckValues();
    std::wstring why;
    if (operation.kind == "profile") {
        ProfileRecords records;
        if (!Settle(operation.settings, error, records.record, records.tabs, records.ramping, records.leads,
                    records.sequencing))
            return false;
        // The passes as the form calculates them from the cut depth and the tool's stepdown.
        records.depths.CalculatePasses(records.record.m_cutDepth, tool->GetToolData().GetStepdown());
        records.depths.m_calculated = true;
        return headless_road::BuildProfile(drawing, operation.layer, records, *tool, position, operation.tabsPerVector,
                                           true, why) ||
               Failed(why, error);
    }
    if (operation.kind == "pocket") {
        PocketRecords records;
        if (!Settle(operation.settings, error, records.record, records.sequencing))
            return false;
        return headless_road::BuildPocket(drawing, operation.layer, records, *tool, position, why) || Failed(why, error);
    }
    // Whatever is neither a profile nor a pocket is drilled, which relies on ReadJob admitting
    // only the three kinds.
    mcDrillParameterData record;
    mcSequencingData sequencing;
    if (!Settle(operation.settings, error, record, sequencing))
        return false;
    return headless_road::BuildDrilling(drawing, operation.layer, record, sequencing, *tool, position, why) ||
           Failed(why, error);
}

}  // namespace

// A "#" counts only as the first character after trimming; later in a line it is part of the name.
// A file that cannot be opened gives an empty list.
std::vector<std::string> ReadCaseList(const std::filesystem::path& file)
{
    std::vector<std::string> names;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty() && line[0] != '#')
            names.push_back(line);
    }
    return names;
}

bool ReadJob(const std::filesystem::path& jobFile, Job& job, std::string& error)
{
    std::ifstream in(jobFile);
    if (!in)
        return error = "cannot read " + jobFile.string(), false;
    // Clears whatever the caller's job held. A later failure leaves it partly filled, so it is
    // usable only on true.
    job = Job{};
    job.folder = jobFile.parent_path();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so that messages give the line an
        // editor shows.
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = jobFile.filename().string() + " line " + std::to_string(number) + ": ";
        if (line.front() == '[' && line.back() == ']') {
            Operation operation;
            // Drops the two brackets: "[profile]" has 9 characters, and the 7 from index 1 are
            // kept. Blanks inside the brackets are not trimmed, so "[ profile ]" is refused.
            operation.kind = line.substr(1, line.size() - 2);
            if (operation.kind != "profile" && operation.kind != "pocket" && operation.kind != "drilling")
                return error = where + "no operation is called " + operation.kind, false;
            job.operations.push_back(std::move(operation));
            continue;
        }
        // Splits at the first equals sign, so a value may contain others.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return error = where + "not a \"key = value\" line", false;
        const std::string key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
        // Position decides what a key means: before the first bracketed line it describes the job,
        // afterwards the latest operation.
        if (job.operations.empty()) {
            if (key == "drawing") {
                job.drawing = value;
            } else if (key == "units") {
                if (value != "mm" && value != "inch")
                    return error = where + "units are mm or inch", false;
                job.metric = value == "mm";
            } else if (key == "material") {
                std::istringstream sizes(value);
                std::string w, h, t;
                sizes >> w >> h >> t;
                if (!ToDouble(w, job.width) || !ToDouble(h, job.height) || !ToDouble(t, job.thickness))
                    return error = where + "the material is its width, height and thickness", false;
            } else if (key == "post") {
                job.post = utUtf8ToWide(value);
            } else {
                return error = where + "the job has no setting " + key, false;
            }
            continue;
        }
        Operation& operation = job.operations.back();
        if (key == "layer") {
            operation.layer = utUtf8ToWide(value);
        } else if (key == "output") {
            operation.output = value;
        } else if (key == "tool") {
            operation.tool = utUtf8ToWide(value);
        } else if (key == "tool stepdown" || key == "tool stepover") {
            if (!ToDouble(value, key == "tool stepdown" ? operation.stepdown : operation.stepover))
                return error = where + key + " takes a number", false;
        } else if (key == "tabs per vector" && operation.kind == "profile") {
            if (!ToInt(value, operation.tabsPerVector))
                return error = where + key + " takes a whole number", false;
        } else {
            // The key cannot be judged here, as the names are known only once the records exist.
            // The line number travels with it for Apply's message.
            operation.settings.push_back({key, value, number});
        }
    }
    // Checked after the last line because keys may come in any order. A thickness of 0 is the
    // default and so also means that no material line was given; units may be left out and stay
    // mm.
    if (job.drawing.empty() || job.post.empty() || job.thickness <= 0.0)
        return error = jobFile.string() + ": a job names its drawing, material and post", false;
    for (const Operation& operation : job.operations)
        if (operation.layer.empty() || operation.output.empty() || operation.tool.empty())
            return error = jobFile.string() + ": each operation names its layer, output and tool", false;
    return true;
}

bool BuildJob(const Job& job, std::string& error)
{
    // Comes before the operations because the starter tools are handed out in the job's units. The
    // shared material block stays changed after the call, whether it succeeds or not.
    if (!GetJobMaterialBlock().Define(job.metric, job.width, job.height, job.thickness, mcMaterialBlock::XYBottomLeft,
                                      {0, 0}, mcMaterialBlock::ZSurface))
        return error = "the material cannot be made", false;
    headless_road::Drawing drawing;
    std::wstring why;
    if (!drawing.Read((job.folder / job.drawing).string(), job.metric, why))
        return Failed(why, error);
    // Stops at the first failure. Operations built before it are not taken back out of the
    // toolpath manager here.
    for (const Operation& operation : job.operations)
        if (!BuildOperation(drawing, operation, error)) {
            error = operation.kind + " on " + utWideToUtf8(operation.layer) + ": " + error;
            return false;
        }
    return true;
}

}  // namespace golden_job
