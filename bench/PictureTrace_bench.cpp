// The program's picture tracer against potrace on the same four pictures: a two-colour logo, a
// scanned line drawing with noise, black text on white and a thresholded photo. Each picture is
// drawn from a smooth field whose zero line is the true edge (ink where the field is below 0), with
// noise added to the pixels; both tracers get the same black-and-white pixels, the same corner
// threshold (1), curve tolerance (0.2 pixel) and speck size (4 pixels). Printed per picture and
// tracer: contours, spans (a line or a Bézier each), the mean, 95th percentile and largest distance
// in pixels of the fitted outlines from the true edge, and the time of one trace.
//
// What it showed when the trace form was built (the distances are the same on every machine, the
// times are not): the program's tracer lay as close to the edges as potrace or closer (mean 0.14
// against 0.14 pixel on the logo, 0.40 against 0.48 on the noisy drawing, 0.10 against 0.16 on the
// text, 0.26 against 0.33 on the photo; largest 2.2 against 3.0 pixels), with about as many spans
// (57/54, 1349/1364, 130/101, 192/202); potrace was 3 to 10 times faster, both within 25 ms a
// picture of 400 x 300 pixels. The form uses the program's own.
//
// usage: picture_trace_bench
#include <potracelib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "import/trace/imgPictureTrace.h"

namespace {
using Field = std::function<double(double, double)>;

double Segment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Strokes of a given half width along polylines: the field is the distance less the half width.
Field Strokes(std::vector<std::vector<std::pair<double, double>>> lines, double halfWidth)
{
    return [lines, halfWidth](double x, double y) {
        double best = 1e300;
        for (const auto& l : lines)
            for (size_t i = 1; i < l.size(); ++i)
                best = std::min(best, Segment(x, y, l[i - 1].first, l[i - 1].second, l[i].first, l[i].second));
        return best - halfWidth;
    };
}

std::vector<std::pair<double, double>> Arc(double cx, double cy, double r, double a0, double a1, int n = 48)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + (a1 - a0) * i / n;
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return out;
}

struct Picture {
    std::string name;
    int width, height;
    Field field;
    double greyNoise;   // standard deviation of the noise on the grey levels
    double speckRate;   // share of pixels flipped at random
};

std::vector<Picture> Pictures()
{
    const double pi = std::acos(-1.0);
    std::vector<Picture> out;
    // A ring round a six-pointed star: the star's field is a polygon's edge distance with a sign.
    out.push_back({"two-colour logo", 400, 300,
                   [pi](double x, double y) {
                       const double ring = std::fabs(std::hypot(x - 200, y - 150) - 120) - 14;
                       // A star of two triangles.
                       double star = 1e300;
                       for (int t = 0; t < 2; ++t) {
                           double tri = -1e300;
                           for (int k = 0; k < 3; ++k) {
                               const double a = pi / 2 + t * pi / 3 + k * 2 * pi / 3;
                               // Distance past the side facing direction a (apothem 45).
                               tri = std::max(tri, (x - 200) * std::cos(a + pi / 3) + (y - 150) * std::sin(a + pi / 3) - 45);
                           }
                           star = std::min(star, tri);
                       }
                       return std::min(ring, star);
                   },
                   6, 0});
    {
        std::vector<std::vector<std::pair<double, double>>> lines = {
            {{40, 40}, {360, 40}, {360, 260}, {40, 260}, {40, 40}},
            {{40, 40}, {200, 260}, {360, 40}},
            Arc(200, 150, 70, 0, 2 * pi, 96),
            Arc(120, 200, 30, 0.3, 4.5),
            {{250, 80}, {330, 120}, {260, 200}, {340, 230}}};
        out.push_back({"line drawing, scanned with noise", 400, 300, Strokes(lines, 2.2), 40, 0.004});
    }
    {
        // "ZENTU 2" in strokes 9 pixels wide.
        std::vector<std::vector<std::pair<double, double>>> text = {
            {{20, 200}, {80, 200}, {20, 100}, {80, 100}},                       // Z
            {{160, 200}, {110, 200}, {110, 100}, {160, 100}}, {{110, 150}, {150, 150}},  // E
            {{190, 100}, {190, 200}, {250, 100}, {250, 200}},                   // N
            {{280, 200}, {340, 200}}, {{310, 200}, {310, 100}},                 // T
            {{370, 200}, {370, 130}},
            {{430, 200}, {430, 130}}};                                          // U sides
        auto bowl = Arc(400, 130, 30, pi, 2 * pi);
        text.push_back(bowl);
        auto two = Arc(520, 170, 30, pi, -0.6);
        two.push_back({490, 100});
        two.push_back({555, 100});
        text.push_back(two);
        out.push_back({"black text on white", 600, 300, Strokes(text, 4.5), 4, 0});
    }
    // Soft blobs of a photograph, the level of grey 128 as the edge.
    out.push_back({"photo, thresholded", 400, 300,
                   [](double x, double y) {
                       const double blobs[][4] = {{120, 110, 60, 1.0}, {250, 180, 80, 0.9}, {320, 80, 35, 0.8},
                                                  {90, 230, 30, 0.7}};
                       double v = 0;
                       for (const auto& b : blobs)
                           v += b[3] * std::exp(-((x - b[0]) * (x - b[0]) + (y - b[1]) * (y - b[1])) / (2 * b[2] * b[2]));
                       return (0.5 - v) * 100;
                   },
                   25, 0});
    return out;
}

