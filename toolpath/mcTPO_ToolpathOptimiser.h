// Reorders the contours of a finished toolpath to shorten the rapid travel between them. The move
// buffer is cut into one segment per contour (a contour-start record up to its contour-end
// record); the segments are put in order from the toolpath's home position; Apply writes a new
// buffer in that order, joining the contours with single rapids, and hands it to the toolpath.
//
// Every builder uses it the same way: construct with the finished toolpath and its sequencing
// options, Apply, destroy. Any failure leaves the toolpath's moves as they were.
#pragma once
#include "geometry/mcSequencingData.h"
#include "geometry/mcTPO_Optimiser.h"
#include "toolpath/mcTPO_SegmentMcToolpath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class mcMoveCursor;
class mcToolpath;

// The text shown when the contours of one toolpath lie at different levels.
extern const wchar_t* const mcTPO_DifferentLevelsMessage;

class mcTPO_ToolpathOptimiser : public mcTPO_Optimiser {
public:
    // Optimises at once; a missing toolpath leaves the optimiser empty.
    mcTPO_ToolpathOptimiser(const mcToolpath* toolpath, const mcSequencingData& data);
    ~mcTPO_ToolpathOptimiser() override;

    // Cuts the buffer into segments, checks their levels and orders them from the home position.
    bool OptimiseToolpath(const mcToolpath* toolpath, const mcSequencingData& data);
    // Rewrites the toolpath's moves in the chosen order. False (and the moves untouched) when no
    // optimisation ran, the buffer changed since, or the rewrite failed. The segments go once an
    // order was taken, whether or not the rewrite succeeded.
    bool Apply(mcToolpath* toolpath);
    // Resets the driver and deletes the segments.
    void Clear();

    // The segments the buffer was cut into, in buffer order (for tests and callers that inspect).
    const std::vector<std::unique_ptr<mcTPO_SegmentMcToolpath>>& GetSegments() const { return m_owned; }

    // Cuts a move buffer into contour segments; false for an unbalanced or contour-less buffer.
    static bool BuildSegments(const uint8_t* data, int size,
                              std::vector<std::unique_ptr<mcTPO_SegmentMcToolpath>>& segments);
    // Every segment's entry Z within 0.001 of the first one's; otherwise the message is shown.
    static bool CheckSameZ(const std::vector<std::unique_ptr<mcTPO_SegmentMcToolpath>>& segments);

    // Writes the rewritten buffer (cursor null measures); answers the bytes written, counted in
    // 64 bits: the new order's rapids may take them past what one toolpath holds.
    static int64_t WriteOrdered(const uint8_t* data, int size, const std::vector<mcTPO_Segment*>& order,
                                mcMoveCursor* cursor);

private:
    mcSequencingData m_data;
    std::vector<std::unique_ptr<mcTPO_SegmentMcToolpath>> m_owned;
    bool m_optimised = false;
    const uint8_t* m_buffer = nullptr;  // the buffer the segments point into
    int m_bufferSize = 0;
};
