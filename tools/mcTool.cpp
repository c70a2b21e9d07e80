/*
 * Keeps a tool's radius, height, profile and two lookup tables in step with one another in the
 * tool's own units, and converts to the caller's units in the accessors. A new shape comes in
 * through SetProfile, which samples the tables and takes the radius and height from them; CopyFrom
 * instead clones finished tables and rescales them. Both end by marking the 3D outlines as
 * pending, and GetOutline makes them on first request. Storing writes the profile without its
 * tables, so loading samples it again unless a shared memo still holds the tables of the same
 * profile.
 */
#include "tools/mcTool.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>

#include "geometry/vdContour.h"
#include "platform/CArchive.h"
#include "tools/mcToolContactData.h"
#include "util/utNumberFormat.h"
#include "util/utParameterList.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"

IMPLEMENT_SERIAL(mcTool, CObject, 1)


mcTool::mcTool() : m_contact(std::make_unique<mcToolContactData>())
{
    // Serialize and CopyFrom replace this UUID. A tool read from a version 1 record keeps it,
    // because that record has none.
    utCreateUuid(m_uuid);
}

// A class in the list must carry one of its own kinds; a class outside the list passes with any
// kind except the two group ones.
bool mcTool::KindFitsClass() const
{
    // By the class names the files store: one kind for each class, both for the group markers.
    static const std::pair<const char*, int> kKinds[] = {
        {"mcBallNoseTool", mcToolBallNose}, {"mcEndMillTool", mcToolEndMill},
        {"mcRadiusedEndMillTool", mcToolRadiusedEndMill}, {"mcVBitTool", mcToolVBit},
        {"mcEngravingTool", mcToolEngraving}, {"mcRadiusedEngravingTool", mcToolRadiusedEngraving},
        {"mcDrillTool", mcToolDrill}, {"mcFormTool", mcToolForm}, {"mcDiamondDragTool", mcToolDiamondDrag},
        {"mcToolGroupMarker", mcToolGroupStart}, {"mcToolGroupMarker", mcToolGroupEnd}};
    const std::string_view name = GetRuntimeClass()->m_lpszClassName;
    bool known = false;
    for (const auto& [className, kind] : kKinds) {
        if (name != className)
            continue;
        // The search goes on after a kind that differs, because a class may have a second row: a
        // group marker of the end kind fails on the first and matches on the second.
        known = true;
        if (kind == m_kind)
            return true;
    }
    // The base class stands for no kind of its own: it only may not pose as a group marker.
    return !known && m_kind != mcToolGroupStart && m_kind != mcToolGroupEnd;
}

// Delegates to the default constructor for the UUID and contact data. The profile is left to the
// kinds, as a virtual BuildProfile called from here would still run the base version.
mcTool::mcTool(int kind, const mcToolData& data) : mcTool()
{
    m_data.CopyFrom(data, data.IsInMM());
    m_kind = kind;
    m_radius = static_cast<float>(data.GetToolDia() / 2.0);
    m_height = 0.0f;
}

// Defined here, where mcToolContactData is a complete type; the header only declares it, and the
// unique_ptr must be able to delete it.
mcTool::~mcTool() = default;

// ---------------------------------------------------------------------------------------------
// Units

float mcTool::ToUnits(float value, bool metric) const
{
    // The tool's own units decide the direction: a radius of 0.25 on an inch tool asked for in
    // millimetres gives 6.35, and on a metric tool it comes back unchanged.
    if (metric == IsMetric())
        return value;
    return metric ? value * kMmPerInchF : value / kMmPerInchF;
}

// The reverse of ToUnits: here metric names the units the value arrives in, so 6.35 mm given to an
// inch tool becomes 0.25.
float mcTool::FromUnits(float value, bool metric) const
{
    if (metric == IsMetric())
        return value;
    return metric ? value / kMmPerInchF : value * kMmPerInchF;
}

double mcTool::ToUnits(double value, bool metric) const
{
    if (metric == IsMetric())
        return value;
    // Multiplies by a rounded inverse where the float overload divides by 25.4, so the two can
    // differ in the last digits and should not be compared exactly.
    return metric ? value * mcToolData::kMmPerInch : value * mcToolData::kInchPerMm;
}

float mcTool::GetRadius(bool metric) const { return ToUnits(m_radius, metric); }