// Ink pixels, row 0 at the bottom, after the noise.
std::vector<uint8_t> Render(const Picture& p, std::vector<uint8_t>& grey)
{
    std::mt19937 random(12345);
    std::normal_distribution<double> noise(0, p.greyNoise);
    std::uniform_real_distribution<double> uniform(0, 1);
    grey.assign(static_cast<size_t>(p.width) * p.height, 255);
    std::vector<uint8_t> ink(grey.size());
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // The field in grey levels: 128 on the edge, one pixel across the edge about 60 levels.
            const double level = std::clamp(128 + 60 * p.field(x + 0.5, y + 0.5) + noise(random), 0.0, 255.0);
            uint8_t g = static_cast<uint8_t>(level);
            if (uniform(random) < p.speckRate)
                g = g < 128 ? 255 : 0;
            grey[static_cast<size_t>(y) * p.width + x] = g;
            ink[static_cast<size_t>(y) * p.width + x] = g < 128;
        }
    return ink;
}

// Points of the true edge: where the field changes sign along a tenth-pixel grid, interpolated,
// kept in buckets of one pixel for the nearest-point search.
class EdgePoints {
public:
    EdgePoints(const Picture& p) : m_width(p.width)
    {
        const double step = 0.1;
        for (double y = 0; y <= p.height; y += step) {
            double previous = p.field(0, y);
            for (double x = step; x <= p.width; x += step) {
                const double v = p.field(x, y);
                if ((v < 0) != (previous < 0))
                    Add(x - step + step * previous / (previous - v), y);
                previous = v;
            }
        }
        for (double x = 0; x <= p.width; x += step) {
            double previous = p.field(x, 0);
            for (double y = step; y <= p.height; y += step) {
                const double v = p.field(x, y);
                if ((v < 0) != (previous < 0))
                    Add(x, y - step + step * previous / (previous - v));
                previous = v;
            }
        }
    }
    double Distance(double x, double y) const
    {
        double best = 1e300;
        const int bx = static_cast<int>(std::floor(x)), by = static_cast<int>(std::floor(y));
        for (int r = 0; r < 40 && best > r - 1; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) != r)
                        continue;
                    const auto it = m_buckets.find(Key(bx + dx, by + dy));
                    if (it != m_buckets.end())
                        for (const auto& [px, py] : it->second)
                            best = std::min(best, std::hypot(x - px, y - py));
                }
        return best;
    }

private:
    long Key(int x, int y) const { return static_cast<long>(y) * (m_width + 100) + x; }
    void Add(double x, double y)
    {
        m_buckets[Key(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)))].emplace_back(x, y);
    }
    int m_width;
    std::unordered_map<long, std::vector<std::pair<double, double>>> m_buckets;
};

struct Figures {
    int contours = 0;
    int spans = 0;
    std::vector<double> distances;
    double milliseconds = 0;
};

