/*
 * Keeps the values of the tool being edited apart from any window, and turns them into a finished
 * tool. LoadEntry fills them from a list entry. For a new tool, NewTool must come first and
 * ChangeKind after it, which brings in the remembered defaults. The setters and spins then change
 * one value and carry dependent ones along: the stepover follows the cutting width, and the name
 * follows the shape until the user types another. BuildTool validates and answers a new object
 * without touching the list. Angle, tip size and line width live beside the cutting data, so unit
 * changes and saved defaults must handle them separately.
 */
#include "tools/mcToolValuePanel.h"

#include <algorithm>
#include <cmath>

#include "tools/mcBallNoseTool.h"
#include "tools/mcDiamondDragTool.h"
#include "tools/mcDrillTool.h"
#include "tools/mcEndMillTool.h"
#include "tools/mcEngravingTool.h"
#include "tools/mcFormTool.h"
#include "tools/mcRadiusedEndMillTool.h"
#include "tools/mcRadiusedEngravingTool.h"
#include "tools/mcToolGroupMarker.h"
#include "tools/mcVBitTool.h"
#include "util/utMessageBox.h"
#include "util/utNumberFormat.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"
#include "util/utStringTable.h"

namespace {

// Holds the shape values that the cutting data has no place for (angles, tip sizes, line width).
// The cutting data itself goes to the section that KindSection names.
constexpr const wchar_t* kDialogSection = L"ToolDbDialog";

std::wstring Trim(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// A text that cannot be loaded becomes a visible placeholder, so a message is not left without its
// reason.
std::wstring Text(unsigned id)
{
    std::wstring text;
    return utLoadString(id, text) ? text : std::wstring(utUnknownStringText);
}

std::wstring Format(unsigned id, std::initializer_list<std::wstring> args)
{
    const std::wstring text = mcTool::FormatText(id, args);
    return text.empty() ? std::wstring(utUnknownStringText) : text;
}

// Rounds to one decimal before a percent spin. StepPercent truncates, so a 40 percent computed as
// 39.9999 would otherwise step up to 41 instead of 42.
double Round1(double v) { return std::round(v * 10.0) / 10.0; }

}  // namespace

mcToolValuePanel::mcToolValuePanel(bool jobMetric) : m_jobMetric(jobMetric) { data = StartingData(jobMetric); }

mcToolData mcToolValuePanel::StartingData(bool jobMetric)
{
    // Rates per minute, as the starter tools and the machines' controls give them: 50 mm/s is
    // 3000 mm/min, 2 in/s 120 in/min.
    mcToolData d;
    d.SetInMM(jobMetric);
    d.SetToolDia(jobMetric ? 12 : 0.5);
    d.SetStepdown(jobMetric ? 6 : 0.25);
    d.SetStepover(jobMetric ? 4 : 0.2);
    d.SetClearStepover(jobMetric ? 4 : 0.2);
    d.SetFeedRate(jobMetric ? 3000 : 120);
    d.SetPlungeRate(jobMetric ? 1500 : 60);
    d.SetRateUnits(jobMetric ? mcRateMmPerMin : mcRateInchPerMin);
    d.SetSpindleSpeed(12000);
    d.SetToolNumber(1);
    return d;
}

// Brings lengths and rates into the job's system as two separate steps, because a tool measured in
// mm may still carry its rates in inches per minute. Angles need no conversion.
void mcToolValuePanel::ToJobUnits()
{
    if (data.IsInMM() != m_jobMetric) {
        const double scale = m_jobMetric ? 25.4 : 1 / 25.4;
        // Converts from a separate copy, so that the source does not change while data is being
        // written.
        const mcToolData stored = data;
        data.CopyFrom(stored, m_jobMetric);
        // These two lengths are not part of data, so CopyFrom cannot convert them; a 0.5 mm flat
        // becomes about 0.0197 in here.
        secondValue *= scale;
        lineWidth *= scale;
    }
    // A rate in the other system's units is shown in the job's own, per minute.
    const int code = data.GetRateUnits();
    // Codes 0 to 2 are the metric rates, as in the tables of ConvertRate. In a metric job 2 in/s
    // becomes 2 * 25.4 * 60 = 3048 mm/min. A code outside the tables leaves the number as it is
    // and just gets the job's unit.
    const bool metricRate = code >= mcRateMmPerSec && code <= 2;
    if (metricRate != m_jobMetric || code < mcRateMmPerSec || code > mcRateFeetPerMin) {
        const int to = m_jobMetric ? mcRateMmPerMin : mcRateInchPerMin;
        data.SetFeedRate(ConvertRate(data.GetFeedRate(), code, to));
        data.SetPlungeRate(ConvertRate(data.GetPlungeRate(), code, to));
        data.SetRateUnits(to);
    }
}

bool mcToolValuePanel::IsVShapeKind() const
{
    // These kinds show their full angle, so SpinAngle lets them go up to 179 degrees; the others
    // stop at 89.
    return kind == mcToolVBit || kind == mcToolDrill || kind == mcToolDiamondDrag;
}

// Takes over the entry's values in the entry's own units; going to the job's units is the separate
// step ToJobUnits. others holds the names and numbers of the remaining tools, without this entry,
// or its own name would count as taken.
void mcToolValuePanel::LoadEntry(const mcTool& entry, Taken others)
{
    m_taken = std::move(others);
    kind = entry.GetKind();
    const bool metric = entry.IsMetric();
    angle = 45.0;
    if (kind == mcToolVBit) {
        angle = entry.GetIncludedAngle();
    } else if (auto* drill = dynamic_cast<const mcDrillTool*>(&entry)) {
        angle = drill->GetPointAngle();
    } else if (auto* drag = dynamic_cast<const mcDiamondDragTool*>(&entry)) {
        angle = drag->GetIncludedAngle();
        lineWidth = drag->GetLineWidth();
    } else if (auto* radiusedEngraving = dynamic_cast<const mcRadiusedEngravingTool*>(&entry)) {
        // The panel works with half the included angle for the engraving kinds: 30 degrees is held
        // as 15, and BuildTool doubles it again. Leaving out either side would change the tool on
        // each edit.
        angle = entry.GetIncludedAngle() / 2;
        secondValue = radiusedEngraving->GetTipRadius(metric);
    } else if (kind == mcToolEngraving) {
        angle = entry.GetIncludedAngle() / 2;
        // The tool answers a radius, while the panel holds the flat's full width.
        secondValue = 2.0 * entry.GetFlatRadius(metric);
    } else if (auto* radiusedEndMill = dynamic_cast<const mcRadiusedEndMillTool*>(&entry)) {
        angle = entry.GetIncludedAngle() / 2;
        secondValue = radiusedEndMill->GetTipRadius(metric);
    }
    data.CopyFrom(entry.GetToolData(), metric);
    name = entry.GetName();
    automaticName.clear();
    // Loading an entry ends a New that was not applied: the next Apply edits this entry.
    newTool = false;
    // Decides whether later edits may rename the tool. A name equal to the built one, or a
    // numbered copy such as "End Mill (12 mm) 2", stays automatic and follows the diameter; any
    // other counts as typed and is kept. This needs kind, shape values and data loaded first.
    // Without a diameter the built name is empty and proves nothing.
    const std::wstring automatic = Trim(BuildAutomaticName());
    if (!automatic.empty() && (automatic == name || IsNumberedName(name, automatic)))
        automaticName = name;
    modified = false;
}

// Sets kind to -1 so that the next ChangeKind sees a change even when the user picks the kind
// shown before; the starting values are loaded there, not here.
void mcToolValuePanel::NewTool(bool jobMetric, Taken taken)
{
    m_taken = std::move(taken);
    kind = -1;
    name.clear();
    automaticName.clear();
    newTool = true;
    m_jobMetric = jobMetric;
    data.SetInMM(jobMetric);
    modified = true;
}

// For a new tool this rebuilds the values in a fixed order: starting values, conversion to the
// remembered units, remembered values on top, then the job's units and a free number. An existing
// tool that changes kind just takes the kind's defaults. Choosing the same kind again reloads
// nothing.
void mcToolValuePanel::ChangeKind(int newKind)
{
    const int previous = kind;
    kind = newKind;
    if (kind != previous && newTool) {
        // A new tool starts from the kind's defaults in the job's units, never from what the
        // entry loaded before (a group marker has no cutting data at all).
        const std::wstring notes = data.GetNotes();
        data = StartingData(m_jobMetric);
        data.SetNotes(notes);
        angle = 90.0;
        secondValue = 0.0;
        lineWidth = m_jobMetric ? 0.1 : 0.004;
        // The starting values stand for the remembered ones that are missing: in the remembered
        // units, so that a remembered feed and a starting plunge rate agree.
        if (const wchar_t* section = KindSection(kind)) {
            const int rate = utGetProfileInt(section, L"RateUnits", data.GetRateUnits());
            // Both rates are converted while data still holds the old code; SetRateUnits has to
            // come after them.
            data.SetFeedRate(ConvertRate(data.GetFeedRate(), data.GetRateUnits(), rate));
            data.SetPlungeRate(ConvertRate(data.GetPlungeRate(), data.GetRateUnits(), rate));
            data.SetRateUnits(rate);
            const mcToolData starting = data;
            // With a metric job and inches remembered, the starting 12 mm becomes about 0.472 in,
            // so any length missing from the profile agrees with those found there. ToJobUnits
            // brings the whole set back to mm afterwards.
            data.CopyFrom(starting, utGetProfileBool(section, L"ToolInMM", data.IsInMM()));
        }
        LoadKindDefaults(kind);
        ToJobUnits();
        // The kind's remembered number may be another tool's: the first free one from it on.
        data.SetToolNumber(mcToolListModel::FreeNumber(data.GetToolNumber(), m_taken.numbers));
    } else if (kind != previous) {
        LoadKindDefaults(kind);
    }
    // An engraving angle is half the included one and must stay below 90. A larger value is taken
    // as a full angle and halved: 120 gives 60. When even the half is too large, as with 180, it
    // falls back to 45.
    if ((kind == mcToolEngraving || kind == mcToolRadiusedEngraving) && angle > 89.99) {
        angle /= 2;
        if (angle > 89.99)
            angle = 45;
    }
    UpdateAutomaticName();
    modified = true;
}

// A positive step makes the angle smaller, zero or a negative one makes it larger. Steps grow with
// the angle: 10 degrees above 90, 5 above 45, 1 above 15, and below that 1 or 0.5 by kind.
void mcToolValuePanel::SpinAngle(int step)
{
    const bool wide = IsVShapeKind();
    const double small = wide ? 1.0 : 0.5;
    const double upper = wide ? 179.0 : 89.0;
    double a = angle;
    // The limits are exclusive going down and inclusive going up, so that a step can be undone: 90
    // goes up to 100 and back to 90, 45 goes up to 50 and back to 45.
    if (step > 0)
        a -= a > 90 ? 10 : a > 45 ? 5 : a > 15 ? 1 : small;
    else
        a += a >= 90 ? 10 : a >= 45 ? 5 : a >= 15 ? 1 : small;
    // Lands on round values: 92 plus 10 gives 102 and then 100, 47 plus 5 gives 52 and then 50.
    // The clamp below turns 180 into 179, and from there a step down gives 169 and then 160.
    const long whole = static_cast<long>(std::floor(a));
    if (a > 90 && whole % 10 != 0)
        a = static_cast<double>(whole - whole % 10);
    else if (whole > 45 && whole % 5 != 0)
        a = static_cast<double>(whole - whole % 5);
    angle = std::min(std::max(a, 1.0), upper);
    UpdateAutomaticName();
    modified = true;
}

namespace {
// A percent spin's step: 1, or 2 above 10 percent; up for a step of 0 or less. Truncated to a
// whole percent; a negative result becomes 1.
double StepPercent(double percent, int step)
{
    const double delta = percent > 10 ? 2 : 1;
    percent = std::trunc(step <= 0 ? percent + delta : percent - delta);
    return percent < 0 ? 1 : percent;
}
}  // namespace

// The percentage is of the cutting width and is capped at 50. A 4 mm stepover on a 12 mm end mill
// reads 33.3 percent; one step up gives 35.3, truncated to 35, which stores 4.2 mm. Without a
// diameter the stepover stays as it was.
void mcToolValuePanel::SpinStepoverPercent(int step)
{
    const double percent = std::min(StepPercent(Round1(StepoverPercent()), step), 50.0);
    if (data.GetToolDia() > 0)
        data.SetStepover(CuttingWidth() * percent / 100);
    modified = true;
}

// Works as the stepover spin does but without the cap, since clearing passes may be wider than
// half the tool.
void mcToolValuePanel::SpinClearancePercent(int step)
{
    const double percent = StepPercent(Round1(ClearancePercent()), step);
    if (data.GetToolDia() > 0)
        data.SetClearStepover(CuttingWidth() * percent / 100);
    modified = true;
}

// A step of zero or less counts up, as in the other spins; a step that would go below 0 is
// dropped.
void mcToolValuePanel::SpinToolNumber(int step)
{
    const int number = data.GetToolNumber() + (step <= 0 ? 1 : -1);
    if (number >= 0)
        data.SetToolNumber(number);
    modified = true;
}

// The width that stepover percentages refer to. For the engraving kinds it is the flat, or twice
// the tip radius, because the diameter says little about what the tip cuts: on a 6 mm tool with a
// 0.5 mm flat, a 0.2 mm stepover is 40 percent. A sharp tip (0) falls back to the diameter.
double mcToolValuePanel::CuttingWidth() const
{
    if (kind == mcToolEngraving && secondValue > 0)
        return secondValue;
    if (kind == mcToolRadiusedEngraving && secondValue > 0)
        return 2 * secondValue;
    return data.GetToolDia();
}

// Answers 0 when there is no width or no stepover; SetDiameter and SetSecondValue read that as no
// proportion to keep.
double mcToolValuePanel::StepoverPercent() const
{
    const double w = CuttingWidth();
    return w > 0 && data.GetStepover() > 0 ? data.GetStepover() / w * 100 : 0.0;
}

double mcToolValuePanel::ClearancePercent() const
{
    const double w = CuttingWidth();
    return w > 0 && data.GetClearStepover() > 0 ? data.GetClearStepover() / w * 100 : 0.0;
}

void mcToolValuePanel::SetStepover(double value)
{
    data.SetStepover(value);
    modified = true;
}

// Zero or a negative percentage leaves the stepover alone. The cap of 50 belongs to the spin and
// does not apply to a typed value.
void mcToolValuePanel::SetStepoverPercent(double percent)
{
    if (percent > 0 && data.GetToolDia() > 0)
        data.SetStepover(CuttingWidth() * percent / 100);
    modified = true;
}

void mcToolValuePanel::SetClearStepover(double value)
{
    data.SetClearStepover(value);
    modified = true;
}

void mcToolValuePanel::SetClearancePercent(double percent)
{
    if (percent > 0 && data.GetToolDia() > 0)
        data.SetClearStepover(CuttingWidth() * percent / 100);
    modified = true;
}

// Keeps the proportions of the tool: a 12 mm end mill with stepdown 6 and stepover 4, set to 6 mm,
// gets 3 and 2. The shares must be measured before the new diameter is stored. A diameter of 0
// leaves the depth and stepovers as they are, and the value after it finds no share to scale by.
void mcToolValuePanel::SetDiameter(double value)
{
    const double stepPercent = StepoverPercent();
    const double clearPercent = ClearancePercent();
    // False for an engraving tool with a flat or tip radius: its stepover is a share of that tip,
    // which a new diameter does not change.
    const bool widthIsDiameter = CuttingWidth() == data.GetToolDia();
    // The pass depth keeps its share of the diameter as the stepover does (a diamond drag tool's
    // box shows its line width, and its stepdown comes from its profile).
    const double oldDia = data.GetToolDia();
    const double stepdownShare =
        kind != mcToolDiamondDrag && oldDia > 0 && data.GetStepdown() > 0 ? data.GetStepdown() / oldDia : 0.0;
    data.SetToolDia(value);
    if (value > 0 && stepdownShare > 0)
        data.SetStepdown(value * stepdownShare);
    if (value > 0 && stepPercent > 0 && widthIsDiameter) {
        data.SetStepover(value * stepPercent / 100);
        if (clearPercent > 0)
            data.SetClearStepover(value * clearPercent / 100);
    }
    UpdateAutomaticName();
    modified = true;
}

// The second value is a flat width or a tip radius, depending on the kind. For the engraving kinds
// it is also the cutting width, so the percentages are taken before it changes: a flat going from
// 0.5 to 1 moves a 0.2 stepover to 0.4.
void mcToolValuePanel::SetSecondValue(double value)
{
    if (kind == mcToolRadiusedEndMill) {
        secondValue = value;
        // A radiused end mill's width is its diameter, so nothing needs rescaling. Setting the
        // same diameter again refreshes the name and marks the panel modified.
        SetDiameter(data.GetToolDia());
        return;
    }
    const double stepPercent = StepoverPercent();
    const double clearPercent = ClearancePercent();
    secondValue = value;
    const double w = CuttingWidth();
    if (stepPercent > 0 && w > 0) {
        data.SetStepover(w * stepPercent / 100);
        if (clearPercent > 0)
            data.SetClearStepover(w * clearPercent / 100);
    }
    UpdateAutomaticName();
    modified = true;
}

void mcToolValuePanel::SetAngle(double degrees)
{
    angle = degrees;
    UpdateAutomaticName();
    modified = true;
}

void mcToolValuePanel::SetUnits(bool metric)
{
    data.SetInMM(metric);
    UpdateAutomaticName();
    modified = true;
}

// Converts by way of mm/s: 120 in/min is 120 * 25.4 / 60 = 50.8 mm/s, which is 3048 mm/min. Equal
// codes return the number untouched, free of rounding, and so does a code outside 0 to 5, which
// would read past the tables.
double mcToolValuePanel::ConvertRate(double value, int fromCode, int toCode)
{
    if (fromCode == toCode || fromCode < 0 || fromCode > 5 || toCode < 0 || toCode > 5)
        return value;
    constexpr double inch = 25.4, perMm = 0.03937007874;
    // Indexed by the stored rate code: mm/s, mm/min, m/min, in/s, in/min, ft/min. Both tables must
    // keep this order, as the codes are saved with the tools.
    static const double toMmPerSec[6] = {1, 1 / 60.0, 1000 / 60.0, inch, inch / 60, inch * 12 / 60};
    static const double fromMmPerSec[6] = {1, 60, 60 / 1000.0, perMm, perMm * 60, perMm / 12 * 60};
    return value * toMmPerSec[fromCode] * fromMmPerSec[toCode];
}

// With recalc the speed stays the same and its number changes; without it the number stays and
// takes on the new unit. The code is stored last because the conversions read the old one.
void mcToolValuePanel::SetRateUnits(int code, bool recalc)
{
    if (recalc) {
        data.SetFeedRate(ConvertRate(data.GetFeedRate(), data.GetRateUnits(), code));
        data.SetPlungeRate(ConvertRate(data.GetPlungeRate(), data.GetRateUnits(), code));
    }
    data.SetRateUnits(code);
    modified = true;
}

void mcToolValuePanel::SetName(const std::wstring& text)
{
    name = text;
    modified = true;
}

// Whether name is base, a space and a number without a leading zero: "End Mill 2" is a numbered
// copy of "End Mill", "End Mill 02" and "End Mill 2b" are not. The length test guarantees the
// space and at least one character after it, so the indexing below stays in range.
bool mcToolValuePanel::IsNumberedName(const std::wstring& name, const std::wstring& base)
{
    if (name.size() < base.size() + 2 || name.compare(0, base.size(), base) != 0 || name[base.size()] != L' ')
        return false;
    const std::wstring number = name.substr(base.size() + 1);
    return number.find_first_not_of(L"0123456789") == std::wstring::npos && number[0] != L'0';
}

// A blank name counts as automatic, so clearing the box lets the next change of shape fill it
// again.
bool mcToolValuePanel::IsNameAutomatic() const
{
    const std::wstring trimmed = Trim(name);
    return trimmed.empty() || trimmed == automaticName;
}

// Builds a temporary tool of the current kind, asks it for its description and drops it. Empty
// without a positive diameter (NaN included) and for form tools, group markers and no kind.
std::wstring mcToolValuePanel::BuildAutomaticName() const
{
    if (!(data.GetToolDia() > 0))
        return {};
    mcToolData d = data;
    std::unique_ptr<mcTool> tool;
    switch (kind) {
    case mcToolBallNose: tool = std::make_unique<mcBallNoseTool>(d); break;
    case mcToolEndMill: tool = std::make_unique<mcEndMillTool>(d); break;
    case mcToolRadiusedEndMill: tool = std::make_unique<mcRadiusedEndMillTool>(secondValue, d); break;
    case mcToolVBit: tool = std::make_unique<mcVBitTool>(angle, d); break;
    // The engraving kinds are named with the angle the panel shows: half the included one.
    case mcToolEngraving: tool = std::make_unique<mcEngravingTool>(angle, secondValue, d); break;
    case mcToolRadiusedEngraving: tool = std::make_unique<mcRadiusedEngravingTool>(angle, secondValue, d); break;
    case mcToolDrill: tool = std::make_unique<mcDrillTool>(d, angle); break;
    case mcToolDiamondDrag: tool = std::make_unique<mcDiamondDragTool>(lineWidth, angle, d); break;
    default: return {};
    }
    return Trim(tool->GetDescription());
}

void mcToolValuePanel::UpdateAutomaticName()
{
    if (!IsNameAutomatic())
        return;
    std::wstring automatic = BuildAutomaticName();
    // A tool is not named as another the list holds: "End Mill (12 mm) 2".
    if (!automatic.empty())
        automatic = mcToolListModel::FreeName(automatic, m_taken.names);
    // An empty result keeps the last name, for instance while the diameter box holds 0.
    if (!automatic.empty()) {
        name = automatic;
        automaticName = automatic;
    }
}

// Not a pure check: it also fills in values that the chosen kind does not ask for, so data may
// change even when the answer is false. A group start has no cutting data and needs just an
// allowed kind.
bool mcToolValuePanel::Validate(bool kindAllowed, const std::wstring& disallowedText)
{
    if (kind == mcToolGroupStart) {
        if (kindAllowed)
            return true;
        utMessageBox(Text(kHeadingId) + L"\n" + disallowedText, MB_USERICON);
        return false;
    }
    const bool drill = kind == mcToolDrill || kind == 7;
    if (drill) {
        // The panel has no feed or stepover row for a drill, so both are derived: the feed equals
        // the plunge rate, and a 6 mm drill gets a stepover of 0.6.
        data.SetFeedRate(data.GetPlungeRate());
        data.SetStepover(0.1 * data.GetToolDia());
    }
    // The clearing stepover is raised to the stepover when it is smaller, without a message.
    if (data.GetStepover() > data.GetClearStepover())
        data.SetClearStepover(data.GetStepover());
    std::wstring texts;
    const bool valid = data.Validate(false, !drill, false, &texts);
    if (!texts.empty())
        texts += L"\n";
    const bool engraving = kind == mcToolEngraving || kind == mcToolRadiusedEngraving;
    // Written as negated ranges so that NaN fails too. Engraving angles are halves, so 90 would
    // already be a flat 180 degree tool.
    if ((engraving && !(angle > 0 && angle < 90)) ||
        ((kind == mcToolVBit || kind == mcToolDiamondDrag) && !(angle > 0 && angle < 180)))
        texts += Text(kBadAngleId) + L"\n";
    if (kind == mcToolEngraving && !(data.GetToolDia() > secondValue))
        texts += Text(kFlatTooWideId) + L"\n";
    // A radius is compared with half the diameter: a 6 mm tool needs a tip radius under 3, and
    // exactly 3 is refused.
    if ((kind == mcToolRadiusedEndMill || kind == mcToolRadiusedEngraving) && !(data.GetToolDia() / 2 > secondValue))
        texts += Text(kTipTooLargeId) + L"\n";
    if (!kindAllowed)
        texts += disallowedText + L"\n";
    // The reasons are gathered first and shown in one box, so that the user sees them together.
    // The verdict from data is still returned when it came without a text.
    if (!texts.empty()) {
        utMessageBox(Text(kHeadingId) + L"\n" + texts, MB_USERICON);
        return false;
    }
    return valid;
}

// Answers a new tool that the caller owns, or null when a check failed; the panel then keeps its
// values and its modified mark. original may be null and matters just for a form tool, which
// yields null without it.
std::unique_ptr<mcTool> mcToolValuePanel::BuildTool(const mcTool* original, bool browseOrStepdownShown, bool locked,
                                                    bool kindAllowed, const std::wstring& disallowedText)
{
    if (!Validate(kindAllowed, disallowedText))
        return nullptr;
    if (Trim(name).empty())
        UpdateAutomaticName();
    std::wstring missing;
    // A group marker has no automatic name, so it gets here blank unless the user typed one.
    if (Trim(name).empty() || kind == -1)
        missing = Text(kNoNameId) + L"\n";
    if (!missing.empty()) {
        utMessageBox(Text(kHeadingId) + L"\n" + missing, MB_USERICON);
        return nullptr;
    }
    mcToolData d = data;
    d.SetName(utWideToNarrow(name).c_str());
    std::unique_ptr<mcTool> tool;
    switch (kind) {
    case mcToolBallNose: tool = std::make_unique<mcBallNoseTool>(d); break;
    case mcToolEndMill: tool = std::make_unique<mcEndMillTool>(d); break;
    case mcToolRadiusedEndMill: tool = std::make_unique<mcRadiusedEndMillTool>(secondValue, d); break;
    case mcToolVBit: tool = std::make_unique<mcVBitTool>(angle, d); break;
    case mcToolEngraving: tool = std::make_unique<mcEngravingTool>(2 * angle, secondValue, d); break;
    case mcToolRadiusedEngraving: tool = std::make_unique<mcRadiusedEngravingTool>(2 * angle, secondValue, d); break;
    case mcToolDrill: tool = std::make_unique<mcDrillTool>(d, angle); break;
    case mcToolDiamondDrag: tool = std::make_unique<mcDiamondDragTool>(lineWidth, angle, d); break;
    case mcToolGroupStart:
    case mcToolGroupEnd: tool = std::make_unique<mcToolGroupMarker>(kind, d); break;
    case mcToolForm:
        // A form tool cannot be rebuilt from the panel: it keeps its profile and diameter and
        // takes the edited cutting data.
        if (original && original->GetKind() == mcToolForm) {
            tool = original->Clone(original->IsMetric());
            if (tool) {
                // The assignment below replaces the clone's whole cutting data, so the diameter
                // and the group path must be carried over from the original first.
                mcToolData kept = d;
                kept.SetInMM(original->IsMetric());
                kept.SetToolDia(original->GetToolData().GetToolDia());
                kept.SetGroupPath(original->GetToolData().GetGroupPath());
                tool->GetToolData() = kept;
                tool->NewUuid();
            }
        }
        break;
    default: break;
    }
    if (!tool)
        return nullptr;
    // A tool the program cannot model would be lost by every toolpath made with it.
    if (!tool->CanBeModelled()) {
        utMessageBox(tool->TooLargeToModelText(), MB_USERICON);
        return nullptr;
    }
    const bool metric = tool->IsMetric();
    const float fullDepth = tool->GetFullWidthDepth(metric);
    // A pass deeper than this depth is refused; a tool answering 0 or less has no such limit. The
    // margin of 0.001 absorbs the rounding of float values, so a stepdown equal to the depth
    // passes.
    if (fullDepth > 0 && browseOrStepdownShown && tool->GetStepdown(metric) - fullDepth > 0.001f) {
        const std::wstring unit = Text(metric ? 125 : 126);
        const std::wstring stepdown = utFormatDouble(tool->GetStepdown(metric), 5, 3, 1);
        const std::wstring depth = utFormatDouble(fullDepth, 5, 3, 1);
        utMessageBox(Text(kHeadingId) + L"\n" + Format(kStepdownTooDeepId, {stepdown, unit, depth, unit}), MB_USERICON);
        return nullptr;
    }
    if (locked)
        tool->SetLocked(true);
    // The caller inserts or replaces the entry, ends the new-tool state and keeps the defaults.
    modified = false;
    return tool;
}

// Names the profile section of a kind's remembered cutting data, null for group markers and no
// kind. Both engraving kinds share one section. Renaming a section would lose what users have
// stored in it.
const wchar_t* mcToolValuePanel::KindSection(int k)
{
    switch (k) {
    case mcToolBallNose: return L"ToolDbBallNose";
    case mcToolEndMill: return L"ToolDbEndMill";
    case mcToolRadiusedEndMill: return L"ToolDbRadiusedEndMill";
    case mcToolVBit: return L"ToolDbVbit";
    case mcToolEngraving:
    case mcToolRadiusedEngraving: return L"ToolDbEngraving";
    case mcToolDrill: return L"ToolDbThroughDrill";
    case mcToolForm: return L"ToolDbFormTool";
    case mcToolDiamondDrag: return L"ToolDbDiamondDrag";
    default: return nullptr;
    }
}

// Lays the remembered values over the current ones. The cutting data must be read first, because
// missing tip sizes are derived from its diameter (5 percent, so 0.6 for 12 mm) and the line width
// from its units. A form tool is left alone.
void mcToolValuePanel::LoadKindDefaults(int k)
{
    const wchar_t* section = KindSection(k);
    if (!section || k == mcToolForm)
        return;
    data.LoadFromRegistry(section);
    const double dia = data.GetToolDia();
    switch (k) {
    case mcToolRadiusedEndMill:
        secondValue = utGetProfileDouble(kDialogSection, L"RadiusedEndMillToolTipRad", 0.05 * dia);
        break;
    case mcToolVBit: angle = utGetProfileDouble(kDialogSection, L"VBitToolAngle", 90); break;
    case mcToolEngraving:
        angle = utGetProfileDouble(kDialogSection, L"EngravingToolAngle", 15);
        secondValue = utGetProfileDouble(kDialogSection, L"EngravingToolFlatDia", 0.05 * dia);
        break;
    // Shares the half angle with the plain engraving tool, but keeps a key of its own for the tip,
    // as one is a radius and the other a full width.
    case mcToolRadiusedEngraving:
        angle = utGetProfileDouble(kDialogSection, L"EngravingToolAngle", 15);
        secondValue = utGetProfileDouble(kDialogSection, L"EngravingToolTipRad", 0.05 * dia);
        break;
    case mcToolDrill: angle = utGetProfileDouble(kDialogSection, L"DrillBitToolAngle", 119); break;
    case mcToolDiamondDrag:
        angle = utGetProfileDouble(kDialogSection, L"DiamondDragToolAngle", 120);
        lineWidth = utGetProfileDouble(kDialogSection, L"DiamondDragLineWidth", data.IsInMM() ? 0.1 : 0.004);
        break;
    default: break;
    }
}

// The counterpart of LoadKindDefaults: keys and meanings must match there. Lengths are written in
// the units data has at this moment, and engraving angles as halves.
void mcToolValuePanel::SaveKindDefaults() const
{
    const wchar_t* section = KindSection(kind);
    if (!section)
        return;
    data.SaveToRegistry(section);
    switch (kind) {
    case mcToolRadiusedEndMill: utWriteProfileDouble(kDialogSection, L"RadiusedEndMillToolTipRad", secondValue); break;
    case mcToolVBit: utWriteProfileDouble(kDialogSection, L"VBitToolAngle", angle); break;
    case mcToolEngraving:
        utWriteProfileDouble(kDialogSection, L"EngravingToolAngle", angle);
        utWriteProfileDouble(kDialogSection, L"EngravingToolFlatDia", secondValue);
        break;
    case mcToolRadiusedEngraving:
        utWriteProfileDouble(kDialogSection, L"EngravingToolAngle", angle);
        utWriteProfileDouble(kDialogSection, L"EngravingToolTipRad", secondValue);
        break;
    case mcToolDrill: utWriteProfileDouble(kDialogSection, L"DrillBitToolAngle", angle); break;
    case mcToolDiamondDrag:
        utWriteProfileDouble(kDialogSection, L"DiamondDragToolAngle", angle);
        utWriteProfileDouble(kDialogSection, L"DiamondDragLineWidth", lineWidth);
        break;
    default: break;
    }
}

// Tells which rows the panel shows for a kind. The cases state just what differs from the defaults
// in Rows. The tool kinds go on to the end, where the caller decides about the stepdown; the
// others return early, or stepdownShown would turn that row on for them.
mcToolValuePanel::Rows mcToolValuePanel::RowsForKind(int k, bool stepdownShown)
{
    Rows r;
    switch (k) {
    case mcToolBallNose: r.angle = r.secondValue = false; r.picture = 302; break;
    case mcToolEndMill: r.angle = r.secondValue = false; r.picture = 301; break;
    case mcToolRadiusedEndMill: r.angle = false; r.secondLabel = 408; r.picture = 364; break;
    case mcToolVBit:
        r.secondValue = false;
        r.clearance = true;
        r.angleLabel = 251;
        r.stepoverLabel = 275;
        r.picture = 299;
        break;
    case mcToolEngraving: r.clearance = true; r.angleLabel = 250; r.secondLabel = 409; r.picture = 300; break;
    case mcToolRadiusedEngraving: r.clearance = true; r.angleLabel = 250; r.secondLabel = 408; r.picture = 363; break;
    case mcToolDrill: r.secondValue = r.stepover = r.feed = false; r.angleLabel = 251; r.picture = 334; break;
    case mcToolForm: r.angle = r.secondValue = false; r.shapeButton = true; break;
    case mcToolDiamondDrag: r.secondValue = false; r.angleLabel = 251; r.stepdownLabel = 405; r.picture = 353; break;
    case mcToolGroupStart:
        r = Rows{};
        r.kind = r.diameter = r.angle = r.secondValue = r.toolNumber = r.stepover = r.stepdown = r.spindle = r.feed =
            r.plunge = false;
        return r;
    // With no kind chosen yet, the kind row is left as it is so that one can be picked, while the
    // name and Apply wait for it.
    case -1:
        r.name = r.diameter = r.angle = r.secondValue = r.toolNumber = r.stepover = r.stepdown = r.spindle = r.feed =
            r.plunge = r.apply = false;
        return r;
    default:
        r.name = r.kind = r.diameter = r.angle = r.secondValue = r.toolNumber = r.stepover = r.stepdown = r.spindle =
            r.feed = r.plunge = r.apply = false;
        return r;
    }
    r.stepdown = stepdownShown;
    return r;
}

// Tools store their names as narrow text. A character that the narrow encoding cannot hold does
// not survive the way there and back, so the comparison fails.
bool mcToolValuePanel::NameFitsToolName(const std::wstring& text)
{
    return utNarrowToWide(utWideToNarrow(text)) == text;
}
