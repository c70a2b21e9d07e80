/*
 * Keeps an ordered list of parameters it owns, looked up by name (ignoring case) together with
 * type. The setters, getters and removal find their entry through IndexOf, so one name can stand
 * once for each type. Append does not look for an equal entry: the setters and Merge check before
 * they add, while the archive, tagged and directive readers add directly. Those readers also keep
 * what the list already holds, so a caller who wants just the stored content must empty it first.
 * When two entries share name and type, the earlier one is found.
 */
#include "util/utParameterList.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cwctype>

#include "util/tfStreamIO.h"
#include "platform/CArchive.h"
#include "util/utMessageBox.h"
#include "util/utStringConv.h"
#include "util/utFilePaths.h"

IMPLEMENT_SERIAL(utParameterList, CObject, 1)

namespace {
constexpr int32_t kListArchiveVersion = 1;
constexpr uint16_t kListTaggedVersion = 1;
constexpr size_t kDirectivePiece = 1022;  // longest line read at once; the rest is a line of its own

// Simple case folding for the scripts names are written in (Latin, Greek, Cyrillic); the C
// library's towlower only folds ASCII in the C locale.
wchar_t Fold(wchar_t c)
{
    if (c < 0x80)
        return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    // Upper and lower case lie 32 apart in these blocks: 0xC4 becomes 0xE4 and 0x410 becomes
    // 0x430. 0xD7 is the multiplication sign and 0x3A2 is unassigned, so neither is shifted.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return static_cast<wchar_t>(c + 32);
    // These Cyrillic capitals lie 80 before their small letters: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<wchar_t>(c + 80);
    // The five code points left out have no case partner beside them; they fall through and come
    // back unchanged.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs upper/lower: even/odd, except 0x139..0x148 and 0x179..0x17E odd/even.
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x139 is odd and becomes 0x13A, while 0x13A is already the small letter and stays.
        if (oddUpper)
            return (c % 2 == 1) ? static_cast<wchar_t>(c + 1) : c;
        // The other way round here: 0x100 is even and becomes 0x101, while 0x101 stays.
        return (c % 2 == 0) ? static_cast<wchar_t>(c + 1) : c;
    }
    if (c == 0x178)
        return 0xFF;
    return c;
}

// Copies the converted text at once, because the next conversion reuses the buffer behind the
// pointer. A null result becomes an empty name, which IndexOf does not match.
std::wstring NarrowName(const char* name)
{
    const wchar_t* wide = utChar_LPCTSTR(name);
    return wide ? std::wstring(wide) : std::wstring();
}

// A fixed set, space and 0x09 to 0x0D, so that trimming does not depend on the locale as iswspace
// would.
bool IsBlank(wchar_t c)
{
    return c == L' ' || (c >= 0x09 && c <= 0x0D);
}

