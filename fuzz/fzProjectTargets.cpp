// Fuzz target for the job file: any bytes read as a project file into a document, seeded by a job
// the program saved itself.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/BramlexApp.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "fuzz/fzTarget.h"
#include "geometry/vdContour.h"
#include "operations/ToolpathPosForm.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utMessagePresenter.h"

namespace {
// Answers every box at once and keeps nothing, so a long run does not collect them.
class SilentPresenter : public utMessagePresenter {
public:
    int Show(wxWindow*, const std::wstring&, const std::wstring&, unsigned style) override
    {
        return utDefaultMessageAnswer(style);
    }
};

struct Quiet {
    Quiet() : previous(utSetMessagePresenter(&presenter)) {}
    ~Quiet() { utSetMessagePresenter(previous); }
    SilentPresenter presenter;
    utMessagePresenter* previous;
};

void ProjectInput(const uint8_t* data, size_t size)
{
    Quiet quiet;
    {
        BramlexCadDoc doc;
        doc.LoadProjectFile(fzScratchFile(data, size));
    }
    theToolpathManager.DeleteAll();
    FreeGlobalToolpathPosData();
}

void ProjectSeeds(std::vector<fzBytes>& seeds)
{
    Quiet quiet;
    const auto path = std::filesystem::temp_directory_path() / ("zentu-fuzz-job-" + std::to_string(::getpid()) + ".tsk");
    {
        BramlexCadDoc doc;
        GetJobMaterialBlock().Define(true, 300, 200, 18, 0, gePoint2(0, 0), 0);
        auto* contour = new vdContour(0.001);
        contour->AddLine(gePoint2(10, 10), gePoint2(100, 10));
        contour->LineTo(gePoint2(100, 80));
        contour->LineTo(gePoint2(10, 10));
        doc.GetLayers().GetActiveLayer()->AddObject(new vcCadContour(contour), true);
        doc.SetString(L"Notes", L"seed");
        if (!doc.SaveProjectFile(path.wstring()))
            return;
    }
    std::ifstream in(path, std::ios::binary);
    seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
}  // namespace

FZ_TARGET(project_file, ProjectInput, ProjectSeeds);
