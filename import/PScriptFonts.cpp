/*
 * Finds out which standard fonts Ghostscript lacks by running it on a small PostScript program and
 * comparing the name it answers with the name asked for. The answer is kept in one record shared
 * by the whole process and guarded by a mutex, so the percentage and the message rest on the same
 * run until ResetPostScriptFontCheck drops it. If Ghostscript cannot be started, all fonts count
 * as missing; if it is merely slow, none do.
 */
#include "import/PScriptFonts.h"

#include <mutex>
#include <optional>
#include <sstream>

#include "import/PScriptConverter.h"
#include "util/utConsolePipe.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

// Must have as many rows as PScriptBaseFontCount says: with fewer, the rest would compile as null
// names, which QueryProgram cannot join into its text.
const PScriptBaseFont PScriptBaseFonts[PScriptBaseFontCount] = {
    {"courier", "Courier", "Courier"},
    {"courier-bold", "Courier-Bold", "Courier"},
    {"courier-italic", "Courier-Italic", "Courier"},
    {"courier-bolditalic", "Courier-BoldItalic", "Courier"},
    {"helvetica", "Helvetica", "Helvetica"},
    {"helvetica-oblique", "Helvetica-Oblique", "Helvetica"},
    {"helvetica-bold", "Helvetica-Bold", "Helvetica"},
    {"helvetica-boldoblique", "Helvetica-BoldOblique", "Helvetica"},
    {"times", "Times-Roman", "Times"},
    {"times-bold", "Times-Bold", "Times"},
    {"times-italic", "Times-Italic", "Times"},
    {"times-bolditalic", "Times-BoldItalic", "Times"},
    {"symbol", "Symbol", "Symbol"},
};

namespace {
constexpr const char* kMarker = "@@font";

// missing without a value means not asked yet; an empty list means asked, with nothing missing.
struct FontCheck {
    std::mutex lock;
    std::optional<std::vector<std::string>> missing;
    std::string reason;
};

FontCheck& Check()
{
    static FontCheck check;
    return check;
}

// One line "@@font <asked> <answered>" a font.
std::string QueryProgram()
{
    // For Courier the text is "(@@font Courier ) print /Courier findfont /FontName get =". print
    // adds no line end and = does, so one line "@@font Courier Courier" comes back.
    std::string program;
    for (const PScriptBaseFont& font : PScriptBaseFonts)
        program += std::string("(") + kMarker + " " + font.postScriptName + " ) print /" + font.postScriptName +
                   " findfont /FontName get = ";
    return program;
}

std::vector<std::string> AskGhostscript(std::string& reason)
{
    std::vector<std::string> all;
    for (const PScriptBaseFont& font : PScriptBaseFonts)
        all.emplace_back(font.postScriptName);
    const int delay = utGetProfileInt(PScriptConverter::SettingsSection, PScriptFontDelayEntry, PScriptFontDelayDefault);
    // Tested before the program is looked up, so a delay of 0 also hides a missing Ghostscript.
    if (delay <= 0)
        return {};
    PScriptConverter converter;
    const std::string gs =
        converter.ProgramFromSettings(PScriptConverter::GhostscriptEntry, PScriptConverter::DefaultGhostscript);
    if (gs.empty()) {
        reason = converter.GetErrorText();
        return all;
    }
    utCollectingPipe pipe;
    if (pipe.Start({gs, "-q", "-dNODISPLAY", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-c", QueryProgram()}) !=
        utConsolePipe::Started) {
        reason = "The program \"" + gs + "\" could not be started.";
        return all;
    }
    pipe.CloseInput();
    // The caller keeps its own hold on the signal: giving up on a slow Ghostscript leaves the
    // reader nothing dangling; Stop then ends the child.
    const std::shared_ptr<utPipeEndSignal> signal = pipe.GetSignal();
    // The empty result of a timeout is kept like any other answer, so a slow Ghostscript is not
    // waited for again on the next question.
    if (!signal->WaitForEnd(delay * 1000))
        return {};
    pipe.Stop();
    std::vector<std::string> missing;
    std::istringstream lines(signal->GetText());
    std::vector<std::pair<std::string, std::string>> answers;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string marker, asked, answered;
        // Lines without the marker or with fewer than three words, such as warnings, are passed
        // over.
        if (words >> marker >> asked >> answered && marker == kMarker)
            answers.emplace_back(asked, answered);
    }
    for (const std::string& name : all) {
        bool present = false;
        // Both names must match: asked for Symbol and answered Courier means a substitute, so
        // Symbol is missing. A font without any answer line is missing too.
        for (const auto& [asked, answered] : answers)
            present = present || (asked == name && answered == name);
        if (!present)
            missing.push_back(name);
    }
    return missing;
}
}  // namespace

std::vector<std::string> FindMissingPostScriptFonts(std::string* reason)
{
    FontCheck& check = Check();
    // Held while Ghostscript runs, so a second caller waits for the first one's answer instead of
    // starting another child.
    std::lock_guard guard(check.lock);
    if (!check.missing)
        check.missing = AskGhostscript(check.reason);
    if (reason)
        *reason = check.reason;
    return *check.missing;
}

double GetMissingPostScriptFontPercent()
{
    return static_cast<double>(FindMissingPostScriptFonts().size()) * 100.0 / PScriptBaseFontCount;
}

std::wstring MissingPostScriptFontsText(const std::vector<std::string>& missing, const std::string& reason)
{
    std::wstring names;
    for (const std::string& name : missing)
        names += (names.empty() ? L"" : L", ") + utWidePath(name);
    std::wstring text = L"Ghostscript lacks " + std::to_wstring(missing.size()) + L" of the " +
                        std::to_wstring(PScriptBaseFontCount) + L" standard PostScript fonts: " + names +
                        L".\nText set in them in PostScript, EPS, AI and PDF files imports in a substitute font."
                        L" Install the fonts (Debian package fonts-urw-base35).";
    if (!reason.empty())
        text += L"\n\n" + utWidePath(reason);
    return text;
}

bool PreparePostScriptFonts()
{
    std::string reason;
    const std::vector<std::string> missing = FindMissingPostScriptFonts(&reason);
    if (missing.empty())
        return true;
    utMessageBox(MissingPostScriptFontsText(missing, reason), MB_USERICON);
    return false;
}

void ResetPostScriptFontCheck()
{
    FontCheck& check = Check();
    std::lock_guard guard(check.lock);
    check.missing.reset();
    // AskGhostscript writes a reason only on failure, so an old one would otherwise outlive a
    // later success.
    check.reason.clear();
}
