/*
 * Holds the state common to the font kinds, archives it, and deals with the comma-separated
 * description string. The string is read by field position, with numbers written by to_chars and
 * read by from_chars, so a locale with a decimal comma cannot add separators. txtLine uses
 * txtGetFontDescriptionSize to get a text height from the string alone, without the font.
 */
#include "text/txtFont.h"

#include <charconv>
#include <string>
#include <vector>

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "text/txtRead.h"

txtFont::txtFont(int32_t kind) : m_kind(kind) {}

txtFont::~txtFont() = default;

bool txtFont::SetSize(double size)
{
    if (size < 0.0 || m_referenceHeight <= 0.0)
        return false;
    m_size = size;
    // The scale turns font units into text units: size 10 with a reference height of 2000 gives
    // 0.005. Ascent and descent are left as they are.
    m_scale = size / m_referenceHeight;
    return true;
}

std::wstring txtFormatFixed(double value, int precision)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return std::wstring(buffer, result.ptr);
}

std::wstring txtFont::GetCommonDescription() const
{
    std::wstring d = L"3";
    d += L"," + std::to_wstring(m_kind);
    d += m_name;
    d += L",";
    // The size must stay field 3, counted from 0, and the values after it must keep their order up
    // to the vertical flag in field 11, because txtParseFontDescription picks them by number.
    d += L"," + txtFormatFixed(m_size, 4);
    for (double v : {m_scale, m_ascent, m_descent, m_referenceHeight})
        d += L"," + txtFormatFixed(v, 6);
    d += L"," + txtFormatFixed(m_sixth, 4);
    d += L"," + std::to_wstring(m_flag ? 1 : 0);
    d += L"," + std::to_wstring(m_weight);
    d += L"," + std::to_wstring(m_vertical ? 1 : 0);
    // The closing comma means that text appended to this part begins a new field.
    d += L",";
    return d;
}

void txtFont::SerializeVersionInfo(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(3) << m_kind << m_name << m_size << m_scale << m_ascent << m_descent << m_referenceHeight
           << m_sixth;
        ar.WriteObject(m_kerning.get());
        ar << m_flag << m_weight << m_vertical;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version > 3)
        throw PersistError(L"txtFont::SerializeVersionInfo - wrong version");
    ar >> m_kind >> m_name >> m_size >> m_scale >> m_ascent >> m_descent >> m_referenceHeight >> m_sixth;
    m_kerning.reset(txtReadOwned<txtKerningPairs>(ar, RUNTIME_CLASS(txtKerningPairs), "kerning pairs"));
    // Older headers lack these fields, so the members keep what they held before the read: in a
    // newly made font, flag 0, weight 400 and not vertical.
    if (version >= 2)
        ar >> m_flag >> m_weight;
    if (version >= 3)
        ar >> m_vertical;
}

namespace {

// Narrows the text to char because the number readers below work on char ranges. There is at least
// one field, and empty ones are kept, so "a,,b" gives three and later positions do not shift.
std::vector<std::string> SplitFields(const std::wstring& s)
{
    std::vector<std::string> fields(1);
    for (wchar_t c : s) {
        if (c == L',')
            fields.emplace_back();
        else
            fields.back() += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return fields;
}

// The integer value of the field's leading digits (with an optional sign), as atoi reads it.
int LeadingInt(const std::string& field)
{
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    int value = 0;
    // Without digits from_chars leaves the value alone, so an empty field reads as 0.
    std::from_chars(field.data() + i, field.data() + field.size(), value);
    return value;
}

double LeadingDouble(const std::string& field)
{
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    // from_chars does not accept a leading plus sign, so it is stepped over first.
    if (i < field.size() && field[i] == '+')
        ++i;
    double value = 0.0;
    std::from_chars(field.data() + i, field.data() + field.size(), value);
    return value;
}

}  // namespace

bool txtParseFontDescription(const std::wstring& description, txtFontDescription& out)
{
    out = txtFontDescription();
    // The name is taken from the wide string itself, so letters outside ASCII survive.
    std::vector<std::wstring> wide(1);
    for (wchar_t c : description) {
        if (c == L',')
            wide.emplace_back();
        else
            wide.back() += c;
    }
    const std::vector<std::string> fields = SplitFields(description);
    // A field past the end reads as empty and so as 0, which lets short strings parse instead of
    // failing.
    auto field = [&](size_t i) -> std::string { return i < fields.size() ? fields[i] : std::string(); };
    out.version = LeadingInt(field(0));
    if (out.version > 3)
        return false;
    out.kind = LeadingInt(field(1));
    out.name = wide.size() > 2 ? wide[2] : std::wstring();
    for (size_t i = 0; i < 6; ++i)
        out.numbers[i] = LeadingDouble(field(3 + i));
    if (out.version >= 2) {
        out.flag = LeadingInt(field(9)) != 0 ? 1 : 0;
        // The length is tested here because a missing field would read as 0 and replace the
        // default weight of 400.
        if (fields.size() > 10)
            out.weight = LeadingInt(field(10));
    }
    if (out.version >= 3)
        out.vertical = LeadingInt(field(11)) != 0;
    return true;
}

bool txtGetFontDescriptionSize(const std::wstring& description, double& size, double& ascent, double& descent)
{
    txtFontDescription d;
    // An empty string needs its own test: it would parse successfully as version 0 with a size of
    // 0. On failure the three outputs keep the caller's values.
    if (description.empty() || !txtParseFontDescription(description, d))
        return false;
    size = d.numbers[0];
    ascent = d.numbers[2];
    descent = d.numbers[3];
    return true;
}