float mcTool::GetHeight(bool metric) const { return ToUnits(m_height, metric); }

float mcTool::GetStepdown(bool metric) const
{
    // The cast comes first to pick the single-precision overload, so steps convert like the radius
    // and height.
    return ToUnits(static_cast<float>(m_data.GetStepdown()), metric);
}

float mcTool::GetStepover(bool metric) const
{
    return ToUnits(static_cast<float>(m_data.GetStepover()), metric);
}

float mcTool::GetClearStepover(bool metric) const
{
    const double clear = ToUnits(m_data.GetClearStepover(), metric);
    if (clear <= 0.0)
        return GetStepover(metric);
    return static_cast<float>(clear);
}

// ---------------------------------------------------------------------------------------------
// Base answers of the virtual operations

std::wstring mcTool::GetDescription() const { return {}; }

void mcTool::NewUuid() { utCreateUuid(m_uuid); }

// Null here also makes GrowClone return null for a class that does not override Clone.
std::unique_ptr<mcTool> mcTool::Clone(bool) const { return nullptr; }

std::unique_ptr<mcTool> mcTool::CreateOffsetTool(double, bool) const { return nullptr; }

float mcTool::GetFlatRadius(bool) const { return 0.0f; }

void mcTool::SetDefaultName() {}

// Loss is found by a round trip: the text is narrowed, stored, widened again and compared with the
// original. The narrowed name is stored even when the answer is false.
bool mcTool::SetName(const std::wstring& name)
{
    if (name.empty())
        return true;
    const std::string narrow = utWideToNarrow(name);
    m_data.SetName(narrow.c_str());
    return utNarrowToWide(narrow) == name;
}

void mcTool::SetNotes(const std::wstring& notes) { m_data.SetNotes(notes); }

void mcTool::SetGroupPath(const std::wstring& path) { m_data.SetGroupPath(path); }

bool mcTool::HasFlatBottom() const { return false; }

float mcTool::GetFullWidthDepth(bool) const { return 0.0f; }

double mcTool::GetIncludedAngle() const { return 0.0; }

std::wstring mcTool::GetName() const
{
    const char* name = m_data.GetName();
    return name ? utNarrowToWide(name) : std::wstring();
}

bool mcTool::IsSameTool(const CObject*) const { return false; }

// A tool without a profile matches nothing, not even itself. The steps are compared unconverted,
// which holds because the units must be equal, so 0.001 is in the tools' own units.
bool mcTool::IsSameStepping(const mcTool* other) const
{
    if (!other || !m_profile || !other->m_profile)
        return false;
    return IsMetric() == other->IsMetric()
        && std::fabs(m_data.GetStepdown() - other->m_data.GetStepdown()) <= kSameTolerance
        && std::fabs(m_data.GetStepover() - other->m_data.GetStepover()) <= kSameTolerance;
}

// Rates are compared as stored, so equal rate units are a condition; 60 inches and 1524 mm per
// minute count as different.
bool mcTool::IsSameFeedsAndSpeeds(const mcTool* other) const
{
    if (!other || !m_profile || !other->m_profile)
        return false;
    const mcToolData& a = m_data;
    const mcToolData& b = other->m_data;
    return a.GetRateUnits() == b.GetRateUnits() && std::fabs(a.GetFeedRate() - b.GetFeedRate()) <= kSameTolerance
        && std::fabs(a.GetPlungeRate() - b.GetPlungeRate()) <= kSameTolerance
        && std::abs(a.GetSpindleSpeed() - b.GetSpindleSpeed()) <= kSameTolerance;
}

int mcTool::GetNumberOfPasses(double stepdown, double depth) const
{
    if (stepdown <= 0.0)
        return 1;
    return static_cast<int>(depth / stepdown);
}

float mcTool::GetPassDepth(int index, double stepdown) const
{
    return static_cast<float>((index + 1) * stepdown);
}

bool mcTool::ReservedQuery() const { return false; }

bool mcTool::IsSameSizeAndNumber(const mcTool* other) const
{
    return other && m_data.GetToolDia() == other->m_data.GetToolDia() && IsMetric() == other->IsMetric()
        && m_data.GetToolNumber() == other->m_data.GetToolNumber();
}

// ---------------------------------------------------------------------------------------------
// Profile and tables