std::wstring_view Trim(std::wstring_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The ASCII start of a value, as the C library's number readers see it.
std::string AsciiPrefix(std::wstring_view s)
{
    std::string out;
    for (wchar_t c : s) {
        // Stops at a NUL too, and at the first character beyond ASCII, so the cast below cannot
        // change a value.
        if (c <= 0 || c >= 0x80)
            break;
        out += static_cast<char>(c);
    }
    return out;
}

// The leading number of text, 0 when it has none (what atof does, in the C locale).
double LeadingDouble(std::wstring_view text)
{
    const std::string s = AsciiPrefix(text);
    size_t at = 0;
    bool negative = false;
    // from_chars does not accept a leading plus, so the sign is taken off here and put back at the
    // end.
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        negative = s[at++] == '-';
    double value = 0.0;
    // Reads with a decimal point whatever the locale and stops at the first character that does
    // not fit: "2.5mm" gives 2.5. It skips no leading blanks, so the text must come trimmed.
    const auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        return 0.0;  // tiny or huge: atof's own answer varies, and such a setting is nonsense anyway
    if (ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// The leading integer of text, 0 when it has none, clamped to the 32-bit range.
int32_t LeadingInt(std::wstring_view text)
{
    const std::string s = AsciiPrefix(text);
    size_t at = 0;
    bool negative = false;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        negative = s[at++] == '-';
    uint64_t magnitude = 0;
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(s[at] - '0');
        // Holding the magnitude at 2147483648 after each digit keeps the next multiplication far
        // from overflowing, however many digits follow. One above INT32_MAX is enough to tell that
        // the number is too large.
        if (magnitude > uint64_t{INT32_MAX} + 1)
            magnitude = uint64_t{INT32_MAX} + 1;
    }
    // "-2147483648" reaches the cap and gives INT32_MIN directly, since that magnitude does not
    // fit an int32_t to be negated. "3000000000" is capped as well and gives INT32_MAX, and "12.7"
    // stops at the point and gives 12.
    if (negative)
        return magnitude > uint64_t{INT32_MAX} ? INT32_MIN : -static_cast<int32_t>(magnitude);
    return magnitude > uint64_t{INT32_MAX} ? INT32_MAX : static_cast<int32_t>(magnitude);
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    return utParameterNamesEqual(a, b);
}

// Reads the next piece of a line: up to the line feed (dropped, with a carriage return before it)
// or kDirectivePiece characters. False at the end of the file.
bool ReadPiece(FILE* fp, std::string& piece)
{
    piece.clear();
    int c = 0;
    bool any = false;
    // The size is tested before getc, so no character is taken from the file and lost when the
    // piece is full.
    while (piece.size() < kDirectivePiece && (c = std::getc(fp)) != EOF) {
        any = true;
        if (c == '\n')
            return true;
        // Looks one character ahead: a line feed ends the line, another character is put back. A
        // carriage return standing alone stays in the piece, and ReadDirectiveFile takes it out
        // later.
        if (c == '\r') {
            const int next = std::getc(fp);
            if (next == '\n')
                return true;
            if (next != EOF)
                std::ungetc(next, fp);
        }
        piece += static_cast<char>(c);
    }
    // True when at least one character was read, so a last line without a line feed still counts.
    // An empty line has already returned true above, with an empty piece.
    return any;
}
}  // namespace

// Comparing lengths first is valid because Fold turns one character into exactly one. Equal
// characters skip the folding.
bool utParameterNamesEqual(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && Fold(a[i]) != Fold(b[i]))
            return false;
    }
    return true;
}

// The base is built afresh and the list starts empty; CopyFrom then fills it with clones, so the
// two lists share no parameter.
utParameterList::utParameterList(const utParameterList& other) : CObject()
{
    CopyFrom(&other);
}

utParameterList& utParameterList::operator=(const utParameterList& other)
{
    CopyFrom(&other);
    return *this;
}

// Returns SIZE_MAX for "not found", which the callers must test before indexing. The type is part
// of the match: an int named Speed is not found when a double is asked for. An empty name does not
// match even a nameless entry.
size_t utParameterList::IndexOf(std::wstring_view name, int type) const
{
    if (name.empty())
        return SIZE_MAX;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const utParameter& p = *m_items[i];
        if (p.GetType() == type && EqualsNoCase(p.GetName(), name))
            return i;
    }
    return SIZE_MAX;
}

// The list keeps ownership of the result. The pointer stays good while other parameters are added,
// because the vector moves the owning pointers and not the objects, but it dies when its entry is
// removed.
utParameter* utParameterList::FindParameter(std::wstring_view name, int type)
{
    const size_t i = IndexOf(name, type);
    return i == SIZE_MAX ? nullptr : m_items[i].get();
}

const utParameter* utParameterList::FindParameter(std::wstring_view name, int type) const
{
    const size_t i = IndexOf(name, type);
    return i == SIZE_MAX ? nullptr : m_items[i].get();
}

// Null and empty names are answered here, before the conversion.
bool utParameterList::HasParameterA(const char* name, int type) const
{
    if (!name || !*name)
        return false;
    return HasParameter(NarrowName(name), type);
}

