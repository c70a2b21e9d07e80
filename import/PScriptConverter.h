// The PostScript and PDF converter: pstoedit (over Ghostscript) flattens the page description into
// plain paths, and a translator of ours writes them as the tagged text the PostScript importer
// parses: "<Page Number="n">" before each page that has paths, then "<Stroke>" or "<Fill>" with
// "<Path Type="Moveto|Lineto|Curveto" Value="x,y,...">" and "<Path Type="Close">" lines, in page
// coordinates (PostScript points). A PDF (also a PDF-based AI file) first becomes PostScript
// through Ghostscript's ps2write device: pstoedit finds no paths in a PDF with Ghostscript's
// current PDF interpreter, and its legacy one is deprecated.
//
// Both programs run as children from argument vectors, by absolute paths taken from the settings
// (never through PATH), with Ghostscript's SAFER mode on, in the program's private temporary folder.
#pragma once
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// A temporary file of the import, removed when it goes out of scope, on every path.
struct PScriptTempFile {
    std::string path;
    ~PScriptTempFile();
};

class PScriptConverter {
public:
    static constexpr const wchar_t* SettingsSection = L"Settings";
    static constexpr const wchar_t* PstoeditEntry = L"PstoeditProgram";
    static constexpr const wchar_t* GhostscriptEntry = L"GhostscriptProgram";
    static constexpr const wchar_t* DefaultPstoedit = L"/usr/bin/pstoedit";
    static constexpr const wchar_t* DefaultGhostscript = L"/usr/bin/gs";
    // How many of a failed child's last output lines the error text keeps.
    static constexpr int ErrorLines = 6;

    enum Result { Converted = 0, Failed = 1, Cancelled = 2 };

    // keepGoing is asked about every 100 ms while a child runs; false stops the children.
    explicit PScriptConverter(std::function<bool()> keepGoing = {}) : m_keepGoing(std::move(keepGoing)) {}

    // Converts input into tagged text written to output (both native paths). On failure the error
    // text says why: a program that is missing, or the converter's last error lines.
    int Convert(const std::string& input, const std::string& output);
    const std::string& GetErrorText() const { return m_error; }

    // The program of a setting: an absolute path to an executable file; empty otherwise (the error
    // text then names the setting and the path).
    std::string ProgramFromSettings(const wchar_t* entry, const wchar_t* fallback);

    // Whether the file's first bytes are "%PDF-".
    static bool IsPdfFile(const std::string& path);

    // Translates pstoedit's flattened PostScript ("-f ps") into the tagged text. Pages are counted
    // by showpage (pstoedit repeats "%%Page:" numbers and adds an empty last page).
    static void Translate(std::istream& in, std::ostream& out);

    // Runs one child to its end: Converted when it ended with status 0; its output is kept.
    int RunChild(const std::vector<std::string>& command);
    const std::string& GetChildOutput() const { return m_output; }

private:
    void TakeErrorLines(const std::string& program);

    std::function<bool()> m_keepGoing;
    std::string m_error;
    std::string m_output;
};