namespace {

// The tables of the last profile made into tables. A job file holds a copy of its tool in every
// toolpath (thousands alike in a big pocket); reading them finds the tables made already, and the
// copies share their samples.
struct ToolTableMemo {
    // One memo serves every tool in the process, so Find and Keep hold this lock for their whole
    // run.
    std::mutex lock;
    // The key is the profile's exact bytes together with the spacing. Equal numbers in millimetres
    // and in inches do not match, as their spacings differ.
    std::vector<uint8_t> profile;
    double spacing = 0.0;
    std::unique_ptr<utCurveInterpolator> heights, radii;
    float largestRadius = 0.0f;  // of the radius table: a scan of every sample, made once

    // Hands out clones, so the memo keeps its own tables and the caller may move or scale what it
    // gets. On false the outputs mean nothing and the caller builds its own.
    bool Find(const geSpanProfile& p, double s, std::unique_ptr<utCurveInterpolator>& h,
              std::unique_ptr<utCurveInterpolator>& r, float& largest)
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (!heights || !radii || spacing != s || profile != p.GetBytes())
            return false;
        h = heights->Clone();
        r = radii->Clone();
        largest = largestRadius;
        return h && r;
    }
    void Keep(const geSpanProfile& p, double s, const utCurveInterpolator& h, const utCurveInterpolator& r,
              float largest)
    {
        const std::lock_guard<std::mutex> hold(lock);
        // The key is written before the tables, so running out of memory halfway could pair a new
        // key with old tables. Dropping both tables makes Find miss; the caller loses nothing, as
        // it already has its own.
        try {
            profile = p.GetBytes();
            spacing = s;
            largestRadius = largest;
            heights = h.Clone();
            radii = r.Clone();
        } catch (const std::bad_alloc&) {
            heights.reset();
            radii.reset();
        }
    }
};

ToolTableMemo& TheToolTableMemo()
{
    // Made on first use; the language guarantees one initialisation even when several threads
    // arrive together.
    static ToolTableMemo memo;
    return memo;
}

} // namespace

// The old tables go first, so a failure leaves HasTables false. The radius, height and profile
// change only after both new tables exist.
bool mcTool::SetProfile(std::unique_ptr<geSpanProfile> profile)
{
    m_heightTable.reset();
    m_radiusTable.reset();
    if (!profile)
        return false;
    if (profile->HasBezier()) {
        // The tolerance and the spacing below depend on IsMetric, so the cutting data must hold
        // its final units before a profile is installed.
        profile = profile->CreateFlattened(true, IsMetric() ? kFlattenMm : kFlattenInch);
        if (!profile)
            return false;
    }
    // The sample spacing of the tables: a hundredth of a millimetre or its nearest inch value.
    const double spacing = IsMetric() ? 0.01 : 0.0004;
    std::unique_ptr<utCurveInterpolator> heights, radii;
    float largestRadius = 0.0f;
    if (!TheToolTableMemo().Find(*profile, spacing, heights, radii, largestRadius)) {
        // The first table is indexed by radius and gives heights, the second by height and gives
        // radii; the flag after the profile selects which.
        heights = std::make_unique<utCurveInterpolator>(*profile, false, spacing, true);
        radii = std::make_unique<utCurveInterpolator>(*profile, true, spacing, false);
        float lo = 0.0f;
        if (heights->IsEmpty() || radii->IsEmpty() || !radii->GetValueRange(lo, largestRadius))
            return false;
        // Kept only after both tables and the widest radius are known, so the memo does not hold a
        // profile that failed to sample.
        TheToolTableMemo().Keep(*profile, spacing, *heights, *radii, largestRadius);
    }
    if (heights->IsEmpty() || radii->IsEmpty())
        return false;
    // The radius is the widest the profile gets; the height is the top of the profile (the
    // radius table runs from the tip to it), not the highest of the lowest heights per radius,
    // which a shank standing on the cutter's edge would hide.
    m_radius = largestRadius;
    m_height = radii->GetExtent();
    m_heightTable = std::move(heights);
    m_radiusTable = std::move(radii);
    m_profile = std::move(profile);
    // Must follow the assignments above, since it records whether there is a profile and what the
    // radius is.
    BuildOutlines();
    return true;
}