// Removes the first match and destroys it, so pointers got earlier from FindParameter for that
// entry must not be used again.
bool utParameterList::RemoveParameter(std::wstring_view name, int type)
{
    const size_t i = IndexOf(name, type);
    if (i == SIZE_MAX)
        return false;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

// Takes ownership of the pointer, so the caller must not delete it. Null is ignored, which lets
// CopyFrom pass the result of Clone on unchecked.
void utParameterList::Append(utParameter* parameter)
{
    if (parameter)
        m_items.emplace_back(parameter);
}

// Replaces the whole content. A null source just empties the list, and parameters without a known
// type are left out, since Clone gives null for them.
void utParameterList::CopyFrom(const utParameterList* other)
{
    if (other == this)
        return;  // clearing first would lose what we are asked to copy
    RemoveAll();
    if (!other)
        return;
    for (const auto& p : other->m_items)
        Append(p->Clone());
}

// With replace, an incoming parameter takes the place of the one with the same name and type;
// without it, the existing one stays. If the source holds the same name and type twice, the later
// one wins with replace and the earlier one without. Nameless parameters are added without a
// check. With underscore false, names starting with '_' are passed over.
void utParameterList::Merge(const utParameterList* other, bool replace, bool underscore)
{
    if (!other || other->IsEmpty())
        return;
    // Clone before changing anything, so merging a list into itself sees the list as it was.
    std::vector<std::unique_ptr<utParameter>> incoming;
    for (const auto& p : other->m_items) {
        if (!underscore && !p->GetName().empty() && p->GetName()[0] == L'_')
            continue;
        incoming.emplace_back(p->Clone());
    }
    for (auto& p : incoming) {
        if (!p)
            continue;  // unset parameters have no clone
        if (!p->GetName().empty() && HasParameter(p->GetName(), p->GetType())) {
            if (!replace)
                continue;
            // The old entry is removed and the new one goes to the end, so replacing changes the
            // order of the list.
            RemoveParameter(p->GetName(), p->GetType());
        }
        m_items.push_back(std::move(p));
    }
}

// ---- setters and getters ------------------------------------------------------------------------

void utParameterList::SetDouble(std::wstring_view name, double value)
{
    // Found entries are changed in place and keep their position and the spelling of their name.
    // For a new entry the type of value picks the constructor, and with it the stored type code.
    if (utParameter* p = FindParameter(name, utParamDouble))
        p->SetDouble(value);
    else
        Append(new utParameter(name, value));
}

void utParameterList::SetInt(std::wstring_view name, int32_t value)
{
    if (utParameter* p = FindParameter(name, utParamInt))
        p->SetInt(value);
    else
        Append(new utParameter(name, value));
}

void utParameterList::SetBool(std::wstring_view name, bool value)
{
    if (utParameter* p = FindParameter(name, utParamBool))
        p->SetBool(value);
    else
        Append(new utParameter(name, value));
}

void utParameterList::SetString(std::wstring_view name, std::wstring_view text)
{
    if (utParameter* p = FindParameter(name, utParamString))
        p->SetString(text);
    else
        Append(new utParameter(name, text));
}

void utParameterList::SetString(std::wstring_view name, const wchar_t* text)
{
    // Building the view here leads to the other overload, and null becomes an empty text.
    SetString(name, text ? std::wstring_view(text) : std::wstring_view());
}

void utParameterList::SetGuid(std::wstring_view name, const UUID& value)
{
    if (utParameter* p = FindParameter(name, utParamGuid))
        p->SetGuid(value);
    else
        Append(new utParameter(name, value));
}

void utParameterList::SetDoubleA(const char* name, double value)
{
    SetDouble(NarrowName(name), value);
}

void utParameterList::SetIntA(const char* name, int32_t value)
{
    SetInt(NarrowName(name), value);
}

void utParameterList::SetStringA(const char* name, const char* text)
{
    const std::wstring wideText = NarrowName(text);  // copied before the name reuses the buffer
    SetString(NarrowName(name), std::wstring_view(wideText));
}

// An entry of another type does not count. If the list holds an int Speed of 5,
// GetDouble(L"Speed", 1.5, true) returns 1.5 and adds a double Speed beside the int. With add
// false the list stays as it is.
double utParameterList::GetDouble(std::wstring_view name, double def, bool add)
{
    if (const utParameter* p = FindParameter(name, utParamDouble))
        return p->GetDouble();
    if (add)
        SetDouble(name, def);
    return def;
}

int32_t utParameterList::GetInt(std::wstring_view name, int32_t def, bool add)
{
    if (const utParameter* p = FindParameter(name, utParamInt))
        return p->GetInt();
    if (add)
        SetInt(name, def);
    return def;
}

bool utParameterList::GetBool(std::wstring_view name, bool def, bool add)
{
    if (const utParameter* p = FindParameter(name, utParamBool))
        return p->GetBool();
    if (add)
        SetBool(name, def);
    return def;
}

// Returns a copy, so the text stays valid when the parameter is changed or removed afterwards.
std::wstring utParameterList::GetString(std::wstring_view name, std::wstring_view def, bool add)
{
    if (const utParameter* p = FindParameter(name, utParamString))
        return p->GetString();
    if (add)
        SetString(name, def);
    return std::wstring(def);
}

UUID utParameterList::GetGuid(std::wstring_view name, const UUID& def, bool add)
{
    if (const utParameter* p = FindParameter(name, utParamGuid))
        return p->GetGuid();
    if (add)
        SetGuid(name, def);
    return def;
}

// Unlike GetString this does not add a missing parameter; def comes back as the same pointer, null
// included.
const char* utParameterList::GetStringA(const char* name, const char* def) const
{
    if (!name || !*name)
        return def;
    if (const utParameter* p = FindParameter(NarrowName(name), utParamString))
        return utLPCTSTR_Char(p->GetString().c_str());
    return def;
}

// ---- archive form ---------------------------------------------------------------------------------

void utParameterList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The count is stored as a signed 32-bit number, so a larger list is refused before
        // anything is written.
        if (m_items.size() > INT32_MAX)
            throw PersistError(L"utParameterList::Serialize - too many parameters");
        ar << kListArchiveVersion << static_cast<int32_t>(m_items.size());
        for (const auto& p : m_items)
            ar.WriteOwnedObject(p.get());
        return;
    }

    int32_t version = 0;
    ar >> version;
    if (version > kListArchiveVersion)
        throw PersistError(L"utParameterList::Serialize - wrong version");
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw CArchiveException(CArchiveException::genericException, "negative parameter count");
    // Compares the count with the archive before the loop trusts it. A count of 1000 claims at
    // least 2000 bytes.
    ar.CheckCount(static_cast<uint64_t>(count), 2);  // every object takes at least its 2-byte tag
    for (int32_t i = 0; i < count; ++i) {
        bool created = false;
        // Asking for the class utParameter is what the static_cast below relies on.
        CObject* obj = ar.ReadObject(RUNTIME_CLASS(utParameter), &created);
        if (!obj)
            continue;  // a null entry holds nothing to keep
        // A back-reference would give the list an object that is already owned elsewhere.
        if (!created)
            throw CArchiveException(CArchiveException::badIndex, "parameter stored twice");
        Append(static_cast<utParameter*>(obj));
    }
}

