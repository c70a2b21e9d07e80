/*
 * Chooses a cutting order by running one orderer per option and comparing closed travel lengths.
 * Each attempt starts from Reset, gathers the segments' extents, builds a grid or tour orderer, or
 * none for the given order, and feeds it through RunOrderer. At most one orderer exists at a time,
 * and GetTourLength and GetOrderedSegments ask that one or fall back to the given order. Results
 * therefore describe the latest attempt, which Optimise makes the winning one before it succeeds.
 */
#include "geometry/mcTPO_Optimiser.h"

#include "geometry/mcSequencingData.h"
#include "geometry/vdProgress.h"

#include <algorithm>
#include <cmath>
#include <new>

double mcTrimmedMean(std::vector<double> values, double low, double high)
{
    const long n = static_cast<long>(values.size());
    if (n == 0)
        return 0.0;
    std::sort(values.begin(), values.end());
    // With 25 values and both fractions 0.1, two are dropped at each end: first is 2, last is 22,
    // and 21 values are averaged. The clamps keep at least one value however large the fractions
    // are.
    const long first = std::clamp(static_cast<long>(std::floor(low * n)), 0L, n - 1);
    const long last = std::clamp(n - static_cast<long>(std::floor(high * n)) - 1, first, n - 1);
    double sum = 0.0;
    for (long i = first; i <= last; ++i)
        sum += values[i];
    return sum / double(last - first + 1);
}

mcTPO_Optimiser::~mcTPO_Optimiser() = default;

void mcTPO_Optimiser::DropOrderers()
{
    m_grid.reset();
    m_tour.reset();
}

void mcTPO_Optimiser::Reset()
{
    DropOrderers();
    m_segments.clear();
    m_hasSegments = false;
    m_extents.Reset();
}

bool mcTPO_Optimiser::Optimise(const std::vector<mcTPO_Segment*>& segments, const mcSequencingData& data,
                               const mcTPO_Point& start)
{
    Reset();
    m_best = mcTPO_OptimiseResult();
    if (segments.empty()) {
        m_hasSegments = true;
        return true;
    }
    std::vector<int> options = data.GetOptions();
    if (options.empty())
        options = {mcSeqGridColumns, mcSeqGridRows, mcSeqGridNearest};
    for (int option : options) {
        if (!OptimiseWith(segments, option, start))
            return false;
        const double length = GetTourLength(start);
        // Strictly less, so a later option must be shorter to replace an earlier one.
        if (length < m_best.m_length)
            m_best = {option, length};
    }
    // Only the last attempt's orderer still stands; if another option won, it has to be run again
    // to bring its order back.
    if (m_best.m_option == options.back())
        return true;
    return OptimiseWith(segments, m_best.m_option, start);
}

bool mcTPO_Optimiser::OptimiseWith(const std::vector<mcTPO_Segment*>& segments, int option,
                                   const mcTPO_Point& start)
{
    Reset();
    try {
        m_segments = segments;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Set before the checks below, so a failure from here on still lets GetOrderedSegments return
    // the given order.
    m_hasSegments = true;
    if (segments.empty())
        return true;
    for (const mcTPO_Segment* s : segments) {
        if (!s)
            return false;
        m_extents.AddBox(s->m_extents);
    }
    if (m_extents.IsEmpty())
        return false;
    // A failed attempt drops its orderer and leaves the given order standing.
    switch (option) {
    case mcSeqKeepOrder:
        return true;
    case mcSeqTour:
        try {
            m_tour = std::make_unique<mcTPO_LinKernighan>();
        } catch (const std::bad_alloc&) {
            return false;
        }
        return RunOrderer(*m_tour, segments, start);
    case mcSeqGridColumns:
    case mcSeqGridRows:
    case mcSeqGridNearest: {
        int columns = 1;
        int rows = 1;
        // Needs m_segments and the completed m_extents, so it comes after the loop over the
        // segments.
        CalculateGridSize(columns, rows);
        const int mode = option == mcSeqGridColumns ? 0 : (option == mcSeqGridRows ? 1 : 2);
        try {
            m_grid = std::make_unique<mcTPO_Grid>(m_extents, columns, rows, mode);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return RunOrderer(*m_grid, segments, start);
    }
    default:
        return false;
    }
}

bool mcTPO_Optimiser::RunOrderer(mcTPO_Base& orderer, const std::vector<mcTPO_Segment*>& segments,
                                 const mcTPO_Point& start)
{
    bool ok = !orderer.IsFailed();
    for (size_t i = 0; ok && i < segments.size(); ++i) {
        ok = orderer.AddSegment(segments[i]);
        vdProgress::Step();  // the running operation's bar moves on; ordering is not cancelled
    }
    if (ok && orderer.Optimise(start))
        return true;
    // Destroys the object that orderer refers to, so it must not be used after this call.
    DropOrderers();
    return false;
}

double mcTPO_Optimiser::GetTourLength(const mcTPO_Point& start) const
{
    if (m_grid)
        return m_grid->GetLength(start);
    if (m_tour)
        return m_tour->GetLength(start);
    return mcTPO_Base::TravelLength(m_segments, start);
}

std::unique_ptr<std::vector<mcTPO_Segment*>> mcTPO_Optimiser::GetOrderedSegments() const
{
    if (!m_hasSegments)
        return nullptr;
    try {
        auto out = std::make_unique<std::vector<mcTPO_Segment*>>();
        out->reserve(m_segments.size());
        const mcTPO_Base* orderer = m_grid ? static_cast<const mcTPO_Base*>(m_grid.get()) : m_tour.get();
        // Without an orderer the given order is copied.
        if (!orderer)
            *out = m_segments;
        else if (!orderer->GetOrderedSegments(*out))
            return nullptr;
        return out;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void mcTPO_Optimiser::CalculateGridSize(int& columns, int& rows) const
{
    columns = rows = 1;
    // Three segments or fewer share a single cell.
    if (m_segments.size() <= 3)
        return;
    std::vector<double> widths;
    std::vector<double> heights;
    widths.reserve(m_segments.size());
    heights.reserve(m_segments.size());
    for (const mcTPO_Segment* s : m_segments) {
        widths.push_back(s->m_extents.GetWidth());
        heights.push_back(s->m_extents.GetHeight());
    }
    const double typicalWidth = mcTrimmedMean(std::move(widths));
    const double typicalHeight = mcTrimmedMean(std::move(heights));
    // Segments with next to no width or height, such as straight lines along an axis, would make
    // the division below blow up, so a fixed 20 by 20 grid is used.
    if (typicalWidth < 1e-8 || typicalHeight < 1e-8) {
        columns = rows = 20;
        return;
    }
    auto cells = [](double extent, double typical) {
        // A cell is about one and a half typical segments wide, rounded to a whole count: extent
        // 100 with typical 10 gives 6.67, so 7 cells. Clamping before the cast keeps the value
        // within int.
        return static_cast<int>(std::clamp(std::floor(extent / (1.5 * typical) + 0.5), 1.0, 200.0));
    };
    columns = cells(m_extents.GetWidth(), typicalWidth);
    rows = cells(m_extents.GetHeight(), typicalHeight);
}
