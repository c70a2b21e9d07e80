// The drawable relief's ray casting: the grid walk, one colour per pixel into the view's image,
// rows shared among worker threads, and picking.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "components/rlfDrawableRelief.h"
#include "geometry/b3dGraphicsView.h"
#include "util/utBlendColours.h"
#include "util/utThreadPool.h"
#include "geometry/b3dLightingHelper.h"

namespace {

// Draws a height grid by casting rays from the view's pixels, and answers picks with the same kind
// of ray. RenderRect and Pick first fill a Frame from the view; FollowRay then clips a pixel's ray
// to the box, walks the cells under it and sorts the outcome into a RayHit, which PixelColour
// turns into a colour and PickOnce into a point and cell. Renders use TraceRayFast with the maxima
// from PrepareBlocks, picks use TraceRay. Frame and maxima are built before the worker threads
// start, which then only read them.
constexpr float kNoBlock = -std::numeric_limits<float>::infinity();

// The cells of a Bresenham walk: step k visits major k and minor floor((2 B k + A) / (2 A)), which
// is where the error term (2 B - A, plus 2 B a step, less 2 A at each minor step) puts it.
struct Walk {
    int startColumn = 0, startRow = 0;
    int stepColumn = 0, stepRow = 0;
    bool columnMajor = true;
    // 64 bits because MinorAt multiplies them by the step: on a 40000 x 40000 diagonal 2 B k
    // reaches 3.2e9, past a 32-bit int.
    int64_t major = 0, minor = 0;  // A and B
    int count = 1;                 // A + 1 cells

    Walk(int c0, int r0, int c1, int r1) : startColumn(c0), startRow(r0)
    {
        const int64_t dc = int64_t{c1} - c0, dr = int64_t{r1} - r0;
        stepColumn = dc < 0 ? -1 : 1;
        stepRow = dr < 0 ? -1 : 1;
        const int64_t ac = std::llabs(dc), ar = std::llabs(dr);
        // A tie goes to the columns. Since B is never larger than A, the minor axis moves at most
        // one cell per step, which TraceRayFast relies on when it measures a run.
        columnMajor = ac >= ar;
        major = std::max(ac, ar);
        minor = std::min(ac, ar);
        count = static_cast<int>(major + 1);
    }
    // With A = 5 and B = 2 the steps 0 to 5 give minor 0, 0, 1, 1, 2, 2. A walk of a single cell
    // has A = 0 and would divide by zero, hence the test.
    int64_t MinorAt(int64_t k) const { return major == 0 ? 0 : (2 * minor * k + major) / (2 * major); }
    void CellAt(int64_t k, int& column, int& row) const
    {
        const int64_t m = MinorAt(k);
        column = static_cast<int>(startColumn + stepColumn * (columnMajor ? k : m));
        row = static_cast<int>(startRow + stepRow * (columnMajor ? m : k));
    }
};

}  // namespace

// What one render or pick needs, worked out once before the pixels.
struct rlfDrawableRelief::Frame {
    // Not owned: the view description must outlive the frame.
    const rlfViewDescription* view = nullptr;
    geBox3 rayBox;
    gePoint3 centre;
    // The box diagonal plus 1, so a ray end this far from the centre lies outside the box whatever
    // its direction.
    double reach = 0;
    double eyeReach = 0;  // from the eye past the far side of the box
    // This level and the inlay level are absolute z values, while cell heights are relative to
    // m_originZ; add the origin before comparing.
    double floor = 0;
    double inlayLevel = 0;
    b3dLightingHelper surface;
    b3dLightingHelper inlay;
};

