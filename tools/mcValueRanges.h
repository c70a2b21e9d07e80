// The values a person gives the machining and material forms, each with the range it takes, in one
// table: the forms keep to these limits, and the job runner refuses a job file's value outside
// them. A value outside is one no machine can cut to, or one that would make a build run for ever
// (a stepdown of 1e-9, a million tabs).
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct mcValueRange {
    enum Kind {
        Length,  // millimetres in the table, inches in an inch job
        Rate,  // millimetres a minute in the table, inches a minute in an inch job
        Count,  // a whole number
        Angle,  // degrees
    };
    const char* name;  // as a job file writes it ("cut depth")
    Kind kind;
    double least, most;
    bool leastIncluded;  // false: the value lies above least
    bool zeroTaken = false;  // 0 is taken too (a fill stepover of 0 is the tool's own)
};

class mcValueRanges {
public:
    // Beyond any machine: the material form asks before it takes a size over 100 m, and no length
    // of a job is longer.
    static constexpr double kLargestSizeMm = 100000.0;
    // The finest step a form shows (a thousandth of a millimetre): a stepdown or stepover below it
    // cuts nothing a machine can tell apart.
    static constexpr double kFinestStepMm = 0.001;
    // Feeds from 0.1 inch a minute (what the inch post-processors still write as a number) to
    // 100 m a minute.
    static constexpr double kSlowestRateMm = 2.54;
    static constexpr double kFastestRateMm = 100000.0;
    // The tab form's count of tabs on one vector.
    static constexpr int kMostTabsPerVector = 100;
    // The pass depth editor's equal passes, and the count its spin reaches.
    static constexpr int kMostEqualPasses = 999;
    static constexpr int kMostPassCount = 1000;
    // The passes a cut is split into from its depth and the tool's stepdown: past this the build
    // is refused rather than left to run for hours.
    static constexpr int kMostPasses = kMostPassCount;
    // Whether a cut of that many passes (a depth over a stepdown, counted in doubles) is within
    // kMostPasses. A tool keeps its stepdown as a float, a little off the number typed: 18 mm over
    // 0.018 mm comes to 1000.00004 passes, which are cut as 1000. NaN is not within.
    static constexpr bool WithinMostPasses(double passes) { return passes <= kMostPasses * (1.0 + 1e-6); }
    // The offsets or raster lines a pocket clears one region with at the tool's stepover: past
    // this the build is refused (a stepover of a thousandth of a millimetre over a letter would
    // take minutes and gigabytes before it cut anything).
    static constexpr int kMostClearanceSteps = 10000;
    // The quick engraving's nose cone passes.
    static constexpr int kMostNoseConePasses = 100;
    // A tool's stepover, as a share of its diameter (the tool's cutting data refuse more).
    static constexpr double kMostStepoverOfDiameter = 0.51;

    // Every range, by name.
    static const std::vector<mcValueRange>& All();
    // The range of the value a job file names so (case ignored); null for none.
    static const mcValueRange* Find(std::string_view name);
    // True when value lies in range in the job's units; false with what the value takes, for a
    // message that names the value first ("takes a number above 0 up to 100000 mm", "takes a whole
    // number from 1 to 100"). NaN and infinities never lie in range.
    static bool Check(const mcValueRange& range, double value, bool metric, std::string& reason);
};
