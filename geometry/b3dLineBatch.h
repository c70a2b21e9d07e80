// Line strips a drawable keeps between paints: it walks its own data once into a batch, and each
// paint hands the whole batch to the view (b3dGraphicsView::DrawLineBatch), which the OpenGL
// window draws from a buffer it keeps for the batch instead of strip by strip.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/gePoint3.h"


class b3dLineBatch {
public:
    struct Strip {
        uint32_t colour = 0;  // 0x00BBGGRR
        uint32_t first = 0;   // index of its first point
        uint32_t count = 0;   // two or more
    };

    // tolerance: points of a strip nearer than this to the last point kept are left out (the
    // strip's last point is always kept); 0 keeps every point.
    explicit b3dLineBatch(double tolerance = 0.0);
    // A copy is another batch: the window keeps its buffers by serial.
    b3dLineBatch(const b3dLineBatch& other);
    b3dLineBatch& operator=(const b3dLineBatch& other);
    // A batch moved stays the same batch for the window; the one moved from becomes another, empty.
    b3dLineBatch(b3dLineBatch&& other);
    b3dLineBatch& operator=(b3dLineBatch&& other);

    // One strip of the first count points in the colour, thinned by the tolerance; fewer than two
    // points add nothing.
    void AddStrip(uint32_t colour, const gePoint3* points, int count);
    // Strips [from, to) of another batch as that batch holds them (thinned by its tolerance),
    // after this batch's own: pieces of one batch made side by side join into it in order.
    void AppendStrips(const b3dLineBatch& other, size_t from, size_t to);
    void Reserve(size_t points, size_t strips);
    void Clear();

    double GetTolerance() const { return m_tolerance; }
    // The points as x, y, z in single precision (what a screen shows), strip after strip.
    const std::vector<float>& GetCoordinates() const { return m_xyz; }
    gePoint3 GetPoint(size_t index) const { return {m_xyz[3 * index], m_xyz[3 * index + 1], m_xyz[3 * index + 2]}; }
    size_t GetPointCount() const { return m_xyz.size() / 3; }
    // The points between the strips' ends (what thinning can leave out).
    size_t GetInnerPointCount() const
    {
        const size_t ends = 2 * m_strips.size();
        return GetPointCount() > ends ? GetPointCount() - ends : 0;
    }
    const std::vector<Strip>& GetStrips() const { return m_strips; }
    bool IsEmpty() const { return m_strips.empty(); }
    // What a graphics library draws the batch from in one call: a colour for every point (red,
    // green, blue, alpha) and the two points of every segment of every strip.
    void MakeSegments(std::vector<uint8_t>& colours, std::vector<uint32_t>& indices) const;
    // Makes the segments now (on the thread that made the batch, away from the window's), kept
    // until the window takes them; a strip added afterwards drops them.
    void PrepareSegments();
    bool HasPreparedSegments() const { return m_segments != nullptr; }
    // The segments made ahead, handed over (the batch keeps none afterwards), else made now.
    void TakeSegments(std::vector<uint8_t>& colours, std::vector<uint32_t>& indices) const;

    // Unique in the process for every batch made (and made again by Clear or a copy): what the
    // window keys the buffer it made from this batch by.
    uint64_t GetSerial() const { return m_serial; }
    // Expires when the batch is cleared or destroyed, so the window can free the buffer it made.
    std::weak_ptr<const void> GetLifeToken() const { return m_life; }

private:
    void Renew();

    void Add(const gePoint3& p);

    double m_tolerance = 0.0;
    std::vector<float> m_xyz;
    std::vector<Strip> m_strips;
    uint64_t m_serial = 0;
    std::shared_ptr<const void> m_life;
    struct Segments {
        std::vector<uint8_t> colours;
        std::vector<uint32_t> indices;
    };
    // Taken by the window, which holds the batch const.
    mutable std::unique_ptr<Segments> m_segments;
};
