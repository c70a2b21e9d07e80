// One margin of the automatic text layout: an absolute size, or a share of the box's extent.
#pragma once

class CArchive;

class txtConstraintValue {
public:
    // Made for reading: 0, absolute.
    txtConstraintValue() = default;
    txtConstraintValue(double value, bool absolute) : m_value(value), m_absolute(absolute) {}

    double GetSize(double extent) const { return m_absolute ? m_value : m_value * extent; }
    double GetValue() const { return m_value; }
    bool IsAbsolute() const { return m_absolute; }

    // A one-byte version 1, the value, the absolute flag as one byte.
    void Serialize(CArchive& ar);

private:
    double m_value = 0.0;
    bool m_absolute = true;
};
