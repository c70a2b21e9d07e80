/*
 * Builds a table of named variables, parses template lines against it into constants, character
 * codes and variable instances, and writes sections of such lines as text. The constructor makes
 * the variables before the configuration is read, because parsing looks names up in the table they
 * join. WriteSection gathers a whole section in m_buffer, recodes it where needed and sends it to
 * the open stream, the file or both. The line number and m_linesWritten carry over from one
 * section to the next, so the order of calls shows in the output.
 */
#include "post/mcConfigPostProcessor.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <ostream>
#include <string>

#include "util/utParameterList.h"
#include "util/utReplaceFile.h"
#include "util/utStringConv.h"
#include "util/utTokenFile.h"

IMPLEMENT_DYNAMIC(mcConfigPostProcessor, mcToolpathOutput)

const char* const mcConfigPostProcessor::kSectionNames[sectionCount] = {
    "HEADER", "FOOTER", "TOOLCHANGE", "NEW_SEGMENT", "ROTARY_A_INDEX", "INITIAL_RAPID_MOVE",
    "FIRST_RAPID_MOVE", "RAPID_MOVE", "FIRST_PLUNGE_MOVE", "PLUNGE_MOVE", "FIRST_FEED_MOVE",
    "FEED_MOVE", "RETRACT_MOVE", "FEED_RATE_CHANGE", "FIRST_CW_ARC_MOVE", "CW_ARC_MOVE",
    "FIRST_CCW_ARC_MOVE", "CCW_ARC_MOVE"};

