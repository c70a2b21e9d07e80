// A profile curve sampled into a table of evenly spaced values, answering the value at a position
// by linear interpolation in constant time. Every cutting tool keeps two: the height of the tool at
// a radius and the radius of the tool at a height. They are stored in the tool database files.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/CObject.h"

class geSpanProfile;

class utCurveInterpolator : public CObject {
    DECLARE_SERIAL(utCurveInterpolator)
public:
    // A sample no segment has reached yet; also the tools' answer beyond their profile.
    static constexpr float kUnset = 9999999.0f;

    // Receives the points of a flattened profile in order: code 0 is the first point of a span,
    // 1 an interior point, 2 a span's last point. Answers false to stop.
    using PointSink = std::function<bool(double x, double y, int code)>;
    // Flattens the profile at the given tolerance into the sink; false when it cannot.
    using Flattener = std::function<bool(double tolerance, const PointSink& sink)>;

    utCurveInterpolator() = default;
    // Copies share the samples; there is no move, so that no copy is left pointing at samples it
    // no longer holds.
    utCurveInterpolator(const utCurveInterpolator&) = default;
    utCurveInterpolator& operator=(const utCurveInterpolator&) = default;
    // Builds the table from a profile: positions along x (values y), or with axisSwap along y
    // (values x). keepMinimum decides which of two values meeting in one sample is kept. The table
    // stays empty when the profile cannot be sampled (see IsEmpty).
    utCurveInterpolator(const Flattener& profile, bool axisSwap, double tolerance, bool keepMinimum);
    // The same from a tool's span profile.
    utCurveInterpolator(const geSpanProfile& profile, bool axisSwap, double tolerance, bool keepMinimum);

    // The value at a position from 0 to the extent; positions outside are clamped to the table.
    // kUnset when there is no table.
    float Evaluate(float position) const;
    // The smallest and largest of the samples; false (outputs untouched) without a table.
    bool GetValueRange(float& minimum, float& maximum) const;
    // Unit conversion: extent, step and every sample times the factor.
    void Scale(double factor);
    // A copy; it shares the samples until either side changes them (every tool toolpath keeps
    // a copy of its tool, thousands alike). Null when memory runs out.
    std::unique_ptr<utCurveInterpolator> Clone() const;
    void Serialize(CArchive& ar) override;

    bool IsEmpty() const { return m_count <= 0; }
    float GetExtent() const { return m_extent; }
    float GetStep() const { return m_step; }
    int GetCount() const { return m_count; }
    // Sample i (0 <= i < count + 3).
    float GetSample(int i) const { return Samples().at(static_cast<size_t>(i)); }

    // A flattener over a polyline of line spans, each pair of points one span.
    static Flattener PolylineFlattener(std::vector<std::pair<double, double>> points);

private:
    void Build(const Flattener& profile, bool axisSwap, double tolerance, bool keepMinimum);
    void RepeatLastSample();
    const std::vector<float>& Samples() const;
    // The samples to change: this copy's own from now on.
    std::vector<float>& OwnSamples();
    void SetSamples(std::vector<float> samples);

    float m_extent = 0.0f;
    float m_step = 0.0f;
    int m_count = 0;
    std::shared_ptr<std::vector<float>> m_table;  // count + 3 samples, shared by copies; none when empty
    const float* m_samples = nullptr;             // m_table's data
};
