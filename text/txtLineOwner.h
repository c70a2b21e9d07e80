// What a text line needs of the block that holds it: the baseline and the layout settings every
// line walk starts from, and the two baseline changes a widened kerning may call for.
#pragma once

class geMatrix3;
class txtBaseCurve;
class txtLine;

class txtLineOwner {
public:
    enum Justification { left = 0, right = 1, centred = 2 };

    virtual ~txtLineOwner() = default;

    virtual const txtBaseCurve* GetBaseCurve() const = 0;
    virtual int GetJustification() const = 0;
    virtual bool RotatesWithCurve() const = 0;
    // The line's distance from the baseline.
    virtual double GetLineOffset(const txtLine* line) const = 0;
    virtual bool IsFitToCurve() const = 0;
    virtual bool FitToCurve(double fraction) = 0;
    virtual void ExtendBaseline(double length) = 0;
};
