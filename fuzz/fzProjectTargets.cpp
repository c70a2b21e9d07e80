// Fuzz targets for what a document reads whole: any bytes read as a project file into a document,
// seeded by a job the program saved itself; any bytes pasted as a private clipboard block into a
// fresh job, seeded by the program's own copy of a small drawing.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadObjectList.h"
#include "fuzz/fzTarget.h"
#include "geometry/vdContour.h"
#include "operations/ToolpathPosForm.h"
#include "toolpath/mcToolpathManager.h"
#include "util/utMessagePresenter.h"
#include "util/utFilePaths.h"

namespace {
// Answers every box at once and keeps nothing, so a long run does not collect them.
class SilentPresenter : public utMessagePresenter {
public:
    int Show(utWindowHandle*, const std::wstring&, const std::wstring&, unsigned style) override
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
        if (!doc.SaveProjectFile(utWidePath(path)))
            return;
    }
    std::ifstream in(path, std::ios::binary);
    seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// The block is pasted onto the active layer and again onto the objects' own layers; what the
// second paste selected is copied back and both pastes are undone, so every object read is
// placed, written and taken out again.
void ClipboardInput(const uint8_t* data, size_t size)
{
    Quiet quiet;
    const std::vector<uint8_t> block(data, data + size);
    {
        BramlexCadDoc doc;
        if (doc.PasteBlock(block, false, true) && doc.PasteBlock(block, true, false)) {
            std::vector<uint8_t> copied;
            BramlexCadDoc::WriteClipboardBlock(&doc.GetSelectionList(), false, copied);
            doc.EditUndo();
            doc.EditUndo();
        }
    }
    theToolpathManager.DeleteAll();
    FreeGlobalToolpathPosData();
}

// A drawing as the copy command writes it: an open line, a closed shape of arc and curve spans
// and a group holding a contour, in millimetres and in inches.
void ClipboardSeeds(std::vector<fzBytes>& seeds)
{
    vcCadObjectList drawing(true);
    auto* line = new vdContour(0.001);
    line->AddLine(gePoint2(0, 0), gePoint2(50, 20));
    drawing.AddTail(new vcCadContour(line));
    auto* shape = new vdContour(0.001);
    shape->AddLine(gePoint2(10, 10), gePoint2(60, 10));
    shape->ArcTo(gePoint2(60, 40), 0.5);
    shape->BezierTo(gePoint2(10, 10), gePoint2(40, 60), gePoint2(0, 30));
    drawing.AddTail(new vcCadContour(shape));
    auto* group = new vcCadObjectGroup;
    auto* member = new vdContour(0.001);
    member->AddLine(gePoint2(70, 0), gePoint2(90, 0));
    member->LineTo(gePoint2(80, 15));
    member->LineTo(gePoint2(70, 0));
    group->AddObject(new vcCadContour(member));
    drawing.AddTail(group);
    for (const bool millimetres : {true, false}) {
        fzBytes block;
        if (BramlexCadDoc::WriteClipboardBlock(&drawing, millimetres, block))
            seeds.push_back(std::move(block));
    }
}
}  // namespace

FZ_TARGET(project_file, ProjectInput, ProjectSeeds);
FZ_TARGET(clipboard_paste, ClipboardInput, ClipboardSeeds);
