/*
 * Copies a tool's cutting settings between units, keeps them in the user profile or an archive,
 * and checks them. One flag tells whether the diameter, stepdown and both stepovers are in
 * millimetres or inches, and copying rescales them when the other unit is asked for. Feed and
 * plunge rates carry their own unit code and are converted separately. Storing and loading share
 * one routine, whose two halves must keep the same field order.
 */
#include "tools/mcToolData.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/CArchive.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

IMPLEMENT_SERIAL(mcToolData, CObject, 1)

std::wstring mcToolData::StringOrUnknown(unsigned id)
{
    std::wstring text;
    if (!utLoadString(id, text))
        text = utUnknownStringText;
    return text;
}

mcToolData& mcToolData::operator=(const mcToolData& other)
{
    if (this != &other)
        CopyFrom(other, other.m_inMM);
    return *this;
}

// With the object itself as source, the field copy is skipped and just the unit change remains, so
// this also converts a tool in place. Rates are not scaled, because m_rateUnits describes them.
void mcToolData::CopyFrom(const mcToolData& other, bool metric)
{
    if (this != &other) {
        m_inMM = other.m_inMM;
        m_toolDia = other.m_toolDia;
        m_stepdown = other.m_stepdown;
        m_stepover = other.m_stepover;
        m_clearStepover = other.m_clearStepover;
        m_feedRate = other.m_feedRate;
        m_plungeRate = other.m_plungeRate;
        m_rateUnits = other.m_rateUnits;
        m_spindleSpeed = other.m_spindleSpeed;
        m_toolNumber = other.m_toolNumber;
        m_name = other.m_name;
        m_notes = other.m_notes;
        m_groupPath = other.m_groupPath;
        CopyParameters(&other);
    }
    // m_inMM still holds the source's unit here and must not be set earlier. A diameter of 0.5
    // inch becomes 12.7 for metric.
    if (metric != m_inMM) {
        const double f = metric ? kMmPerInch : kInchPerMm;
        m_toolDia *= f;
        m_stepdown *= f;
        m_stepover *= f;
        m_clearStepover *= f;
    }
    m_inMM = metric;
}

// Null removes the name, which is a different state from an empty name; Serialize keeps the two
// apart.
void mcToolData::SetName(const char* name)
{
    if (name)
        m_name = std::string(name);
    else
        m_name.reset();
}

// A tool without the parameter counts as unlocked.
bool mcToolData::IsLocked() const
{
    const utParameter* p = m_parameters.FindParameter(L"ToolIsLocked", utParamBool);
    return p && p->GetBool();
}

void mcToolData::SaveToRegistry(const std::wstring& section) const
{
    utWriteProfileBool(section, L"ToolInMM", m_inMM);
    utWriteProfileDouble(section, L"ToolDia", m_toolDia);
    utWriteProfileDouble(section, L"Stepdown", m_stepdown);
    utWriteProfileDouble(section, L"Stepover", m_stepover);
    utWriteProfileDouble(section, L"ClearStepover", m_clearStepover);
    utWriteProfileDouble(section, L"FeedRate", m_feedRate);
    utWriteProfileDouble(section, L"PlungeRate", m_plungeRate);
    utWriteProfileInt(section, L"RateUnits", m_rateUnits);
    utWriteProfileInt(section, L"SpindleSpeed", m_spindleSpeed);
    utWriteProfileInt(section, L"ToolNumber", m_toolNumber);
}

void mcToolData::LoadFromRegistry(const std::wstring& section)
{
    m_inMM = utGetProfileBool(section, L"ToolInMM", m_inMM);
    m_toolDia = utGetProfileDouble(section, L"ToolDia", m_toolDia);
    m_stepdown = utGetProfileDouble(section, L"Stepdown", m_stepdown);
    m_stepover = utGetProfileDouble(section, L"Stepover", m_stepover);
    // Falls back to the stepover read just above, so the order of these two lines matters.
    m_clearStepover = utGetProfileDouble(section, L"ClearStepover", m_stepover);
    m_feedRate = utGetProfileDouble(section, L"FeedRate", m_feedRate);
    m_plungeRate = utGetProfileDouble(section, L"PlungeRate", m_plungeRate);
    m_rateUnits = utGetProfileInt(section, L"RateUnits", m_rateUnits);
    m_spindleSpeed = utGetProfileInt(section, L"SpindleSpeed", m_spindleSpeed);
    m_toolNumber = utGetProfileInt(section, L"ToolNumber", m_toolNumber);
}

double mcToolData::GetToolDbDialogDouble(const std::wstring& key, double defaultValue)
{
    return utGetProfileDouble(L"ToolDbDialog", key, defaultValue);
}

std::wstring mcToolData::GetRateUnitsLabel() const { return GetRateUnitsLabel(m_rateUnits); }

std::wstring mcToolData::GetRateUnitsLabel(int32_t code)
{
    if (code < mcRateMmPerSec || code > mcRateFeetPerMin)
        return L"?";
    // The label strings need consecutive ids in the order of the rate codes.
    return StringOrUnknown(kRateUnitsLabelId + static_cast<unsigned>(code));
}

