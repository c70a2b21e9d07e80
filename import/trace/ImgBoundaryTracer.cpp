/*
 * Finds the outlines of all areas of one palette index and gives them as closed runs of pixel
 * corners. A row scan looks for pixels where a run of the index begins, and a walk from there
 * follows the edge from pixel to pixel. The image itself is the shared state: walked pixels are
 * overwritten with kWalked, which tells the scan what is done, and get their index back when the
 * scan ends, is cancelled or is stopped by the receiver. The image must therefore not use kWalked
 * as an index of its own, nor be read by others during a scan.
 */
#include "import/trace/ImgBoundaryTracer.h"

#include "util/utProgressBar.h"

namespace {
// Directions of the walk: 0 next row, 1 next column, 2 previous row, 3 previous column.
constexpr int kStepX[4] = {0, 1, 0, -1};
// Opposite directions are two apart, so (d + 2) % 4 leads back. kNextSearch holds just that value:
// the side the walk came from.
constexpr int kStepY[4] = {1, 0, -1, 0};

// The order in which the four directions are tried, by search row.
constexpr int kSearchOrder[4][4] = {{3, 2, 1, 0}, {0, 3, 2, 1}, {1, 0, 3, 2}, {2, 1, 0, 3}};

// The pixel corners a step emits, by search row and direction taken, ended by -1. Corner codes
// of the current pixel: 0 (x, y+1), 1 (x, y), 2 (x+1, y), 3 (x+1, y+1).
constexpr int kCorners[4][4][4] = {
    {{1, 2, 3, -1}, {1, 2, -1, -1}, {1, -1, -1, -1}, {-1, -1, -1, -1}},
    {{-1, -1, -1, -1}, {0, 1, 2, -1}, {0, 1, -1, -1}, {0, -1, -1, -1}},
    {{3, -1, -1, -1}, {-1, -1, -1, -1}, {3, 0, 1, -1}, {3, 0, -1, -1}},
    {{2, 3, -1, -1}, {2, -1, -1, -1}, {-1, -1, -1, -1}, {2, 3, 0, -1}},
};

// The search row after a step in each direction.
constexpr int kNextSearch[4] = {2, 3, 0, 1};
}  // namespace

ImgBoundaryTracer::ImgBoundaryTracer(imgIndexedImage* image, bool ownsImage)
    : m_image(image), m_owns(ownsImage)
{
    if (m_image && m_image->HasPixels()) {
        m_lastColumn = m_image->GetWidth() - 1;
        m_lastRow = m_image->GetHeight() - 1;
    }
}

ImgBoundaryTracer::~ImgBoundaryTracer()
{
    if (m_owns)
        delete m_image;
}

// m_lastColumn + 2 is the width plus one, so this is twice the number of corners in the pixel
// grid: a 4 x 1 image gives 2 * 5 * 2 = 20. The casts come first so that the product is not formed
// in int.
size_t ImgBoundaryTracer::GetPointLimit() const
{
    // (width - 1) x (height - 1) would refuse every region of a one-row image and the whole of a
    // 2 x 2 one; the number of corners cannot be outgrown by a walk that is not running away.
    return 2 * static_cast<size_t>(m_lastColumn + 2) * static_cast<size_t>(m_lastRow + 2);
}

// Walked pixels still count as part of the area, because a walk along a strip one pixel wide has
// to return over its own marks.
bool ImgBoundaryTracer::Qualifies(int x, int y, uint8_t value) const
{
    if (x < 0 || y < 0 || x > m_lastColumn || y > m_lastRow)
        return false;
    const uint8_t p = m_image->GetPixel(x, y);
    return p == value || p == kWalked;
}

// Serves pixels without a neighbour of their index on the four sides; diagonal contact does not
// count. Returns null otherwise, so a walk that failed in a larger area does not become a square.
// (x, y) must lie inside the image.
std::unique_ptr<imgBoundary> ImgBoundaryTracer::SinglePixelSquare(int x, int y) const
{
    const uint8_t v = m_image->GetPixel(x, y);
    for (int d = 0; d < 4; ++d)
        if (Qualifies(x + kStepX[d], y + kStepY[d], v))
            return nullptr;
    // The corners in the order a walk gives them, ending next to the first.
    auto square = std::make_unique<imgBoundary>(false);
    square->Add(x, y);
    square->Add(x + 1, y);
    square->Add(x + 1, y + 1);
    square->Add(x, y + 1);
    return square;
}

// Turns every kWalked pixel into index, so it must run before another colour is traced.
void ImgBoundaryTracer::RestoreWalked(uint8_t index)
{
    for (int y = 0; y <= m_lastRow; ++y) {
        uint8_t* row = m_image->Row(y);
        for (int x = 0; x <= m_lastColumn; ++x)
            if (row[x] == kWalked)
                row[x] = index;
    }
}

