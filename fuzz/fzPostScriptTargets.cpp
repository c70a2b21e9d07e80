// Fuzz target for the PostScript, EPS, AI and PDF import: the bytes go through the translator of
// the converter's flattened output, then through the whole import with the real converter
// (pstoedit and Ghostscript). A drawing whose program never ends is given a few seconds and then
// cancelled, which must end both programs and leave nothing in the temporary folder.
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fzTarget.h"
#include "geometry/vdContourGroup.h"
#include "import/PScriptConverter.h"
#include "import/PScriptImporter.h"
#include "util/utMessagePresenter.h"

namespace {
fzBytes Text(const std::string& text) { return fzBytes(text.begin(), text.end()); }

constexpr auto kConversionLimit = std::chrono::seconds(3);

void PostScriptInput(const uint8_t* data, size_t size)
{
    utScopedMessageResponder boxes;
    {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        std::ostringstream out;
        PScriptConverter::Translate(in, out);
    }
    const auto deadline = std::chrono::steady_clock::now() + kConversionLimit;
    PScriptImporter importer(fzScratchFile(data, size), L"/nonexistent/",
                             [deadline] { return std::chrono::steady_clock::now() < deadline; });
    for (const bool metric : {true, false}) {
        if (std::unique_ptr<vdContourGroup> group = importer.DetachContours(metric))
            group->GetCount();
    }
}

void PostScriptSeeds(std::vector<fzBytes>& seeds)
{
    seeds.push_back(Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 200 300 400\n"
                         "newpath 320 40 moveto 370 40 lineto 345 90 lineto closepath fill\n"
                         "newpath 0 0 moveto 10 20 30 40 50 0 curveto stroke\nshowpage\n"));
    // A program that never ends.
    seeds.push_back(Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n{ } loop\nshowpage\n"));
    // The converter's own flattened form, with a spot colour's name.
    seeds.push_back(Text("%!PS-Adobe-3.0\n%%Page: 1 1\n612 792 setPageSize\n(Spot) p2esetcolorname\n"
                         "newpath\n 10.0 10.0 moveto\n 100.0 10.0 lineto\n 100.0 100.0 lineto\n closepath\nfill\n"
                         "showpage\n"));
}
}  // namespace
FZ_TARGET(postscript_import, PostScriptInput, PostScriptSeeds);
