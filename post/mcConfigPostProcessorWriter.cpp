// Writing machine files: the move sink of a post-processor.
#include <numbers>
#include <cerrno>
#include <ostream>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <locale.h>

#include "post/mcConfigPostProcessor.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utReplaceFile.h"
#include "util/utStringConv.h"

namespace {

void ShowError(const wchar_t* text)
{
    utMessageBox(text, MB_OK);
}

// A mode outside the listed ones gives an empty text, which then goes into the variable and the
// published list.
const char* ZOriginText(int zOrigin)
{
    switch (zOrigin) {
    case 0: return "Material Surface";
    case 1: return "Center of Material";
    case 2: return "Table Surface";
    default: return "";
    }
}

const char* XYOriginText(int xyOrigin)
{
    switch (xyOrigin) {
    case 0: return "Bottom Left Corner";
    case 1: return "Bottom Right Corner";
    case 2: return "Top Right Corner";
    case 3: return "Top Left Corner";
    case 4: return "Center";
    default: return "";
    }
}

// Makes the name of a numbered list entry: "ppToolpathName_" with 2 gives "ppToolpathName_2".
std::wstring Numbered(const wchar_t* name, int n)
{
    return std::wstring(name) + std::to_wstring(n);
}
}  // namespace

// Turns a length along the wrapped axis into degrees around the cylinder; the other axis passes
// through. Both lengths are in output units. With a diameter of 100 the circumference is about
// 314.16, so 157.08 becomes 180. A circumference near zero would blow up the division, so the
// value then stays a length.
double mcConfigPostProcessor::Wrapped(double value, int axis) const
{
    if (m_wrapAxis == axis && m_wrapCircumference > 0.0001) return value / m_wrapCircumference * 360.0;
    return value;
}

// Applies under the same circumference test as Wrapped, whichever axis is wrapped, so that Z moves
// to its new zero in the same jobs in which an axis turns into degrees.
double mcConfigPostProcessor::WithZOffset(double value) const
{
    if (m_wrapAxis != 0 && m_wrapCircumference > 0.0001) return value + m_wrapZOffset;
    return value;
}

// Maps an rpm linearly onto the output range of SPINDLE_SPEED_RANGE and holds it to the ends. With
// outputs 0 to 255 for 0 to 24000 rpm, 12000 gives a share of 0.5, hence 127.5, which rounds to
// 128. A speed of zero or less passes through unmapped, so a stopped spindle is not raised to the
// lowest output.
int mcConfigPostProcessor::MapSpindleSpeed(int rpm) const
{
    if (!m_spindleRangeOn || rpm <= 0) return rpm;
    if (rpm <= m_spindleMinRpm) return m_spindleMinOutput;
    if (rpm >= m_spindleMaxRpm) return m_spindleMaxOutput;
    const double share = static_cast<double>(rpm - m_spindleMinRpm) / (m_spindleMaxRpm - m_spindleMinRpm);
    const int value = m_spindleMinOutput +
                      static_cast<int>(share * (m_spindleMaxOutput - m_spindleMinOutput) + 0.5);
    return value > m_spindleMaxOutput ? m_spindleMaxOutput : value;
}

// Starts a run: clears the error of the last one, takes the caller's texts from the list, stamps
// date and time, then opens the first file. The list pointer is kept and written to by later
// calls, so the list must outlive the run.
bool mcConfigPostProcessor::BeginOutput(mcToolpathInfo* header, bool, utParameterList* list)
{
    if (!header || header->outputName.empty()) return false;
    m_outputError = 0;
    m_list = list;
    if (list) {
        const std::pair<const wchar_t*, StringVariable> fromList[] = {
            {L"Notes", sFileNotes}, {L"FileName", sFileName}, {L"FilePath", sFilePathName},
            {L"ppToolsUsed", sToolsUsed}, {L"ppToolpathsOutput", sToolpathsOutput}};
        // An entry the list does not hold leaves its variable with the text it already had.
        for (const auto& [name, variable] : fromList)
            if (list->HasParameter(name, utParamString))
                m_string[variable]->SetTextWide(list->GetString(name, L""));
    }
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[128];
    // The locale is passed explicitly so that the process's current locale does not decide the
    // names of days and months.
    if (strftime_l(text, sizeof text, "%A, %B %d, %Y", &local, mcCLocale())) m_string[sDate]->SetText(text);
    if (strftime_l(text, sizeof text, "%I:%M %p", &local, mcCLocale())) m_string[sTime]->SetText(text);

    // The first file gets an index just when splitting is on and INDEX_ON_FIRST_FILE says so.
    // Otherwise it carries the plain output name and numbering shows from the second file on.
    if (m_tapeMaxLines <= 0 || !m_indexOnFirstFile) return OpenOutputFile(header, header->outputName);
    const std::wstring name = MakeSplitFileName(header->outputName, m_splitFormat, m_splitStartIndex, m_fileIndex);
    if (name.empty()) {
        ShowError(L"ERROR: Failed to create new file pathname for initial file segment");
        return false;
    }
    if (list) list->SetBool(L"ppRenamedFirstFile", true);
    return OpenOutputFile(header, name);
}

