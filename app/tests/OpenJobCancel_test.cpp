// Open of a job file on a real main frame with a job open: Cancel on the file bar while the file is
// read leaves the open job as it was; left alone, the job read takes its place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/BramlexApp.h"
#include "app/MainFrame.h"
#include "app/tests/CancelPresser.h"
#include "document/BramlexCadDoc.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "util/controls/tests/GuiTestSupport.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utAppServices.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utMessagePresenter.h"

namespace OpenJobCancel_test {
namespace fs = std::filesystem;

// count separate lines along the x axis, on one layer.
std::string Lines(int count)
{
    std::string dxf = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i)
        dxf += "0\nLINE\n8\nMany\n10\n" + std::to_string(i) + "\n20\n0\n30\n0\n11\n" + std::to_string(i) +
               ".5\n21\n0\n31\n0\n";
    return dxf + "0\nENDSEC\n0\nEOF\n";
}

int ObjectCount(BramlexCadDoc& doc)
{
    int n = 0;
    for (vcCadLayer* layer : doc.GetLayers().GetLayers())
        n += layer->GetObjectCount();
    return n;
}

class OpenJobCancel : public ::testing::Test {
protected:
    OpenJobCancel()
    {
        LoadTestLanguageBundle();
        folder = fs::temp_directory_path() / ("zentu_opencancel_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        frame = new MainFrame;
        frame->Show();
        RunPendingEvents();
        GetBramlexApp().SetMainWnd(utHandleOf(frame));
    }
    ~OpenJobCancel() override
    {
        GetBramlexApp().QuerySaveActiveDoc(true);
        GetBramlexApp().SetMainWnd(mainWindow);
        frame->Destroy();
        RunPendingEvents();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }

    utScopedMessageResponder boxes{[](const utMessageRecord& box) {
        return (box.style & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : utDefaultMessageAnswer(box.style);
    }};
    utWindowHandle* mainWindow = GetBramlexApp().GetMainWnd();
    fs::path folder;
    MainFrame* frame = nullptr;
};

TEST_F(OpenJobCancel, CancelWhileTheFileIsReadKeepsTheOpenJobAndLeftAloneTheJobIsOpened)
{
    // A job of many objects, saved; then another job of two objects is the open one.
    constexpr int kMany = 30000;
    ASSERT_TRUE(frame->NewJob());
    RunPendingEvents();
    BramlexCadDoc* big = GetActiveCadDoc();
    ASSERT_NE(big, nullptr);
    ASSERT_TRUE(big->ImportVectorFile(utWidePath(Write("many.dxf", Lines(kMany))), L"many", nullptr, false));
    ASSERT_EQ(ObjectCount(*big), kMany);
    const fs::path job = folder / "many.tsk";
    ASSERT_TRUE(big->SaveProjectFile(utWidePath(job)));
    ASSERT_TRUE(frame->NewJob());
    RunPendingEvents();
    BramlexCadDoc* open = GetActiveCadDoc();
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->ImportVectorFile(utWidePath(Write("two.dxf", Lines(2))), L"two", nullptr, false));
    const std::wstring title = open->GetTitle();
    const int undoSteps = open->GetUndoManager().GetUndoCount();
    const auto fileTime = fs::last_write_time(job);

    // Cancel is pressed as soon as the file bar shows it.
    CancelPresser presser(frame->GetStatusBar());
    EXPECT_FALSE(frame->OpenFile(utWidePath(job)));
    presser.Stop();
    RunPendingEvents();
    ASSERT_TRUE(presser.Pressed());
    EXPECT_TRUE(boxes.Shown().empty());  // a Cancel is no failure to report
    EXPECT_FALSE(IsAppWorking());
    ASSERT_EQ(GetActiveCadDoc(), open);
    EXPECT_EQ(ObjectCount(*open), 2);
    EXPECT_EQ(open->GetTitle(), title);
    EXPECT_EQ(open->GetUndoManager().GetUndoCount(), undoSteps);
    EXPECT_EQ(fs::last_write_time(job), fileTime);

    // Left alone, the read runs to its end and the job read is the open one.
    ASSERT_TRUE(frame->OpenFile(utWidePath(job)));
    RunPendingEvents();
    BramlexCadDoc* opened = GetActiveCadDoc();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(ObjectCount(*opened), kMany);
    EXPECT_TRUE(boxes.Shown().empty());
}
}  // namespace OpenJobCancel_test
