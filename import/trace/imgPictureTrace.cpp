#include "import/trace/imgPictureTrace.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/geMatrix3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "import/trace/ImgBoundaryTracer.h"
#include "import/trace/imgBoundaryFitter.h"
#include "util/utImage.h"
#include "util/utProgressBar.h"

namespace {
// The percentage of the bar the count of the boundaries takes before they are fitted.
constexpr int CountShare = 20;

uint8_t GreyOfBgr(uint8_t b, uint8_t g, uint8_t r)
{
    return static_cast<uint8_t>((299u * r + 587u * g + 114u * b + 500u) / 1000u);
}

// The trace's one measure of progress, the row the boundaries are followed from: the tracer's and
// the fitter's steps between reports ask about Cancel at that percentage, instead of stepping a
// bar that shows percentages one further each time.
class RowProgress : public utProgressBar {
public:
    explicit RowProgress(utProgressBar& bar) : m_bar(bar) {}
    bool SetPercent(int percent) override
    {
        m_percent = percent;
        return m_bar.SetPercent(percent);
    }
    bool Update() override { return m_bar.SetPercent(m_percent); }
    bool IsCancelled() override { return m_bar.IsCancelled(); }
    bool SetText(const std::wstring& text, bool redraw) override { return m_bar.SetText(text, redraw); }

private:
    utProgressBar& m_bar;
    int m_percent = 0;
};
}  // namespace

imgGreyPicture imgGreyOf(const utImage& image, const uint8_t* palette)
{
    imgGreyPicture out;
    if (!image.IsValid())
        return out;
    out.width = image.GetWidth();
    out.height = image.GetHeight();
    out.grey.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 255);
    if (image.GetBpp() == 8) {
        std::array<uint8_t, 256> level{};
        const std::vector<uint8_t>& own = image.GetPalette();
        for (int i = 0; i < 256; ++i) {
            const uint8_t* e = palette ? palette + 4 * i
                                       : (static_cast<size_t>(i) * 4 + 3 < own.size() ? own.data() + 4 * i : nullptr);
            level[static_cast<size_t>(i)] = e ? GreyOfBgr(e[0], e[1], e[2]) : 0;
        }
        const int transparent = image.GetTransparentIndex();
        for (int y = 0; y < out.height; ++y) {
            const uint8_t* row = image.GetRow(y);
            uint8_t* dest = out.grey.data() + static_cast<size_t>(y) * out.width;
            for (int x = 0; x < out.width; ++x)
                dest[x] = row[x] == transparent ? 255 : level[row[x]];
        }
    } else {
        for (int y = 0; y < out.height; ++y) {
            const uint8_t* row = image.GetRow(y);
            uint8_t* dest = out.grey.data() + static_cast<size_t>(y) * out.width;
            for (int x = 0; x < out.width; ++x)
                dest[x] = image.IsTransparent(x, y) ? 255 : GreyOfBgr(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        }
    }
    return out;
}

imgHistogram imgGreyHistogram(const imgGreyPicture& picture)
{
    imgHistogram histogram{};
    for (uint8_t level : picture.grey)
        ++histogram[level];
    return histogram;
}

int imgOtsuThreshold(const imgHistogram& histogram)
{
    double total = 0, sum = 0;
    for (int i = 0; i < 256; ++i) {
        total += histogram[static_cast<size_t>(i)];
        sum += static_cast<double>(i) * histogram[static_cast<size_t>(i)];
    }
    if (total <= 0)
        return 128;
    // Level t parts the pixels into those below t and the rest.
    double below = 0, sumBelow = 0, best = -1;
    int bestLevel = -1, lastBest = -1;
    for (int t = 1; t < 256; ++t) {
        below += histogram[static_cast<size_t>(t - 1)];
        sumBelow += static_cast<double>(t - 1) * histogram[static_cast<size_t>(t - 1)];
        const double above = total - below;
        if (below <= 0 || above <= 0)
            continue;
        const double meanBelow = sumBelow / below, meanAbove = (sum - sumBelow) / above;
        const double spread = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (spread > best + 1e-9 * std::max(1.0, best)) {
            best = spread;
            bestLevel = t;
            lastBest = t;
        } else if (std::fabs(spread - best) <= 1e-9 * std::max(1.0, best)) {
            lastBest = t;
        }
    }
    if (bestLevel < 0)
        return 128;
    // Levels that part the pixels equally well (an empty stretch of the histogram between two
    // peaks) give the middle of the stretch.
    return (bestLevel + lastBest + 1) / 2;
}