// Opens the target, publishes the variables and writes the header section. A file or stream still
// open makes it fail, so CloseOutputFile has to come between two calls. It serves both the first
// file and each file after a split.
bool mcConfigPostProcessor::OpenOutputFile(mcToolpathInfo* header, const std::wstring& path)
{
    m_header = header;
    if (m_file || m_streamOpen || !header) return false;
    if (m_stream) {
        m_streamOpen = true;
    } else {
        auto file = std::make_unique<utReplaceFile>();
        if (!file->Open(path)) {
            if (m_outputError == 0)
                m_outputError = file->GetError();
            return false;
        }
        m_file = std::move(file);
    }
    // Must precede PublishScriptVariables, which puts the home position through Wrapped and
    // WithZOffset. With no wrap axis both leave their values alone.
    if (m_wrapAxis != 0) {
        m_wrapCircumference = ToOutputUnits(header->wrapDiameter) * std::numbers::pi;
        m_wrapZOffset = ToOutputUnits(header->wrapZOffset);
    }
    PublishScriptVariables(header, true, &path);
    // Kind 7 marks a file that has no move yet; WriteRapidMove then chooses the initial rapid
    // section. Kind 9 stands for no move kind that OutputMove handles.
    m_previousKind = 7;
    m_currentKind = 9;
    for (std::string& s : m_lastPosition) s.clear();
    bool result = WriteSection(secHeader);
    // A job whose home angle is not zero turns the rotary axis before its first move, if the post
    // has a section for it.
    if (std::fabs(m_numeric[nAHome]->GetValue()) > 0.001 && m_sections[secRotaryAIndex])
        result = WriteSection(secRotaryAIndex);
    return result;
}

// Fills the variables from the toolpath header and mirrors them into the list. At a file start the
// caller passes true and a path, which also resets the line number and publishes the file names.
// BeginToolpath passes false and no path, so numbering runs on and the file names stay.
bool mcConfigPostProcessor::PublishScriptVariables(mcToolpathInfo* header, bool fileStart,
                                                   const std::wstring* path)
{
    if (!header) return true;
    const mcToolData& tool = header->tool;
    const mcToolpathInfo::PositionData& pos = header->position;
    m_numeric[nSpindleSpeed]->SetValue(MapSpindleSpeed(tool.GetSpindleSpeed()));
    m_numeric[nPlungeRate]->SetValue(ConvertRate(tool.GetPlungeRate()));
    m_numeric[nFeedRate]->SetValue(ConvertRate(tool.GetFeedRate()));
    // The cut rate starts equal to the feed rate, but SetRate changes the feed rate alone, so this
    // one keeps the tool's cutting rate through rapids and plunges.
    m_numeric[nCutRate]->SetValue(ConvertRate(tool.GetFeedRate()));
    if (fileStart) m_numeric[nLineNumber]->SetValue(m_lineNumberStart);
    const double homeX = Wrapped(ToOutputUnits(pos.homeX), 1);
    const double homeY = Wrapped(ToOutputUnits(pos.homeY), 2);
    const double homeZ = WithZOffset(ToOutputUnits(pos.homeZ));
    // The position variables start at the home position, so a header section that prints X, Y or Z
    // gets home and not the last point of an earlier file.
    m_numeric[nX]->SetValue(homeX);
    m_numeric[nXHome]->SetValue(homeX);
    m_numeric[nY]->SetValue(homeY);
    m_numeric[nYHome]->SetValue(homeY);
    m_numeric[nZ]->SetValue(homeZ);
    m_numeric[nZHome]->SetValue(homeZ);
    m_numeric[nA]->SetValue(pos.homeA);
    m_numeric[nAHome]->SetValue(pos.homeA);
    m_numeric[nSafeZ]->SetValue(WithZOffset(ToOutputUnits(pos.GetSafeZ())));
    // Relies on the enum keeping the arc variables together from nArcStartX to nArcAngle. An arc
    // variable added outside that stretch would not be reset.
    for (int v = nArcStartX; v <= nArcAngle; ++v) m_numeric[v]->SetValue(0.0);
    const NumericVariable mins[] = {nXMin, nYMin, nZMin}, maxs[] = {nXMax, nYMax, nZMax},
                          lengths[] = {nXLength, nYLength, nZLength};
    for (int i = 0; i < 3; ++i) {
        m_numeric[mins[i]]->SetValue(ToOutputUnits(header->materialMin[i]));
        m_numeric[maxs[i]]->SetValue(ToOutputUnits(header->materialMax[i]));
        m_numeric[lengths[i]]->SetValue(ToOutputUnits(header->materialMax[i] - header->materialMin[i]));
    }
    m_numeric[nWrapDiameter]->SetValue(ToOutputUnits(header->wrapDiameter));
    m_numeric[nToolNumber]->SetValue(tool.GetToolNumber());
    // Correct for the first toolpath, which has no tool before it. BeginToolpath puts the real
    // previous number in afterwards.
    m_numeric[nPreviousToolNumber]->SetValue(tool.GetToolNumber());
    m_string[sToolName]->SetText(tool.GetName() ? tool.GetName() : "");
    m_string[sToolNotes]->SetTextWide(tool.GetNotes());
    m_string[sToolpathName]->SetText(header->toolpathName);
    m_string[sToolpathNotes]->SetText(header->toolpathNotes);
    m_string[sZOrigin]->SetText(ZOriginText(header->material.GetZOriginMode()));
    m_string[sXYOrigin]->SetText(XYOriginText(header->material.GetXYOriginMode()));
    const gePoint2 datum = header->material.IsEmpty() ? gePoint2{0.0, 0.0} : header->material.GetXYOrigin();
    m_numeric[nXOriginPos]->SetValue(ToOutputUnits(datum.x));
    m_numeric[nYOriginPos]->SetValue(ToOutputUnits(datum.y));

    std::wstring fileName, baseName, extension, folder;
    if (path) {
        const std::filesystem::path p = utFsPath(*path);
        baseName = utWidePath(p.stem());
        extension = utWidePath(p.extension());
        fileName = utWidePath(p.filename());
        folder = utWidePath(p.parent_path());
        m_string[sToolpathPathName]->SetTextWide(*path);
        m_string[sToolpathFileName]->SetTextWide(baseName);
        m_string[sToolpathDir]->SetTextWide(folder);
        m_string[sToolpathExtension]->SetTextWide(extension);
    }
    // A count of zero makes PositionChanged accept the next move even if it goes to the home
    // position itself.
    m_movesSinceStart = 0;
    // Kept in job units and unwrapped, because SplitFile hands these values back to OutputMove,
    // which does the conversion.
    m_lastX = pos.homeX;
    m_lastY = pos.homeY;
    m_lastZ = pos.homeZ;

    if (!m_list) return true;
    utParameterList& list = *m_list;
    // List entries count from 1 while the indices count from 0. After a split the same toolpath is
    // published again under its old number and simply overwrites its entries, while the file gets
    // a new number.
    const int n = m_fileIndex + 1, m = m_toolpathIndex + 1;
    if (path) {
        list.SetInt(L"ppNumFilesOutput", n);
        // These entries describe the first file and are left alone by later ones, whereas
        // ppLastFileOutput follows each new file.
        if (m_fileIndex == 0) {
            list.SetString(L"ppBaseName", baseName);
            list.SetString(L"ppFileExtension", extension);
            list.SetString(L"ppFirstFileOutput", fileName);
            list.SetString(L"ppOutputDirectory", folder);
        }
        list.SetString(L"ppLastFileOutput", fileName);
        list.SetString(Numbered(L"ppFilePathOutput_", n), *path);
        list.SetString(Numbered(L"ppFileNameOutput_", n), fileName);
    }
    list.SetInt(L"ppNumToolpathsOutput", m);
    list.SetString(Numbered(L"ppToolpathName_", m), utNarrowToWide(header->toolpathName));
    list.SetString(Numbered(L"ppToolpathNotes_", m), utNarrowToWide(header->toolpathNotes));
    list.SetString(Numbered(L"ppToolpathToolName_", m), utNarrowToWide(tool.GetName() ? tool.GetName() : ""));
    list.SetDouble(Numbered(L"ppToolpathToolNo_", m), m_numeric[nToolNumber]->GetValue());
    list.SetDouble(Numbered(L"ppToolpathPrevToolNo_", m), m_numeric[nPreviousToolNumber]->GetValue());
    list.SetDouble(Numbered(L"ppToolpathSpindleSpeed_", m), m_numeric[nSpindleSpeed]->GetValue());
    list.SetDouble(Numbered(L"ppToolpathPlungeRate_", m), m_numeric[nPlungeRate]->GetValue());
    list.SetDouble(Numbered(L"ppToolpathFeedRate_", m), m_numeric[nFeedRate]->GetValue());
    // The entries for the whole job are taken from the first toolpath and not touched by later
    // ones.
    if (m_toolpathIndex == 0) {
        list.SetDouble(L"ppHomePositionX", m_numeric[nXHome]->GetValue());
        list.SetDouble(L"ppHomePositionY", m_numeric[nYHome]->GetValue());
        list.SetDouble(L"ppHomePositionZ", m_numeric[nZHome]->GetValue());
        list.SetDouble(L"ppHomePositionA", m_numeric[nAHome]->GetValue());
        list.SetDouble(L"ppSafeZ", m_numeric[nSafeZ]->GetValue());
        list.SetString(L"ppMaterialZOrigin", utNarrowToWide(ZOriginText(header->material.GetZOriginMode())));
        list.SetString(L"ppMaterialXYOrigin", utNarrowToWide(XYOriginText(header->material.GetXYOriginMode())));
        const std::pair<const wchar_t*, NumericVariable> values[] = {
            {L"ppMaterialXOriginPos", nXOriginPos}, {L"ppMaterialYOriginPos", nYOriginPos},
            {L"ppMaterialMinX", nXMin}, {L"ppMaterialMinY", nYMin}, {L"ppMaterialMinZ", nZMin},
            {L"ppMaterialMaxX", nXMax}, {L"ppMaterialMaxY", nYMax}, {L"ppMaterialMaxZ", nZMax},
            {L"ppMaterialLengthX", nXLength}, {L"ppMaterialLengthY", nYLength},
            {L"ppMaterialLengthZ", nZLength}, {L"ppWrapDiameter", nWrapDiameter}};
        for (const auto& [name, v] : values) list.SetDouble(name, m_numeric[v]->GetValue());
        list.SetInt(L"ppWrapAxis", m_wrapAxis);
        list.SetDouble(L"ppWrapZOffset", ToOutputUnits(header->wrapZOffset));
        list.SetString(L"ppOutputUnits", m_outputMetric ? L"MM" : L"INCHES");
        list.SetString(L"ppJobUnits", header->jobMetric ? L"MM" : L"INCHES");
    }
    return true;
}

