// The cutting data of one tool: its unit system, diameter, stepdown, stepovers, feed and plunge
// rates with their rate units, spindle speed, tool number, name, notes, the path of the tool
// database group it sits in, and a parameter list ("ToolIsLocked"). Every tool embeds one and takes
// its unit flag from it. Lengths follow the unit flag; rates follow the rate-units code and never
// change with the unit flag.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/CObject.h"
#include "tools/mcValueRanges.h"
#include "util/utParameterObject.h"

// Rate-units codes.
enum mcRateUnits : int32_t {
    mcRateMmPerSec = 0,
    mcRateMmPerMin = 1,
    mcRateMPerMin = 2,
    mcRateInchPerSec = 3,
    mcRateInchPerMin = 4,
    mcRateFeetPerMin = 5,
};

class mcToolData : public CObject, public utParameterObject {
    DECLARE_SERIAL(mcToolData)
public:
    // The stored form this build writes.
    static constexpr int32_t kVersion = 5;
    // The string ids of the rate-unit labels start here (code 0).
    static constexpr unsigned kRateUnitsLabelId = 174;
    // Length conversions of the double-precision values.
    static constexpr double kMmPerInch = 25.4;
    static constexpr double kInchPerMm = 0.03937007874;

    mcToolData() = default;
    mcToolData(const mcToolData& other) : CObject(), utParameterObject() { CopyFrom(other, other.m_inMM); }
    mcToolData& operator=(const mcToolData& other);
    ~mcToolData() override = default;

    // This record becomes a copy of other; the lengths are converted into the units asked for
    // (true = millimetres) and the unit flag is set to them. Rates are copied as they are.
    void CopyFrom(const mcToolData& other, bool metric);

    bool IsInMM() const { return m_inMM; }
    void SetInMM(bool metric) { m_inMM = metric; }
    double GetToolDia() const { return m_toolDia; }
    void SetToolDia(double value) { m_toolDia = value; }
    double GetStepdown() const { return m_stepdown; }
    void SetStepdown(double value) { m_stepdown = value; }
    double GetStepover() const { return m_stepover; }
    void SetStepover(double value) { m_stepover = value; }
    // 0 or less: the stepover serves for clearance too.
    double GetClearStepover() const { return m_clearStepover; }
    void SetClearStepover(double value) { m_clearStepover = value; }
    double GetFeedRate() const { return m_feedRate; }
    void SetFeedRate(double value) { m_feedRate = value; }
    double GetPlungeRate() const { return m_plungeRate; }
    void SetPlungeRate(double value) { m_plungeRate = value; }
    int32_t GetRateUnits() const { return m_rateUnits; }
    void SetRateUnits(int32_t code) { m_rateUnits = code; }
    int32_t GetSpindleSpeed() const { return m_spindleSpeed; }
    void SetSpindleSpeed(int32_t rpm) { m_spindleSpeed = rpm; }
    int32_t GetToolNumber() const { return m_toolNumber; }
    void SetToolNumber(int32_t number) { m_toolNumber = number; }

    // The 8-bit (Windows-1252) name; null when the record has none.
    const char* GetName() const { return m_name ? m_name->c_str() : nullptr; }
    // Null removes the name.
    void SetName(const char* name);
    const std::wstring& GetNotes() const { return m_notes; }
    void SetNotes(const std::wstring& notes) { m_notes = notes; }
    const std::wstring& GetGroupPath() const { return m_groupPath; }
    void SetGroupPath(const std::wstring& path) { m_groupPath = path; }

    // The bool parameter "ToolIsLocked"; false when absent.
    bool IsLocked() const;
    void SetLocked(bool locked) { SetBool(L"ToolIsLocked", locked); }

    // The numbers (not the name, texts or parameters) under a settings section.
    void SaveToRegistry(const std::wstring& section) const;
    // Each key read with the current value as default; "ClearStepover" defaults to the stepover
    // just read.
    void LoadFromRegistry(const std::wstring& section);
    // One double of the tool database dialog's section "ToolDbDialog".
    static double GetToolDbDialogDouble(const std::wstring& key, double defaultValue);

    // The label of the rate-units code; "?" for an unknown code.
    std::wstring GetRateUnitsLabel() const;
    static std::wstring GetRateUnitsLabel(int32_t code);
    // The rate unit of the same time base in a job's lengths (millimetres and metres, or inches
    // and feet): an inch job shows a metric tool's mm/min as in/min. An unknown code is kept.
    static int32_t RateUnitsInJobLengths(int32_t code, bool metric);
    // A rate in the unit from as one in the unit to; unknown codes leave it as it is.
    static double ConvertRate(double rate, int32_t from, int32_t to);

    // Checks the values; every failed check adds its message, in order. The messages go to
    // messages when given (one a line); with showMessage a failure is also shown in a box under a
    // heading. True when every check passed.
    virtual bool Validate(bool showMessage, bool checkStepover, bool checkClearance, std::wstring* messages = nullptr) const;

    void Serialize(CArchive& ar) override;

private:
    // Message texts of the checks.
    static constexpr unsigned kValidateHeadingId = 230;
    static constexpr unsigned kBadDiameterId = 231;
    static constexpr unsigned kBadStepdownId = 233;
    static constexpr unsigned kBadSpindleId = 234;
    static constexpr unsigned kBadFeedId = 235;
    static constexpr unsigned kBadPlungeId = 236;
    static constexpr unsigned kBadStepoverId = 253;
    static constexpr unsigned kBadClearStepoverId = 288;
    // A stepover wider than this share of the diameter leaves ridges between passes.
    static constexpr double kMostStepover = mcValueRanges::kMostStepoverOfDiameter;

    // The text of a string id, or the text shown for a missing one.
    static std::wstring StringOrUnknown(unsigned id);

    bool m_inMM = false;
    double m_toolDia = 0.0;
    double m_stepdown = 0.0;
    double m_stepover = 0.0;
    double m_clearStepover = 0.0;
    double m_feedRate = 0.0;
    double m_plungeRate = 0.0;
    int32_t m_rateUnits = 0;
    int32_t m_spindleSpeed = 0;
    int32_t m_toolNumber = 0;
    std::optional<std::string> m_name;
    std::wstring m_notes;
    std::wstring m_groupPath;
};
