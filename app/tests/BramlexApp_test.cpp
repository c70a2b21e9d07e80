#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/BramlexApp.h"
#include "util/utMessagePresenter.h"
#include "util/utProfile.h"
#include "util/utStringTable.h"

namespace {
class Recorder : public BramlexWorkingObserver {
public:
    void OnWorkingStarted() override { events += "start "; }
    void OnWorkingEnded() override { events += "end "; }
    std::string events;
};

class UnitStrings : public utStringSource {
public:
    bool Find(unsigned id, std::wstring& text) const override
    {
        if (id == 125) text = L"mm";
        else if (id == 126) text = L"inches";
        else return false;
        return true;
    }
};
}  // namespace

TEST(BramlexApp, WorkingCountTellsTheFrameOnlyAtTheEdges)
{
    Recorder frame;
    GetBramlexApp().SetWorkingObserver(&frame);
    SetAppWorking(true);
    SetAppWorking(true);
    EXPECT_TRUE(IsAppWorking());
    SetAppWorking(false);
    EXPECT_TRUE(IsAppWorking());
    SetAppWorking(false);
    EXPECT_FALSE(IsAppWorking());
    GetBramlexApp().SetWorkingObserver(nullptr);
    EXPECT_EQ(frame.events, "start end ");
}

TEST(BramlexApp, WorkingCountNeverGoesNegative)
{
    utScopedMessageResponder responder;
    ASSERT_EQ(GetBramlexApp().GetWorkingCount(), 0);
    SetAppWorking(false);
    EXPECT_EQ(GetBramlexApp().GetWorkingCount(), 0);
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].text, L"Internal Error: Working count went negative");
    // The next raise starts from 0 again.
    SetAppWorking(true);
    EXPECT_EQ(GetBramlexApp().GetWorkingCount(), 1);
    SetAppWorking(false);
}

TEST(BramlexApp, TitleFolderAndVersion)
{
    EXPECT_EQ(GetApplicationTitle(), L"Zentu");
    GetBramlexApp().SetTitle(L"Zentu Pro");
    EXPECT_EQ(GetApplicationTitle(), L"Zentu Pro");
    GetBramlexApp().SetTitle(BramlexApp::DefaultTitle);

    EXPECT_EQ(GetProgramVersionNumber(), 507);
    EXPECT_EQ(GetProgramVersionNumber() / 100, 5);

    std::wstring folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "app_tests"));
}

TEST(BramlexApp, HideSplashScreenWithoutASplashDoesNothing)
{
    HideSplashScreen();
    int closed = 0;
    GetBramlexApp().SetSplashCloser([&] { ++closed; });
    HideSplashScreen();
    GetBramlexApp().SetSplashCloser({});
    HideSplashScreen();
    EXPECT_EQ(closed, 1);
}

TEST(BramlexApp, JobUnitsFollowTheMaterialBlock)
{
    utSetStringSource(std::make_shared<UnitStrings>());
    BramlexApp& app = GetBramlexApp();
    app.LoadUnitLabels();
    utSetStringSource(nullptr);  // loaded once at start-up, kept after

    GetJobMaterialBlock().SetMetric(true);
    EXPECT_TRUE(app.IsJobMetric());
    EXPECT_EQ(app.GetUnitLabel(), L"mm");
    GetJobMaterialBlock().SetMetric(false);
    EXPECT_FALSE(app.IsJobMetric());
    EXPECT_EQ(app.GetUnitLabel(), L"inches");
    EXPECT_EQ(&GetJobMaterialBlock(), &app.GetMaterialBlock());
    GetJobMaterialBlock().SetMetric(true);
}

TEST(BramlexApp, GeometryFixingTimeoutIsClampedWhenSetAndKeptAsStoredAtStartUp)
{
    BramlexApp app;
    EXPECT_EQ(app.GetToolpathGeometryFixingTimeout(), 60);
    struct Case {
        int given, kept;
    };
    for (const Case c : {Case{5, 15}, Case{-3, 15}, Case{15, 15}, Case{90, 90}, Case{600, 600}, Case{601, 60},
                         Case{9999, 60}}) {
        app.SetToolpathGeometryFixingTimeout(c.given);
        EXPECT_EQ(app.GetToolpathGeometryFixingTimeout(), c.kept) << c.given;
        EXPECT_EQ(utGetProfileInt(L"AppDefaults", L"ToolpathGeometryFixingTimeout", 0), c.kept) << c.given;
    }
    // A value put into the settings file by hand is used as it stands until it is set again.
    utWriteProfileInt(L"AppDefaults", L"ToolpathGeometryFixingTimeout", 9999);
    BramlexApp started;
    started.LoadToolpathGeometryFixingTimeout();
    EXPECT_EQ(started.GetToolpathGeometryFixingTimeout(), 9999);
}

TEST(BramlexApp, TheJobBlockComesFromTheNewJobSettings)
{
    const mcMaterialBlock saved = GetJobMaterialBlock();
    for (const wchar_t* entry : {L"InMM", L"ZOrigin", L"XYOrigin", L"MinX", L"MinY", L"MinZ", L"MaxX", L"MaxY", L"MaxZ"})
        utWriteProfileString(BramlexApp::NewFileMaterialSection, entry, nullptr);

    // Nothing stored yet: a block of the new-job size in the units the job had.
    BramlexApp& app = GetBramlexApp();
    GetJobMaterialBlock().SetMetric(true);
    app.LoadNewJobMaterialBlock();
    EXPECT_TRUE(app.IsJobMetric());
    EXPECT_EQ(GetJobMaterialBlock().GetWidth(), 250.0);
    EXPECT_EQ(GetJobMaterialBlock().GetThickness(), 10.0);

    // What the job setup saved is what the next job starts with.
    mcMaterialBlock defined;
    ASSERT_TRUE(defined.Define(false, 48, 24, 0.75, 4, {0, 0}, 2));
    defined.SaveToRegistry(BramlexApp::NewFileMaterialSection);
    app.LoadNewJobMaterialBlock();
    EXPECT_FALSE(app.IsJobMetric());
    EXPECT_EQ(GetJobMaterialBlock().GetBox(), defined.GetBox());
    EXPECT_EQ(GetJobMaterialBlock().GetXYOriginMode(), 4);
    EXPECT_EQ(GetJobMaterialBlock().GetZOriginMode(), 2);

    GetJobMaterialBlock() = saved;
}
