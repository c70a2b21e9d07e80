/*
 * Keeps an ordered list of option numbers without duplicates, plus an owned contour and a
 * separately held UUID. Both stores, the parameter object and the registry, carry the options as
 * the text that FormatOptions builds and ParseOptions reads. ParseOptions adds to the list, so
 * both readers call Clear first. The contour itself is not written to either store, so after a
 * successful read the contour pointer is null.
 */
#include "geometry/mcSequencingData.h"

#include <algorithm>
#include <charconv>

#include "geometry/vdContour.h"
#include "geometry/mcParameterUnits.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"

namespace {
constexpr int kSequencingVersion = 1;
constexpr int kTextVersion = 1;

// A whole decimal number filling the piece; false for anything else.
bool ParseInt(const std::wstring& piece, int& value)
{
    // std::from_chars takes char text, so the piece is narrowed first; a character beyond ASCII
    // cannot belong to a number and fails at once.
    std::string narrow;
    for (wchar_t c : piece) {
        if (c > 0x7F)
            return false;
        narrow += static_cast<char>(c);
    }
    const char* end = narrow.data() + narrow.size();
    const auto result = std::from_chars(narrow.data(), end, value);
    // Requiring the parse to reach the end rejects "6x", and an empty piece fails with an error
    // code. "-1" does parse, so callers check the range themselves.
    return result.ec == std::errc() && result.ptr == end;
}
}  // namespace

mcSequencingData::mcSequencingData()
{
    utCreateNilUuid(m_contourUuid);
}

// Delegating first gives a null contour and a nil UUID, so the Clear inside CopyFrom has nothing
// to delete.
mcSequencingData::mcSequencingData(const mcSequencingData& other) : mcSequencingData()
{
    CopyFrom(other);
}

mcSequencingData& mcSequencingData::operator=(const mcSequencingData& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

mcSequencingData::~mcSequencingData()
{
    Clear();
}

void mcSequencingData::Clear()
{
    m_options.clear();
    delete m_contour;
    // Reset to null so that a later Clear, or the destructor, does not delete the same contour
    // again.
    m_contour = nullptr;
    utCreateNilUuid(m_contourUuid);
}

bool mcSequencingData::HasOption(int option) const
{
    return std::find(m_options.begin(), m_options.end(), option) != m_options.end();
}

void mcSequencingData::SetOption(int option, bool on)
{
    const auto it = std::find(m_options.begin(), m_options.end(), option);
    // The order of the list is kept: with 0, 2, 6, switching 2 on changes nothing, while switching
    // it off and on again gives 0, 6, 2.
    if (on && it == m_options.end())
        m_options.push_back(option);
    else if (!on && it != m_options.end())
        m_options.erase(it);
}

void mcSequencingData::CopyFrom(const mcSequencingData& other)
{
    // Clear would otherwise empty the source before it is copied.
    if (this == &other)
        return;
    Clear();
    m_contourUuid = other.m_contourUuid;
    // Each object deletes its own contour, so sharing the pointer would end in a double delete.
    if (other.m_contour)
        m_contour = other.m_contour->Clone();
    m_options = other.m_options;
}

void mcSequencingData::SetDefaultOptions(int toolpathKind)
{
    // Clear also drops the contour and its UUID. Kind 4 then yields 0, 2, 6, and a kind outside 0,
    // 1, 2 and 4 leaves the list empty.
    Clear();
    if (toolpathKind == 0 || toolpathKind == 4)
        SetOption(mcSeqGridColumns, true);
    if (toolpathKind == 1 || toolpathKind == 4)
        SetOption(mcSeqGridRows, true);
    if (toolpathKind == 2 || toolpathKind == 4)
        SetOption(mcSeqGridNearest, true);
}

void mcSequencingData::SetSequenceContour(vdContour* contour)
{
    // Handing in the contour already held must not delete it, or m_contour would dangle. The UUID
    // is not updated here; SetSequenceContourUuid does that.
    if (contour == m_contour)
        return;
    delete m_contour;
    m_contour = contour;
}

std::wstring mcSequencingData::FormatOptions() const
{
    // Every field ends with a bar: options 0 and 6 give "V1|2|0|6|", and an empty list gives
    // "V1|0|".
    std::wstring text = L"V" + std::to_wstring(kTextVersion) + L"|" + std::to_wstring(m_options.size()) + L"|";
    for (int option : m_options)
        text += std::to_wstring(option) + L"|";
    return text;
}

bool mcSequencingData::ParseOptions(const std::wstring& text)
{
    if (text.empty())
        return false;
    std::vector<std::wstring> pieces;
    size_t start = 0;
    // Splits at each bar and keeps empty pieces, so "V1|2|0|6|" becomes "V1", "2", "0", "6" and a
    // final empty piece. There is always at least one piece, which makes pieces[0] valid below.
    for (;;) {
        const size_t bar = text.find(L'|', start);
        pieces.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos)
            break;
        start = bar + 1;
    }
    int version = 0;
    if (pieces[0].empty() || pieces[0][0] != L'V' || !ParseInt(pieces[0].substr(1), version) ||
        version != kTextVersion)
        return false;
    // The count only has to be there: the pieces themselves say how many options follow.
    if (pieces.size() < 2 || pieces[1].empty())
        return false;
    for (size_t i = 2; i < pieces.size(); ++i) {
        // The empty piece after the closing bar ends the options; whatever follows it is ignored.
        if (pieces[i].empty())
            return true;
        int option = -1;
        if (!ParseInt(pieces[i], option) || option < 0 || option > MaxOption) {
            m_options.clear();
            return false;
        }
        SetOption(option, true);
    }
    return true;
}