// Steps through the cells with a running error term instead of Walk's closed form. TraceRayFast
// must give the same answer, so a change to the hit test here has to be made there too.
float rlfDrawableRelief::TraceRay(int startColumn, int startRow, double startZ, int endColumn, int endRow,
                                  double endZ, int& column, int& row, double& z) const
{
    const Walk walk(startColumn, startRow, endColumn, endRow);
    if (walk.count == 1) {
        // A single cell gives no run of cells to compare. A ray that changes height by less than
        // two cell widths and stays above m_minimum at both ends passes over it; any other ray is
        // given the cell's own height, which may itself be NoHeight.
        if (std::fabs(endZ - startZ) < 2.0 * m_cellWidth && startZ > m_minimum && endZ > m_minimum)
            return NoHeight;
        column = startColumn;
        row = startRow;
        z = startZ;
        return Height(startColumn, startRow);
    }
    // Divided by the steps, not the cells, so that the last cell gets endZ: from 10 to 4 over 4
    // cells the ray stands at 10, 8, 6 and 4. Cells of height 6 would be hit at the third one.
    const double dz = (endZ - startZ) / (walk.count - 1);
    int64_t err = 2 * walk.minor - walk.major;
    int c = startColumn, r = startRow;
    for (int k = 0; k < walk.count; ++k) {
        const double rayZ = startZ + k * dz;
        const float h = Height(c, r);
        if (h != NoHeight && (h >= rayZ || (k == walk.count - 1 && rayZ - h < 0.0001))) {
            column = c;
            row = r;
            z = rayZ;
            return h;
        }
        // References to c and r, so one loop serves both column-major and row-major walks.
        int& majorCell = walk.columnMajor ? c : r;
        int& minorCell = walk.columnMajor ? r : c;
        majorCell += walk.columnMajor ? walk.stepColumn : walk.stepRow;
        // Tested before 2 B is added, as the starting value 2 B - A already belongs to the step
        // from cell 0 to cell 1.
        if (err >= 0) {
            minorCell += walk.columnMajor ? walk.stepRow : walk.stepColumn;
            err -= 2 * walk.major;
        }
        err += 2 * walk.minor;
    }
    return NoHeight;
}

// Scans the grid once and keeps the tallest height of each 8 x 8 block for TraceRayFast. It must
// run before the workers start, because it rewrites the shared m_blockMax.
void rlfDrawableRelief::PrepareBlocks()
{
    // The pointer test only notices a replaced array. Heights changed in place need m_blocksValid
    // cleared, or the old maxima stay and rays can skip cells that have grown.
    if (m_blocksValid && m_blocksFor == GetValues())
        return;
    m_blockMax.clear();
    m_blocksAcross = 0;
    m_blocksFor = GetValues();
    m_blocksValid = true;
    if (!HasGrid())
        return;
    const int size = 1 << BlockShift;
    // Rounded up so that a partial block at the edge counts: 17 columns give (17 + 7) >> 3 = 3
    // blocks.
    m_blocksAcross = (m_columns + size - 1) >> BlockShift;
    const int blocksDown = (m_rows + size - 1) >> BlockShift;
    // Starting from minus infinity, a block without any height stays below every finite ray and is
    // skipped whole.
    m_blockMax.assign(static_cast<size_t>(m_blocksAcross) * blocksDown, kNoBlock);
    for (int row = 0; row < m_rows; ++row) {
        float* line = &m_blockMax[static_cast<size_t>(row >> BlockShift) * m_blocksAcross];
        const float* heights = &m_heights[static_cast<size_t>(row) * m_columns];
        for (int column = 0; column < m_columns; ++column) {
            const float h = heights[column];
            float& top = line[column >> BlockShift];
            if (h != NoHeight && h > top)
                top = h;
        }
    }
}