namespace {
// Millimetres per second of one of each rate unit.
constexpr double kMmPerSecond[] = {1.0, 1.0 / 60.0, 1000.0 / 60.0, 25.4, 25.4 / 60.0, 304.8 / 60.0};

// Also keeps codes within the bounds of kMmPerSecond.
bool KnownRateUnits(int32_t code)
{
    return code >= mcRateMmPerSec && code <= mcRateFeetPerMin;
}
}  // namespace

// Changes only the code, so the caller must convert the number with ConvertRate. The inch codes
// lie 3 above their metric partners: inches per minute (4) becomes millimetres per minute (1), and
// feet per minute (5) becomes metres per minute (2).
int32_t mcToolData::RateUnitsInJobLengths(int32_t code, bool metric)
{
    if (!KnownRateUnits(code))
        return code;
    const bool inchCode = code >= mcRateInchPerSec;
    if (inchCode == !metric)
        return code;
    return metric ? code - 3 : code + 3;
}

// Goes through millimetres per second: 60 inches per minute is 60 * 25.4 / 60 = 25.4. An unknown
// code on either side leaves the rate unchanged.
double mcToolData::ConvertRate(double rate, int32_t from, int32_t to)
{
    if (!KnownRateUnits(from) || !KnownRateUnits(to) || from == to)
        return rate;
    return rate * kMmPerSecond[from] / kMmPerSecond[to];
}

// Gathers all failures before showing one message. The tests are written as !(x > 0) so that a NaN
// fails too. If messages is given it is overwritten, and ends up empty when everything passes.
bool mcToolData::Validate(bool showMessage, bool checkStepover, bool checkClearance, std::wstring* messages) const
{
    std::vector<unsigned> failed;
    if (!(m_toolDia > 0.0))
        failed.push_back(kBadDiameterId);
    if (!(m_stepdown > 0.0))
        failed.push_back(kBadStepdownId);
    if (checkStepover) {
        // The clearance stepover is tested only once the normal one has passed, so at most one
        // stepover message appears.
        if (!(m_stepover > 0.0) || m_stepover > kMostStepover * m_toolDia)
            failed.push_back(kBadStepoverId);
        else if (checkClearance && (!(m_clearStepover > 0.0) || m_clearStepover > kMostStepover * m_toolDia))
            failed.push_back(kBadClearStepoverId);
    }
    if (!(m_feedRate > 0.0))
        failed.push_back(kBadFeedId);
    if (!(m_plungeRate > 0.0))
        failed.push_back(kBadPlungeId);
    if (!(m_spindleSpeed > 0))
        failed.push_back(kBadSpindleId);

    std::wstring text;
    for (unsigned id : failed) {
        if (!text.empty())
            text += L'\n';
        text += StringOrUnknown(id);
    }
    if (messages)
        *messages = text;
    if (!failed.empty() && showMessage)
        utMessageBox(StringOrUnknown(kValidateHeadingId) + L"\n\n" + text, MB_USERICON);
    return failed.empty();
}

void mcToolData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_inMM << m_toolDia << m_stepdown << m_stepover << m_feedRate << m_plungeRate << m_rateUnits
           << m_spindleSpeed << m_toolNumber;
        if (m_name) {
            // The count includes the terminating zero, so 0 means no name and 1 an empty name.
            ar << static_cast<int32_t>(m_name->size() + 1);
            ar.Write(m_name->c_str(), m_name->size() + 1);
        } else {
            ar << int32_t(0);
        }
        ar << m_clearStepover;
        ParametersSerialize(ar);
        ar << m_notes << m_groupPath;
        return;
    }

    int32_t version = 0;
    ar >> version;
    // Older records are accepted, and the version tests below read just the fields they contain. A
    // newer one is refused because its layout is unknown.
    if (version > kVersion)
        throw PersistError(L"mcToolData::Serialize - wrong version");
    ar >> m_inMM >> m_toolDia >> m_stepdown >> m_stepover >> m_feedRate >> m_plungeRate >> m_rateUnits >> m_spindleSpeed
        >> m_toolNumber;
    int32_t n = 0;
    ar >> n;
    m_name.reset();
    if (n > 0) {
        ar.CheckCount(static_cast<uint64_t>(n), 1);
        std::vector<char> bytes;
        try {
            bytes.resize(static_cast<size_t>(n));
        } catch (const std::bad_alloc&) {
            // Running out of memory is reported as the same exception type as a wrong version.
            throw PersistError(L"mcToolData::Serialize - out of memory");
        }
        ar.ReadExact(bytes.data(), bytes.size());
        // The name ends at its terminating zero; a record without one keeps all its bytes.
        m_name = std::string(bytes.data(), strnlen(bytes.data(), bytes.size()));
    }
    // Version 1 records have no clearance stepover, so it takes the normal stepover.
    m_clearStepover = m_stepover;
    if (version >= 2)
        ar >> m_clearStepover;
    if (version >= 3) {
        // Clears the tool's old parameters so they cannot mix with those loaded.
        m_parameters.RemoveAll();
        ParametersSerialize(ar);
    }
    if (version >= 4)
        ar >> m_notes;
    if (version >= 5)
        ar >> m_groupPath;
}