float mcTool::GetHeightAtRadius(float radius, bool metric) const
{
    // The lookup runs in the tool's units and only a real answer is converted back. kOutside is
    // returned unscaled, so callers can test for it exactly.
    const float r = FromUnits(radius, metric);
    // A tool without tables has no profile to answer from.
    if (!m_heightTable || r > m_radius)
        return kOutside;
    return ToUnits(m_heightTable->Evaluate(r), metric);
}

float mcTool::GetRadiusAtHeight(float height, bool metric) const
{
    const float h = FromUnits(height, metric);
    if (!m_radiusTable || h > m_height)
        return kOutside;
    return ToUnits(m_radiusTable->Evaluate(h), metric);
}

float mcTool::GetProfileHeight(float radius, bool metric) const
{
    const float h = GetHeightAtRadius(radius, metric);
    // Beyond the radius, or without tables, the answer is the full height. The exact comparison
    // works because kOutside has not been through a unit conversion.
    return h == kOutside ? GetHeight(metric) : h;
}

float mcTool::GetProfileRadius(float height, bool metric) const
{
    const float r = GetRadiusAtHeight(height, metric);
    return r == kOutside ? GetRadius(metric) : r;
}

bool mcTool::InstallPolyline(const std::vector<gePoint2>& points)
{
    // SetProfile answers false for a null profile, so the result of the conversion needs no check
    // of its own.
    return SetProfile(geSpanProfile::CreateFromPolyline(points));
}

bool mcTool::InstallContour(const vdContour& contour)
{
    return SetProfile(geSpanProfile::CreateFromContour(&contour));
}

float mcTool::SlopeOf(double includedAngle)
{
    // A 90 degree cone rises 1 per unit of radius, a 60 degree one tan(60) = 1.732; towards 180
    // degrees the slope falls to 0, a flat face.
    return static_cast<float>(std::tan((90.0 - includedAngle / 2.0) * kDegree));
}

// The inch value is 0.01 / 25.4, the same length as the metric one.
double mcTool::ContourTolerance() const { return IsMetric() ? 0.01 : 0.0003937007874; }

// False makes GrowClone give up on a kind that supplies no profile of its own.
bool mcTool::BuildProfile() { return false; }

void mcTool::GrowFields(double) {}

// ---------------------------------------------------------------------------------------------
// Copies

bool mcTool::CopyFrom(const mcTool& other, bool metric)
{
    // A copy onto itself is refused before anything changes, since the resets below would destroy
    // the source's tables.
    if (&other == this)
        return false;
    m_uuid = other.m_uuid;
    m_kind = other.m_kind;
    // Converted by other, whose units the numbers are in. This tool's own units become those asked
    // for only with the data copied below.
    m_radius = other.ToUnits(other.m_radius, metric);
    m_height = other.ToUnits(other.m_height, metric);
    m_data.CopyFrom(other.m_data, metric);
    // Fresh contact data, so no outline or footprint of the former shape survives the copy.
    m_contact = std::make_unique<mcToolContactData>();
    m_heightTable.reset();
    m_radiusTable.reset();
    m_profile.reset();
    // Group markers have no shape, so their copy is complete here and the missing tables are no
    // failure.
    if (m_kind == mcToolGroupStart || m_kind == mcToolGroupEnd)
        return true;
    // On false the UUID, kind, sizes and cutting data are already taken over, but the tool has no
    // tables; callers should drop it.
    if (!other.m_heightTable || !other.m_radiusTable)
        return false;
    m_heightTable = other.m_heightTable->Clone();
    m_radiusTable = other.m_radiusTable->Clone();
    if (other.m_profile)
        m_profile = other.m_profile->Clone();
    if (!m_heightTable || !m_radiusTable)
        return false;
    // Tables and profile are scaled by one factor so that lookups and outlines still agree; from
    // inches to millimetres that is 25.4.
    if (metric != other.IsMetric()) {
        const double f = metric ? mcToolData::kMmPerInch : mcToolData::kInchPerMm;
        m_heightTable->Scale(f);
        m_radiusTable->Scale(f);
        if (m_profile)
            m_profile->Scale(f);
    }
    BuildOutlines();
    return true;
}