void Report(const char* tracer, Figures f)
{
    std::sort(f.distances.begin(), f.distances.end());
    double mean = 0;
    for (double d : f.distances)
        mean += d;
    mean /= std::max<size_t>(1, f.distances.size());
    const double p95 = f.distances.empty() ? 0 : f.distances[f.distances.size() * 95 / 100];
    const double worst = f.distances.empty() ? 0 : f.distances.back();
    std::printf("  %-8s contours %4d  spans %5d  distance mean %.3f  p95 %.3f  max %.3f  time %7.2f ms\n", tracer,
                f.contours, f.spans, mean, p95, worst, f.milliseconds);
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Figures OurTrace(const Picture& p, const std::vector<uint8_t>& ink, const EdgePoints& edge)
{
    imgGreyPicture picture{p.width, p.height, std::vector<uint8_t>(ink.size())};
    for (size_t i = 0; i < ink.size(); ++i)
        picture.grey[i] = ink[i] ? 0 : 255;
    imgTraceSettings settings;
    settings.smallestArea = 4;
    Figures f;
    const auto start = std::chrono::steady_clock::now();
    imgPictureTraceResult result = imgTracePicture(picture, settings);
    f.milliseconds = Since(start);
    if (!result.contours)
        return f;
    for (const vdContour* c : result.contours->GetContours()) {
        ++f.contours;
        f.spans += c->GetSpanCount();
        std::vector<gePoint2> points;
        c->GetPoints(points, 0.01);
        // Every 0.25 pixel along the outline.
        for (size_t i = 1; i < points.size(); ++i) {
            const double len = std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
            const int n = std::max(1, static_cast<int>(len / 0.25));
            for (int k = 0; k < n; ++k) {
                const double t = static_cast<double>(k) / n;
                f.distances.push_back(edge.Distance(points[i - 1].x + t * (points[i].x - points[i - 1].x),
                                                    points[i - 1].y + t * (points[i].y - points[i - 1].y)));
            }
        }
    }
    return f;
}

Figures Potrace(const Picture& p, const std::vector<uint8_t>& ink, const EdgePoints& edge)
{
    const int bits = 8 * static_cast<int>(sizeof(potrace_word));
    const int dy = (p.width + bits - 1) / bits;
    std::vector<potrace_word> words(static_cast<size_t>(dy) * p.height, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (ink[static_cast<size_t>(y) * p.width + x])
                words[static_cast<size_t>(y) * dy + x / bits] |= potrace_word{1} << (bits - 1 - x % bits);
    potrace_bitmap_t bitmap{p.width, p.height, dy, words.data()};
    potrace_param_t* param = potrace_param_default();
    param->turdsize = 4;
    param->alphamax = 1.0;
    param->opttolerance = 0.2;
    Figures f;
    const auto start = std::chrono::steady_clock::now();
    potrace_state_t* state = potrace_trace(param, &bitmap);
    f.milliseconds = Since(start);
    const auto sample = [&](double x0, double y0, double x1, double y1) {
        const int n = std::max(1, static_cast<int>(std::hypot(x1 - x0, y1 - y0) / 0.25));
        for (int k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / n;
            f.distances.push_back(edge.Distance(x0 + t * (x1 - x0), y0 + t * (y1 - y0)));
        }
    };
    if (state && state->status == POTRACE_STATUS_OK)
        for (potrace_path_t* path = state->plist; path; path = path->next) {
            ++f.contours;
            const potrace_curve_t& c = path->curve;
            potrace_dpoint_t at = c.c[c.n - 1][2];
            for (int i = 0; i < c.n; ++i) {
                const potrace_dpoint_t* s = c.c[i];
                if (c.tag[i] == POTRACE_CORNER) {
                    f.spans += 2;
                    sample(at.x, at.y, s[1].x, s[1].y);
                    sample(s[1].x, s[1].y, s[2].x, s[2].y);
                } else {
                    ++f.spans;
                    // The Bézier flattened finely, then sampled like the lines.
                    double px = at.x, py = at.y;
                    for (int k = 1; k <= 64; ++k) {
                        const double t = k / 64.0, u = 1 - t;
                        const double x = u * u * u * at.x + 3 * u * u * t * s[0].x + 3 * u * t * t * s[1].x + t * t * t * s[2].x;
                        const double y = u * u * u * at.y + 3 * u * u * t * s[0].y + 3 * u * t * t * s[1].y + t * t * t * s[2].y;
                        sample(px, py, x, y);
                        px = x;
                        py = y;
                    }
                }
                at = s[2];
            }
        }
    potrace_state_free(state);
    potrace_param_free(param);
    return f;
}
}  // namespace

int main()
{
    for (const Picture& p : Pictures()) {
        std::vector<uint8_t> grey;
        const std::vector<uint8_t> ink = Render(p, grey);
        const EdgePoints edge(p);
        std::printf("%s (%d x %d pixels)\n", p.name.c_str(), p.width, p.height);
        Report("Zentu", OurTrace(p, ink, edge));
        Report("potrace", Potrace(p, ink, edge));
    }
    return 0;
}