// TraceRay's walk, with runs of cells inside one block skipped when the ray stays above the
// block's tallest cell all the way through them. It answers exactly what TraceRay answers.
float rlfDrawableRelief::TraceRayFast(int startColumn, int startRow, double startZ, int endColumn, int endRow,
                                      double endZ, int& column, int& row, double& z) const
{
    const Walk walk(startColumn, startRow, endColumn, endRow);
    // Without maxima that match the current heights a skip could miss a hit, so the plain walk
    // answers. It also holds the special rule for a single cell.
    if (walk.count == 1 || !m_blocksValid || m_blocksFor != GetValues())
        return TraceRay(startColumn, startRow, startZ, endColumn, endRow, endZ, column, row, z);
    const double dz = (endZ - startZ) / (walk.count - 1);
    const int last = walk.count - 1;
    const int blockMask = (1 << BlockShift) - 1;
    int64_t k = 0;
    while (k <= last) {
        int c = 0, r = 0;
        // After a skip there is no running error term to continue from, so the cell is worked out
        // directly from k.
        walk.CellAt(k, c, r);
        int64_t run = 1;  // cells from k on that stay inside this cell's block
        // Cells outside the grid have no block to look up, so they are taken one at a time. The
        // last cell is kept out of the skipping because its hit test has the extra 0.0001
        // tolerance.
        if (c >= 0 && r >= 0 && c < m_columns && r < m_rows && k < last) {
            const int inBlockColumn = c & blockMask, inBlockRow = r & blockMask;
            // Cells left in the block in the walking direction: column 13 sits at 13 & 7 = 5,
            // which leaves 2 going right and 5 going left.
            const int64_t leftInColumns = walk.stepColumn > 0 ? blockMask - inBlockColumn : inBlockColumn;
            const int64_t leftInRows = walk.stepRow > 0 ? blockMask - inBlockRow : inBlockRow;
            // The major axis moves every step; the minor one at most once a step.
            const int64_t majorLeft = walk.columnMajor ? leftInColumns : leftInRows;
            // Assumes the worst case, a minor move at every step, so the run may end early but
            // never leaves the block. With no minor movement that axis sets no limit.
            const int64_t minorLeft = walk.minor == 0 ? majorLeft : (walk.columnMajor ? leftInRows : leftInColumns);
            // With 2 major and 4 minor cells left, the run is 3 cells, this one included. The
            // bound last - 1 - k stops it before the last cell.
            run = std::min({majorLeft, minorLeft, last - 1 - k}) + 1;
            // The ray is straight, so its lowest height over the run is at one of the two ends.
            const double lowest = std::min(startZ + k * dz, startZ + (k + run - 1) * dz);
            const float top = m_blockMax[static_cast<size_t>(r >> BlockShift) * m_blocksAcross + (c >> BlockShift)];
            // Strictly below, because a cell exactly as high as the ray counts as hit and has to
            // be found by the cell walk.
            if (top < lowest) {
                k += run;
                continue;
            }
        }
        // Cell by cell through the run, the error term taken up where the closed form puts it.
        int64_t err = 2 * walk.minor - walk.major + 2 * walk.minor * k - 2 * walk.major * walk.MinorAt(k);
        int& majorCell = walk.columnMajor ? c : r;
        int& minorCell = walk.columnMajor ? r : c;
        const int majorStep = walk.columnMajor ? walk.stepColumn : walk.stepRow;
        const int minorStep = walk.columnMajor ? walk.stepRow : walk.stepColumn;
        for (const int64_t end = k + run; k < end; ++k) {
            const double rayZ = startZ + k * dz;
            const float h = Height(c, r);
            if (h != NoHeight && (h >= rayZ || (k == last && rayZ - h < 0.0001))) {
                column = c;
                row = r;
                z = rayZ;
                return h;
            }
            majorCell += majorStep;
            if (err >= 0) {
                minorCell += minorStep;
                err -= 2 * walk.major;
            }
            err += 2 * walk.minor;
        }
    }
    return NoHeight;
}

// Stretches a copy of the bounding box to take in the inlay level; its minZ is the bottom face
// FollowRay tests. An empty box is left empty, since adding a point would give it an extent and
// CastRay would no longer turn its pixels away.
geBox3 rlfDrawableRelief::GetRayBox()
{
    geBox3 box = GetBoundingBox();
    if (!box.IsEmpty())
        box.AddXYZ(box.minX, box.minY, GetInlayLevel());
    return box;
}

