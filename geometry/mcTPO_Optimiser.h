// Puts segments into cutting order. It tries the sequence options of the sequencing data (0, 2 and
// 6 when there are none), measures the closed travel of each order from the start point and keeps
// the shortest; on equal lengths the option tried first stays. The segments always stay the
// caller's; the optimiser keeps pointers only.
//
// Options: 0 grid by columns, 2 grid by rows, 6 grid cells nearest first, 8 tour through all
// segments, 10 the given order. Any other option fails.
#pragma once
#include "geometry/mcTPO_Grid.h"
#include "geometry/mcTPO_LinKernighan.h"
#include "geometry/mcTPO_Segment.h"

#include "geometry/geBox2.h"

#include <memory>
#include <vector>

class mcSequencingData;

// One attempt: the option tried and the travel it gave.
struct mcTPO_OptimiseResult {
    int m_option = 0;
    double m_length = 9.999e102;
};

// The mean of the values left once the lowest fraction `low` and the highest fraction `high` of
// them (rounded down) are set aside; 0 for no values.
double mcTrimmedMean(std::vector<double> values, double low = 0.1, double high = 0.1);

class mcTPO_Optimiser {
public:
    mcTPO_Optimiser() = default;
    virtual ~mcTPO_Optimiser();
    mcTPO_Optimiser(const mcTPO_Optimiser&) = delete;
    mcTPO_Optimiser& operator=(const mcTPO_Optimiser&) = delete;

    // Tries every option and keeps the shortest. An empty array succeeds with nothing to order;
    // a missing segment, empty extents or an option that fails end it with failure at once.
    bool Optimise(const std::vector<mcTPO_Segment*>& segments, const mcSequencingData& data,
                  const mcTPO_Point& start);
    // One attempt with one option.
    bool OptimiseWith(const std::vector<mcTPO_Segment*>& segments, int option, const mcTPO_Point& start);
    // The closed travel of the current order from and back to the start point.
    double GetTourLength(const mcTPO_Point& start) const;
    // A new array of the same segment pointers in the chosen order (the given order when no
    // orderer stands); none when no segments were given or the orderer cannot fill it. The caller
    // owns the array, not the segments.
    std::unique_ptr<std::vector<mcTPO_Segment*>> GetOrderedSegments() const;
    // Deletes the orderers, forgets the segments and empties the extents.
    void Reset();

    // The grid the grid options use for the current segments and extents.
    void CalculateGridSize(int& columns, int& rows) const;
    // The option Optimise kept, with its travel.
    const mcTPO_OptimiseResult& GetBestResult() const { return m_best; }

private:
    void DropOrderers();
    // Hands the segments to the orderer and lets it order them; on failure the orderers go.
    bool RunOrderer(mcTPO_Base& orderer, const std::vector<mcTPO_Segment*>& segments, const mcTPO_Point& start);

    std::vector<mcTPO_Segment*> m_segments;
    bool m_hasSegments = false;
    geBox2 m_extents;
    std::unique_ptr<mcTPO_Grid> m_grid;
    std::unique_ptr<mcTPO_LinKernighan> m_tour;
    mcTPO_OptimiseResult m_best;
};