// The clone is made in the units asked for, so the offset can be added without conversion. An
// offset of 0.5 on a 6 mm tool gives radius 3.5 and diameter 7; an offset of 0 returns the plain
// clone.
std::unique_ptr<mcTool> mcTool::GrowClone(double offset, bool metric) const
{
    if (offset < 0.0)
        return nullptr;
    std::unique_ptr<mcTool> tool = Clone(metric);
    if (!tool || offset == 0.0)
        return tool;
    tool->m_radius += static_cast<float>(offset);
    tool->m_data.SetToolDia(tool->m_data.GetToolDia() + 2.0 * offset);
    tool->m_height += static_cast<float>(offset);
    // The kind's own fields must grow before BuildProfile, which makes the new profile from them.
    // A shape that cannot be built discards the clone.
    tool->GrowFields(offset);
    if (!tool->BuildProfile())
        return nullptr;
    return tool;
}

// ---------------------------------------------------------------------------------------------
// Outlines

void mcTool::BuildOutlines()
{
    // Only empties the points and notes what is needed to make them, so the many tools read from a
    // job file cost nothing until one is drawn.
    for (auto& outline : m_contact->m_outlines)
        outline.points.clear();
    m_contact->m_outlinesPending = m_profile != nullptr;
    // Units and radius are recorded because GetToolData gives out a writable reference, and the
    // units could change before the outlines are made.
    m_contact->m_outlinesMetric = IsMetric();
    m_contact->m_outlinesRadius = m_radius;
}

void mcTool::MakeOutlines() const
{
    // Cleared first, so a missing or unusable profile leaves the outlines empty and is not tried
    // again on each request. The method can be const because it writes through the contact
    // pointer.
    m_contact->m_outlinesPending = false;
    if (!m_profile)
        return;
    const bool metric = m_contact->m_outlinesMetric;
    const float radius = m_contact->m_outlinesRadius;
    std::vector<gePoint2> profile;
    if (!m_profile->FlattenToPoints(profile, metric ? kFlattenMm : kFlattenInch) || profile.empty())
        return;
    const double toRad = kDegree;
    for (int k = 0; k < mcToolContactData::kOutlineCount; ++k) {
        std::vector<gePoint3>& pts = m_contact->m_outlines[k].points;
        // The outlines start 30 degrees apart: the first has its planes at 0, 45, 90 and 135
        // degrees, the second at 30, 75, 120 and 165.
        const double start = 30.0 * k;
        // Four whole cross-sections through the axis, 45 degrees apart.
        for (int plane = 0; plane < 4; ++plane) {
            const double b = (start + 45.0 * plane) * toRad;
            const double s = std::sin(b), c = std::cos(b);
            // Runs out along the profile on one side and back along its mirror image, so the
            // points form one connected line. Angles are measured from the Y axis: at 0 the
            // profile lies along +Y.
            for (const gePoint2& p : profile)
                pts.emplace_back(p.x * s, p.x * c, p.y);
            for (auto it = profile.rbegin(); it != profile.rend(); ++it)
                pts.emplace_back(-it->x * s, -it->x * c, it->y);
        }
        // Rings at the heights where the profile reaches the tool's full radius.
        pts.emplace_back(0.0, 0.0, 0.0);
        for (const gePoint2& p : profile) {
            // Points on the axis would give a ring of no size.
            if (p.x <= 0.001)
                continue;
            // The 0.1 % margin absorbs rounding and flattening: with a radius of 3, points beyond
            // 2.997 get a ring.
            if (p.x > 0.999 * radius) {
                pts.emplace_back(0.0, 0.0, p.y);
                pts.emplace_back(0.0, p.x, p.y);
                // 21 points in steps of 18 degrees, the last at 360, close the ring on its first
                // point. The line then returns to the axis, ready for the next height.
                for (int i = 0; i <= 20; ++i) {
                    const double t = 18.0 * kDegree * i;
                    pts.emplace_back(p.x * std::sin(t), p.x * std::cos(t), p.y);
                }
                pts.emplace_back(0.0, 0.0, p.y);
            } else {
                // A narrower point only moves the line along the axis to its height, which keeps
                // the line from cutting through the shape.
                pts.emplace_back(0.0, 0.0, p.y);
            }
        }
        m_contact->m_outlines[k].metric = metric;
    }
}

