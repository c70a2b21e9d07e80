// The pass depths of a toolpath: depths below a start depth, positive downwards, in job units, in
// the order they were added, with the arithmetic that spreads a total depth over passes no deeper
// than a stepdown. Two depths closer than 0.00001 count as one.
#pragma once
#include <string>
#include <vector>

class CArchive;

class mcToolpathDepths {
public:
    static constexpr double SameDepth = 0.00001;

    mcToolpathDepths() = default;
    mcToolpathDepths(const mcToolpathDepths&) = default;
    mcToolpathDepths& operator=(const mcToolpathDepths&) = default;
    virtual ~mcToolpathDepths() = default;

    int GetCount() const { return static_cast<int>(m_depths.size()); }
    bool IsEmpty() const { return m_depths.empty(); }
    // Depth i as stored, without the start depth.
    double GetPassDepth(int i) const { return m_depths[static_cast<size_t>(i)]; }
    const std::vector<double>& GetPassDepths() const { return m_depths; }
    double GetStartDepth() const { return m_startDepth; }
    void SetStartDepth(double depth) { m_startDepth = depth; }
    void Clear() { m_depths.clear(); }

    // Depth i plus the start depth; i must be valid.
    double GetDepth(int i) const { return GetPassDepth(i) + m_startDepth; }
    // The last depth plus the start depth; 0 for an empty list.
    double GetLastDepth() const;
    bool HasDepth(double value, double tolerance) const;
    // False when a depth within SameDepth is there already.
    bool AddDepth(double value);
    // False for a bad index, a negative value or another depth within SameDepth.
    bool SetDepth(int i, double value);
    void Sort();
    // The index of the stored depth nearest to value (the first of equally near ones); -1 when empty.
    int FindNearest(double value) const;

    // Clears the list and spreads total over passes no deeper than stepdown: equal passes, or with
    // exact whole stepdowns and a last shorter pass. False (list untouched) for a stepdown <= 0 and
    // for a cut of more than mcValueRanges::kMostPasses passes.
    bool CalculateFromStepdown(double total, double stepdown, bool exactStepdown);

    // Every depth as "%4.4f;" in the C locale.
    std::wstring FormatDepthValues() const;
    // Appends the ";"-ended numbers of text, each multiplied by scale. True when exactly count
    // values were read (a count below 1 reads nothing and answers true). A piece that is not a
    // finite number stops the reading and fails it.
    bool ParseDepthValues(int count, const std::wstring& text, double scale);

    // Version 2: version, count, the depths, the start depth. Reading appends to the list.
    virtual void Serialize(CArchive& ar);

private:
    double m_startDepth = 0.0;
    std::vector<double> m_depths;
};
