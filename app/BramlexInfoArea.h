// The texts and geometry of the information areas at the bottom of the drawing toolbox (the job
// material's size) and in the toolpath toolbox (the current toolpath), apart from any window.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace BramlexInfoArea {
// The labels padded with blanks to one more than the longest of them.
std::array<std::wstring, 3> PadLabels(const std::array<std::wstring, 3>& labels);

// "<label>(X): 300.0 mm": one line per axis, sizes with 3 decimals in a millimetre job and 4 in an
// inch job, trailing zeros cut down to one decimal.
std::array<std::wstring, 3> ModelSizeLines(const std::array<std::wstring, 3>& paddedLabels, double width,
                                           double height, double thickness, bool metric, const std::wstring& unit);
// The title's y for a panel of that height (e is 10 pixels scaled to the screen), or none when
// it would lie above the information offset (460 at 96 dots per inch), so the size shows only in
// a panel about 550 pixels high or more.
std::optional<int> ModelSizeTitleY(int panelHeight, int e, int offset = 460);

// What the toolpath information shows of the current toolpath.
struct Toolpath {
    std::wstring name;
    std::wstring toolName;
    double toolNumber = 0;
    double feedRate = 0;
    double plungeRate = 0;
    std::wstring rateUnits;
    double spindleSpeed = 0;
    double homeX = 0, homeY = 0, homeZ = 0;
    double safeZ = 0;
    double lowestZ = 0;
    bool zOnSurface = true;
    double thickness = 0;
    std::optional<double> tolerance2d;  // present when the toolpath's parameters hold one
    std::optional<double> tolerance3d;
};
struct Line {
    unsigned label = 0;  // string id, 0: none
    std::wstring text;   // the label's text when label is 0, else the value
    int extraGapThirds = 0;  // thirds of a line added before it
    enum Colour { Normal, Depth, Tolerance } colour = Normal;
};
// The lines from the title down; labels by string id (the title 169, the tool line 180 with the
// tool's name, then 181, 171, 172, 173, 215, 216, 271, 170 and the tolerance lines 764 and 763,
// the last only when they differ from the standard tolerance).
std::vector<Line> ToolpathLines(const Toolpath& toolpath, bool metric, const std::wstring& unit,
                                const std::wstring& toolLabel, const std::wstring& rpm);
// The depth cut: the lowest Z negated with Z zero on the surface, else the thickness less it.
double CutDepth(bool zOnSurface, double thickness, double lowestZ);
}  // namespace BramlexInfoArea
