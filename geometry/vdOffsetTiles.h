// The outward offset of a large web of contours worked in tiles side by side. The offset at a
// point depends only on the contours within the offset distance of it, so each tile of a grid over
// the group offsets only the contours near it, keeps what lies inside its own borders, and the
// pieces are joined again across the borders into the rings the whole group's diagram would give.
#pragma once
#include <cstddef>
#include <memory>

class vdContourGroup;
class vdProgress;

// When a group is offset in tiles: from minSpans spans on, in tiles of about spansPerTile spans,
// as long as the tiles' contours (those near a border go to both sides) hold at most mostOverlap
// times the group's spans.
struct vdOffsetTiling {
    size_t minSpans = 200000;
    size_t spansPerTile = 20000;
    double mostOverlap = 1.5;
};

enum class vdTiledOffset {
    Whole,   // not worth tiles, or the tiles' pieces did not join up: offset the group whole
    Done,    // the offset is in the result
    Failed,  // a tile's diagram failed, or the user cancelled: there is no offset
};

// Whether the group has spans enough for tiles.
bool vdWorthTiling(const vdContourGroup& group, const vdOffsetTiling& tiling);

// The outward offset at distance (> 0) of a group of closed contours, as
// CreateOffsetContours(distance, 0, 1, true, true, ...) makes it (rings oriented by their nesting,
// at Z 0, linked to their contours), computed in tiles on the thread pool. The borders between
// tiles are placed where no span of the offset ends or touches them, and a span cut by a border is
// one span again in the result. progress: the job's bar, or none.
vdTiledOffset vdOffsetInTiles(vdContourGroup& group, double distance, const vdOffsetTiling& tiling,
                              vdProgress* progress, std::unique_ptr<vdContourGroup>& result);
