// The program-wide default tolerances that the machining forms and builders start from: one for
// 3D toolpaths, one for 2D toolpaths and one for V-bit carving. They are held and stored in inches
// (section "Toolpaths" of the settings) and always kept between 0.00004 and 0.02 inch.
#pragma once

enum mcToleranceKind {
    mcTolerance3d = 0,
    mcTolerance2d = 1,
    mcToleranceVCarve = 2,
};

// 0.01 mm in inches: what every kind starts with.
constexpr double mcStandardTolerance = 0.0003937007874;
constexpr double mcMinTolerance = 0.00004;
constexpr double mcMaxTolerance = 0.02;

// The tolerance of the kind (the standard one for an unknown kind), in millimetres or inches.
// Loads the stored values on first use.
double mcGetDefaultTolerance(bool inMM, int kind);
// Stores value (given in millimetres when valueInMM) for the kind, limited to the allowed range,
// and writes it to the settings when save is set. True when the value needed no limiting; false
// when it was limited, or when the kind is unknown or the value not a number (nothing stored).
bool mcSetDefaultTolerance(double value, bool valueInMM, bool save, int kind);
// Every kind back to the standard tolerance, written to the settings.
void mcResetDefaultTolerances();
// Reads the three stored values (a missing one keeps the value in memory), limits them.
void mcLoadDefaultTolerances();
// True when value differs from the standard tolerance by more than 1 % of it; the kind does not
// matter.
bool mcIsNonDefaultTolerance(double value, bool inMM, int kind);