// Moves on to the next toolpath within the same file: publishes its values, then writes the tool
// change, rotary index and new segment sections as far as they are needed and the post has them.
bool mcConfigPostProcessor::BeginToolpath(mcToolpathInfo* header)
{
    if (!header) return false;
    ++m_toolpathIndex;
    // Tool number and home angle are saved first, since PublishScriptVariables overwrites both and
    // the comparisons below need the old values.
    const double t0 = m_numeric[nToolNumber]->GetValue();
    const double a0 = m_numeric[nAHome]->GetValue();
    m_header = header;
    PublishScriptVariables(header, false, nullptr);
    m_numeric[nPreviousToolNumber]->SetValue(t0);
    // The list entry was published before the previous tool was known.
    if (m_list) m_list->SetDouble(Numbered(L"ppToolpathPrevToolNo_", m_toolpathIndex + 1), t0);
    // Marked as changed so that values equal to those of the last toolpath are still printed again
    // after a tool change or new segment.
    for (NumericVariable v : {nX, nY, nZ, nA, nSpindleSpeed, nCutRate, nToolNumber}) m_numeric[v]->MarkChanged();
    for (int v = nArcStartX; v <= nArcCentreJAbs; ++v) m_numeric[v]->MarkChanged();
    m_previousKind = 9;
    m_currentKind = 9;
    for (std::string& s : m_lastPosition) s.clear();

    const bool sameTool = m_numeric[nPreviousToolNumber]->GetValue() == m_numeric[nToolNumber]->GetValue();
    bool result = sameTool;
    if (m_sections[secToolChange]) {
        result = true;
        if (!sameTool) {
            result = WriteSection(secToolChange);
            // Kind 8 tells WriteRapidMove that a tool change came last, so the next rapid uses the
            // initial rapid section as at a file start.
            m_previousKind = 8;
        }
    }
    if (std::fabs(header->position.homeA - a0) > 0.001) {
        if (m_sections[secRotaryAIndex]) {
            m_numeric[nAHome]->SetValue(header->position.homeA);
            // Forces the angle to count as new for the section that is about to print it.
            m_numeric[nAHome]->MarkChanged();
            result = WriteSection(secRotaryAIndex);
        } else {
            ShowError(L"ERROR: Attempt to output indexed file through non-indexed PP");
            result = false;
        }
    }
    if (m_sections[secNewSegment]) return WriteSection(secNewSegment);
    return result;
}