// Builds a segment long enough to cross the whole ray box and clips it there. False means that the
// ray does not meet the box, and the near and far points are then not to be used.
bool rlfDrawableRelief::CastRay(const Frame& frame, int x, int y, gePoint3& nearPoint, gePoint3& farPoint) const
{
    const rlfViewDescription& view = *frame.view;
    if (frame.rayBox.IsEmpty())
        return false;
    const gePoint3 p = view.GetPixelPoint(x, y);
    gePoint3 start, end;
    if (view.orthographic) {
        // Goes past the box both ways, wherever the pixel's point lies along the ray. A point 10
        // from the centre of a 3 x 4 x 12 box (diagonal 13, reach 14) gives 24 each way. This
        // counts on viewDirection having unit length.
        const double reach = (p - frame.centre).Length() + frame.reach;
        start = p - view.viewDirection * reach;
        end = p + view.viewDirection * reach;
    } else {
        // The pixel's point lies on the line from the eye through the pixel, on either side of
        // the eye (the view's pixel plane may lie behind it); the ray runs into the scene.
        gePoint3 direction = p - view.eye;
        // A point on the eye itself gives no direction to normalise.
        if (direction.LengthSquared() == 0.0)
            return false;
        direction.Normalise();
        if (direction.Dot(view.viewDirection) < 0)
            direction = -direction;
        start = view.eye;
        end = view.eye + direction * frame.eyeReach;
    }
    return frame.rayBox.ClipLine(start, end - start, nearPoint, farPoint);
}

// Shared by renders and picks, so both see the same surface. The kind says which fields hold:
// column and row may also be written on a Missed ray, when the walk stopped at a cell not above
// the floor, so read them only for BottomFace and Surface.
rlfDrawableRelief::RayHit rlfDrawableRelief::FollowRay(const Frame& frame, int x, int y, bool fast) const
{
    RayHit hit;
    if (!CastRay(frame, x, y, hit.nearPoint, hit.farPoint))
        return hit;
    hit.kind = RayHit::Missed;
    int column = -1, row = -1;
    const bool nearInCells = WorldToCell(hit.nearPoint.x, hit.nearPoint.y, column, row);
    // Entering through the bottom face: the cell there is seen from below the cut.
    if (std::fabs(hit.nearPoint.z - frame.rayBox.minZ) < 0.001 && nearInCells) {
        const float h = Height(column, row);
        if (h != NoHeight && h + m_originZ > frame.floor) {
            hit.kind = RayHit::BottomFace;
            hit.column = column;
            hit.row = row;
            return hit;
        }
    }
    int farColumn = -1, farRow = -1;
    WorldToCell(hit.farPoint.x, hit.farPoint.y, farColumn, farRow);
    // The walk compares with stored heights, which are relative to the origin z.
    const double startZ = hit.nearPoint.z - m_originZ, endZ = hit.farPoint.z - m_originZ;
    double z = 0;
    const float h = fast ? TraceRayFast(column, row, startZ, farColumn, farRow, endZ, hit.column, hit.row, z)
                         : TraceRay(column, row, startZ, farColumn, farRow, endZ, hit.column, hit.row, z);
    // The walk ends at the first cell it hits. If that cell is at or below the floor, the ray
    // counts as having gone through and stays Missed.
    if (h != NoHeight && h + m_originZ > frame.floor) {
        hit.kind = RayHit::Surface;
        hit.height = h;
    }
    return hit;
}