const std::vector<gePoint3>& mcTool::GetOutline(bool metric, bool cycle) const
{
    mcToolContactData& contact = *m_contact;
    if (contact.m_outlinesPending)
        MakeOutlines();
    // The counter advances on calls without cycle too, so a plain request in between skips one
    // outline of the sequence.
    const uint32_t counter = contact.m_outlineCounter++;
    mcToolContactData::Outline& outline = contact.m_outlines[cycle ? counter % mcToolContactData::kOutlineCount : 0];
    // Each outline carries its own units flag because only the one asked for is converted, and in
    // place. A later call can therefore rescale points that an earlier reference still shows.
    if (outline.metric != metric) {
        const double f = outline.metric ? mcToolData::kInchPerMm : mcToolData::kMmPerInch;
        for (gePoint3& p : outline.points)
            p = gePoint3(p.x * f, p.y * f, p.z * f);
        outline.metric = metric;
    }
    return outline.points;
}

// ---------------------------------------------------------------------------------------------
// Texts

std::wstring mcTool::FormatText(unsigned id, std::initializer_list<std::wstring> args)
{
    // One "%ls" for each argument, so two arguments expect "%ls%ls"; a string with other
    // conversions gives an empty text.
    std::string expected;
    for (size_t i = 0; i < args.size(); ++i)
        expected += "%ls";
    std::wstring format;
    if (!utLoadFormatString(id, expected.c_str(), format))
        return {};
    // The conversions are known to be "%ls" ones (with any flags or width): each takes the next
    // argument as it stands.
    std::wstring out;
    auto arg = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            out += format[i];
            continue;
        }
        // A doubled percent sign stands for one and uses up no argument.
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        // Skips flags and width up to the closing "s" without applying them: "%-5ls" inserts its
        // argument unpadded. The loop's own increment then steps past the "s".
        while (i < format.size() && format[i] != L's')
            ++i;
        if (arg != args.end())
            out += *arg++;
    }
    return out;
}

std::wstring mcTool::LengthText(double value) const
{
    return IsMetric() ? utFormatDouble(value, 1, 3, 0) : utFormatDouble(value, 1, 4, 0);
}

std::wstring mcTool::AngleText(double degrees) { return utFormatDouble(degrees, 1, 1, 0); }

std::wstring mcTool::TipText(double value) { return utFormatDouble(value, 1, 3, 1); }

bool mcTool::CanBeModelled() const
{
    const int kind = GetKind();
    return kind == mcToolGroupStart || kind == mcToolGroupEnd || HasTables();
}

std::wstring mcTool::TooLargeToModelText() const
{
    std::wstring format;
    if (!utLoadFormatString(kTooLargeToModelId, "%ls%ls%ls", format))
        return utUnknownStringText;
    const std::wstring diameter = utReadableNumberW(m_data.GetToolDia());
    const std::wstring units = UnitsLabel();
    // Room for the format, the three texts and the terminating null. If a width in the format
    // needs more, swprintf returns a negative number and the answer is empty.
    std::vector<wchar_t> text(format.size() + GetName().size() + diameter.size() + units.size() + 1);
    const int n = std::swprintf(text.data(), text.size(), format.c_str(), GetName().c_str(), diameter.c_str(),
                                units.c_str());
    return n > 0 ? std::wstring(text.data(), static_cast<size_t>(n)) : std::wstring();
}

std::wstring mcTool::UnitsLabel() const { return utGetString(IsMetric() ? kMillimetresLabelId : kInchesLabelId); }

// ---------------------------------------------------------------------------------------------
// Stored form

int32_t mcTool::ReadKindVersion(CArchive& ar, int32_t newest, bool onlyNewest, const wchar_t* className)
{
    // With newest 2, a stored 2 or lower passes and 3 throws; with onlyNewest set, anything but 2
    // throws.
    int32_t version = 0;
    ar >> version;
    if (version > newest || (onlyNewest && version != newest))
        throw PersistError(std::wstring(className) + L"::Serialize - wrong version");
    return version;
}

