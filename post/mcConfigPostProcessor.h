// A post-processor read from a ".pp" definition file: its settings, its named variables and its
// template sections, and the move sink that writes machine files through them.
//
// The object reads its file once, in the constructor; when the read fails it has shown one
// message and is marked invalid. A valid one is used for one output run after another.
#pragma once
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "post/mcPP_Line.h"
#include "post/mcPP_MasterVariable.h"
#include "post/mcPP_VariableTable.h"
#include "toolpath/mcToolpathInfo.h"
#include "toolpath/mcToolpathOutput.h"

class utReplaceFile;
class utTokenFile;

class mcConfigPostProcessor : public mcToolpathOutput {
    DECLARE_DYNAMIC(mcConfigPostProcessor)
public:
    // The most bytes a written line holds, as the file gets them in its encoding, before its
    // closing line feed (a carriage return counts): LinuxCNC refuses a longer one ("Command too
    // long"). A longer line is held to it by cutting the names and notes printed into it at whole
    // characters; the toolpath keeps its whole name.
    static constexpr size_t kMostLineBytes = 252;
    // The numeric variables, in the order they are built.
    enum NumericVariable {
        nSpindleSpeed, nPlungeRate, nFeedRate, nCutRate, nLineNumber, nX, nY, nZ, nXHome, nYHome,
        nZHome, nSafeZ, nXMin, nYMin, nZMin, nXMax, nYMax, nZMax, nXLength, nYLength, nZLength,
        nWrapDiameter, nXOriginPos, nYOriginPos, nToolNumber, nPreviousToolNumber, nArcStartX,
        nArcStartY, nArcMidX, nArcMidY, nArcMidXInc, nArcMidYInc, nArcCentreIInc, nArcCentreJInc,
        nArcCentreIAbs, nArcCentreJAbs, nArcRadius, nArcAngle, nA, nAHome, numericCount
    };
    enum StringVariable {
        sLineEnding, sSubstitute, sZOrigin, sXYOrigin, sToolName, sToolpathName, sToolpathPathName,
        sToolpathFileName, sToolpathDir, sToolpathExtension, sFileName, sFilePathName, sFileNotes,
        sToolpathNotes, sToolNotes, sToolsUsed, sToolpathsOutput, sTime, sDate, sPostName, sUnits,
        stringCount
    };
    // The sections, in the order the object holds them.
    enum Section {
        secHeader, secFooter, secToolChange, secNewSegment, secRotaryAIndex, secInitialRapid,
        secFirstRapid, secRapid, secFirstPlunge, secPlunge, secFirstFeed, secFeed, secRetract,
        secFeedRateChange, secFirstCwArc, secCwArc, secFirstCcwArc, secCcwArc, sectionCount
    };
    static const char* const kSectionNames[sectionCount];

    explicit mcConfigPostProcessor(const std::wstring& path);
    ~mcConfigPostProcessor() override;

    bool ReadConfigFile(const std::wstring& path);

    bool IsInvalid() const { return m_invalid; }
    const std::string& GetPostName() const { return m_postName; }
    const std::string& GetFileExtension() const { return m_fileExtension; }

    // The move sink.
    bool SupportsFeature(int feature) const override;
    bool BeginOutput(mcToolpathInfo* header, bool firstToolpath, utParameterList* list) override;
    bool BeginToolpath(mcToolpathInfo* header) override;
    bool OutputMove(const mcOutputMove& move, bool first) override;
    bool EndOutput() override;
    std::wstring GetDirectOutputCommand() const override { return m_directOutput; }
    virtual std::wstring GetRunExeAfterCommand() const { return m_runExeAfter; }

    // Conversions on the current header and the output units.
    double ConvertRate(double rate) const;
    float ToOutputUnits(double length) const;
    float ToJobUnits(double length) const;