// ---- tagged form ----------------------------------------------------------------------------------

uint32_t utParameterList::GetTaggedSize() const
{
    // 2 bytes of version and 4 of count, so an empty list takes 6. Must match what WriteTagged
    // puts out.
    uint32_t size = 2 + 4;
    for (const auto& p : m_items)
        size += p->GetTaggedSize();
    return size;
}

int utParameterList::WriteTagged(tfStreamIO* stream) const
{
    if (!stream)
        return tfResultNoStream;
    if (m_items.size() > UINT32_MAX || !tfWriteUInt16(stream, kListTaggedVersion) ||
        !tfWriteUInt32(stream, static_cast<uint32_t>(m_items.size())))
        return tfResultWriteFailed;
    // The first parameter that fails ends the writing, and its own result is turned into a write
    // failure. One unset parameter is enough for that, and the records before it are already in
    // the stream.
    for (const auto& p : m_items) {
        if (p->WriteTagged(stream) != tfResultOk)
            return tfResultWriteFailed;
    }
    return tfResultOk;
}

// Parameters read before a failure stay in the list. A single record with a newer version is
// reported as a failed read; tfResultNewerVersion refers to the version of the list itself.
int utParameterList::ReadTagged(tfStreamIO* stream)
{
    if (!stream)
        return tfResultNoStream;
    uint16_t version = 0;
    if (!tfReadUInt16(stream, version))
        return tfResultReadFailed;
    if (version > kListTaggedVersion)
        return tfResultNewerVersion;
    uint32_t count = 0;
    if (!tfReadUInt32(stream, count))
        return tfResultReadFailed;
    // No room is reserved from the stored count: a corrupt count ends at the first failed read.
    for (uint32_t i = 0; i < count; ++i) {
        auto* p = new (std::nothrow) utParameter;
        if (!p)
            return tfResultNoMemory;
        if (p->ReadTagged(stream) != tfResultOk) {
            // The parameter is not yet owned by the list, so it must be freed here.
            delete p;
            return tfResultReadFailed;
        }
        Append(p);
    }
    return tfResultOk;
}