// The path of every move: set the position variables, settle an arc, split the file if it is full,
// set the rate, and let the writer for the kind choose a section. Afterwards it records what was
// written, which the next move is compared with. SplitFile calls back into this method for its own
// moves.
bool mcConfigPostProcessor::OutputMove(const mcOutputMove& given, bool first)
{
    // Both forms of the previous point are taken before they are overwritten: job units for a
    // split, and output units for the start of an arc.
    const double x0 = m_lastX, y0 = m_lastY, z0 = m_lastZ;
    const double fromX = m_numeric[nX]->GetValue(), fromY = m_numeric[nY]->GetValue();
    const double toX = Wrapped(ToOutputUnits(given.x), 1), toY = Wrapped(ToOutputUnits(given.y), 2);
    m_numeric[nX]->SetValue(toX);
    m_numeric[nY]->SetValue(toY);
    m_numeric[nZ]->SetValue(WithZOffset(ToOutputUnits(given.z)));
    m_numeric[nA]->SetValue(given.a);
    // A first move prints all its coordinates, even those that equal the last printed ones.
    if (first)
        for (NumericVariable v : {nX, nY, nZ, nA}) m_numeric[v]->MarkChanged();
    const mcOutputMove* settled = &given;
    mcOutputMove line;
    if (given.kind == mcMoveCwArc || given.kind == mcMoveCcwArc) {
        // The offsets are subtracted in job units and then converted. Radius and angle lose their
        // signs here, as the direction of the arc is carried by the move kind.
        ArcValues arc{ToOutputUnits(given.arcStartX),
                      ToOutputUnits(given.arcStartY),
                      ToOutputUnits(given.arcMidX),
                      ToOutputUnits(given.arcMidY),
                      ToOutputUnits(given.arcMidX - given.arcStartX),
                      ToOutputUnits(given.arcMidY - given.arcStartY),
                      ToOutputUnits(given.arcCentreX),
                      ToOutputUnits(given.arcCentreY),
                      ToOutputUnits(given.arcCentreX - given.arcStartX),
                      ToOutputUnits(given.arcCentreY - given.arcStartY),
                      std::fabs(ToOutputUnits(given.radius)),
                      std::fabs(given.angle)};
        if (SettleArc(arc, fromX, fromY, toX, toY, given.kind == mcMoveCwArc)) {
            m_numeric[nArcStartX]->SetValue(arc.startX);
            m_numeric[nArcStartY]->SetValue(arc.startY);
            m_numeric[nArcMidX]->SetValue(arc.midX);
            m_numeric[nArcMidY]->SetValue(arc.midY);
            m_numeric[nArcMidXInc]->SetValue(arc.midXInc);
            m_numeric[nArcMidYInc]->SetValue(arc.midYInc);
            m_numeric[nArcCentreIAbs]->SetValue(arc.centreX);
            m_numeric[nArcCentreJAbs]->SetValue(arc.centreY);
            m_numeric[nArcCentreIInc]->SetValue(arc.centreIInc);
            m_numeric[nArcCentreJInc]->SetValue(arc.centreJInc);
            m_numeric[nArcRadius]->SetValue(arc.radius);
            m_numeric[nArcAngle]->SetValue(arc.angle);
        } else {
            // The arc becomes a feed move to the same end point. The copy is declared outside this
            // block because settled goes on pointing to it.
            line = given;
            line.kind = mcMoveFeed;
            settled = &line;
        }
    }
    const mcOutputMove& move = *settled;
    if (m_tapeMaxLines > 0) {
        // With a limit of 1000 and a tolerance of 100, a rapid starts a new file from 901 lines
        // on, a good place to cut. Other moves wait until 1000. A retract does not trigger the
        // full split, so the tool may first leave the material.
        const bool rapidSplit = move.kind == mcMoveRapid && m_linesWritten > m_tapeMaxLines - m_tapeTolerance;
        const bool fullSplit = m_linesWritten >= m_tapeMaxLines && move.kind != mcMoveRetract;
        if (rapidSplit || fullSplit) return SplitFile(move, x0, y0, z0);
    }
    m_currentKind = move.kind;
    bool feedChanged = false;
    // Taken before SetRate replaces the value, so that a pending change can be put back if this
    // move prints nothing.
    const double feedBefore = m_numeric[nFeedRate]->GetValue(feedChanged);
    const double feed = m_header ? m_header->tool.GetFeedRate() : 0.0;
    bool changed = false, written = false, output = false, result = false;
    switch (move.kind) {
    case mcMoveRapid:
        // Rapids and retracts carry twice the feed rate. It matters when the post has no section
        // for them and WriteRapidMove falls back to the feed section.
        SetRate(2 * feed, changed, written);
        result = WriteRapidMove(move, output);
        break;
    case mcMoveFeed:
        SetRate(feed, changed, written);
        result = WriteFeedMove(move, output);
        break;
    case mcMoveCwArc:
        SetRate(feed, changed, written);
        result = WriteCwArcMove(move, output);
        break;
    case mcMoveCcwArc:
        SetRate(feed, changed, written);
        result = WriteCcwArcMove(move, output);
        break;
    case mcMovePlunge:
        SetRate(m_header ? m_header->tool.GetPlungeRate() : 0.0, changed, written);
        result = WritePlungeMove(move, output);
        break;
    case mcMoveRetract:
        SetRate(2 * feed, changed, written);
        result = WriteRetractMove(move, output);
        break;
    default:
        return false;
    }
    ++m_movesSinceStart;
    if (output) {
        // Updated just for moves that were written, so a skipped move does not make the next one
        // look like a change of kind. The current kind may have been altered by a fallback in
        // WriteRapidMove.
        m_previousKind = m_currentKind;
    } else if (!written && feedChanged) {
        // The change was never printed: it stays pending for the next move.
        m_numeric[nFeedRate]->SetValue(feedBefore);
        m_numeric[nFeedRate]->MarkChanged();
    }
    // Must come after the move is written, since PositionChanged compares the new position with
    // the one noted here.
    NoteLastPosition();
    m_lastX = move.x;
    m_lastY = move.y;
    m_lastZ = move.z;
    return result;
}