    // Machine files are written whole or not at all: each goes to a temporary file beside its
    // name, and EndOutput renames every file of the run into place together. A run that fails or
    // is never ended leaves the files of those names as they were.
    bool OpenOutputFile(mcToolpathInfo* header, const std::wstring& path);
    // A run of several outputs into files of their own (the tiles of a diced panel): while held,
    // an output that ends keeps its files complete beside their names, and CommitHeldFiles puts
    // every one of them in place together. A run abandoned before (a failure, a cancel, the
    // post-processor's end) leaves every file of those names as it was.
    void HoldFilesUntilCommitted(bool hold) { m_holdFiles = hold; }
    bool CommitHeldFiles();
    // The runs that follow write their bytes into stream, one file after another, instead of into
    // files (none: files again); the files' names are still published as the variables say.
    void WriteInto(std::ostream* stream) { m_stream = stream; }
    bool PublishScriptVariables(mcToolpathInfo* header, bool fileStart, const std::wstring* path);
    bool SetRate(double rate, bool& changed, bool& written);
    bool SplitFile(const mcOutputMove& move, double x0, double y0, double z0);
    int MapSpindleSpeed(int rpm) const;
    bool PositionChanged();
    bool WriteRapidMove(const mcOutputMove& move, bool& output);
    bool WriteFeedMove(const mcOutputMove& move, bool& output);
    bool WriteCwArcMove(const mcOutputMove& move, bool& output);
    bool WriteCcwArcMove(const mcOutputMove& move, bool& output);
    bool WritePlungeMove(const mcOutputMove& move, bool& output);
    bool WriteRetractMove(const mcOutputMove& move, bool& output);

    // The name of split file number index: the path's folder, then format with the path's file
    // name for "%s" and start + index for its "%d". Empty when it cannot be made or is longer than
    // 255 characters. The format must have passed IsValidSplitFormat.
    static std::wstring MakeSplitFileName(const std::wstring& path, const std::string& format,
                                          int startIndex, int index);
    // 0 when format holds exactly one "%s" and one "%d" (a width such as "%03d" allowed) and
    // nothing else but "%%"; 4 when the "%s" is wrong, 5 when the "%d" or anything else is.
    static int CheckSplitFormat(std::string_view format);

    // Template lines and sections.
    bool ParseTemplateLine(mcPP_Paragraph* section, std::string_view source, utTokenFile* reader,
                           bool appendLineEnding = true);
    bool WriteSection(Section section);
    bool WriteSection(mcPP_Paragraph* section);

    // For the writer's callers and tests.
    mcPP_MasterNumericVariable* Numeric(NumericVariable v) const { return m_numeric[v]; }
    mcPP_MasterStringVariable* String(StringVariable v) const { return m_string[v]; }
    mcPP_MasterVariable* FindVariable(std::string_view name) const { return m_table.FindByName(name); }
    mcPP_Paragraph* GetSection(Section s) const { return m_sections[s].get(); }
    int GetWrapAxis() const { return m_wrapAxis; }
    int GetTapeMaxLines() const { return m_tapeMaxLines; }
    int GetTapeTolerance() const { return m_tapeTolerance; }
    const std::string& GetSplitFormat() const { return m_splitFormat; }
    int GetSplitStartIndex() const { return m_splitStartIndex; }
    int64_t GetLinesWritten() const { return m_linesWritten; }
    void SetLinesWritten(int64_t lines) { m_linesWritten = lines; }
    int GetFileIndex() const { return m_fileIndex; }
    int GetPreviousKind() const { return m_previousKind; }
    // The system's error code (ENOSPC, EROFS, EACCES, ...) of the first failed file operation of
    // the output, 0 when none failed.
    int GetOutputError() const { return m_outputError; }
    const std::string& GetLineEndingText() const { return m_lineEnding; }
    // The character encoding of the machine files, as iconv names it: the file's ENCODING
    // statement, else UTF-8.
    const std::string& GetEncoding() const { return m_encoding; }
    const std::string& GetTranslation() const { return m_translation; }
    bool IsSpindleRangeOn() const { return m_spindleRangeOn; }

private:
    // An arc move's values in output units, as its variables take them.
    struct ArcValues {
        double startX, startY, midX, midY, midXInc, midYInc, centreX, centreY, centreIInc, centreJInc, radius,
            angle;
    };
    // Holds an arc to what a controller reads back from the printed numbers: from the printed
    // position (fromX, fromY) to the printed end, about the centre its sections print, the two
    // radii agree within the post's resolution. A centre that misses by more is moved onto the
    // printed ends' perpendicular bisector (and onto the printed grid); false when the arc is to
    // be written as a line: its ends print as one point (a whole circle to a controller), its
    // radius prints as nothing, or no printed centre fits.
    bool SettleArc(ArcValues& arc, double fromX, double fromY, double toX, double toY, bool clockwise);
    // How far the radii from the printed ends to the printed centre differ, for every centre form
    // the arc sections print; endless when a radius prints as less than two steps.
    double ArcMisfit(const ArcValues& arc, double sx, double sy, double ex, double ey, double resolution);
    void BuildVariables();
    bool ReadStatement(utTokenFile& reader, std::vector<std::string>& tokens);
    void ShowReaderMessage(std::string_view heading, std::string_view message, const utTokenFile* reader);
    void ApplyWrapAxisText();
    double Wrapped(double value, int axis) const;
    double WithZOffset(double value) const;
    void NoteLastPosition();
    // Ends the current file: into the run's finished files, or with the run's last file every
    // finished file is put in place.
    bool CloseOutputFile(bool lastOfRun);
    void AbandonOutputFiles();

