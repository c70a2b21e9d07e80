// Two roads, one time: the window program's Machining time and zentu-job --check give every
// golden job's toolpaths the same times, with the person's settings as the window program keeps
// them in its settings file, and with none there.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "jobfile/JobFile.h"
#include "jobfile/JobRun.h"
#include "jobfile/tests/JobProgramRun.h"
#include "operations/MachiningTime.h"
#include "operations/ToolpathSummaryForm.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "util/tests/utScopedEnv.h"
#include "util/tests/utTempFolder.h"
#include "util/tests/utTestAppServices.h"
#include "util/utFilePaths.h"
#include "util/utProfile.h"
#include "util/utStringConv.h"

namespace TwoRoadsTime_test {

namespace {
namespace fs = std::filesystem;
const fs::path kGolden = ZENTU_GOLDEN_JOBS;

// What a job's build asks of the services: the job's units, as the runner's services take them.
class BuildServices : public utTestAppServices, public jobfile::JobUnitsHost {
public:
    void SetJobMetric(bool metric) override { utTestAppServices::SetJobMetric(metric); }
};

// The summary as Machining time shows it: each toolpath's name and time, and the total.
struct Summary {
    std::wstring list;
    std::wstring total;
    std::string settingsFrom;  // the runner's: what its last line says it used
};

// The job's toolpaths in the window program's toolpath list, summed up by its Machining time.
Summary ThroughTheWindow(const fs::path& jobFile)
{
    jobfile::Job job;
    std::string error;
    EXPECT_TRUE(jobfile::ReadJob(jobFile, job, error)) << error;
    jobfile::BuiltJob built;
    {
        BuildServices services;
        utScopedAppServices installed(services);
        std::vector<std::string> notices;
        EXPECT_TRUE(jobfile::BuildJob(job, {}, built, notices, error)) << error;
    }
    mcToolpathManager manager;
    for (jobfile::Toolpaths& toolpaths : built)
        for (std::unique_ptr<mcToolpath>& toolpath : toolpaths)
            manager.AddToolpath(toolpath.release());
    ToolpathSummaryForm form(manager);
    const ToolpathSummaryForm::Values values = form.ToControls();
    manager.DeleteAll();
    return {values.list, values.total, {}};
}

// zentu-job --check on the job, its lines read back into the summary's form.
Summary ThroughTheRunner(const fs::path& jobFile)
{
    utTempFolder folder;
    const jobfile_tests::JobProgramRun run = jobfile_tests::RunJobProgram({"--check", jobFile.string()}, folder.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    const std::regex toolpath(R"re(^\d+\. [a-z ]+ "(.*)" on .*, about (\d\d+:\d\d:\d\d)$)re");
    const std::regex job(R"re(^the job: \d+ toolpaths, about (\d\d+:\d\d:\d\d) \(as Machining time estimates it, with (.*)\)$)re");
    Summary summary;
    std::istringstream lines(run.out);
    std::smatch found;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_match(line, found, toolpath))
            summary.list += utUtf8ToWide(found[1].str()) + L"\r\n      " + utUtf8ToWide(found[2].str()) + L"\r\n";
        else if (std::regex_match(line, found, job))
            summary.total = utUtf8ToWide(found[1].str()), summary.settingsFrom = found[2].str();
        else
            ADD_FAILURE() << "a line --check does not say: " << line;
    }
    return summary;
}

class TwoRoadsTime : public ::testing::Test {
protected:
    // The window program's own settings file, in a configuration folder of the test's.
    void SetUp() override
    {
        m_profile = utWidePath(utFsPath(utGetProfilePath()).stem());
        m_config.emplace("XDG_CONFIG_HOME", (m_home.Path() / "config").string());
        utSetProfileName(utApplicationProfileName());
    }
    void TearDown() override
    {
        m_config.reset();
        utSetProfileName(m_profile);
        LoadSummarySettings();
    }

    utTempFolder m_home;
    std::optional<utScopedEnv> m_config;
    std::wstring m_profile;
};
}  // namespace

TEST_F(TwoRoadsTime, CheckSaysTheWindowsMachiningTimeForEveryGoldenJob)
{
    const fs::path settingsFile = utFsPath(utGetProfilePath());
    ASSERT_EQ(settingsFile, m_home.Path() / "config" / "Bramlex" / "ZentuV1.ini");
    std::map<std::string, std::wstring> plainTotals;
    for (const bool changed : {false, true}) {
        if (changed) {
            // The person's settings, as the window's OK stores them: rapids at 5,000 mm/min, scale 3.5.
            mcToolpathManager none;
            ToolpathSummaryForm form(none);
            form.OnOK(L"5000", 1, L"3.5");
            ASSERT_TRUE(fs::exists(settingsFile));
        } else {
            ASSERT_FALSE(fs::exists(settingsFile));
        }
        const std::string kept = changed ? jobfile_tests::FileBytes(settingsFile) : std::string();
        for (const std::string& name : jobfile::ReadCaseList(kGolden / "cases")) {
            SCOPED_TRACE(name + (changed ? ", the person's settings" : ", no settings file"));
            const fs::path job = kGolden / name / "job";
            const Summary window = ThroughTheWindow(job);
            const Summary runner = ThroughTheRunner(job);
            ASSERT_FALSE(window.list.empty());
            EXPECT_EQ(runner.list, window.list);
            EXPECT_EQ(runner.total, window.total);
            if (changed) {
                EXPECT_EQ(runner.settingsFrom, "the settings of " + settingsFile.string() +
                                                   ": rapid rate 5,000 mm/min, scale factor 3.5");
                EXPECT_NE(window.total, plainTotals[name]);
                EXPECT_EQ(jobfile_tests::FileBytes(settingsFile), kept);  // read, never written
            } else {
                EXPECT_EQ(runner.settingsFrom, "defaults: rapid rate 100 mm/s, scale factor 2");
                plainTotals[name] = window.total;
                EXPECT_FALSE(fs::exists(settingsFile));
            }
        }
    }
}

}  // namespace TwoRoadsTime_test