// Takes and returns 0x00RRGGBB, so the caller has to turn the view's background round first.
uint32_t rlfDrawableRelief::PixelColour(const Frame& frame, int x, int y, uint32_t background) const
{
    const RayHit hit = FollowRay(frame, x, y, true);
    switch (hit.kind) {
    case RayHit::NotCast:
        return background;
    case RayHit::BottomFace: {
        const uint32_t colour = GetCellColour(hit.column, hit.row);
        // Shaded with a normal pointing straight up, although the face is seen from below.
        return m_shaded ? frame.surface.ShadeVertexColour({0, 0, 1}, colour) : colour;
    }
    case RayHit::Missed: {
        gePoint3 onPlane;
        int column = 0, row = 0;
        // PlaneHit works on the endless line, so the dot product drops crossings that lie before
        // the ray enters the box. Crossings beyond the far point still count.
        if (m_planeWeight > 0 && PlaneHit(hit.nearPoint, hit.farPoint, onPlane, column, row) &&
            (onPlane - hit.nearPoint).Dot(hit.farPoint - hit.nearPoint) >= 0)
            return BlendColours(m_planeColour, BlendColours(GetCellColour(column, row), background, 0.5), m_planeWeight);
        return background;
    }
    case RayHit::Surface:
        break;
    }
    const int hitColumn = hit.column, hitRow = hit.row;
    const float h = hit.height;
    const uint32_t colour = GetCellColour(hitColumn, hitRow);
    // Decided before the normal is looked up, so the inlay shading below applies only to a shaded
    // relief.
    if (!m_shaded)
        return colour;
    gePoint3 normal;
    if (GetNormalAt(hitColumn, hitRow, normal, true)) {
        // Uses the colour the inlay helper was set up with; the cell's own colour or texture pixel
        // is not used.
        if (frame.view->usesInlayColour && h + m_originZ <= frame.inlayLevel)
            return frame.inlay.ShadeVertex(normal);
        return frame.surface.ShadeVertexColour(normal, colour);
    }
    // A border cell has no normal of its own: it shows as the side wall of the block.
    if (hitColumn == 0)
        normal = {-1, 0, 0};
    else if (hitColumn == m_columns - 1)
        normal = {1, 0, 0};
    else if (hitRow == 0)
        normal = {0, -1, 0};
    else
        normal = {0, 1, 0};
    // The first match wins, so corner cell (0, 0) faces -x, not -y. The final else takes the last
    // row and also any inner cell for which GetNormalAt gives no normal.
    return frame.surface.ShadeVertexColour(normal, colour);
}

// Solves for the point where the line has z = m_originZ. From z 5 to z 1 with the origin at 2, t =
// (2 - 5) / -4 = 0.75. t is not limited to 0..1, and point is written even when the result is
// false because it lies off the grid.
bool rlfDrawableRelief::PlaneHit(const gePoint3& nearPoint, const gePoint3& farPoint, gePoint3& point,
                                 int& column, int& row) const
{
    const gePoint3 d = farPoint - nearPoint;
    if (d.z == 0.0)
        return false;
    const double t = (m_originZ - nearPoint.z) / d.z;
    point = nearPoint + d * t;
    // Set exactly, to drop the rounding left by the interpolation.
    point.z = m_originZ;
    return WorldToCell(point.x, point.y, column, row) && column >= 0 && row >= 0 && column < m_columns &&
           row < m_rows;
}

// With an empty box the centre and reaches keep their defaults, which is fine as CastRay returns
// before reading them. m_colour is copied into the surface helper here, so it must be settled
// first.
void rlfDrawableRelief::PrepareFrame(Frame& frame, const rlfViewDescription& view)
{
    frame.view = &view;
    frame.rayBox = GetRayBox();
    frame.floor = GetFloorLevel();
    frame.inlayLevel = GetInlayLevel();
    const geBox3& box = frame.rayBox;
    if (!box.IsEmpty()) {
        frame.centre = box.GetCentre();
        frame.reach = gePoint3(box.GetWidth(), box.GetHeight(), box.GetDepth()).Length() + 1.0;
        frame.eyeReach = (view.eye - frame.centre).Length() + frame.reach;
    }
    gePoint3 light;
    const geBox3& bounds = GetBoundingBox();
    if (view.fixedLight && !bounds.IsEmpty()) {
        gePoint3 at(bounds.minX, bounds.maxY, bounds.GetMaxDimension());
        if (view.lightAttachedToModel)
            at = view.modelMatrix.TransformPoint(at);
        light = at - bounds.GetCentre();
    } else {
        // Without a fixed light it comes from the viewer, raised slightly in z.
        light = -view.viewDirection + gePoint3(0, 0, 0.1);
    }
    light.Normalise();
    const gePoint3 eye = -view.viewDirection;
    frame.surface.Setup(m_colour, 0.55, 0.6, 7, 0.4, light, 140, eye);
    // The inlay colour comes from the view with red low and is turned round; m_colour already has
    // red high.
    frame.inlay.Setup(SwapRedBlue(view.inlayColour), 0.7, 0.8, 7, 0.3, light, 140, eye);
}