// Measures the arc from its printed numbers. From (0, 0) to (10, 0) with a printed centre of
// (5.001, 0) the radii are 5.001 and 4.999, a misfit of 0.002, too much for a resolution of 0.001.
// When several centre forms are printed the worst one counts, and an endless misfit stays endless.
double mcConfigPostProcessor::ArcMisfit(const ArcValues& arc, double sx, double sy, double ex, double ey,
                                        double resolution)
{
    constexpr double kEndless = std::numeric_limits<double>::infinity();
    double misfit = 0.0;
    auto about = [&](double cx, double cy) {
        const double r1 = std::hypot(sx - cx, sy - cy), r2 = std::hypot(ex - cx, ey - cy);
        misfit = std::min(r1, r2) < 2.0 * resolution ? kEndless : std::max(misfit, std::fabs(r1 - r2));
    };
    if (m_arcForms & 1)
        about(sx + m_numeric[nArcCentreIInc]->Printed(arc.centreIInc),
              sy + m_numeric[nArcCentreJInc]->Printed(arc.centreJInc));
    if (m_arcForms & 2)
        about(m_numeric[nArcCentreIAbs]->Printed(arc.centreX), m_numeric[nArcCentreJAbs]->Printed(arc.centreY));
    if (m_arcForms & 4) {
        // A controller makes the centre of a radius and the ends: the chord must fit the circle.
        const double r = m_numeric[nArcRadius]->Printed(arc.radius);
        // Half the chord cannot be longer than the radius. A chord of 10.004 with a printed radius
        // of 5.000 needs 5.002, which is beyond 5.001 at a resolution of 0.001, so the arc is
        // refused.
        if (r < 2.0 * resolution || std::hypot(ex - sx, ey - sy) / 2.0 > r + resolution)
            misfit = kEndless;
    }
    return misfit;
}

