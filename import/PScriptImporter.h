// Turns a PostScript, EPS, Adobe Illustrator or PDF file into contours in job units. The header of
// a PostScript file gives its bounding box and the procedure sets it only names (they are copied
// into a temporary copy from the "PSInclude" folder of the program); the converter
// (PScriptConverter) flattens the file into tagged text; the parse turns that into contours whose
// id is their page number. DetachContours places the artwork on the header's bounding box and
// scales PostScript points to millimetres or inches.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

class utTokenFile;
class vdContour;
class vdContourGroup;

// One element of a path: kind 1 move to, 2 line to, 3 curve to, 4 close. Point 0 is the target
// (a curve's end point), points 1 and 2 a curve's control points; unused points stay unset.
struct PS_Move {
    int32_t kind = 0;
    gePoint2 points[3];
};

// Builds a contour (the given id and tolerance) from the moves; null when a kind is unknown or a
// span cannot be added.
vdContour* MovesToContour(const PS_Move* moves, int count, double tolerance, int id);

class PScriptImporter {
public:
    enum Status {
        StatusOk = 0,
        StatusOutputNotOpened = 1,
        StatusConversionFailed = 3,
        StatusCancelled = 4,  // the user stopped the conversion: nothing is imported, nothing shown
        StatusNotThisKind = 5  // the file's first bytes do not fit its extension: not converted
    };
    static constexpr const char* ProcsetFolder = "PSInclude";
    static constexpr const char* ProcsetExtension = ".ps_inc";
    // The first bytes of a file the header step looks at.
    static constexpr std::size_t HeaderBytes = 32000;

    // Converts and parses path (the program folder ends in a separator). keepGoing, when given, is
    // asked while the converter runs; false stops it (status 4).
    PScriptImporter(const std::wstring& path, const std::wstring& programFolder,
                    std::function<bool()> keepGoing = {});
    // Whether the first bytes of file fit the extension of shownPath: "%PDF-" for ".pdf"; "%!" or
    // the DOS EPS header for ".eps", ".ps" and ".ai" (an ".ai" file may also be a PDF). Other
    // extensions are not checked. False with a message naming shownPath.
    static bool HasExpectedHeader(const std::string& file, const std::wstring& shownPath, std::wstring& error);
    // Parses an existing tagged text, as the converter writes it (no conversion).
    struct FromTaggedText {};
    PScriptImporter(FromTaggedText, const std::wstring& taggedPath);
    ~PScriptImporter();
    PScriptImporter(const PScriptImporter&) = delete;
    PScriptImporter& operator=(const PScriptImporter&) = delete;

    int GetStatus() const { return m_status; }
    // The page number of the last page line read (0 without one).
    int GetPageNumber() const { return m_page; }
    const geBox2& GetBoundingBox() const { return m_box; }
    // Why nothing was imported, in the user's words: the procedure set that is missing or refused,
    // or the converter's last error lines. Empty when there is nothing more to say.
    const std::wstring& GetErrorText() const { return m_errorText; }

    // Hands the contours over, placed and scaled into the job's units; null when none were made.
    std::unique_ptr<vdContourGroup> DetachContours(bool metric);

    // The header step: true for PostScript of level 2 or 3 with a complete first line; gives the
    // bounding box (grown by each "%%BoundingBox:"), the named procedure sets and the line ending.
    static bool PreprocessFile(const std::string& path, std::vector<std::string>& procsets, geBox2& box,
                               std::string& lineEnding);
    // Copies source to destination with each procedure set's file inserted after the first line.
    // False (with the reason in error) when a set is missing, its name is refused, or a write fails.
    static bool InsertProcsets(const std::string& source, const std::string& destination,
                               const std::vector<std::string>& procsets, const std::string& lineEnding,
                               const std::string& programFolder, std::wstring& error);
    // The file of a procedure set inside the program's "PSInclude" folder; empty (with the reason)
    // for a name that is not only letters, digits, '_', '.' and '-', or that holds "..".
    static std::string ProcsetPath(const std::string& name, const std::string& programFolder, std::wstring& error);

    bool ParseConverterOutput(utTokenFile& file);
    bool ParsePathLine(utTokenFile& file, bool inFill, bool inStroke);
    bool FlushPath();

private:
    void Parse(const std::wstring& taggedPath);
    void Report(const char* message, const utTokenFile& file) const;

    int m_status = StatusOk;
    std::unique_ptr<vdContourGroup> m_group;
    std::vector<PS_Move> m_moves;
    geBox2 m_box;
    int m_page = 0;
    bool m_inFill = false;  // the path being collected is filled: it is closed when flushed
    std::wstring m_errorText;
    std::wstring m_shownPath;  // the file the messages name
};