// Runs on several threads at once, each with its own rows, so it must change nothing but its own
// pixels. In fast drawing one ray fills a 2 x 2 square, and rowStep must then be 2 as well or the
// squares would overlap.
void rlfDrawableRelief::RenderRows(const Frame& frame, int left, int right, int firstRow, int lastRow,
                                   int rowStep) const
{
    const rlfViewDescription& view = *frame.view;
    const int step = view.fastDrawing ? 2 : 1;
    const uint32_t top = view.backgroundTop, bottom = view.backgroundBottom;
    for (int y = firstRow; y <= lastRow; y += rowStep) {
        const uint32_t background = SwapRedBlue(BlendColours(bottom, top, static_cast<double>(y) / view.height));
        for (int x = left; x < right; x += step) {
            const uint32_t colour = PixelColour(frame, x, y, background);
            const uint8_t bytes[4] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                                      static_cast<uint8_t>(colour), 255};
            // Stops at the edges of the view, not of the rectangle: with right = 5 the square at x
            // = 4 also fills column 5.
            for (int dy = 0; dy < step && y + dy < view.height; ++dy)
                for (int dx = 0; dx < step && x + dx < view.width; ++dx)
                    std::copy_n(bytes, 4,
                                &view.pixels[(static_cast<size_t>(view.height - 1 - (y + dy)) * view.width + x + dx) * 4]);
        }
    }
}

bool rlfDrawableRelief::RenderRect(int left, int top, int right, int bottom, rlfViewDescription& view)
{
    if (!view.pixels || view.width < 1 || view.height < 1)
        return false;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, view.width);
    bottom = std::min(bottom, view.height - 1);
    // Has to come before PrepareFrame, which hands the colour to the lighting, and before the
    // threads, which read the colour and texture. It runs even when the clipped rectangle turns
    // out empty.
    UpdateAppearance(view);
    if (left >= right || top > bottom)
        return true;

    Frame frame;
    PrepareFrame(frame, view);
    PrepareBlocks();

    // Rows are independent, so workers take them in turn; every pixel comes out as one thread
    // would make it.
    const int step = view.fastDrawing ? 2 : 1;
    // Counts ray rows: 0 to 9 with step 2 gives 9 / 2 + 1 = 5, the rows 0, 2, 4, 6 and 8.
    const int rows = (bottom - top) / step + 1;
    const int wanted = view.threads > 0 ? view.threads : utThreadCount();
    // At least four ray rows per thread: 5 rows stay on one thread, 100 rows use up to 25. The
    // upper bound must be 1 or more, as std::clamp is undefined otherwise.
    const int threads = std::clamp(rows / 4, 1, wanted);
    if (threads == 1) {
        RenderRows(frame, left, right, top, bottom, step);
    } else {
        std::atomic<int> next{0};
        constexpr int chunk = 2;
        auto work = [&] {
            // The atomic counter hands each pair of rows to exactly one thread, and quick threads
            // simply come back for more.
            for (int i = next.fetch_add(chunk); i < rows; i = next.fetch_add(chunk)) {
                const int first = top + i * step;
                // The last pair may hold a single row, so its end is cut to bottom.
                RenderRows(frame, left, right, first, std::min(bottom, first + (chunk - 1) * step), step);
            }
        };
        // Declared after next and work, so it is destroyed first. The jthread destructors join at
        // the end of this block, which keeps the captured references alive and lets present run
        // only after every row is finished.
        std::vector<std::jthread> pool;
        pool.reserve(static_cast<size_t>(threads - 1));
        for (int i = 1; i < threads; ++i)
            pool.emplace_back(work);
        // The calling thread takes rows too, which is why one thread fewer is started.
        work();
    }
    if (view.present)
        view.present({left, top, std::min(view.width, right + step - 1), std::min(view.height, bottom + step)});
    return true;
}

bool rlfDrawableRelief::DrawAll(rlfViewDescription& view)
{
    // The height is one past the last inclusive row; RenderRect clamps it.
    return RenderRect(0, 0, view.width, view.height, view);
}