namespace {
// The cast is needed because char may be signed: a byte such as 0xE9 would then be negative and
// pass for ASCII. An empty text counts as ASCII.
bool IsAscii(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Whether recoding into the encoding leaves ASCII text as it stands (UTF-8, Latin-1 and the
// like; not UTF-16 or UTF-7): asked once per encoding with every ASCII character.
bool KeepsAscii(const std::string& encoding)
{
    // One cache per thread, so no lock is needed. An encoding that cannot be recoded into is
    // remembered as false too.
    thread_local std::map<std::string, bool> known;
    const auto found = known.find(encoding);
    if (found != known.end())
        return found->second;
    std::string all;
    for (int c = 1; c < 0x80; ++c)
        all += static_cast<char>(c);
    std::string recoded;
    const bool keeps = utRecodeCp1252(all, encoding, recoded) && recoded == all;
    known.emplace(encoding, keeps);
    return keeps;
}

// A longer template line, its line ending included, is refused.
constexpr size_t kMaxTemplateLine = 983;

// index is a position in m_numeric or m_string, as numeric tells, so a number and a text may share
// the same value. multiLine is passed on for texts only.
struct VariableSpec {
    bool numeric;
    int index;
    const char* name;
    const char* formatOrKey;  // the default format of a number, the key of a text
    bool multiLine;
};

using P = mcConfigPostProcessor;
// Rows are placed by their index, so m_numeric and m_string do not depend on the order here. A row
// taken out leaves its entry unfilled, though: WriteSection uses the one for LINE_NUMBER, and the
// constructor those in kTranslated, without a null check.
const VariableSpec kVariables[] = {
    {false, P::sLineEnding, "LINE_ENDING", "LINE_ENDING", false},
    {false, P::sSubstitute, "SUBSTITUTE", "SUBSTITUTE", false},
    {true, P::nSpindleSpeed, "SPINDLE_SPEED", "[S|A||1.0]", false},
    {true, P::nPlungeRate, "PLUNGE_RATE", "[FP|A||1.0]", false},
    {true, P::nFeedRate, "FEED_RATE", "[F|A||1.0]", false},
    {true, P::nCutRate, "CUT_RATE", "[FC|A||1.0]", false},
    {true, P::nLineNumber, "LINE_NUMBER", "[N|A||1.0]", false},
    {true, P::nX, "X_POSITION", "[X|A||1.3]", false},
    {true, P::nY, "Y_POSITION", "[Y|A||1.3]", false},
    {true, P::nZ, "Z_POSITION", "[Z|A||1.3]", false},
    {true, P::nXHome, "X_HOME_POSITION", "[XH|A||1.3]", false},
    {true, P::nYHome, "Y_HOME_POSITION", "[YH|A||1.3]", false},
    {true, P::nZHome, "Z_HOME_POSITION", "[ZH|A||1.3]", false},
    {true, P::nSafeZ, "SAFE_Z_HEIGHT", "[SAFEZ|A||1.3]", false},
    {true, P::nXMin, "X_MIN", "[XMIN|A||1.3]", false},
    {true, P::nYMin, "Y_MIN", "[YMIN|A||1.3]", false},
    {true, P::nZMin, "Z_MIN", "[ZMIN|A||1.3]", false},
    {true, P::nXMax, "X_MAX", "[XMAX|A||1.3]", false},
    {true, P::nYMax, "Y_MAX", "[YMAX|A||1.3]", false},
    {true, P::nZMax, "Z_MAX", "[ZMAX|A||1.3]", false},
    {true, P::nXLength, "X_LENGTH", "[XLENGTH|A||1.3]", false},
    {true, P::nYLength, "Y_LENGTH", "[YLENGTH|A||1.3]", false},
    {true, P::nZLength, "Z_LENGTH", "[ZLENGTH|A||1.3]", false},
    {true, P::nWrapDiameter, "WRAP_DIAMETER", "[WRAP_DIA|A||1.3]", false},
    {false, P::sZOrigin, "Z_ORIGIN", "Z_ORIGIN", false},
    {false, P::sXYOrigin, "XY_ORIGIN", "XY_ORIGIN", false},
    {true, P::nXOriginPos, "X_ORIGIN_POS", "[X_ORIGIN_POS|A||1.3]", false},
    {true, P::nYOriginPos, "Y_ORIGIN_POS", "[Y_ORIGIN_POS|A||1.3]", false},
    {true, P::nToolNumber, "TOOL_NUMBER", "[T|A||1.0]", false},
    {true, P::nPreviousToolNumber, "PREVIOUS_TOOL_NUMBER", "[TP|A||1.0]", false},
    {false, P::sToolName, "TOOL_NAME", "TOOLNAME", false},
    {false, P::sToolpathName, "TOOLPATH_NAME", "TOOLPATH_NAME", false},
    {false, P::sToolpathPathName, "TOOLPATH_PATHNAME", "PATHNAME", false},
    {false, P::sToolpathFileName, "TOOLPATH_FILENAME", "TP_FILENAME", false},
    {false, P::sToolpathDir, "TOOLPATH_DIR", "TP_DIR", false},
    {false, P::sToolpathExtension, "TOOLPATH_EXTENSION", "TP_EXT", false},
    {false, P::sFileName, "FILE_NAME", "FILE_NAME", false},
    {false, P::sFilePathName, "FILE_PATHNAME", "FILE_PATHNAME", false},
    {false, P::sFileNotes, "FILE_NOTES", "FILE_NOTES", true},
    {false, P::sToolpathNotes, "TOOLPATH_NOTES", "TOOLPATH_NOTES", true},
    {false, P::sToolNotes, "TOOL_NOTES", "TOOL_NOTES", true},
    {false, P::sToolsUsed, "TOOLS_USED", "TOOLS_USED", true},
    {false, P::sToolpathsOutput, "TOOLPATHS_OUTPUT", "TOOLPATHS_OUTPUT", true},
    {false, P::sTime, "TIME", "TIME", false},
    {false, P::sDate, "DATE", "DATE", false},
    {false, P::sPostName, "POST_NAME", "POST_NAME", false},
    {false, P::sUnits, "UNITS", "UNITS", false},
    {true, P::nArcStartX, "ARC_START_X_POSITION", "[ArcStartX|A||1.3]", false},
    {true, P::nArcStartY, "ARC_START_Y_POSITION", "[ArcStartY|A||1.3]", false},
    {true, P::nArcMidX, "ARC_MID_X_POSITION", "[ArcMidX|A||1.3]", false},
    {true, P::nArcMidY, "ARC_MID_Y_POSITION", "[ArcMidY|A||1.3]", false},
    {true, P::nArcMidXInc, "ARC_MID_X_INC_POSITION", "[ArcMidXI|A||1.3]", false},
    {true, P::nArcMidYInc, "ARC_MID_Y_INC_POSITION", "[ArcMidYI|A||1.3]", false},
    {true, P::nArcCentreIInc, "ARC_CENTRE_I_INC_POSITION", "[I|A||1.3]", false},
    {true, P::nArcCentreJInc, "ARC_CENTRE_J_INC_POSITION", "[J|A||1.3]", false},
    {true, P::nArcCentreIAbs, "ARC_CENTRE_I_ABS_POSITION", "[IA|A||1.3]", false},
    {true, P::nArcCentreJAbs, "ARC_CENTRE_J_ABS_POSITION", "[JA|A||1.3]", false},
    {true, P::nArcRadius, "ARC_RADIUS", "[Radius|A||1.3]", false},
    {true, P::nArcAngle, "ARC_ANGLE", "[Angle|A||1.3]", false},
    {true, P::nA, "A_POSITION", "[A|A||1.3]", false},
    {true, P::nAHome, "A_HOME_POSITION", "[AH|A||1.3]", false},
};

// The string variables a translation applies to.
const P::StringVariable kTranslated[] = {
    P::sZOrigin, P::sXYOrigin, P::sToolName, P::sToolpathName, P::sToolpathPathName,
    P::sToolpathFileName, P::sToolpathDir, P::sToolpathExtension, P::sFileName, P::sFilePathName,
    P::sFileNotes, P::sToolpathNotes, P::sToolNotes, P::sToolsUsed, P::sToolpathsOutput, P::sTime,
    P::sDate, P::sPostName, P::sUnits};

}  // namespace

// One list for the whole program, made on the first call.
utParameterList& mcGetPostVariableList()
{
    static utParameterList list;
    return list;
}

// When ReadConfigFile answers false the object is still built, with m_invalid set and no
// substitution attached. A translation goes to the text variables except LINE_ENDING and
// SUBSTITUTE.
mcConfigPostProcessor::mcConfigPostProcessor(const std::wstring& path)
{
    BuildVariables();
    m_invalid = !ReadConfigFile(path);
    if (!m_invalid && m_hasTranslation)
        for (StringVariable v : kTranslated) m_string[v]->SetSubstitution(m_translation);
}

// This body runs before the members are destroyed, so the table is emptied while the variables
// owned by m_variables still exist.
mcConfigPostProcessor::~mcConfigPostProcessor()
{
    AbandonOutputFiles();
    m_table.Clear();
}

// m_variables owns the variables; m_numeric and m_string hold plain pointers for access by index.
// These stay good as m_variables grows, since only the owning pointers move. Each is taken before
// std::move empties v.
void mcConfigPostProcessor::BuildVariables()
{
    for (const VariableSpec& spec : kVariables) {
        if (spec.numeric) {
            auto v = std::make_unique<mcPP_MasterNumericVariable>(m_table, spec.name, spec.formatOrKey);
            m_numeric[spec.index] = v.get();
            m_variables.push_back(std::move(v));
        } else {
            auto v = std::make_unique<mcPP_MasterStringVariable>(m_table, spec.name, spec.formatOrKey,
                                                                 spec.multiLine);
            m_string[spec.index] = v.get();
            m_variables.push_back(std::move(v));
        }
    }
}

// Until there is a header, the rate is taken to be in unit code 1.
double mcConfigPostProcessor::ConvertRate(double rate) const
{
    return mcConvertRate(rate, m_header ? m_header->tool.GetRateUnits() : 1, m_outputMetric);
}

// Without a header the job counts as metric. ToJobUnits must keep the same default, or lengths
// taken there and back would change scale.
float mcConfigPostProcessor::ToOutputUnits(double length) const
{
    return mcToOutputUnits(length, m_header ? m_header->jobMetric : true, m_outputMetric);
}

float mcConfigPostProcessor::ToJobUnits(double length) const
{
    return mcToJobUnits(length, m_header ? m_header->jobMetric : true, m_outputMetric);
}

// Support is read off the current settings: a section that exists, a text that is not empty, a
// count or a flag. An unknown code answers false.
bool mcConfigPostProcessor::SupportsFeature(int feature) const
{
    switch (feature) {
    case mcFeatureToolChange: return m_sections[secToolChange] != nullptr;
    // Arcs need both directions and no wrap axis; a post with only one of the two arc sections
    // reports none.
    case mcFeatureArcs:
        return m_wrapAxis == 0 && m_sections[secCwArc] != nullptr && m_sections[secCcwArc] != nullptr;
    case mcFeaturePrintDirect: return m_printDirect;
    case mcFeatureRotary: return m_rotarySupport;
    case mcFeatureWrapX: return m_wrapAxis == 1;
    case mcFeatureWrapY: return m_wrapAxis == 2;
    case mcFeatureRotaryIndex: return m_sections[secRotaryAIndex] != nullptr;
    case mcFeatureDirectOutput: return !m_directOutput.empty();
    case mcFeatureRapidPlunge: return m_rapidPlungeToStartZ;
    case mcFeatureTapeSplitting: return m_tapeMaxLines > 0;
    case mcFeatureRunAfter: return !m_runExeAfter.empty();
    default: return false;
    }
}

// Scans from bracket to bracket: text outside becomes a constant, [digits] a character code, and
// other contents an instance of the variable found under that key. "G1 [13][10]" gives the
// constant "G1 " and the characters 13 and 10. A null reader only silences the messages; the
// result is the same.
bool mcConfigPostProcessor::ParseTemplateLine(mcPP_Paragraph* section, std::string_view source,
                                              utTokenFile* reader, bool appendLineEnding)
{
    std::string text(source);
    if (appendLineEnding) text += m_lineEnding;
    // The line ending is already in text here, so with a two-byte ending the source itself may
    // have 981 bytes.
    if (text.size() > kMaxTemplateLine) {
        if (reader) ShowReaderMessage("line", "Template line too long", reader);
        return false;
    }
    auto line = std::make_unique<mcPP_Line>();
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('[', i);
        const size_t literalEnd = open == std::string::npos ? text.size() : open;
        // Brackets side by side have no text between them, and no empty constant is added.
        if (literalEnd > i)
            line->AddElement(std::make_unique<mcPP_ConstantVariable>(std::string_view(text).substr(i, literalEnd - i)));
        if (open == std::string::npos) break;
        const size_t close = text.find(']', open + 1);
        if (close == std::string::npos) {
            if (reader) ShowReaderMessage("line", "No closing ] for variable instance", reader);
            return false;
        }
        const std::string contents = text.substr(open + 1, close - open - 1);
        // A leading digit decides for a character code, so a variable whose key starts with a
        // digit could not be reached. Codes run from 1 to 255: both [0] and [256] are refused.
        if (!contents.empty() && contents[0] >= '0' && contents[0] <= '9') {
            const int code = mcPP_PlainInt(contents);
            if (code <= 0 || code > 255) {
                if (reader) ShowReaderMessage("line", "Invalid value for character constant", reader);
                return false;
            }
            line->AddElement(std::make_unique<mcPP_CharVariable>(code));
        } else {
            mcPP_MasterVariable* master = m_table.FindByKey(contents);
            if (!master) {
                if (reader) ShowReaderMessage(contents, "Unknown variable name", reader);
                return false;
            }
            line->AddElement(std::make_unique<mcPP_InstanceVariable>(master));
        }
        i = close + 1;
    }
    // The line is added only once all of it has parsed, so a refused line leaves the section as it
    // was. With a null section the call only checks the text.
    if (section) section->AddLine(std::move(line));
    return true;
}

bool mcConfigPostProcessor::WriteSection(Section section)
{
    return WriteSection(m_sections[section].get());
}

bool mcConfigPostProcessor::WriteSection(mcPP_Paragraph* section)
{
    // A section the post does not define is nothing to write, and counts as success.
    if (!section) return true;
    m_buffer.clear();
    // Made once, at the first section written, and not remade if m_encoding changes later. Each
    // entry is the number of bytes one character takes in the output: in UTF-8, 0xE9 takes two.
    // AppendWithin gets these widths along with the limit kMostLineBytes.
    if (m_byteWidths.empty()) {
        // An encoding iconv does not know leaves the bytes as they are (one each).
        m_byteWidths.assign(256, 1);
        std::string recoded;
        for (int c = 1; c < 256; ++c)
            if (utRecodeCp1252(std::string(1, static_cast<char>(c)), m_encoding, recoded) && !recoded.empty())
                m_byteWidths[static_cast<size_t>(c)] = static_cast<uint8_t>(std::min<size_t>(recoded.size(), 255));
    }
    bool ok = true;
    std::string abort;
    for (size_t i = 0; i < section->GetLineCount() && ok; ++i) {
        mcPP_Line* line = section->GetLine(i);
        // An abort ends the section here, but the lines already in m_buffer are still written
        // below before false is returned.
        if (line->GetAbortText(abort)) {
            ok = false;
            break;
        }
        // One template line can give several output lines, and each of them takes its own line
        // number.
        const int count = line->GetLineCount();
        for (int index = 0; index < count; ++index) {
            line->AppendWithin(m_buffer, false, index, kMostLineBytes, m_byteWidths.data());
            ++m_linesWritten;
            mcPP_MasterNumericVariable* n = m_numeric[nLineNumber];
            // The number moves on after the line is made, whether or not the template prints it.
            // The maximum itself is still used: with start 10, step 10 and maximum 100, the line
            // after 100 gets 10.
            const double next = n->GetValue() + m_lineNumberIncrement;
            n->SetValue(next > m_lineNumberMaximum ? m_lineNumberStart : next);
        }
    }
    // The lines are made in the program's 8-bit text; the file gets the post's encoding. Plain
    // ASCII, nearly every line of G-code, is written as it stands where the encoding keeps it so.
    const std::string* text = &m_buffer;
    // With no output open the section is still made and its lines counted, but recoding is skipped
    // and nothing is written.
    const bool open = m_file || m_streamOpen;
    if (open && !m_buffer.empty() && !(IsAscii(m_buffer) && KeepsAscii(m_encoding))) {
        // Text that cannot be recoded is written with its 8-bit bytes unchanged rather than lost.
        if (!utRecodeCp1252(m_buffer, m_encoding, m_recoded))
            m_recoded = m_buffer;
        text = &m_recoded;
    }
    // The stream comes first, and if it fails the file does not get this section. A stream gives
    // no error code of its own, so EIO stands in; an earlier error is kept.
    if (m_streamOpen && !m_buffer.empty() &&
        !m_stream->write(text->data(), static_cast<std::streamsize>(text->size()))) {
        if (m_outputError == 0)
            m_outputError = EIO;
        return false;
    }
    if (m_file && !m_buffer.empty() && !m_file->Write(text->data(), text->size())) {
        if (m_outputError == 0)
            m_outputError = m_file->GetError();
        return false;
    }
    // False here means that a line asked for an abort; failed writes have returned above.
    return ok;
}
