// Tracing a picture into closed vectors: the picture as grey levels, its histogram and an
// automatic threshold, and the dark (or, inverted, the light) regions traced with the outline
// tracer and fitted into lines and cubic Béziers. Holes come back as contours of their own
// inside their outline, so that a letter O gives two nested contours.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class utImage;
class utProgressBar;
class vdContourGroup;

// A picture as grey levels, 0 black to 255 white; row 0 at the bottom, as the drawing's pictures
// keep their rows.
struct imgGreyPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    uint8_t At(int x, int y) const { return grey[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The picture's grey levels. An 8-bit picture is read through palette (256 entries of blue,
// green, red, reserved) when it is given, else through its own (a picture on the drawing shows a
// faded palette: its true palette gives the picture's own colours). Transparent pixels are white.
imgGreyPicture imgGreyOf(const utImage& image, const uint8_t* palette = nullptr);

using imgHistogram = std::array<uint32_t, 256>;
imgHistogram imgGreyHistogram(const imgGreyPicture& picture);
// The level that best parts the histogram into dark and light (Otsu's rule: the largest spread
// between the two classes); pixels below it are dark. 128 for an empty or single-level histogram.
int imgOtsuThreshold(const imgHistogram& histogram);

struct imgTraceSettings {
    // Grey levels below the threshold are traced (1 to 255).
    int threshold = 128;
    // Trace the light parts instead of the dark ones.
    bool invert = false;
    // Regions and holes smaller than this many pixels are dropped (specks, dust in a scan).
    double smallestArea = 4;
    // The corner threshold of the fitting: 0.1 keeps nearly every turn a corner, 1 rounds most
    // of them, up to 5 rounds everything.
    double cornerThreshold = 1.0;
    // How far, in pixels, the joined curves may stray from the traced outline (0.2 is close).
    double fitTolerance = 0.2;
    // The most contours (outlines and holes) a trace makes, and the most spans they hold together.
    // A trace that would pass either stops there with no contours: a picture of a million specks
    // gives a clear answer instead of taking the machine's memory. A traced contour takes about
    // 250 bytes and each of its spans about 140 more, so the limits hold a trace to some 350 MB.
    // At least 1.
    int mostContours = 200000;
    int mostSpans = 2000000;

    bool IsValid() const;
};

// Whether a pixel is traced under the settings.
inline bool imgIsInk(uint8_t grey, const imgTraceSettings& settings)
{
    return settings.invert ? grey >= settings.threshold : grey < settings.threshold;
}

struct imgPictureTraceResult {
    // The contours in pixel units (x to the right, y up from the picture's bottom edge, one unit a
    // pixel); none when nothing was traced, the trace was cancelled or it passed a limit.
    std::unique_ptr<vdContourGroup> contours;
    bool cancelled = false;
    // The trace passed the settings' most contours or spans, and stopped there.
    bool overLimit = false;
    // What was made (up to the stop when the trace stopped).
    int outlines = 0;  // outer boundaries
    int holes = 0;
    int spans = 0;
};

// Traces the picture. The boundaries are counted first, without keeping them: more than the
// most contours stops the trace before any is fitted. Then each boundary is fitted as soon as it
// is followed and only its contour is kept. The progress is polled after every boundary followed
// and every contour fitted, the percentage by the rows passed; a cancel gives no contours and
// cancelled set. The trace reads nothing but its arguments, so traces may run on several threads
// at once.
imgPictureTraceResult imgTracePicture(const imgGreyPicture& picture, const imgTraceSettings& settings,
                                      utProgressBar* progress = nullptr);
