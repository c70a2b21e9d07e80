/*
 * Turns a job's text into a Job: settings before the first [section] belong to the job, those
 * after it to the latest operation. ReadJob walks the lines once and stops at the first problem
 * with a message that names the file and, where known, the line. Numbers whose range depends on
 * the units wait in a pending list, because the units may stand further down or come from the
 * drawing. The helpers bring the different spellings of a key to one name, which serves both to
 * find repeated settings and to store them under their toolpath key.
 */
#include "jobfile/JobFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "jobfile/JobDrawingChecks.h"
#include "jobfile/JobKinds.h"
#include "jobfile/JobNumbers.h"
#include "tools/mcValueRanges.h"
#include "toolpath/mcOperationKinds.h"
#include "util/utFileKind.h"
#include "util/utFilePaths.h"
#include "util/utStringConv.h"

namespace jobfile {
namespace {

std::string Trim(const std::string& text)
{
    // The '\r' matters to ReadCaseList, whose getline leaves it on lines that end in CR LF. Once
    // first is found, the search from the back finds at least that same character, so the length
    // is never below 1.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Lower(std::string text)
{
    // Only A to Z change; the bytes of multi-byte UTF-8 letters stay as they are, so such names
    // are compared exactly, whatever the locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The word's place in the list (case ignored), -1 for none.
int WordIndex(const std::string& value, std::initializer_list<const char*> words)
{
    int index = 0;
    for (const char* word : words) {
        // Only the value is lowered, so the words in the list must be written in lower case.
        if (Lower(value) == word)
            return index;
        ++index;
    }
    return -1;
}

// "a, b or c"
std::string Alternatives(const std::vector<std::string>& words)
{
    std::string text;
    // The first word is tested first, so a single word stands alone; two give "a or b", three "a,
    // b or c".
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return text;
}

// The plain names an operation of that kind takes, for a message.
std::string PlainNames(const Operation& operation)
{
    std::vector<std::string> names = {"layer", "tool", "output", "stepdown", "stepover", "feed rate", "plunge rate"};
    if (operation.kind->kind == mcOperationKind::Profile)
        for (const char* name : {"tabs per vector", "passes"})
            names.push_back(name);
    if (operation.kind->kind == mcOperationKind::Pocket)
        for (const char* name : {"clearance tool", "clearance tool stepdown", "clearance tool stepover",
                                 "clearance tool feed rate", "clearance tool plunge rate"})
            names.push_back(name);
    for (const PlainKey& key : JobKindOf(operation.kind->kind).plainKeys)
        names.push_back(key.name);
    return Alternatives(names);
}

// The tool kinds a job file names a tool by its size with.
constexpr std::initializer_list<const char*> kToolKinds = {"end mill", "ball nose", "drill"};

// A tool given as "<kind> <diameter>" ("end mill 6", "drill 0.25"); false, changing nothing, when
// it is not one ("V-Bit 60" names a tool of the database).
bool ToolBySize(const std::string& value, std::string& kind, double& diameter)
{
    // The last space splits the text because a kind can hold a space itself: "end mill 6" gives
    // "end mill" and 6. Both outputs are set only after both halves have passed.
    const size_t space = value.find_last_of(' ');
    double size = 0.0;
    if (space == std::string::npos || !ToDouble(value.substr(space + 1), size))
        return false;
    const std::string named = Lower(Trim(value.substr(0, space)));
    if (WordIndex(named, kToolKinds) < 0)
        return false;
    kind = named;
    diameter = size;
    return true;
}

// The plain key of the kind that a key stands for: the plain key itself, or the one whose stored
// key it is; null for neither.
const PlainKey* PlainKeyOf(const Operation& operation, const std::string& key)
{
    // The stored key is lowered for the comparison but the plain name is not, so the table's plain
    // names must be in lower case to be found.
    const std::string plain = Lower(key);
    for (const PlainKey& p : JobKindOf(operation.kind->kind).plainKeys)
        if (plain == p.name || plain == Lower(p.stored))
            return &p;
    return nullptr;
}

// The name a key is known by for telling it given twice: "tool stepdown" is "stepdown", a stored
// key its plain key's name.
std::string SettingName(const Operation* operation, const std::string& key)
{
    const std::string plain = Lower(key);
    // Dropping the 5 characters of "tool " leaves "stepdown" or "stepover". Below, dropping the 15
    // of "clearance tool " and putting "clearance " in front keeps the clearance tool's steps
    // apart from the main tool's.
    if (plain.starts_with("tool step"))
        return plain.substr(5);
    if (plain.starts_with("clearance tool step"))
        return "clearance " + plain.substr(15);
    if (operation)
        if (const PlainKey* p = PlainKeyOf(*operation, key))
            return p->name;
    return plain;
}

// The clearance tool's value of the operation a job file names so ("stepdown"), null for none.
double* ClearanceValueOf(Operation& operation, const std::string& name)
{
    // The pointer leads into the operation itself: ReadJob writes the value through it, compares
    // its address to learn which step was set, and takes null as a sign that the key is no
    // clearance value.
    if (name == "stepdown")
        return &operation.clearanceStepdown;
    if (name == "stepover")
        return &operation.clearanceStepover;
    if (name == "feed rate")
        return &operation.clearanceFeedRate;
    if (name == "plunge rate")
        return &operation.clearancePlungeRate;
    return nullptr;
}

// A number whose range is checked once the job's units are known.
struct PendingNumber {
    int line = 0;
    std::string key;  // as the person wrote it
    // When this is null the number is not checked at the end of ReadJob.
    const mcValueRange* range = nullptr;
    double value = 0.0;
};

// A plain setting of the operation's kind, or the stored key of one, translated to its stored key
// and value; false with the reason when the value is not one it takes. A number with a range goes
// to pending.
bool Translate(const Operation& operation, const std::string& key, const std::string& value, int line,
               StoredSetting& setting, std::vector<PendingNumber>& pending, std::string& reason)
{
    // The key and value as written are the starting point; the steps below replace them only where
    // the plain setting has a stored form.
    setting.key = key;
    setting.value = value;
    if (const PlainKey* p = PlainKeyOf(operation, key); p && p->words.empty())
        if (const mcValueRange* range = mcValueRanges::Find(p->name)) {
            // The number is parsed for its range check only; setting.value keeps the text the
            // person wrote.
            double number = 0.0;
            if (!ToDouble(value, number)) {
                reason = key + " takes a number";
                return false;
            }
            pending.push_back({line, key, range, number});
        }
    const PlainKey* plain = PlainKeyOf(operation, key);
    if (!plain)
        return true;
    setting.key = plain->stored;
    if (plain->words.empty())
        return true;
    // A stored key takes the values it stands for too ("_ppdUseTabs = 1").
    const bool stored = Lower(key) != plain->name;
    std::vector<std::string> words, values;
    // The stored values count only when the person used the stored key, so a plain key is held to
    // its words. The lists gathered on the way are for the message when nothing fits.
    for (const auto& [word, storedValue] : plain->words) {
        if (Lower(value) == word || (stored && value == storedValue)) {
            setting.value = storedValue;
            return true;
        }
        words.push_back(word);
        values.push_back(storedValue);
    }
    reason = key + " is " + Alternatives(words) + (stored ? " (stored as " + Alternatives(values) + ")" : "");
    return false;
}

// The next line of text from at, without its end (LF, CR LF or CR); false past the last.
bool NextLine(const std::string& text, size_t& at, std::string& line)
{
    if (at >= text.size())
        return false;
    // Without a further line end, find_first_of gives npos and min brings it back to the text's
    // size, so a last line without an end is read too.
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    line.assign(text, at, end - at);
    // CR LF is stepped over as one end: in "a\r\nb" the first line ends at 1 and the next starts
    // at 3. After an unterminated last line, at lands one past the size, which the test at the top
    // allows for. A line end at the very end of the text adds no empty line.
    at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    return true;
}

}  // namespace

std::string Shown(std::string_view text, size_t most)
{
    std::string shown;
    size_t characters = 0;
    // The limit counts characters, not bytes, and a replaced byte counts as one. With most at 3,
    // "abc" comes back whole and "abcd" as "abc...", since the limit is tested only while text is
    // left.
    for (size_t i = 0; i < text.size(); ++characters) {
        if (characters == most)
            return shown + "...";
        const auto byte = static_cast<unsigned char>(text[i]);
        // The length of a well-formed UTF-8 sequence starting here, 0 for none.
        const size_t length = byte < 0x80 ? 1 : (byte & 0xE0) == 0xC0 && byte >= 0xC2 ? 2 : (byte & 0xF0) == 0xE0 ? 3
                                                : (byte & 0xF8) == 0xF0 && byte <= 0xF4                        ? 4
                                                                                                                : 0;
        // The length is compared with the text's size before the following bytes are read, so a
        // sequence cut off by the end becomes '?' without reading past it. Each following byte
        // must have the form 10xxxxxx.
        bool whole = length > 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        // Only one byte is skipped after a '?', so a good character right after a bad byte is
        // still shown. Control characters, a tab among them, are replaced as well, which keeps a
        // message on one line.
        if (!whole || byte < 0x20 || byte == 0x7F) {
            shown += '?';
            ++i;
            continue;
        }
        shown.append(text.substr(i, length));
        i += length;
    }
    return shown;
}

std::string Job::Where(int line) const
{
    return file.string() + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
}

std::string Job::OutputName(size_t index, const std::wstring& extension) const
{
    // An output the job names is used as it stands, without adding the extension. Otherwise the
    // name is built from the job file's stem and the index counted from 1: for part.job, index 0
    // gives "part_1.nc" when the post has no extension. The extension is expected without its dot.
    if (index < operations.size() && !operations[index].output.empty())
        return operations[index].output;
    return file.stem().string() + "_" + std::to_string(index + 1) + "." +
           utWideToUtf8(extension.empty() ? std::wstring(L"nc") : extension);
}

std::vector<std::string> ReadCaseList(const std::filesystem::path& file)
{
    std::vector<std::string> names;
    // A file that cannot be opened gives an empty list, the same as one with only blank lines and
    // # comments.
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
    // Nothing of an earlier read may stay in job. The file is set straight after because Where
    // puts it into every message below. On failure job keeps what was read so far, so its contents
    // count only when the result is true.
    job = Job{};
    job.file = jobFile;
    job.folder = jobFile.parent_path();
    // A device or a pipe could be read for ever.
    std::error_code failed;
    // The returns here use the comma operator: the message is assigned to error, then false is
    // returned. A missing file passes this test and the next one, and is reported when it cannot
    // be opened.
    if (std::filesystem::is_directory(jobFile, failed))
        return error = job.Where(0) + "is a folder, not a job file", false;
    if (std::filesystem::exists(jobFile, failed) && !std::filesystem::is_regular_file(jobFile, failed))
        return error = job.Where(0) + "is not a regular file (a device, a pipe or a socket), not a job file", false;
    // Binary mode hands the line ends over unchanged; NextLine deals with each form itself.
    std::ifstream in(jobFile, std::ios::binary);
    if (!in)
        return error = job.Where(0) + "cannot read the job file", false;
    std::ostringstream bytes;
    // The whole text is read at once because the same bytes are first judged by kind and then
    // split into lines.
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    if (const utFileKind kind = utSniffFileKind(text); kind != utFileKind::Text)
        return error = job.Where(0) + "is " +
                       (kind == utFileKind::Compound ? std::string("a job the window program saved (.tsk)")
                                                     : utWideToUtf8(utDescribeFileKind(utWidePath(jobFile)))) +
                       ", not a job file (a text of \"key = value\" lines)",
               false;
    size_t at = 0;
    std::string line;
    int number = 0;
    bool anything = false;
    std::vector<PendingNumber> pending;
    // Where each key of the job's head and of the operation being read was given first.
    std::map<std::string, int> given;
    while (NextLine(text, at, line)) {
        // Blank and comment lines count too, so the numbers in messages match those of a text
        // editor.
        ++number;
        // Names in other encodings would reach tools, layers and file names as other letters, and
        // a control character would reach the messages and the terminal as it is.
        if (size_t bad = 0; !utIsValidUtf8(line, &bad)) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(line[bad]));
            return error = job.Where(number) + "the job file is not UTF-8 text (the byte " + byte + " at column " +
                           std::to_string(bad + 1) + "): save it as UTF-8",
                   false;
        }
        // Bytes from 0x80 up are negative where char is signed, hence the test for c >= 0. Both
        // checks run before the line is trimmed, so the column is the byte's place in the line as
        // written, counted from 1.
        if (const auto control = std::find_if(line.begin(), line.end(),
                                              [](char c) { return (c >= 0 && c < 0x20 && c != '\t') || c == 0x7F; });
            control != line.end()) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(*control));
            return error = job.Where(number) + "the line holds a control character (the byte " + byte +
                           " at column " + std::to_string(control - line.begin() + 1) + ")",
                   false;
        }
        // A byte-order mark, as some editors write a UTF-8 file.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // A section line sets this as well, so a file holding only blanks and comments gets its
        // own message rather than one about a missing drawing.
        anything = true;
        const std::string where = job.Where(number);
        // One character cannot be both brackets, so the line has at least two here and size() - 2
        // cannot wrap round.
        if (line.front() == '[' && line.back() == ']') {
            Operation operation;
            operation.section = Trim(line.substr(1, line.size() - 2));
            operation.line = number;
            operation.kind = mcFindOperationKindBySection(Lower(operation.section));
            if (!operation.kind) {
                std::vector<std::string> sections;
                for (const mcOperationKindEntry& entry : mcOperationKinds)
                    if (entry.section && JobKindOf(entry.kind).build)
                        sections.push_back(std::string("[") + entry.section + "]");
                return error = where + "no operation is called " + Shown(operation.section) + " (a job has " +
                               Alternatives(sections) + ")",
                       false;
            }
            job.operations.push_back(std::move(operation));
            // Each operation may give the same keys again, such as its own feed rate; only repeats
            // within one section are refused. From here on the job's own settings can no longer be
            // given.
            given.clear();
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return error = where + "not a \"key = value\" line: " + Shown(line, 40), false;
        // The first '=' splits the line, so a value may contain more of them: "layer = a=b" names
        // the layer "a=b".
        const std::string key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
        const std::string plain = Lower(key);
        if (value.empty())
            return error = where + Shown(key) + " has no value", false;
        {
            // The name is settled before the comparison, so "stepdown" followed by "tool stepdown"
            // in one operation is a repeat. emplace leaves an existing entry alone, and
            // first->second is then the line of the earlier one.
            const std::string name = SettingName(job.operations.empty() ? nullptr : &job.operations.back(), key);
            const auto [first, added] = given.emplace(name, number);
            if (!added)
                return error = where + Shown(key) + " is given twice (first on line " + std::to_string(first->second) +
                               ")",
                       false;
        }
        if (job.operations.empty()) {
            if (plain == "drawing") {
                job.drawing = value;
                job.drawingLine = number;
            } else if (plain == "units") {
                const int units = WordIndex(value, {"mm", "inch", "millimetres", "inches"});
                if (units < 0)
                    return error = where + "units are mm or inch", false;
                // The list alternates metric and imperial words: mm and millimetres are at 0 and
                // 2, inch and inches at 1 and 3. New words must keep that order.
                job.metric = units % 2 == 0;
                job.unitsLine = number;
            } else if (plain == "material") {
                std::istringstream sizes(value);
                std::string w, h, t, more;
                // A fourth word ends up in more and makes the line fail, so "300 200 18 mm" is
                // refused rather than read without its unit.
                sizes >> w >> h >> t >> more;
                if (!ToDouble(w, job.width) || !ToDouble(h, job.height) || !ToDouble(t, job.thickness) ||
                    !more.empty() || job.width <= 0.0 || job.height <= 0.0 || job.thickness <= 0.0)
                    return error = where + "the material is its width, height and thickness, each above 0", false;
                for (double size : {job.width, job.height, job.thickness})
                    pending.push_back({number, key, mcValueRanges::Find("material"), size});
            } else if (plain == "origin") {
                // The word's place is the number passed to material.Define, 0 for lower left up to
                // 4 for centre, so the order of the list carries meaning. The spelling "center" is
                // brought to the same 4.
                job.xyOrigin = WordIndex(value, {"lower left", "lower right", "upper right", "upper left", "centre"});
                if (job.xyOrigin < 0 && Lower(value) == "center")
                    job.xyOrigin = 4;
                if (job.xyOrigin < 0)
                    return error = where + "the origin is lower left, lower right, upper right, upper left or centre",
                           false;
            } else if (plain == "z zero") {
                job.zOrigin = WordIndex(value, {"surface", "middle", "table"});
                if (job.zOrigin < 0)
                    return error = where + "z zero is surface, middle or table", false;
            } else if (plain == "post") {
                job.post = utUtf8ToWide(value);
                job.postLine = number;
            } else {
                return error = where + "a job has no setting \"" + Shown(key) +
                               "\" (before the first operation: drawing, units, material, origin, z zero or post)",
                       false;
            }
            continue;
        }
        Operation& operation = job.operations.back();
        if (plain == "layer") {
            // "all" in any case means every layer, so a layer with that name cannot be chosen by
            // itself. The layer's name is then left empty, and the check after the loop accepts an
            // empty name only together with allLayers.
            operation.allLayers = Lower(value) == "all";
            operation.layer = operation.allLayers ? std::wstring() : utUtf8ToWide(value);
            operation.layerLine = number;
        } else if (plain == "output") {
            const std::filesystem::path output(value);
            // "." and ".." have no parent path but still name folders, so they are tested
            // separately.
            if (output.has_parent_path() || value == "." || value == "..")
                return error = where + "the output is a file name, without a folder", false;
            operation.output = value;
            operation.outputLine = number;
        } else if (plain == "tool") {
            operation.toolLine = number;
            operation.tool = utUtf8ToWide(value);
            // The text is kept in operation.tool either way; the kind and diameter are filled in
            // only when it has the form of a size, like "drill 0.25".
            if (ToolBySize(value, operation.toolKind, operation.toolDiameter))
                pending.push_back({number, "a tool's diameter", mcValueRanges::Find("diameter"), operation.toolDiameter});
        } else if (plain == "clearance tool" && operation.kind->kind == mcOperationKind::Pocket) {
            operation.clearanceTool = utUtf8ToWide(value);
            operation.clearanceToolLine = number;
        } else if (plain.starts_with("clearance tool ") && operation.kind->kind == mcOperationKind::Pocket &&
                   ClearanceValueOf(operation, plain.substr(15))) {
            double& target = *ClearanceValueOf(operation, plain.substr(15));
            if (!ToDouble(value, target) || target <= 0.0)
                return error = where + key + " takes a number above 0", false;
            // The range is looked up under the name without "clearance tool ", so both tools share
            // the same limits.
            pending.push_back({number, key, mcValueRanges::Find(plain.substr(15)), target});
            // Only the first such line is kept, for the message when no clearance tool turns up by
            // the end of the file.
            if (operation.clearanceValuesLine == 0)
                operation.clearanceValuesLine = number;
            if (&target == &operation.clearanceStepdown)
                operation.clearanceStepdownLine = number;
            else if (&target == &operation.clearanceStepover)
                operation.clearanceStepoverLine = number;
        } else if (plain == "tool stepdown" || plain == "tool stepover" || plain == "stepdown" || plain == "stepover" ||
                   plain == "feed rate" || plain == "plunge rate") {
            // The ending decides, so "stepdown" and "tool stepdown" fill the same value; after the
            // three tests only the plunge rate is left.
            double& target = plain.ends_with("stepdown") ? operation.stepdown
                             : plain.ends_with("stepover") ? operation.stepover
                             : plain == "feed rate"        ? operation.feedRate
                                                           : operation.plungeRate;
            if (!ToDouble(value, target) || target <= 0.0)
                return error = where + key + " takes a number above 0", false;
            // SettingName takes off a leading "tool ", since the range is looked up as "stepdown"
            // or "stepover".
            pending.push_back({number, key, mcValueRanges::Find(SettingName(nullptr, key)), target});
            if (&target == &operation.stepdown)
                operation.stepdownLine = number;
            else if (&target == &operation.stepover)
                operation.stepoverLine = number;
        } else if ((plain == "passes" || plain == "tabs per vector") &&
                   operation.kind->kind == mcOperationKind::Profile) {
            double count = 0.0;
            std::string reason;
            // An empty reason means the text was no number, because Check is then not reached.
            // Find's result is used without a test, so the range table must hold both names.
            if (!ToDouble(value, count) || !mcValueRanges::Check(*mcValueRanges::Find(plain), count, job.metric, reason))
                return error = where + key + " " + (reason.empty() ? "takes a whole number from 1" : reason), false;
            if (plain == "passes") {
                operation.equalPasses = static_cast<int>(count);
                operation.equalPassesLine = number;
            } else {
                operation.tabsPerVector = static_cast<int>(count);
            }
        } else if (!PlainKeyOf(operation, key)) {
            // A key its form does not show (the units or version its toolpath stores, a tolerance)
            // is no setting a person makes.
            return error = where + "a " + operation.section + " has no setting \"" + Shown(key) + "\" (it takes " +
                           PlainNames(operation) + ", or the keys its toolpath stores them under)",
                   false;
        } else {
            StoredSetting setting;
            std::string reason;
            if (!Translate(operation, key, value, number, setting, pending, reason))
                return error = where + reason, false;
            setting.line = number;
            // The person's own wording is kept beside the translated key and value.
            setting.written = key + " = " + value;
            operation.settings.push_back(std::move(setting));
        }
    }
    if (!anything)
        return error = job.Where(1) + "the job file is empty (a job names its drawing, material and post, then its "
                                      "operations)",
               false;
    // The thickness stands for the whole material, because its line either gives all three sizes
    // above 0 or ends the read. Of several missing settings, the first in this order is reported.
    for (const auto& [missing, what] : {std::pair{job.drawing.empty(), "drawing"},
                                        std::pair{job.thickness <= 0.0, "material"}, std::pair{job.post.empty(), "post"}})
        if (missing)
            return error = job.Where(1) + "the job names no " + what + " (a job names its drawing, material and post)",
                   false;
    if (job.operations.empty())
        return error = job.Where(number) + "the job has no operation", false;
    // Keys may come in any order within a section, so what is missing shows only after the last
    // line. A clearance tool without values of its own passes; values without the tool do not.
    for (const Operation& operation : job.operations) {
        if ((operation.layer.empty() && !operation.allLayers) || operation.toolLine == 0)
            return error = job.Where(operation.line) + "each operation names its layer and tool", false;
        if (operation.clearanceValuesLine > 0 && operation.clearanceTool.empty())
            return error = job.Where(operation.clearanceValuesLine) +
                           "a clearance tool's values are given, but no clearance tool", false;
    }
    // A relative drawing is looked for beside the job file, not in the current directory; an
    // absolute path replaces the folder.
    const std::filesystem::path drawing = job.folder / job.drawing;
    // This runs even when the job names its units, and it must come before ReadDrawingUnits, which
    // would open a folder or a pipe without asking.
    if (const std::string problem = DrawingFileProblem(drawing); !problem.empty())
        return error = job.Where(job.drawingLine) + "the drawing " + Shown(job.drawing) + " " + problem, false;
    if (job.unitsLine == 0) {
        const DrawingUnits units = ReadDrawingUnits(drawing);
        if (units == DrawingUnits::None)
            return error = job.Where(1) + "the job names no units, and its drawing " + Shown(job.drawing) +
                           " does not say its own: write units = mm or units = inch",
                   false;
        job.metric = units == DrawingUnits::Millimetres;
        job.notices.push_back("the job names no units: " + std::string(job.metric ? "mm" : "inch") +
                              ", as its drawing " + Shown(job.drawing) + " says");
    }
    // The numbers in the job's units, in the order of their lines.
    for (const PendingNumber& check : pending) {
        std::string reason;
        if (check.range && !mcValueRanges::Check(*check.range, check.value, job.metric, reason))
            return error = job.Where(check.line) + check.key + " " + reason, false;
    }
    // The material comes last because its sizes mean nothing until the units are settled and the
    // ranges checked.
    if (!job.material.Define(job.metric, job.width, job.height, job.thickness, job.xyOrigin, {0, 0}, job.zOrigin))
        return error = job.Where(0) + "the material cannot be made", false;
    return true;
}

}  // namespace jobfile
