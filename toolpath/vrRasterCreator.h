// Fills a closed region (an outline with its holes) with parallel raster lines and joins the lines
// into zig-zag paths that follow the region's boundary from one line to the next, so that the tool
// stays down between neighbouring lines.
//
// The region is cut into parallel strips one step wide. The strips go to the polygon clipper in two
// batches of alternate strips (so that no two rectangles of a batch touch), and every piece of the
// region inside a strip becomes a block. The spans of a block's outline that lie on the strip's edges
// are the raster line pieces; a piece shared with the neighbouring strip's block is its twin. A path
// walks a block's outline from one raster piece to the next and crosses into the neighbouring strip
// through the twin.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "geometry/vdLineSpan.h"

class vdContour;
class vdContourGroup;
class vdSpan;
class vrRasterSpan;
struct vrRasterLineData;

// One piece of the region inside one strip.
struct vrRasterBlock {
    vrRasterBlock(vdContour* contour, vrRasterLineData* strip);
    ~vrRasterBlock();
    vrRasterBlock(const vrRasterBlock&) = delete;
    vrRasterBlock& operator=(const vrRasterBlock&) = delete;

    // The free raster span first met going round the outline from index from (inclusive) for count
    // spans; none when there is none.
    vrRasterSpan* FindFree(int from, int count) const;
    bool HasFree() const;

    std::unique_ptr<vdContour> contour;
    vrRasterLineData* strip = nullptr;
    // The outline's spans in order (owned by the contour) and its raster spans among them.
    std::vector<vdSpan*> spans;
    // Per span of the outline: the raster span it is, or none.
    std::vector<vrRasterSpan*> rasterAt;
    std::vector<vrRasterSpan*> rasterSpans;
    // Squared distance of the outline's centroid from the strip's origin.
    double distance = 0.0;
};

// One strip: a band of the raster step's width along the direction.
struct vrRasterLineData {
    vrRasterLineData(const gePoint2& origin, const gePoint2& direction, double length, double width, uint8_t flag);

    // Whether point lies between the two edge lines: on the left of exactly one of them.
    bool BandContains(const gePoint2& point) const;
    // The strip's rectangle, closed, at the tolerance.
    vdContour* CreateRectangle(double tolerance) const;

    gePoint2 origin;
    gePoint2 firstCorner;
    gePoint2 secondCorner;
    gePoint2 direction;
    double length = 0.0;
    double width = 0.0;
    uint8_t orientation = 0;  // 0: blocks run counter-clockwise, 1: clockwise
    uint8_t exhausted = 0;
    vdLineSpan firstEdge;
    vdLineSpan secondEdge;
    std::list<std::unique_ptr<vrRasterBlock>> blocks;
};

class vrRasterCreator {
public:
    // The text shown when clipping or linking fails inside.
    static constexpr const wchar_t* kInternalError = L"Internal Error occured while creating raster paths";

    // The region is owned (deleted at the end) when owner is set. The tolerance is the clipper's
    // flattening tolerance and that of every contour made here.
    vrRasterCreator(vdContourGroup* region, bool owner, double tolerance);
    ~vrRasterCreator();
    vrRasterCreator(const vrRasterCreator&) = delete;
    vrRasterCreator& operator=(const vrRasterCreator&) = delete;

    // The paths of rasters step apart at angle degrees: a new owning group of open line contours, or
    // none when there is nothing to cut or something failed. The strips of an earlier call go first.
    vdContourGroup* CreateRaster(double step, double angle);
    // Deletes the strips with their blocks.
    void Clear();

    // What the last call left, for tests and for the next call.
    const std::vector<std::unique_ptr<vrRasterLineData>>& GetStrips() const { return m_strips; }

private:
    // The strips covering the region; false (no strips) when there is no region or step.
    bool BuildLines(double step, double angle);
    // Clips the two batches of strips and makes the blocks and twins; false when nothing is inside.
    bool BuildBlocks();
    void AddBlock(vdContour* contour);
    void LinkTwins();
    // The next path, or none when no free raster span is left (or the walk gave nothing).
    vdContour* NextPath();
    void Walk(vrRasterBlock* block, vdContour* path);
    // The spans after index after up to and including index last of the block's outline go onto the
    // path (a span refused by the path is skipped).
    static void CopySpans(const vrRasterBlock* block, int after, int last, vdContour* path);

    vdContourGroup* m_region = nullptr;
    bool m_owner = false;
    double m_tolerance = 0.0;
    geBox2 m_extents;
    // The on-edge distance of a span end: at least one step of the clipper's grid.
    double m_edgeTolerance = 1e-10;
    std::vector<std::unique_ptr<vrRasterLineData>> m_strips;
};
