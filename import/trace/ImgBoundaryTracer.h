// Follows the boundaries of the regions of one palette index in an indexed image. Each region
// gives its outer boundary and one boundary per hole, as closed chains of pixel corners. The
// outline of a model's height grid is traced this way, then fitted into contours.
#pragma once
#include <functional>
#include <memory>

#include "import/trace/imgBoundary.h"
#include "import/trace/imgIndexedImage.h"

class utProgressBar;

class ImgBoundaryTracer {
public:
    // Marks a pixel already walked during a trace; every such pixel gets its index back before a
    // trace returns.
    static constexpr uint8_t kWalked = 255;

    ImgBoundaryTracer(imgIndexedImage* image, bool ownsImage);
    virtual ~ImgBoundaryTracer();
    ImgBoundaryTracer(const ImgBoundaryTracer&) = delete;
    ImgBoundaryTracer& operator=(const ImgBoundaryTracer&) = delete;

    // Every boundary of regions of the index whose area is at least minimumArea, or none (an
    // index above 255, an image without pixels, no boundary, or a cancel through the progress,
    // which is polled after every boundary walked). The image is as it was afterwards.
    std::unique_ptr<ImageBoundaryList> TraceColourBoundaries(int index, double minimumArea, utProgressBar* progress);

    // The same boundaries in the same order, each handed to take as soon as it is walked, with
    // the row the walk began on, so that a caller keeps only what it makes of them. take answers
    // false to stop. Answers false when stopped by take or by a cancel through the progress (an
    // index above 255 or an image without pixels stops at once); the image is as it was afterwards.
    using BoundarySink = std::function<bool(std::unique_ptr<imgBoundary> boundary, int row)>;
    bool ForEachColourBoundary(int index, double minimumArea, utProgressBar* progress, const BoundarySink& take);

    // A pixel with no neighbour of its index in its row or column gives no walk. With this set,
    // such a pixel gives its own square, (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1), of area
    // 1, kept when the minimum area is 1 or less: a picture's speck is traced when asked for. Off
    // by default: the model's outline keeps to regions a walk finds.
    void SetSinglePixelRegions(bool on) { m_singlePixels = on; }

    // Walks the boundary of the region that the pixel starts (its topmost-leftmost pixel, or the
    // pixel right of a hole), marking the walked pixels. None when the walk cannot go on, passes
    // its start a third time or runs away. (Walks that give pixel positions, drop short chains or
    // halve the corners have no caller and are not offered.)
    std::unique_ptr<imgBoundary> TraceBoundaryFrom(int x, int y);

    // The most points a walk may gather before it counts as running away: twice the number of
    // pixel corners, which no real boundary reaches.
    size_t GetPointLimit() const;

    imgIndexedImage* GetImage() const { return m_image; }

private:
    bool Qualifies(int x, int y, uint8_t value) const;
    // The square of a pixel none of whose four neighbours has its value, or none.
    std::unique_ptr<imgBoundary> SinglePixelSquare(int x, int y) const;
    void RestoreWalked(uint8_t index);

    imgIndexedImage* m_image = nullptr;
    bool m_owns = false;
    int m_lastColumn = -1;
    int m_lastRow = -1;
    bool m_singlePixels = false;
};