// First tests the arc as given and returns it untouched when it fits. Otherwise it computes an
// ideal centre from the printed ends, searches the printable centres around it, and rebuilds the
// other arc values from the best. The arc is replaced on success only; a false result leaves it
// unchanged.
bool mcConfigPostProcessor::SettleArc(ArcValues& arc, double fromX, double fromY, double toX, double toY,
                                      bool clockwise)
{
    if (m_arcForms < 0) {
        // The forms of the centre the arc sections print: 1 I and J from the start, 2 I and J
        // absolute, 4 the radius.
        m_arcForms = 0;
        // All four arc sections are searched together and the result is kept, so a form printed in
        // one of them is demanded of arcs in both directions.
        for (Section section : {secFirstCwArc, secCwArc, secFirstCcwArc, secCcwArc}) {
            const mcPP_Paragraph* paragraph = m_sections[section].get();
            for (size_t i = 0; paragraph && i < paragraph->GetLineCount(); ++i) {
                const mcPP_Line* line = paragraph->GetLine(i);
                for (size_t e = 0; e < line->GetElementCount(); ++e) {
                    // Gives null for an element that is not a variable, such as plain text, which
                    // then matches no form.
                    const auto* use = dynamic_cast<const mcPP_InstanceVariable*>(line->GetElement(e));
                    const mcPP_MasterVariable* master = use ? use->GetMaster() : nullptr;
                    if (master == m_numeric[nArcCentreIInc] || master == m_numeric[nArcCentreJInc])
                        m_arcForms |= 1;
                    else if (master == m_numeric[nArcCentreIAbs] || master == m_numeric[nArcCentreJAbs])
                        m_arcForms |= 2;
                    else if (master == m_numeric[nArcRadius])
                        m_arcForms |= 4;
                }
            }
        }
    }
    const NumericVariable used[] = {nX, nY, nArcCentreIInc, nArcCentreJInc, nArcCentreIAbs, nArcCentreJAbs, nArcRadius};
    const int usedForm[] = {0, 0, 1, 1, 2, 2, 4};
    double resolution = 0.0;
    for (size_t i = 0; i < std::size(used); ++i)
        if (usedForm[i] == 0 || (m_arcForms & usedForm[i]))
            resolution = std::max(resolution, m_numeric[used[i]]->Resolution());
    const mcPP_MasterNumericVariable& x = *m_numeric[nX];
    const mcPP_MasterNumericVariable& y = *m_numeric[nY];
    // From here on the ends are the printed ones, since the controller knows no others.
    const double sx = x.Printed(fromX), sy = y.Printed(fromY), ex = x.Printed(toX), ey = y.Printed(toY);
    const double chord = std::hypot(ex - sx, ey - sy);
    // Ends printed as one point make a whole circle; a radius of less than two steps is no arc a
    // controller takes.
    if (chord < resolution / 2.0 || !(arc.radius >= 2.0 * resolution))
        return false;
    if (ArcMisfit(arc, sx, sy, ex, ey, resolution) <= resolution)
        return true;

    // The centre on the printed ends' bisector, on the side of the arc's own centre, at its radius
    // (or at half the chord when the printed ends lie farther apart than the diameter).
    const double h = chord / 2.0, radius = std::max(arc.radius, h);
    // The distance from the middle of the chord to the centre, by Pythagoras: a chord of 6 and a
    // radius of 5 give h = 3 and 4 for the distance. The lower limit of zero catches a tiny
    // negative value from rounding.
    const double away = std::sqrt(std::max(0.0, radius * radius - h * h));
    const double ux = (ex - sx) / chord, uy = (ey - sy) / chord;
    // A cross product, positive when the centre lies to the left of the line from start to end.
    // Divided by the chord it is the centre's distance from that line.
    const double side = (ex - sx) * (arc.centreY - sy) - (ey - sy) * (arc.centreX - sx);
    const bool longWay = arc.angle > 180.0;
    // Near a half circle the centre is too close to the chord for its side to be trusted, so
    // direction and sweep decide. A counterclockwise arc under 180 degrees has its centre on the
    // left, a clockwise one on the right, and the long way round swaps them.
    const bool left = std::fabs(side) > resolution * chord ? side > 0.0 : clockwise == longWay;
    const double cx = (sx + ex) / 2.0 - uy * away * (left ? 1.0 : -1.0);
    const double cy = (sy + ey) / 2.0 + ux * away * (left ? 1.0 : -1.0);

    // The printed numbers nearest that centre, and those around them, for the best fit.
    const bool relative = (m_arcForms & 1) || !(m_arcForms & 2);
    // The search steps on the grid of the form that is printed, with the offsets from the start
    // preferred. A post that prints just the radius also uses the offsets.
    const mcPP_MasterNumericVariable& ci = *m_numeric[relative ? nArcCentreIInc : nArcCentreIAbs];
    const mcPP_MasterNumericVariable& cj = *m_numeric[relative ? nArcCentreJInc : nArcCentreJAbs];
    const double baseI = ci.Printed(relative ? cx - sx : cx), baseJ = cj.Printed(relative ? cy - sy : cy);
    ArcValues best = arc;
    double bestMisfit = std::numeric_limits<double>::infinity(), bestDistance = 0.0;
    // Tries 25 centres, two steps to each side in both directions, because rounding the ideal
    // centre to the nearest numbers need not give the best agreement of the radii.
    for (int di = -2; di <= 2; ++di) {
        for (int dj = -2; dj <= 2; ++dj) {
            ArcValues trial = arc;
            const double i = baseI + di * ci.Resolution(), j = baseJ + dj * cj.Resolution();
            trial.centreX = relative ? sx + i : i;
            trial.centreY = relative ? sy + j : j;
            trial.centreIInc = trial.centreX - sx;
            trial.centreJInc = trial.centreY - sy;
            // Measured from the start to the trial centre, so the printed radius belongs to the
            // same circle as the printed centre.
            trial.radius = std::hypot(trial.centreIInc, trial.centreJInc);
            const double misfit = ArcMisfit(trial, sx, sy, ex, ey, resolution);
            const double distance = std::hypot(trial.centreX - cx, trial.centreY - cy);
            // Among equal misfits the centre nearest the ideal one wins, which keeps the arc close
            // to its intended shape.
            if (misfit < bestMisfit || (misfit == bestMisfit && distance < bestDistance)) {
                best = trial;
                bestMisfit = misfit;
                bestDistance = distance;
            }
        }
    }
    // Also true when no trial was accepted and the best misfit is still endless.
    if (!(bestMisfit <= resolution))
        return false;
    // The middle point and the sweep of the arc about the centre it now has.
    const double mx = (sx + ex) / 2.0 - best.centreX, my = (sy + ey) / 2.0 - best.centreY;
    const double towards = std::hypot(mx, my);
    // The direction from the centre through the middle of the chord, which is where a short arc
    // has its middle point. For an exact half circle the two coincide and leave no direction, so
    // the arc bulges to the left of travel when clockwise and to the right otherwise.
    double nx = towards > 0.0 ? mx / towards : (clockwise ? -uy : uy);
    double ny = towards > 0.0 ? my / towards : (clockwise ? ux : -ux);
    // An arc of more than 180 degrees passes on the far side of its centre.
    if (longWay) {
        nx = -nx;
        ny = -ny;
    }
    best.startX = sx;
    best.startY = sy;
    best.midX = best.centreX + nx * best.radius;
    best.midY = best.centreY + ny * best.radius;
    best.midXInc = best.midX - sx;
    best.midYInc = best.midY - sy;
    // Half the chord over the radius is the sine of half the sweep. With h = 3 and a radius of 5
    // that is 36.87 degrees, so the sweep is 73.74, or 286.26 the long way round. The arcsine
    // alone cannot exceed 90 degrees, hence the subtraction.
    const double halfSweep = std::asin(std::min(1.0, h / best.radius)) * 180.0 / std::numbers::pi;
    best.angle = longWay ? 360.0 - 2.0 * halfSweep : 2.0 * halfSweep;
    arc = best;
    return true;
}

// Stores the position as the text that would be printed, not as numbers. PositionChanged compares
// the same first 99 characters, so the two limits must stay equal.
void mcConfigPostProcessor::NoteLastPosition()
{
    const NumericVariable position[4] = {nX, nY, nZ, nA};
    for (int i = 0; i < 4; ++i) {
        bool changed = false;
        m_lastPosition[i].assign(m_numeric[position[i]]->GetFormattedText(changed), 0, 99);
    }
}

