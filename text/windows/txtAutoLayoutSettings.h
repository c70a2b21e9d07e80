// The settings text is made from: the font (a TrueType face with bold and italic, or an installed
// single-line font), the justification, and either a box to fill (automatic layout) or an anchor
// and a height. They are stored with every block they made, as keys of its parameter list, so the
// text form can read them back from a selected block.
#pragma once
#include <cstdint>
#include <string>

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

class txtBlock;
class vcCadObject;

class txtAutoLayoutSettings {
public:
    enum Justification { left = 0, right = 1, centred = 2 };

    static bool HasStoredSettings(const vcCadObject* object);
    // Writes every key, the job's units among them; false without object.
    bool Save(vcCadObject* object, const std::wstring& text, bool jobMetric) const;
    // Reads every key over the current values; width and height are converted when they were
    // stored in the other units. False without object or stored settings.
    bool Load(vcCadObject* object, std::wstring& text, bool jobMetric);
    // Why no block was made.
    enum class Failure { none, noText, noFont, fontNotLoaded, noGlyphs, noBox, noHeightOrAnchor };
    // A new block laid out by these settings with the settings stored on it, or null; why names
    // the cause of a null.
    txtBlock* CreateTextBlock(const std::wstring& text, bool jobMetric, Failure* why = nullptr) const;

    bool useTrueType = true;
    std::wstring fontName;
    bool bold = false;
    bool italic = false;
    int32_t justification = left;
    bool autoLayout = false;
    geBox2 textBox;
    gePoint2 anchor;
    int32_t marginType = 1;
    int32_t verticalConstraint = 0;
    int32_t horizontalConstraint = 0;
    double width = 0.0;
    double height = 0.0;
};
