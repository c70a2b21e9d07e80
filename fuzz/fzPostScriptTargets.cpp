// Fuzz target for the PostScript, EPS, AI and PDF import: the bytes go through the translator of
// the converter's flattened output, then through the whole import with the real converter
// (pstoedit and Ghostscript). The converter's limits are made short through its settings, so
// that a drawing that never ends (idle, printing for ever or drawing for ever) is stopped by them
// within seconds, with a message; that must end both programs and leave nothing in the temporary
// folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fzTarget.h"
#include "geometry/vdContourGroup.h"
#include "import/PScriptConverter.h"
#include "import/PScriptImporter.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"

namespace {
fzBytes Text(const std::string& text) { return fzBytes(text.begin(), text.end()); }

// The converter's limits while one input is read; the settings they replace come back after it.
class ShortConverterLimits {
public:
    static constexpr int IdleSeconds = 2;
    static constexpr int TotalSeconds = 8;
    static constexpr int FolderMegabytes = 8;

    ShortConverterLimits()
    {
        for (size_t i = 0; i < std::size(kEntries); ++i) {
            m_saved[i] = utGetProfileString(PScriptConverter::SettingsSection, kEntries[i], L"");
            utWriteProfileInt(PScriptConverter::SettingsSection, kEntries[i], kValues[i]);
        }
    }
    ~ShortConverterLimits()
    {
        for (size_t i = 0; i < std::size(kEntries); ++i)
            utWriteProfileString(PScriptConverter::SettingsSection, kEntries[i],
                                 m_saved[i].empty() ? nullptr : m_saved[i].c_str());
    }
    ShortConverterLimits(const ShortConverterLimits&) = delete;
    ShortConverterLimits& operator=(const ShortConverterLimits&) = delete;

private:
    static constexpr const wchar_t* kEntries[] = {PScriptConverter::IdleEntry, PScriptConverter::TotalEntry,
                                                  PScriptConverter::FolderEntry};
    static constexpr int kValues[] = {IdleSeconds, TotalSeconds, FolderMegabytes};
    std::wstring m_saved[std::size(kEntries)];
};

void PostScriptInput(const uint8_t* data, size_t size)
{
    utScopedMessageResponder boxes;
    {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        std::ostringstream out;
        PScriptConverter::Translate(in, out);
    }
    ShortConverterLimits limits;
    // The conversion's own limit, and time to copy, translate and parse around it.
    fzSetInputTimeLimit(ShortConverterLimits::TotalSeconds + 20);
    PScriptImporter importer(fzScratchFile(data, size), L"/nonexistent/");
    // A conversion that did not come through says why.
    if (importer.GetStatus() == PScriptImporter::StatusConversionFailed && importer.GetErrorText().empty()) {
        std::fprintf(stderr, "a failed conversion without a message\n");
        std::abort();
    }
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