namespace {
// A legacy table slot: a table the tool owns from now on. A reference to a table read before
// belongs to someone else, so the tool keeps its own copy.
std::unique_ptr<utCurveInterpolator> ReadLegacyTable(CArchive& ar)
{
    bool created = false;
    CObject* obj = ar.ReadObject(RUNTIME_CLASS(utCurveInterpolator), &created);
    auto* table = static_cast<utCurveInterpolator*>(obj);
    if (!table)
        return nullptr;
    if (created)
        return std::unique_ptr<utCurveInterpolator>(table);
    return table->Clone();
}

// The legacy parameter slot: read and dropped.
void SkipLegacyParameters(CArchive& ar)
{
    bool created = false;
    CObject* obj = ar.ReadObject(RUNTIME_CLASS(utParameterList), &created);
    // An object first met here has no other owner, so it is deleted, but the archive must forget
    // it first or a later reference would lead to freed memory. One read earlier is left to its
    // owner.
    if (created) {
        ar.ForgetObject(obj);
        delete obj;
    }
}
}  // namespace

void mcTool::Serialize(CArchive& ar)
{
    // The fields go out in the order the loading half takes them; there are no tags to find a
    // field by, so a change to one half needs the same change in the other.
    if (ar.IsStoring()) {
        ar << kVersion << static_cast<int32_t>(m_kind) << m_radius << m_height;
        m_data.Serialize(ar);
        // Two null objects fill the slots of the height and radius tables, which the reader still
        // expects before the profile.
        ar.WriteObject(nullptr);
        ar.WriteObject(nullptr);
        if (m_profile) {
            const std::vector<uint8_t>& bytes = m_profile->GetBytes();
            const int32_t n = m_profile->GetSize();
            ar << n;
            ar.Write(bytes.data(), static_cast<size_t>(n));
        } else {
            ar << int32_t(0);
        }
        uint8_t uuid[16];
        utUuidToBytes(m_uuid, uuid);
        ar.Write(uuid, sizeof uuid);
        // A null for the parameter slot that SkipLegacyParameters reads.
        ar.WriteObject(nullptr);
        return;
    }

    int32_t version = 0;
    ar >> version;
    if (version > kVersion)
        throw PersistError(L"mcTool::Serialize - wrong version");
    int32_t kind = 0;
    ar >> kind >> m_radius >> m_height;
    m_kind = kind;
    // Must be read before the profile, because SetProfile takes its tolerance and sample spacing
    // from the units held in this data.
    m_data.Serialize(ar);
    m_profile.reset();
    m_heightTable = ReadLegacyTable(ar);
    m_radiusTable = ReadLegacyTable(ar);
    int32_t n = 0;
    ar >> n;
    if (n > 0) {
        // Only a block of a size a profile can have, and only once its bytes are in the stream.
        constexpr int64_t kLargest = geSpanProfile::kHeaderSize
            + static_cast<int64_t>(geSpanProfile::kMaxStoredSpans + 2) * geSpanProfile::kRecordSize;
        // The size is tested before any memory is reserved, so a damaged length ends in an error
        // and not in a huge allocation.
        if (n > kLargest)
            throw PersistError(L"mcTool::Serialize - invalid profile");
        ar.CheckCount(static_cast<uint64_t>(n), 1);
        std::vector<uint8_t> bytes;
        try {
            bytes.resize(static_cast<size_t>(n));
        } catch (const std::bad_alloc&) {
            // Turned into a PersistError so that callers meet it as a failed read, like the other
            // errors of this method.
            throw PersistError(L"mcTool::Serialize - out of memory");
        }
        ar.ReadExact(bytes.data(), bytes.size());
        std::unique_ptr<geSpanProfile> profile = geSpanProfile::FromBytes(bytes.data(), bytes.size());
        if (!profile)
            throw PersistError(L"mcTool::Serialize - invalid profile");
        // Tables that came with the file are used as they stand, along with the stored radius and
        // height.
        if (m_heightTable && m_radiusTable) {
            m_profile = std::move(profile);
            BuildOutlines();
        } else {
            // Without both tables they are sampled again, and the radius and height then come from
            // the profile in place of the stored ones. A profile that cannot be sampled does not
            // stop the reading: the tool stays without tables and CanBeModelled answers false.
            SetProfile(std::move(profile));
        }
    }
    // A version 1 record ends after the profile; reading on would take bytes that belong to
    // whatever follows it.
    if (version >= 2) {
        uint8_t uuid[16];
        ar.ReadExact(uuid, sizeof uuid);
        utUuidFromBytes(m_uuid, uuid);
        SkipLegacyParameters(ar);
    }
}