bool rlfDrawableRelief::DrawBoxArea(const geBox3& box, rlfViewDescription& view, rlfPixelRect* drawn)
{
    rlfPixelRect r;
    if (!view.projectBox || !view.projectBox(box, r) || view.width < 1 || view.height < 1)
        return false;
    // Grown by a pixel for the rounding of the corners' projection; clamped into the view.
    r = {std::clamp(r.left - 1, 0, view.width - 1), std::clamp(r.top - 1, 0, view.height - 1),
         std::clamp(r.right + 1, 0, view.width - 1), std::clamp(r.bottom + 1, 0, view.height - 1)};
    if (drawn)
        *drawn = {r.left, r.top, r.right + 1, r.bottom + 1};
    return RenderRect(r.left, r.top, r.right + 1, r.bottom, view);
}

bool rlfDrawableRelief::Describe(b3dGraphicsView* view, rlfViewDescription& description)
{
    // A null view gives false, so the overloads below that return a result fail and
    // UpdateAppearance does nothing.
    return view && view->DescribeForRelief(description);
}

void rlfDrawableRelief::UpdateAppearance(b3dGraphicsView* view)
{
    rlfViewDescription description;
    if (Describe(view, description))
        UpdateAppearance(description);
}

bool rlfDrawableRelief::RenderRect(int left, int top, int right, int bottom, b3dGraphicsView* view)
{
    rlfViewDescription description;
    return Describe(view, description) && RenderRect(left, top, right, bottom, description);
}

bool rlfDrawableRelief::DrawAll(b3dGraphicsView* view)
{
    rlfViewDescription description;
    return Describe(view, description) && DrawAll(description);
}

bool rlfDrawableRelief::DrawBoxArea(const geBox3& box, b3dGraphicsView* view, rlfPixelRect* drawn)
{
    rlfViewDescription description;
    return Describe(view, description) && DrawBoxArea(box, description, drawn);
}

bool rlfDrawableRelief::Draw(b3dGraphicsView* view)
{
    rlfViewDescription description;
    if (!Describe(view, description))
        return false;
    // Hidden surfaces are not an error: there is nothing to draw, so this reports success.
    if (!description.surfacesShown)
        return true;
    return DrawAll(description);
}

// ---- picking ----

bool rlfDrawableRelief::PickOnce(const Frame& frame, int x, int y, gePoint3& point, int& column, int& row,
                                 bool toPlane) const
{
    // Uses the plain walk, so a pick does not depend on PrepareBlocks having run.
    const RayHit hit = FollowRay(frame, x, y, false);
    switch (hit.kind) {
    case RayHit::NotCast:
        return false;
    case RayHit::BottomFace:
        point = hit.nearPoint;
        break;
    case RayHit::Surface:
        // The cell's own grid position and height, not the spot where the ray met it: column 4
        // with cell width 0.5 and origin 10 gives x = 12.
        point = {hit.column * static_cast<double>(m_cellWidth) + m_originX,
                 hit.row * static_cast<double>(m_cellHeight) + m_originY, hit.height + static_cast<double>(m_originZ)};
        break;
    case RayHit::Missed:
        return toPlane && PlaneHit(hit.nearPoint, hit.farPoint, point, column, row);
    }
    column = hit.column;
    row = hit.row;
    return true;
}

// Tries for a real hit first and casts again for the base plane only if the caller passed loose.
bool rlfDrawableRelief::Pick(const rlfViewDescription& view, int x, int y, gePoint3& point, int& column, int& row,
                             bool* loose)
{
    Frame frame;
    PrepareFrame(frame, view);
    if (PickOnce(frame, x, y, point, column, row, false))
        return true;
    if (loose && PickOnce(frame, x, y, point, column, row, true)) {
        *loose = true;
        return true;
    }
    return false;
}

bool rlfDrawableRelief::Pick(b3dGraphicsView* view, int x, int y, gePoint3& point, int& column, int& row, bool* loose)
{
    rlfViewDescription description;
    return Describe(view, description) && Pick(description, x, y, point, column, row, loose);
}
