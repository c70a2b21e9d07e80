// The PostScript and PDF converter: pstoedit (over Ghostscript) flattens the page description into
// plain paths, and a translator of ours writes them as the tagged text the PostScript importer
// parses: "<Page Number="n">" before each page that has paths, then "<Stroke>" or "<Fill>" with
// "<Path Type="Moveto|Lineto|Curveto" Value="x,y,...">" and "<Path Type="Close">" lines, in page
// coordinates (PostScript points). A PDF (also a PDF-based AI file) first becomes PostScript
// through Ghostscript's ps2write device: pstoedit finds no paths in a PDF with Ghostscript's
// current PDF interpreter, and its legacy one is deprecated.
//
// Both programs run as children from argument vectors, by absolute paths taken from the settings
// (never through PATH), with Ghostscript's SAFER mode on, in one process group. Each conversion
// works in a folder of its own inside the program's private temporary folder (the children's
// TMPDIR too), removed with everything in it when the conversion ends, however it ends.
#pragma once
#include <chrono>
#include <cstdint>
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

// A temporary folder of one conversion, removed with its contents when it goes out of scope.
struct PScriptTempFolder {
    std::string path;
    PScriptTempFolder();
    ~PScriptTempFolder();
    PScriptTempFolder(const PScriptTempFolder&) = delete;
    PScriptTempFolder& operator=(const PScriptTempFolder&) = delete;
};

class PScriptConverter {
public:
    static constexpr const wchar_t* SettingsSection = L"Settings";
    static constexpr const wchar_t* PstoeditEntry = L"PstoeditProgram";
    static constexpr const wchar_t* GhostscriptEntry = L"GhostscriptProgram";
    static constexpr const wchar_t* DefaultPstoedit = L"/usr/bin/pstoedit";
    static constexpr const wchar_t* DefaultGhostscript = L"/usr/bin/gs";
    // How long the children may go without writing anything (to their output or into the
    // conversion's folder) before the conversion is stopped: a drawing whose program loops.
    // What counts as writing: a change of the files in that folder, and the children's console
    // output only up to ChatterBytes in all (beyond that, more text is no sign of progress: a
    // program can print for ever).
    static constexpr const wchar_t* IdleEntry = L"ConverterIdleSeconds";
    static constexpr int DefaultIdleSeconds = 60;
    static constexpr uint64_t ChatterBytes = 64 * 1024;
    // How long a conversion may take in all, however much it writes.
    static constexpr const wchar_t* TotalEntry = L"ConverterTotalSeconds";
    static constexpr int DefaultTotalSeconds = 300;
    // How large the conversion's folder may grow (megabytes): the converter's files of a drawing
    // that draws for ever grow for ever.
    static constexpr const wchar_t* FolderEntry = L"ConverterFolderMegabytes";
    static constexpr int DefaultFolderMegabytes = 512;
    // How many of a failed child's last output lines the details keep.
    static constexpr int ErrorLines = 6;

    // Stalled: no progress for the idle limit; OverLimit: past the total time or the folder size.
    enum Result { Converted = 0, Failed = 1, Cancelled = 2, Stalled = 3, OverLimit = 4 };

    // keepGoing is asked about every 100 ms while a child runs; false stops the children.
    explicit PScriptConverter(std::function<bool()> keepGoing = {});

    // Converts input into tagged text written to output (both native paths). On failure the error
    // text says why in one line (a program that is missing, the converter's own verdict); the
    // details hold the command and the converter's last output lines, for the terminal.
    int Convert(const std::string& input, const std::string& output);
    const std::string& GetErrorText() const { return m_error; }
    const std::string& GetErrorDetails() const { return m_details; }
    // The idle limit in milliseconds (from the setting, at least one second); a test may set it.
    int GetIdleLimitMs() const { return m_idleLimitMs; }
    void SetIdleLimitMs(int limitMs) { m_idleLimitMs = limitMs; }
    // The total limit in milliseconds and the folder's limit in bytes, from the settings (at least
    // one second and one megabyte).
    int64_t GetTotalLimitMs() const { return m_totalLimitMs; }
    uint64_t GetFolderLimitBytes() const { return m_folderLimitBytes; }

    // The program of a setting: an absolute path to an executable file; empty otherwise (the error
    // text then names the setting and the path).
    std::string ProgramFromSettings(const wchar_t* entry, const wchar_t* fallback);

    // Whether the file's first bytes are "%PDF-".
    static bool IsPdfFile(const std::string& path);

    // Translates pstoedit's flattened PostScript ("-f ps") into the tagged text. Pages are counted
    // by showpage (pstoedit repeats "%%Page:" numbers and adds an empty last page).
    static void Translate(std::istream& in, std::ostream& out);

    // Runs one child to its end: Converted when it ended with status 0; the end of its output is
    // kept. Stalled when neither the files of watched (a folder, may be empty) nor its output (up
    // to ChatterBytes) changed for the idle limit; OverLimit when the total limit has passed since
    // the conversion began or watched has grown past its limit; Cancelled when keepGoing said so.
    // Each ends its whole process group.
    int RunChild(const std::vector<std::string>& command, const std::string& watched = {});
    const std::string& GetChildOutput() const { return m_output; }

private:
    // The converter's kept output lines without Ghostscript's stack dumps.
    std::vector<std::string> OutputLines() const;
    // The command and the last ErrorLines of lines (each cut short) as the details.
    void TakeDetails(const std::vector<std::string>& command, const std::vector<std::string>& lines);
    void TakeErrorLines(const std::vector<std::string>& command);

    std::function<bool()> m_keepGoing;
    std::string m_error;
    std::string m_details;
    std::string m_output;
    std::string m_childTemp;  // the children's TMPDIR
    int m_idleLimitMs;
    int64_t m_totalLimitMs;
    uint64_t m_folderLimitBytes;
    std::chrono::steady_clock::time_point m_started;  // when Convert began
};
