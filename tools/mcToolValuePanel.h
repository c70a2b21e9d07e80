// The values of the tool database dialog's value panel, without a window: the working values of
// the entry being edited, the arithmetic of the spins and the coupled percentages, the automatic
// name, the conversion of rates, the per-kind defaults kept in the settings, validation and the
// building of a tool from the values. The dialog moves these values to and from its controls.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tools/mcTool.h"
#include "tools/mcToolData.h"
#include "tools/mcToolListModel.h"

class mcToolValuePanel {
public:
    // String ids of the messages.
    static constexpr unsigned kHeadingId = 230;
    static constexpr unsigned kBadAngleId = 232;
    static constexpr unsigned kNoNameId = 248;
    static constexpr unsigned kFlatTooWideId = 252;
    static constexpr unsigned kStepdownTooDeepId = 269;
    static constexpr unsigned kTipTooLargeId = 413;

    // The starting values of a new tool in the job's units.
    explicit mcToolValuePanel(bool jobMetric);

    // The names and tool numbers the list holds already.
    using Taken = mcToolListModel::Taken;
    // Takes an entry's values (tool or group marker); the name stays automatic when it is what
    // the values would name the tool, or that name numbered as Copy numbers it ("End Mill (6 mm)
    // 2"): a copy given another diameter is named after it. others: the names and numbers of the
    // list's other tools, which an automatic name keeps clear of.
    void LoadEntry(const mcTool& entry, Taken others = {});
    // A new tool: no kind yet, no name; the cutting data of the last entry stay as starting values.
    // The name and the tool number it is given are ones the list does not hold (taken).
    void NewTool(bool jobMetric, Taken taken = {});
    // Another kind chosen; a change of kind loads that kind's remembered defaults (for a new tool
    // on top of the starting values, in the job's units).
    void ChangeKind(int kind);
    // The starting values of a tool in a job of these units.
    static mcToolData StartingData(bool jobMetric);

    // Spins: step <= 0 is up, > 0 is down.
    void SpinAngle(int step);
    void SpinStepoverPercent(int step);
    void SpinClearancePercent(int step);
    void SpinToolNumber(int step);

    // Edits of the coupled boxes.
    void SetStepover(double value);
    void SetStepoverPercent(double percent);
    void SetClearStepover(double value);
    void SetClearancePercent(double percent);
    void SetDiameter(double value);
    void SetSecondValue(double value);
    void SetAngle(double degrees);
    void SetUnits(bool metric);
    // The rate-units box: with recalc the feed and plunge rates are converted to the new code.
    void SetRateUnits(int code, bool recalc);
    static double ConvertRate(double value, int fromCode, int toCode);

    // The name box: typing a name of one's own stops the automatic naming.
    void SetName(const std::wstring& name);
    bool IsNameAutomatic() const;
    // Whether name is base numbered as Copy numbers a name it finds taken: "base 2", "base 17".
    static bool IsNumberedName(const std::wstring& name, const std::wstring& base);
    // The description of the kind from the panel's values; empty for kinds without one.
    std::wstring BuildAutomaticName() const;
    void UpdateAutomaticName();

    // The width the percentages refer to: an engraving tool's flat diameter, a radiused engraving
    // tool's tip diameter when above 0, else the diameter.
    double CuttingWidth() const;
    // Percent of the cutting width, 0 when it cannot be computed.
    double StepoverPercent() const;
    double ClearancePercent() const;

    // Checks the values (with the allowed-kind check when disallowedText is given and the kind
    // is not allowed); false with the message shown under heading 230.
    bool Validate(bool kindAllowed = true, const std::wstring& disallowedText = {});
    // Validates and builds the edited tool; the panel's state (modified, new tool) and the
    // per-kind defaults are left to the caller, which knows whether the tool was kept. A form tool keeps the profile of original and takes
    // the edited cutting data. browseOrStepdownShown: whether the full-width depth is checked.
    // Null (with a message unless the kind cannot be built) when the values cannot be applied.
    std::unique_ptr<mcTool> BuildTool(const mcTool* original, bool browseOrStepdownShown, bool locked,
                                      bool kindAllowed = true, const std::wstring& disallowedText = {});
    // Per-kind defaults in the settings.
    void LoadKindDefaults(int kind);
    void SaveKindDefaults() const;
    static const wchar_t* KindSection(int kind);

    // The editors shown for a kind, their label string ids and the kind's picture (0: none).
    struct Rows {
        bool name = true, kind = true, diameter = true, angle = true, secondValue = true, toolNumber = true,
             stepover = true, clearance = false, stepdown = true, spindle = true, feed = true, plunge = true,
             shapeButton = false, apply = true;
        unsigned angleLabel = 0, secondLabel = 0, stepoverLabel = 274, stepdownLabel = 404, picture = 0;
    };
    static Rows RowsForKind(int kind, bool stepdownShown);

    // Whether the text was kept whole by the tool's 8-bit name (else Apply should warn).
    static bool NameFitsToolName(const std::wstring& name);

    int kind = -1;
    std::wstring name;
    std::wstring automaticName;
    mcToolData data;
    double angle = 90.0;
    double secondValue = 0.0;
    double lineWidth = 0.1;
    bool modified = false;
    bool newTool = false;

private:
    bool IsVShapeKind() const;
    // The values converted to the job's units, rates per minute.
    void ToJobUnits();

    bool m_jobMetric = true;
    Taken m_taken;  // a new tool's
};