// Sets the feed rate for the coming move and, if it changed and the post has a section for that,
// writes the section ahead of the move. written tells OutputMove that the new rate has been
// printed even if the move itself turns out to be skipped.
bool mcConfigPostProcessor::SetRate(double rate, bool& changed, bool& written)
{
    mcPP_MasterNumericVariable* feed = m_numeric[nFeedRate];
    feed->SetValue(ConvertRate(rate));
    changed = feed->IsChanged();
    written = false;
    if (changed && m_sections[secFeedRateChange]) {
        written = true;
        return WriteSection(secFeedRateChange);
    }
    return true;
}

// Compares printed texts, so a move too small to show is dropped: with three decimals, 10.0001 and
// 10.0004 both print as 10.000.
bool mcConfigPostProcessor::PositionChanged()
{
    if (m_movesSinceStart == 0) return true;
    const NumericVariable position[4] = {nX, nY, nZ, nA};
    for (int i = 0; i < 4; ++i) {
        bool changed = false;
        if (m_numeric[position[i]]->GetFormattedText(changed).compare(0, 99, m_lastPosition[i]) != 0)
            return true;
    }
    return false;
}

// Chooses from the most special section to the most general: initial rapid after a file start or
// tool change, first rapid after another kind of move, then rapid, then the feed sections.
bool mcConfigPostProcessor::WriteRapidMove(const mcOutputMove& move, bool& output)
{
    output = PositionChanged();
    if (!output) return true;
    if (m_previousKind != m_currentKind) {
        if ((m_previousKind == 7 || m_previousKind == 8) && m_sections[secInitialRapid])
            return WriteSection(secInitialRapid);
        if (m_sections[secFirstRapid]) return WriteSection(secFirstRapid);
    }
    if (m_sections[secRapid]) return WriteSection(secRapid);
    // Not restored afterwards, unlike in the plunge and retract writers. The move is recorded as a
    // feed, so a feed that follows it does not count as the first one.
    m_currentKind = mcMoveFeed;
    return WriteFeedMove(move, output);
}

// The last resort of the other straight moves. The first feed section is used when the last
// written move was of another kind, and the plain one otherwise.
bool mcConfigPostProcessor::WriteFeedMove(const mcOutputMove&, bool& output)
{
    output = PositionChanged();
    if (!output) return true;
    if (m_previousKind != m_currentKind && m_sections[secFirstFeed]) return WriteSection(secFirstFeed);
    return WriteSection(secFeed);
}

bool mcConfigPostProcessor::WriteCwArcMove(const mcOutputMove&, bool& output)
{
    output = PositionChanged();
    if (!output) return true;
    // A run of clockwise arcs uses the first section once. A line or a counterclockwise arc
    // written in between makes the next one a first again.
    if (m_previousKind != m_currentKind && m_sections[secFirstCwArc]) return WriteSection(secFirstCwArc);
    return WriteSection(secCwArc);
}

bool mcConfigPostProcessor::WriteCcwArcMove(const mcOutputMove&, bool& output)
{
    output = PositionChanged();
    if (!output) return true;
    if (m_previousKind != m_currentKind && m_sections[secFirstCcwArc]) return WriteSection(secFirstCcwArc);
    return WriteSection(secCcwArc);
}

bool mcConfigPostProcessor::WritePlungeMove(const mcOutputMove& move, bool& output)
{
    output = PositionChanged();
    if (!output) return true;
    if (m_previousKind != m_currentKind && m_sections[secFirstPlunge]) return WriteSection(secFirstPlunge);
    if (m_sections[secPlunge]) return WriteSection(secPlunge);
    // A plunge with no section of its own prefers the first feed section, even when the move
    // before it was a plunge too.
    if (m_sections[secFirstFeed]) return WriteSection(secFirstFeed);
    // No first feed section exists at this point, so the plain feed section writes the move. The
    // kind is set back afterwards, so OutputMove records a plunge and the next feed counts as a
    // change of kind.
    m_currentKind = mcMoveFeed;
    const bool result = WriteFeedMove(move, output);
    m_currentKind = mcMovePlunge;
    return result;
}

bool mcConfigPostProcessor::WriteRetractMove(const mcOutputMove& move, bool& output)
{
    output = PositionChanged();
    if (!output) return true;
    if (m_sections[secRetract]) return WriteSection(secRetract);
    // Lets WriteRapidMove compare and choose as for a rapid. It may itself change the kind to
    // feed, so the retract kind is restored for OutputMove to record.
    m_currentKind = mcMoveRapid;
    const bool result = WriteRapidMove(move, output);
    m_currentKind = mcMoveRetract;
    return result;
}

