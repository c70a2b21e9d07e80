// Shared fixtures of the toolpath tests: move buffers written from short lists of records, and a
// sink that keeps what a walk hands it.
#pragma once
#include <set>
#include <vector>

#include "toolpath/mcToolpathOutput.h"
#include "toolpath/mcMoveBuffer.h"

namespace move_test {

struct Rec {
    int32_t type;
    mcMovePoint from;
    mcMovePoint to;
};

// Straight and point records only, written through the two passes the builders use.
inline std::vector<uint8_t> Buffer(const std::vector<Rec>& recs)
{
    int size = 0;
    for (const Rec& r : recs)
        size += mcWriteLineMove(r.type, r.from, r.to, nullptr, size);
    mcMoveCursor cursor(size);
    int offset = 0;
    for (const Rec& r : recs)
        offset += mcWriteLineMove(r.type, r.from, r.to, &cursor, offset);
    return cursor.Data();
}

// One record per type, each from the previous record's end to a point that tells them apart.
inline std::vector<uint8_t> TypeBuffer(const std::vector<int32_t>& types)
{
    std::vector<Rec> recs;
    mcMovePoint at{0, 0, 5, 0};
    for (size_t i = 0; i < types.size(); ++i) {
        mcMovePoint next{static_cast<float>(i), 1.0f, 5.0f - static_cast<float>(i), 0.0f};
        recs.push_back({types[i], at, next});
        at = next;
    }
    return Buffer(recs);
}

// The types of the records as they lie in the block (arc heads and their pieces), terminator
// included.
inline std::vector<int32_t> Types(const std::vector<uint8_t>& buffer)
{
    std::vector<int32_t> out;
    const int size = static_cast<int>(buffer.size());
    int off = 0;
    while (off >= 0 && off <= size - mcMoveHeadSize) {
        mcMoveRecord r;
        mcReadMoveRecord(buffer.data(), size, off, r);
        out.push_back(r.type);
        if (mcIsTerminatorType(r.type))
            break;
        if (r.size <= 0)
            break;
        off += r.size;
    }
    return out;
}

class RecordingSink : public mcToolpathOutput {
public:
    struct Move {
        int kind;
        double x, y, z;
        bool first;
    };
    std::set<int> features;
    std::vector<Move> moves;
    std::vector<mcOutputMove> full;
    int begins = 0, ends = 0;
    int failAfter = -1;  // answer false to the move with this index

    bool SupportsFeature(int f) const override { return features.count(f) != 0; }
    bool BeginOutput(mcToolpathInfo*, bool, utParameterList*) override { ++begins; return true; }
    bool BeginToolpath(mcToolpathInfo*) override { return true; }
    bool OutputMove(const mcOutputMove& m, bool first) override
    {
        moves.push_back({m.kind, m.x, m.y, m.z, first});
        full.push_back(m);
        return failAfter < 0 || static_cast<int>(moves.size()) <= failAfter;
    }
    bool EndOutput() override { ++ends; return true; }
    std::vector<int> Kinds() const
    {
        std::vector<int> k;
        for (const Move& m : moves)
            k.push_back(m.kind);
        return k;
    }
};

}  // namespace move_test