bool imgTraceSettings::IsValid() const
{
    return threshold >= 1 && threshold <= 255 && smallestArea >= 0 && cornerThreshold > 0 && fitTolerance > 0 &&
        mostContours >= 1 && mostSpans >= 1;
}

imgPictureTraceResult imgTracePicture(const imgGreyPicture& picture, const imgTraceSettings& settings,
                                      utProgressBar* bar)
{
    std::optional<RowProgress> rows;
    if (bar)
        rows.emplace(*bar);
    utProgressBar* const progress = rows ? &*rows : nullptr;
    imgPictureTraceResult result;
    if (picture.IsEmpty() || !settings.IsValid() ||
        picture.grey.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        return result;
    // One pixel of background round the picture: regions that touch its edge are closed by the
    // frame like any other, and the tracer's first and last rows hold no ink.
    const int w = picture.width + 2, h = picture.height + 2;
    auto image = std::make_unique<imgIndexedImage>(w, h);
    if (!image->HasPixels())
        return result;
    for (int y = 0; y < picture.height; ++y) {
        uint8_t* row = image->Row(y + 1) + 1;
        for (int x = 0; x < picture.width; ++x)
            row[x] = imgIsInk(picture.At(x, y), settings) ? 1 : 0;
    }
    if (progress)
        progress->SetPercent(0);
    ImgBoundaryTracer tracer(image.get(), false);
    // A speck of one pixel is traced too when the smallest area kept lets it through.
    tracer.SetSinglePixelRegions(true);
    const double smallest = settings.smallestArea;
    // Following the boundaries costs little beside fitting them: a picture of more outlines than
    // a trace makes is told so before a single one is fitted.
    // The count takes its share of the bar, so that the bar moves from the start of a large trace.
    int count = 0;
    const bool counted = tracer.ForEachColourBoundary(1, smallest, progress, [&](std::unique_ptr<imgBoundary>, int row) {
        if (progress)
            progress->SetPercent(static_cast<int>(static_cast<long>(row) * CountShare / h));
        return ++count <= settings.mostContours;
    });
    if (!counted) {
        (count > settings.mostContours ? result.overLimit : result.cancelled) = true;
        return result;
    }
    auto contours = std::make_unique<vdContourGroup>();
    const auto fit = [&](std::unique_ptr<imgBoundary> boundary, int row) {
        std::unique_ptr<vdContour> contour = TraceBoundaryToContour(
            *boundary, true, true, true, true, settings.fitTolerance, settings.cornerThreshold, progress);
        if (progress &&
            (!progress->SetPercent(CountShare + static_cast<int>(static_cast<long>(row) * (100 - CountShare) / h)) ||
             progress->IsCancelled())) {
            result.cancelled = true;
            return false;
        }
        if (!contour || contour->GetSpanCount() == 0)
            return true;
        if (result.outlines + result.holes >= settings.mostContours ||
            contour->GetSpanCount() > settings.mostSpans - result.spans) {
            result.overLimit = true;
            return false;
        }
        // Back from the padded image's corners to the picture's.
        contour->Transform(geMatrix3::Translation({-1.0, -1.0}));
        // Outlines run anticlockwise, holes clockwise, as the drawing's own vectors with holes do.
        if (contour->IsClockwise() != boundary->IsHole())
            contour->Reverse();
        (boundary->IsHole() ? result.holes : result.outlines) += 1;
        result.spans += contour->GetSpanCount();
        contours->AddContour(contour.release());
        return true;
    };
    const bool whole = tracer.ForEachColourBoundary(1, smallest, progress, fit);
    if (!whole && !result.overLimit)
        result.cancelled = true;
    if (whole && !contours->IsEmpty())
        result.contours = std::move(contours);
    return result;
}