std::unique_ptr<ImageBoundaryList> ImgBoundaryTracer::TraceColourBoundaries(int index, double minimumArea,
                                                                            utProgressBar* progress)
{
    auto list = std::make_unique<ImageBoundaryList>();
    const bool whole = ForEachColourBoundary(index, minimumArea, progress, [&](std::unique_ptr<imgBoundary> b, int) {
        list->push_back(std::move(b));
        return true;
    });
    // Null stands for a bad index, a missing image, a cancelled scan and a colour without outlines
    // alike. Outlines gathered before a cancel are dropped.
    if (!whole || list->empty())
        return nullptr;
    return list;
}

bool ImgBoundaryTracer::ForEachColourBoundary(int index, double minimumArea, utProgressBar* progress,
                                              const BoundarySink& take)
{
    if (index < 0 || index >= 256 || !m_image || !m_image->HasPixels())
        return false;
    const auto a = static_cast<uint8_t>(index);
    for (int y = 0; y <= m_lastRow; ++y) {
        const uint8_t* row = m_image->Row(y);
        bool inRun = false;
        for (int x = 0; x <= m_lastColumn; ++x) {
            const uint8_t v = row[x];
            if (v != a) {
                // A walked pixel counts as the inside of an area already traced, so the pixels
                // after it start nothing. After another colour, the next pixel of the index does.
                inRun = v == kWalked;
                continue;
            }
            if (!inRun) {
                std::unique_ptr<imgBoundary> boundary = TraceBoundaryFrom(x, y);
                if (!boundary && m_singlePixels)
                    boundary = SinglePixelSquare(x, y);
                if (boundary) {
                    // An outline below the minimum is dropped, but its pixels stay marked and are
                    // not traced again.
                    if (boundary->GetArea() >= minimumArea && !take(std::move(boundary), y)) {
                        RestoreWalked(a);
                        return false;
                    }
                }
                if (progress && !progress->Update()) {
                    // Cancelled: the image keeps its indices.
                    RestoreWalked(a);
                    return false;
                }
            }
            inRun = true;
        }
    }
    RestoreWalked(a);
    return true;
}

std::unique_ptr<imgBoundary> ImgBoundaryTracer::TraceBoundaryFrom(int startX, int startY)
{
    if (!m_image || startX < 0 || startY < 0 || startX > m_lastColumn || startY > m_lastRow)
        return nullptr;
    const uint8_t v = m_image->GetPixel(startX, startY);
    const auto above = startY > 0 ? m_image->GetPixel(startX, startY - 1) : v;
    // With the area continuing above, the start can only lie on the edge of a hole, as the outer
    // walk would have marked it. The first and last rows always count as outer.
    const bool hole = !(startY == 0 || startY == m_lastRow || (above != v && above != kWalked));

    int search = 0;
    int endRow = 0;
    if (hole) {
        search = 0;
        if (startY < m_lastRow && !Qualifies(startX, startY + 1, v))
            endRow = Qualifies(startX + 1, startY, v) ? 1 : 2;
    } else {
        // An outer walk starts as if it came from the left. It is complete when it re-enters the
        // start from below (row 0), or from the right (row 1) if the area does not go on below.
        search = 3;
        endRow = 1;
        if (startY < m_lastRow && m_image->GetPixel(startX, startY + 1) == v)
            endRow = 0;
    }

    auto boundary = std::make_unique<imgBoundary>(hole);
    boundary->Add(startX, startY);
    const size_t limit = GetPointLimit();
    int x = startX, y = startY;
    int passes = 0;
    bool first = true;
    for (;;) {
        int taken = -1;
        // The way back is tried last. After a step down, search is 2 and the order is right, down,
        // left, up, which keeps the walk on the edge.
        for (int d : kSearchOrder[search]) {
            if (Qualifies(x + kStepX[d], y + kStepY[d], v)) {
                taken = d;
                break;
            }
        }
        // A lone pixel ends here before anything is marked.
        if (taken < 0)
            return nullptr;
        for (int code : kCorners[search][taken]) {
            if (code < 0)
                break;
            switch (code) {
            case 0: boundary->Add(x, y + 1); break;
            case 1:
                // The start corner was added before the loop and must not appear twice.
                if (!first)
                    boundary->Add(x, y);
                break;
            case 2: boundary->Add(x + 1, y); break;
            default: boundary->Add(x + 1, y + 1); break;
            }
        }
        first = false;
        if (boundary->Points().size() > limit)
            return nullptr;
        m_image->SetPixel(x, y, kWalked);
        search = kNextSearch[taken];
        const int nx = x + kStepX[taken], ny = y + kStepY[taken];
        if (nx == startX && ny == startY) {
            if (search == endRow) {
                // Coming back from the right, the start is (x - 1, y) and its lower left corner is
                // still due. Two pixels in a one-row image give (0,0), (1,0), (2,0), (2,1), (1,1)
                // and, from here, (0,1).
                if (endRow == 1)
                    boundary->Add(x - 1, y + 1);
                break;
            }
            // A start where several arms meet may be crossed twice before the walk is complete;
            // the third time gives up.
            if (++passes >= 3)
                return nullptr;
        }
        x = nx;
        y = ny;
    }

    return boundary;
}