// Ends the current file and continues in a new one before the given move. The tool is lifted at
// the old point, the file is closed with its footer, the next one is opened with its header, and
// the tool returns to the old point by a rapid and a plunge. Then the move is sent again.
bool mcConfigPostProcessor::SplitFile(const mcOutputMove& move, double x0, double y0, double z0)
{
    const int maxLines = m_tapeMaxLines;
    // A limit of zero stops OutputMove from splitting again while the retract is written into the
    // full file. The guard object puts the limit back on every way out, including the failures.
    m_tapeMaxLines = 0;
    struct Restore {
        int& target;
        int value;
        ~Restore() { target = value; }
    } restore{m_tapeMaxLines, maxLines};

    const double safeZ = m_header ? m_header->position.GetSafeZ() : z0;
    // The retract is skipped when the tool is already at the safe height or above it, within
    // 0.0001 output units. The plunge after the split is then skipped too.
    const bool retract = ToOutputUnits(safeZ) > ToOutputUnits(z0) + 0.0001;
    if (retract) {
        mcOutputMove up = move;
        up.kind = mcMoveRetract;
        up.x = x0, up.y = y0, up.z = safeZ;
        if (!OutputMove(up, true)) {
            ShowError(L"ERROR: Failed to output retract move at file split");
            return false;
        }
    }
    if (!CloseOutputFile(false)) {
        ShowError(L"ERROR: Failed to close existing file at file split");
        return false;
    }
    // Raised before the name is made. With a start index of 1 and the format "%s-%d", the first
    // split from "part" therefore opens "part-2".
    ++m_fileIndex;
    m_tapeMaxLines = maxLines;
    // Has to be zero before the next OutputMove, as the limit is in force again and the old count
    // would start another split at once.
    m_linesWritten = 0;
    const std::wstring name =
        MakeSplitFileName(m_header ? m_header->outputName : std::wstring(), m_splitFormat, m_splitStartIndex, m_fileIndex);
    if (name.empty()) {
        ShowError(L"ERROR: Failed to create new file pathname at file split");
        return false;
    }
    if (!OpenOutputFile(m_header, name)) {
        ShowError(L"ERROR: Failed to Start new file at file split");
        return false;
    }
    mcOutputMove rapid = move;
    rapid.kind = mcMoveRapid;
    // The old X and Y matter beyond bringing the tool back: if the move is an arc, OutputMove
    // takes its start from the position this rapid leaves behind.
    rapid.x = x0, rapid.y = y0, rapid.z = safeZ;
    if (!OutputMove(rapid, true)) {
        ShowError(L"ERROR: Failed to output rapid move after file split");
        return false;
    }
    if (retract) {
        mcOutputMove down = move;
        down.kind = mcMovePlunge;
        down.x = x0, down.y = y0, down.z = z0;
        if (!OutputMove(down, true)) {
            ShowError(L"ERROR: Failed to output plunge move after file split");
            return false;
        }
    }
    if (!OutputMove(move, true)) {
        ShowError(L"ERROR: Failed to output original move after file split");
        return false;
    }
    return true;
}

bool mcConfigPostProcessor::EndOutput()
{
    return CloseOutputFile(true);
}

// Writes the footer and ends the file. With nothing open it succeeds without doing anything. The
// file leaves m_file either way, so OpenOutputFile can be called again.
bool mcConfigPostProcessor::CloseOutputFile(bool lastOfRun)
{
    if (m_streamOpen) {
        const bool written = WriteSection(secFooter) && m_stream->flush();
        // Cleared after a failure as well, so that the next file is not refused. A stream has no
        // system error code to report, so EIO stands in unless an earlier error is already noted.
        m_streamOpen = false;
        if (!written && m_outputError == 0)
            m_outputError = EIO;
        return written;
    }
    if (!m_file) return true;
    if (!WriteSection(secFooter)) {
        // A file without its footer is incomplete, so the whole run is dropped, along with outputs
        // held from earlier runs.
        AbandonOutputFiles();
        return false;
    }
    m_finishedFiles.push_back(std::move(m_file));
    // A file split off in mid-run, or one held for a later commit, stays in the finished list
    // under its temporary name.
    if (!lastOfRun || m_holdFiles) return true;
    return CommitHeldFiles();
}

// Commits the finished files in the order they were closed. After the first failure no further
// file is put in place, and that file's error is kept unless an earlier one is noted. The list is
// emptied in both cases.
bool mcConfigPostProcessor::CommitHeldFiles()
{
    // A controller runs whatever file carries the name, so no file of the run is put in place
    // before every one of them is complete.
    bool ok = true;
    for (auto& file : m_finishedFiles) {
        if (ok && !file->Commit()) {
            ok = false;
            if (m_outputError == 0)
                m_outputError = file->GetError();
        }
    }
    AbandonOutputFiles();
    return ok;
}

// Drops the files without committing them, which leaves the files of those names as they were.
// Bytes that already went into a stream cannot be taken back; just the open flag is cleared.
void mcConfigPostProcessor::AbandonOutputFiles()
{
    m_streamOpen = false;
    m_file.reset();
    m_finishedFiles.clear();
}

std::wstring mcConfigPostProcessor::MakeSplitFileName(const std::wstring& path, const std::string& format,
                                                      int startIndex, int index)
{
    // Passing CheckSplitFormat guarantees that each "%" is followed by a complete, known form, so
    // the reads ahead in the loop stay within the text.
    if (path.empty() || format.empty() || index < 0 || CheckSplitFormat(format) != 0) return {};
    const std::filesystem::path p = utFsPath(path);
    // The stem drops the path's extension, so the format has to supply one. With "%s_%02d.tap", a
    // start of 1 and an index of 2, "part.tap" becomes "part_03.tap".
    const std::wstring stem = utWidePath(p.stem());
    std::wstring name;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            name += utNarrowToWide(std::string_view(&format[i], 1));
            continue;
        }
        const char next = format[i + 1];
        if (next == '%') {
            name += L'%';
            ++i;
        } else if (next == 's') {
            name += stem;
            ++i;
        } else {
            size_t j = i + 1;
            const bool zero = format[j] == '0';
            if (zero) ++j;
            int width = 0;
            while (format[j] >= '0' && format[j] <= '9') width = width * 10 + (format[j++] - '0');
            // The width is a minimum: a longer number is written in full, so 100 with "%02d" stays
            // "100".
            std::wstring number = std::to_wstring(startIndex + index);
            if (static_cast<int>(number.size()) < width)
                number.insert(0, static_cast<size_t>(width) - number.size(), zero ? L'0' : L' ');
            name += number;
            i = j;  // the 'd'
        }
    }
    // The limit applies to the file name alone, without its folder.
    if (name.size() > 255) return {};
    const std::filesystem::path folder = p.parent_path();
    if (folder.empty()) return name;
    return utWidePath(folder / utFsPath(name));
}
