/*
 * Gathers coloured line strips into one float array and turns them into colour bytes and index
 * pairs for drawing as separate segments. Strips lie one after another without gaps, and appending
 * relies on that. PrepareSegments can build the arrays ahead and TakeSegments hands them out,
 * while any change to the strips drops them. A serial and a life token identify the batch: copying
 * and clearing renew them, moving carries them along, and adding strips leaves them as they are.
 */
#include "geometry/b3dLineBatch.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {
// Counts from 1, and the atomic keeps numbers distinct across threads.
uint64_t NextSerial()
{
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}
}  // namespace

// A negative or NaN tolerance becomes 0, with which AddStrip keeps every point, repeated ones too.
b3dLineBatch::b3dLineBatch(double tolerance) : m_tolerance(tolerance > 0.0 ? tolerance : 0.0) { Renew(); }

b3dLineBatch::b3dLineBatch(const b3dLineBatch& other)
    : m_tolerance(other.m_tolerance), m_xyz(other.m_xyz), m_strips(other.m_strips)
{
    Renew();
}

b3dLineBatch& b3dLineBatch::operator=(const b3dLineBatch& other)
{
    if (this != &other) {
        m_tolerance = other.m_tolerance;
        m_xyz = other.m_xyz;
        m_strips = other.m_strips;
        m_segments.reset();
        Renew();
    }
    return *this;
}

b3dLineBatch::b3dLineBatch(b3dLineBatch&& other)
    : m_tolerance(other.m_tolerance), m_xyz(std::move(other.m_xyz)), m_strips(std::move(other.m_strips)),
      m_serial(other.m_serial), m_life(std::move(other.m_life)), m_segments(std::move(other.m_segments))
{
    // Gives the emptied source a new serial and token, so the two batches never share an identity.
    other.Clear();
}

b3dLineBatch& b3dLineBatch::operator=(b3dLineBatch&& other)
{
    if (this != &other) {
        m_tolerance = other.m_tolerance;
        m_xyz = std::move(other.m_xyz);
        m_strips = std::move(other.m_strips);
        m_serial = other.m_serial;
        m_life = std::move(other.m_life);
        m_segments = std::move(other.m_segments);
        other.Clear();
    }
    return *this;
}

void b3dLineBatch::Renew()
{
    m_serial = NextSerial();
    m_life = std::make_shared<char>(0);
}

void b3dLineBatch::Add(const gePoint3& p)
{
    m_xyz.push_back(static_cast<float>(p.x));
    m_xyz.push_back(static_cast<float>(p.y));
    m_xyz.push_back(static_cast<float>(p.z));
}

void b3dLineBatch::AddStrip(uint32_t colour, const gePoint3* points, int count)
{
    if (!points || count < 2)
        return;
    m_segments.reset();
    const size_t first = GetPointCount();
    const double t2 = m_tolerance * m_tolerance;
    gePoint3 kept = points[0];
    Add(kept);
    for (int i = 1; i + 1 < count; ++i) {
        const gePoint3 d = points[i] - kept;
        // Measured from the last kept point, so small steps add up. With tolerance 0.1, x values
        // 0, 0.05, 0.12 and 0.15 leave 0, 0.12 and 0.15; the last point is always added.
        if (d.x * d.x + d.y * d.y + d.z * d.z < t2)
            continue;
        kept = points[i];
        Add(kept);
    }
    Add(points[count - 1]);
    m_strips.push_back({colour, static_cast<uint32_t>(first), static_cast<uint32_t>(GetPointCount() - first)});
}

void b3dLineBatch::AppendStrips(const b3dLineBatch& other, size_t from, size_t to)
{
    to = std::min(to, other.m_strips.size());
    if (from >= to)
        return;
    m_segments.reset();
    const uint32_t begin = other.m_strips[from].first;
    const uint32_t end = other.m_strips[to - 1].first + other.m_strips[to - 1].count;
    // May wrap below zero, which unsigned arithmetic undoes: with 10 points here and begin 30, a
    // first of 30 becomes 10.
    const auto shift = static_cast<uint32_t>(GetPointCount()) - begin;
    m_xyz.insert(m_xyz.end(), other.m_xyz.begin() + 3 * static_cast<std::ptrdiff_t>(begin),
                 other.m_xyz.begin() + 3 * static_cast<std::ptrdiff_t>(end));
    for (size_t i = from; i < to; ++i) {
        Strip strip = other.m_strips[i];
        strip.first += shift;
        m_strips.push_back(strip);
    }
}

void b3dLineBatch::Reserve(size_t points, size_t strips)
{
    m_xyz.reserve(3 * points);
    m_strips.reserve(strips);
}

void b3dLineBatch::Clear()
{
    m_xyz.clear();
    m_xyz.shrink_to_fit();
    m_strips.clear();
    m_strips.shrink_to_fit();
    m_segments.reset();
    Renew();
}

void b3dLineBatch::MakeSegments(std::vector<uint8_t>& colours, std::vector<uint32_t>& indices) const
{
    colours.assign(GetPointCount() * 4, 0);
    indices.clear();
    indices.reserve(2 * GetPointCount());
    for (const Strip& strip : m_strips) {
        const uint8_t rgba[4] = {static_cast<uint8_t>(strip.colour), static_cast<uint8_t>(strip.colour >> 8),
                                 static_cast<uint8_t>(strip.colour >> 16), 255};
        for (uint32_t i = 0; i < strip.count; ++i)
            std::memcpy(&colours[4 * (strip.first + i)], rgba, 4);
        // A strip of 4 points gives the pairs 0-1, 1-2 and 2-3, so twice the point count is always
        // enough room.
        for (uint32_t i = 0; i + 1 < strip.count; ++i) {
            indices.push_back(strip.first + i);
            indices.push_back(strip.first + i + 1);
        }
    }
}

void b3dLineBatch::PrepareSegments()
{
    auto segments = std::make_unique<Segments>();
    MakeSegments(segments->colours, segments->indices);
    m_segments = std::move(segments);
}

void b3dLineBatch::TakeSegments(std::vector<uint8_t>& colours, std::vector<uint32_t>& indices) const
{
    if (!m_segments) {
        MakeSegments(colours, indices);
        return;
    }
    // Prepared arrays are given away once; a further call builds them anew from the strips.
    colours = std::move(m_segments->colours);
    indices = std::move(m_segments->indices);
    m_segments.reset();
}