// ---- directive files ------------------------------------------------------------------------------

bool utParameterList::ReadDirectiveFile(const std::wstring& path)
{
    if (path.empty())
        return false;
    FILE* fp = std::fopen(utNativePath(path).c_str(), "rb");
    if (!fp)
        return false;
    // Closes the file on each of the many returns below. It is set up after the null test because
    // fclose must not be given a null pointer. The ferror call at the end still runs before it.
    struct Closer {
        FILE* fp;
        ~Closer() { std::fclose(fp); }
    } closer{fp};

    // Returns false so that a caller can show the message and leave in one statement. Parameters
    // from the lines before the bad one stay in the list.
    const auto report = [&path](int lineNumber) {
        utMessageBox(L"Invalid machine directive on line " + std::to_wstring(lineNumber) + L" of file\n" + path,
                     MB_OK | MB_ICONERROR);
        return false;
    };

    std::string piece;
    int lineNumber = 0;
    while (ReadPiece(fp, piece)) {
        // Counts pieces, so a line longer than kDirectivePiece raises the number more than once.
        ++lineNumber;
        // Text ends at a NUL, as it would in a C string.
        if (const size_t nul = piece.find('\0'); nul != std::string::npos)
            piece.resize(nul);
        std::wstring line(Trim(utNarrowToWide(piece)));
        // Trim has dealt with the ends; this takes out tabs and single carriage returns inside the
        // line, also within a quoted text.
        std::erase_if(line, [](wchar_t c) { return c == L'\n' || c == L'\r' || c == L'\t'; });
        if (line.empty() || line[0] == L';')
            continue;

        int type;
        // The first letter gives the type, in either case, and a bar must follow it: D|Feed = 2.5
        // becomes a double named Feed with the value 2.5.
        switch (line[0]) {
        case L'B': case L'b': type = utParamBool; break;
        case L'D': case L'd': type = utParamDouble; break;
        case L'I': case L'i': type = utParamInt; break;
        case L'S': case L's': type = utParamString; break;
        default: return report(lineNumber);
        }
        // The shortest line let through has four characters, such as S|a= for an empty text.
        if (line.size() < 4 || line[1] != L'|')
            return report(lineNumber);
        // The first '=' splits the line, so a value may contain more of them: S|Key=a=b gives the
        // name Key and the text a=b.
        const size_t eq = line.find(L'=', 2);
        if (eq == std::wstring::npos)
            return report(lineNumber);
        const std::wstring_view lineView(line);
        const std::wstring_view name = Trim(lineView.substr(2, eq - 2));
        const std::wstring_view value = Trim(lineView.substr(eq + 1));
        // A directive without a name could never be looked up: it is a mistake in the file.
        if (name.empty())
            return report(lineNumber);

        switch (type) {
        case utParamDouble:
            if (value.empty())
                return report(lineNumber);
            // Added without a search, so if the name and type are already in the list, lookups
            // keep finding the earlier value. Text without a leading number is stored as 0 and not
            // reported.
            Append(new utParameter(name, LeadingDouble(value)));
            break;
        case utParamInt:
            if (value.empty())
                return report(lineNumber);
            Append(new utParameter(name, LeadingInt(value)));
            break;
        case utParamBool:
            // Just these four spellings count; an empty value or another number such as 2 is
            // reported as a mistake.
            if (EqualsNoCase(value, L"true") || value == L"1")
                Append(new utParameter(name, true));
            else if (EqualsNoCase(value, L"false") || value == L"0")
                Append(new utParameter(name, false));
            else
                return report(lineNumber);
            break;
        default: {
            std::wstring_view text = value;
            // Takes off one pair of quotes, which lets a text keep blanks at its ends. The size
            // test stops a single quote character from serving as both ends; "" gives an empty
            // text.
            if (text.size() > 1 && text.front() == L'"' && text.back() == L'"')
                text = text.substr(1, text.size() - 2);
            Append(new utParameter(name, text));
            break;
        }
        }
    }
    // A read error (a folder given as the path, a failing disk) is not the end of the file.
    return !std::ferror(fp);
}