bool mcSequencingData::WriteParameters(utParameterObject* object) const
{
    if (!object)
        return false;
    object->SetInt(L"_mcsdVersion", kSequencingVersion);
    object->SetBool(L"_mcsdInMM", mcJobIsMetric());
    object->SetString(L"_mcsdSequenceOptions", FormatOptions());
    object->SetGuid(L"_mcsdSequenceContourUUID", m_contourUuid);
    return true;
}

bool mcSequencingData::ReadParameters(utParameterObject* object)
{
    // Tested before Clear, so an object without these parameters leaves the present settings
    // untouched.
    if (!mcHasSequencingParameters(object))
        return false;
    Clear();
    object->GetBool(L"_mcsdInMM", mcJobIsMetric(), true);  // nothing here has a length
    // The answer can be ignored: the list was just cleared, so unreadable text leaves it empty,
    // which stands for the default set.
    ParseOptions(object->GetString(L"_mcsdSequenceOptions", L"", true));
    m_contourUuid = object->GetGuid(L"_mcsdSequenceContourUUID", m_contourUuid, true);
    return true;
}

void mcSequencingData::SaveToRegistry(const std::wstring& section) const
{
    if (section.empty())
        return;
    // LoadFromRegistry looks for this entry before it reads anything. The contour's UUID is not
    // saved here, so loading leaves it nil.
    utWriteProfileInt(section, L"sequencingVersion", kSequencingVersion);
    utWriteProfileBool(section, L"sequencingInMM", mcJobIsMetric());
    utWriteProfileString(section, L"sequencingSequenceOptions", FormatOptions());
}

void mcSequencingData::LoadFromRegistry(const std::wstring& section)
{
    if (section.empty() || !utProfileIntExists(section, L"sequencingVersion"))
        return;
    Clear();
    ParseOptions(utGetProfileString(section, L"sequencingSequenceOptions", L""));
}

bool mcHasSequencingParameters(const utParameterObject* object)
{
    // The null test here is the one ReadParameters relies on.
    return object && object->HasParameter(L"_mcsdVersion", utParamInt);
}