    mcPP_VariableTable m_table;
    std::vector<std::unique_ptr<mcPP_MasterVariable>> m_variables;
    mcPP_MasterNumericVariable* m_numeric[numericCount] = {};
    mcPP_MasterStringVariable* m_string[stringCount] = {};
    std::unique_ptr<mcPP_Paragraph> m_sections[sectionCount];

    // Settings of the definition file.
    std::string m_postName = "No Description!";
    std::string m_fileExtension = "No Extension!";
    int m_lineNumberStart = 10;
    int m_lineNumberIncrement = 1;
    int m_lineNumberMaximum = 999999;
    std::string m_lineEnding = "\r\n";
    std::string m_encoding = "UTF-8";
    std::string m_translation;
    bool m_hasTranslation = false;
    bool m_printDirect = false;
    bool m_rotarySupport = false;
    bool m_rapidPlungeToStartZ = true;
    int m_wrapAxis = 0;
    std::string m_wrapAxisText;
    std::wstring m_directOutput;
    std::wstring m_runExeAfter;
    std::string m_runScriptAfter;
    int m_tapeMaxLines = 0;
    int m_tapeTolerance = 0;
    std::string m_splitFormat = "%s-%d";
    int m_splitStartIndex = 1;
    bool m_indexOnFirstFile = false;
    bool m_spindleRangeOn = false;
    int m_spindleMinOutput = 0, m_spindleMaxOutput = 100000;
    int m_spindleMinRpm = 0, m_spindleMaxRpm = 100000;
    bool m_invalid = false;
    bool m_seenUnits = false, m_seenPostName = false, m_seenExtension = false;

    // Output state.
    std::unique_ptr<utReplaceFile> m_file;
    std::ostream* m_stream = nullptr;  // written into instead of files
    bool m_streamOpen = false;  // a file's bytes are going into the stream
    std::string m_recoded;  // the section's lines in the file's encoding
    // The bytes each 8-bit character becomes in the file's encoding, made at the first line.
    std::vector<uint8_t> m_byteWidths;
    std::vector<std::unique_ptr<utReplaceFile>> m_finishedFiles;  // split off earlier in the run
    bool m_holdFiles = false;
    int m_outputError = 0;
    utParameterList* m_list = nullptr;
    int m_previousKind = 9;
    int m_currentKind = 9;
    std::string m_lastPosition[4];
    // Counted over a whole job's moves, which may pass what an int counts.
    int64_t m_movesSinceStart = 0;
    int64_t m_linesWritten = 0;
    int m_toolpathIndex = 0;
    int m_fileIndex = 0;
    double m_wrapCircumference = 0.0;
    double m_wrapZOffset = 0.0;
    double m_lastX = 0.0, m_lastY = 0.0, m_lastZ = 0.0;  // job units
    std::string m_buffer;
    // Which centre forms the arc sections print, found at the first arc: -1 not yet looked.
    int m_arcForms = -1;
};

// The one process-wide list into which every output publishes its "pp*" entries.
utParameterList& mcGetPostVariableList();
