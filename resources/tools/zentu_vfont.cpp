// Writes the shipped single-line fonts: each Hershey stroke font (Debian's hershey-fonts-data,
// ".jhf" files) becomes a ".vfont" file of ours. Not part of the program; the build runs it.
//
//   zentu_vfont <out.vfont> <font name> <in.jhf>
//
// A ".jhf" line holds a glyph: a 5-character number, a 3-character count of coordinate pairs, then
// the pairs as letters offset from 'R'. The first pair is the glyph's left and right edge, " R"
// lifts the pen. Lines are the printable ASCII codes from the space on; y grows downwards with the
// baseline at 9 and capitals 21 high.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "text/txtBramlexFont.h"

namespace {

constexpr double baseline = 9.0;
constexpr double capHeight = 21.0;
constexpr double descender = 7.0;

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// One glyph from its pairs (without the header); null for a glyph with no strokes.
vdContourGroup* Strokes(const std::string& pairs, double left)
{
    auto group = std::make_unique<vdContourGroup>(true);
    std::unique_ptr<vdContour> stroke;
    auto finish = [&] {
        if (stroke && !stroke->IsEmpty() && !stroke->IsPoint())
            group->AddContour(stroke.release());
        stroke.reset();
    };
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == ' ' && pairs[i + 1] == 'R') {
            finish();
            continue;
        }
        const double x = (pairs[i] - 'R') - left;
        const double y = baseline - (pairs[i + 1] - 'R');
        if (!stroke) {
            stroke = std::make_unique<vdContour>(-1, 0.001);
            stroke->MoveTo(x, y);
        } else {
            stroke->LineTo(x, y);
        }
    }
    finish();
    return group->IsEmpty() ? nullptr : group.release();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: zentu_vfont <out.vfont> <font name> <in.jhf>\n";
        return 2;
    }
    std::ifstream in(argv[3]);
    if (!in) {
        std::cerr << "zentu_vfont: cannot read " << argv[3] << "\n";
        return 1;
    }
    // Glyph records may run over several lines: join them and cut by the counts.
    std::string all, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        all += line;
    }
    txtBramlexFont font;
    font.SetHeader(Wide(argv[2]), 1.0, capHeight, 1.0, descender / capHeight);
    int code = 32;
    size_t at = 0;
    while (at + 10 <= all.size() && code < 256) {
        const int count = std::atoi(all.substr(at + 5, 3).c_str());
        const size_t length = 2 * static_cast<size_t>(count > 0 ? count - 1 : 0);
        if (count < 1 || at + 10 + length > all.size()) {
            std::cerr << "zentu_vfont: damaged glyph record for code " << code << "\n";
            return 1;
        }
        const double left = all[at + 8] - 'R';
        const double right = all[at + 9] - 'R';
        font.SetGlyph(code, new txtBramlexChar(code, right - left, Strokes(all.substr(at + 10, length), left)));
        at += 10 + length;
        ++code;
    }
    if (!font.Save(Wide(argv[1]))) {
        std::cerr << "zentu_vfont: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
