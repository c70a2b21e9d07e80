// Writes the finished sample job of the user manual's first job: the door sign drawing imported
// into a 600 x 400 x 18 mm job, its outline profiled outside 18 deep with the starter 6 mm end
// mill (stepdown 6) and four holding tabs, its letter pocketed 3 deep with the same tool and its
// four holes drilled 18 deep with the 6 mm drill, saved as a job file the program opens.
//   zentu_sample_job DRAWING.dxf OUT.tsk SETTINGS_FOLDER
// SETTINGS_FOLDER takes the settings and data the program's services read and write meanwhile,
// so that building touches nothing of the person's own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/BramlexStatics.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcGeometryFilter.h"
#include "geometry/mcSequencingData.h"
#include "operations/DrillingBuilder.h"
#include "operations/PocketBuilder.h"
#include "operations/ProfileBuilder.h"
#include "operations/ToolpathPosForm.h"
#include "toolpath/mcDrillParameterData.h"
#include "toolpath/mcProfileToolpathData.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathPosData.h"
#include "tools/mcMaterialBlock.h"
#include "tools/mcStarterTools.h"
#include "tools/mcTool.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"

namespace {
std::unique_ptr<mcTool> StarterTool(const std::wstring& name)
{
    for (const std::unique_ptr<mcTool>& tool : mcMakeStarterTools())
        if (tool && tool->GetName() == name)
            return tool->Clone(tool->IsMetric());
    return nullptr;
}

bool SelectLayer(BramlexCadDoc& doc, const wchar_t* name)
{
    doc.DeselectAll();
    vcCadLayer* layer = doc.GetLayers().FindLayerByName(name);
    if (!layer)
        return false;
    for (vcCadObject* object : layer->GetObjects())
        doc.GetSelectionList().Add(object, true, false);
    return layer->GetObjectCount() > 0;
}

int Fail(const char* what, const utScopedMessageResponder& boxes)
{
    std::fprintf(stderr, "zentu_sample_job: %s", what);
    for (const utMessageRecord& box : boxes.Shown())
        std::fprintf(stderr, ": %s", utWideToUtf8(box.text).c_str());
    std::fprintf(stderr, "\n");
    return 1;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: zentu_sample_job DRAWING.dxf OUT.tsk SETTINGS_FOLDER\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path drawing = fs::absolute(argv[1]), out = fs::absolute(argv[2]), settings = fs::absolute(argv[3]);
    BramlexConstructStatics();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        ::setenv(name, (settings / name).c_str(), 1);
    utSetProfileName(L"ZentuSampleJobV1");
    // A question is answered as the person who made the job would; any box is a failure below.
    utScopedMessageResponder boxes{[](const utMessageRecord& box) { return utDefaultMessageAnswer(box.style); }};

    auto doc = std::make_unique<BramlexCadDoc>();
    doc->OnNewDocument();
    GetJobMaterialBlock().Define(true, 600, 400, 18, mcMaterialBlock::XYBottomLeft, {0, 0},
                                 GetJobMaterialBlock().GetZOriginMode());
    if (!doc->ImportVectorFile(utWidePath(drawing), L"door sign", nullptr, false))
        return Fail("the drawing was not imported", boxes);

    std::unique_ptr<mcTool> endMill = StarterTool(L"End Mill (6 mm)");
    std::unique_ptr<mcTool> drill = StarterTool(L"Drill (6 mm)");
    if (!endMill || !drill)
        return Fail("the starter tools have no 6 mm end mill or drill", boxes);
    endMill->GetToolData().SetStepdown(6.0);
    mcToolpathPosData position = GlobalToolpathPosData();
    position.CheckValues();

    // The outline, outside, with four tabs placed evenly from its start.
    if (!SelectLayer(*doc, L"Outline") || !doc->AddTabsToSelection(0.0, 4, 4, true))
        return Fail("no tabs on the outline", boxes);
    ProfileSettings profile;
    profile.record.m_toolpathName = L"Profile 1";
    profile.record.m_type = mcProfileOutside;
    profile.record.m_cutDepth = 18.0;
    profile.record.m_useTabs = true;
    profile.record.m_tabThickness = 3.0;
    profile.depths.CalculatePasses(18.0, 6.0);
    profile.depths.m_calculated = true;
    profile.sequencing.SetDefaultOptions(0);
    if (!BuildProfileToolpath(*doc, uiQuietPresenter(), profile.ForBuild(position, nullptr), endMill.get(), nullptr, false))
        return Fail("the profile was not made", boxes);

    if (!SelectLayer(*doc, L"Letter"))
        return Fail("the drawing has no letter", boxes);
    PocketSettings pocket;
    pocket.record.m_toolpathName = L"Pocket 1";
    pocket.record.m_cutDepth = 3.0;
    pocket.sequencing.SetDefaultOptions(0);
    if (!BuildPocketToolpath(*doc, uiQuietPresenter(), pocket.ForBuild(position, nullptr), endMill.get(), nullptr, nullptr,
                             false))
        return Fail("the pocket was not made", boxes);

    if (!SelectLayer(*doc, L"Holes"))
        return Fail("the drawing has no holes", boxes);
    mcDrillParameterData drilling;
    drilling.m_toolpathName = L"Drilling 1";
    drilling.m_cutDepth = 18.0;
    drilling.m_peckDrill = false;
    mcSequencingData sequencing;
    if (!BuildDrillingToolpathFromSelection(*doc, uiQuietPresenter(), drilling, sequencing, position,
                                            vcGeometryFilter(), drill.get(), false, nullptr))
        return Fail("the drilling was not made", boxes);
    doc->DeselectAll();

    if (theToolpathManager.GetCount() != 3 || !boxes.Shown().empty())
        return Fail("the job is not as the manual makes it", boxes);
    fs::create_directories(out.parent_path());
    if (!doc->SaveProjectFile(utWidePath(out)))
        return Fail("the job was not saved", boxes);
    doc.reset();
    theToolpathManager.DeleteAll();
    return 0;
}
