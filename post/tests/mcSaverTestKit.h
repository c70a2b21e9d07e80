// Shared pieces of the toolpath saver tests: a job with its own toolpath manager, posts in a
// temporary post-processor folder loaded into the global post list, a save dialog that answers a
// given path, and a small saver form.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "post/mcPostProcessorScanner.h"
#include "post/mcToolpathSaver.h"
#include "post/tests/mcPostTestKit.h"
#include "toolpath/mcMoveBuffer.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "tools/mcEndMillTool.h"
#include "util/tests/utTestStrings.h"
#include "util/utFilePaths.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

namespace saver_test {
namespace fs = std::filesystem;

inline std::string Named(const char* prefix, int n)
{
    std::string s(prefix);
    s.append(std::to_string(n));
    return s;
}

// A post whose feed moves show where the tool went.
inline std::string PlainPost(const std::string& name, const std::string& extra = "")
{
    // The extra text lands between the settings and the first block, so it must hold whole lines,
    // each ending in a newline; otherwise its last line would run into "begin HEADER".
    return "POST_NAME = \"" + name + "\"\nFILE_EXTENSION = \"tap\"\nUNITS = MM\n" + extra +
           "begin HEADER\n\"(start [TOOLPATH_NAME])\"\n"
           "begin TOOLCHANGE\n\"T[T] M6\"\n"
           "begin RAPID_MOVE\n\"G0X[X]Y[Y]Z[Z]\"\n"
           "begin FEED_MOVE\n\"G1X[X]Y[Y]Z[Z]\"\n"
           "begin FOOTER\n\"M30\"\n";
}

// A toolpath with an end mill of the given number: a rapid to (x, y), a plunge, a feed of 40 along
// X and a retract.
inline mcToolpath* MakeCut(const std::wstring& name, int toolNumber, float x, float y = 20.0f)
{
    mcToolData data;
    data.SetInMM(true);
    data.SetRateUnits(1);
    data.SetFeedRate(1000);
    data.SetPlungeRate(300);
    data.SetSpindleSpeed(18000);
    data.SetToolNumber(toolNumber);
    data.SetToolDia(6);
    data.SetName(("Mill " + std::to_string(toolNumber)).c_str());
    mcToolpathPosData pos;
    pos.m_safeZGap = 5.0;
    auto* tp = new mcToolpath(name, new mcEndMillTool(data), pos, nullptr);
    // Each record is a move kind with its start and end, and each cutting move starts where the
    // one before it ended. With x = 10 the feed runs from 10 to 50 at z = -1.
    std::vector<std::pair<int32_t, std::pair<mcMovePoint, mcMovePoint>>> recs = {
        {mcMoveToolpathStart, {{0, 0, 20, 0}, {0, 0, 20, 0}}},
        {mcMoveTypeRapid, {{0, 0, 20, 0}, {x, y, 5, 0}}},
        {mcMoveTypePlunge, {{x, y, 5, 0}, {x, y, -1, 0}}},
        {mcMoveTypeFeed, {{x, y, -1, 0}, {x + 40, y, -1, 0}}},
        {mcMoveTypeRetract, {{x + 40, y, -1, 0}, {x + 40, y, 5, 0}}},
        {mcMoveToolpathEnd, {{}, {}}}};
    int size = 0;
    // First pass with a null cursor: nothing is stored, and only the sizes are added up. The
    // second pass must go through the same records in the same order, or the offsets would no
    // longer fit the cursor allocated from this total.
    for (auto& r : recs) size += mcWriteLineMove(r.first, r.second.first, r.second.second, nullptr, size);
    mcMoveCursor cursor(size);
    int offset = 0;
    for (auto& r : recs) offset += mcWriteLineMove(r.first, r.second.first, r.second.second, &cursor, offset);
    tp->SetMoveBuffer(cursor.Data());
    return tp;
}

// Canned dialogs: a test sets the answers beforehand and afterwards reads what the saver proposed.
// The asked count tells whether the file dialog was opened at all.
struct Dialogs : mcSaverDialogs {
    std::wstring answer;  // empty: cancelled
    std::wstring extension, filter, proposed;
    std::vector<std::pair<std::wstring, std::wstring>> printers;
    std::wstring printer, driver;
    int asked = 0;
    bool ChooseSaveFile(const std::wstring& ext, const std::wstring& f, const std::wstring& name, std::wstring& path) override
    {
        ++asked;
        extension = ext, filter = f, proposed = name;
        path = answer;
        return !answer.empty();
    }
    bool ChoosePrinter(const std::vector<std::pair<std::wstring, std::wstring>>& list, std::wstring& name,
                       std::wstring& drv) override
    {
        printers = list;
        name = printer, drv = driver;
        return !printer.empty();
    }
};

// Lets a test switch the two checks a save depends on, without building the state behind them.
// Both start out true, so a test only sets the one it wants to fail.
class TestSaver : public mcToolpathSaver {
public:
    using mcToolpathSaver::mcToolpathSaver;
    bool allVisible = true;
    bool canSave = true;
    bool CanSave() override { return canSave; }
    bool IsOutputAllVisible() override { return allVisible; }
};

class SaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before anything that can fail: googletest runs TearDown even after a fatal
        // failure in SetUp, and TearDown writes this copy back over the global block.
        m_saved = GetJobMaterialBlock();
        ASSERT_TRUE(GetJobMaterialBlock().Define(true, 600, 400, 18, 0, {0, 0}, 0));
        fs::create_directories(out());
        // These settings are static, so a choice made by one test would otherwise still be there
        // in the next.
        mcToolpathSaver::OutputToDevice() = false;
        mcToolpathSaver::DeviceName().clear();
        mcToolpathSaver::DeviceDriver().clear();
        for (const wchar_t* v : {L"OutputToDevice", L"OutputDeviceName", L"OutputDeviceDriver", L"DefaultPP_Name",
                                 L"DefaultPP_Index", L"ControllerProgram"})
            utWriteProfileString(mcToolpathsSection, v, nullptr);
        // The services hold plain pointers to fixture members, and MakeSaver passes the services
        // on, so they must be filled in before a saver is made.
        services.dialogs = &dialogs;
        services.manager = &manager;
        // The manager is given the global block itself, so a test that calls Define again changes
        // the material the manager refers to.
        manager.SetJobMaterial(&GetJobMaterialBlock());
    }
    void TearDown() override
    {
        manager.DeleteAll();
        // The post list and the scanner are global and outlive this fixture, so both are detached
        // from its temporary folder here.
        mcResetPostList();
        mcGetPostProcessorScanner().SetFolder({});
        GetJobMaterialBlock() = m_saved;
    }
    fs::path posts() const { return folder.Path() / "PostP"; }
    fs::path out() const { return folder.Path() / "out"; }
    // Writes the post files (name -> text), scans them and selects the post named select.
    void UsePosts(const std::map<std::string, std::string>& files, const std::wstring& select)
    {
        // The order matters: the files must exist before the scan, and the wanted name must be in
        // the profile before the list is loaded, since the selection is checked straight after
        // loading. Files from an earlier call stay in the folder.
        for (const auto& [name, text] : files) folder.Write("PostP/" + name, text);
        mcGetPostProcessorScanner().SetFolder(utWidePath(posts()));
        mcGetPostProcessorScanner().Scan();
        mcResetPostList();
        utWriteProfileString(mcToolpathsSection, L"DefaultPP_Name", select);
        // A failed ASSERT returns from this helper only; the calling test or SaveThrough carries
        // on.
        ASSERT_TRUE(LoadPostProcessorList());
        ASSERT_EQ(mcGetPostList()[mcGetSelectedPostIndex()].name, select);
        messages.Clear();
    }
    // An executable script in the post folder.
    fs::path Script(const std::string& name, const std::string& body)
    {
        const fs::path p = folder.Write("PostP/" + name, "#!/bin/sh\n" + body);
        // The add option keeps the permissions the file already has and only adds the execute bit.
        fs::permissions(p, fs::perms::owner_exec, fs::perm_options::add);
        return p;
    }
    std::unique_ptr<TestSaver> MakeSaver(bool init = true)
    {
        // With init false the caller can still prepare things and call OnInitDialog itself.
        // Messages raised so far are dropped either way, so a test sees only what comes later.
        auto saver = std::make_unique<TestSaver>(false, nullptr, nullptr, nullptr, nullptr, true, services);
        if (init) saver->OnInitDialog();
        messages.Clear();
        return saver;
    }
    // Adds a post of this name with the statements, selects it, and saves to chosen through a new
    // saver (with output to the device when asked).
    std::unique_ptr<TestSaver> SaveThrough(const std::string& name, const std::string& statements, const fs::path& chosen,
                                           bool device)
    {
        // The post's file name, its POST_NAME and the selected name all come from the same string,
        // which is what the selection check in UsePosts needs.
        UsePosts({{name + ".pp", PlainPost(name, statements)}}, utNarrowToWide(name));
        auto saver = MakeSaver();
        if (device) saver->OnOutputToDeviceClicked(true);
        // The answer has to be in place before the save, because the dialog reads it when it is
        // asked.
        dialogs.answer = utWidePath(chosen);
        saver->OnSaveToolpath();
        return saver;
    }
    mcToolpath* Add(const std::wstring& name, int tool, float x, float y = 20.0f)
    {
        mcToolpath* tp = MakeCut(name, tool, x, y);
        // The toolpath is returned even when adding it fails, as EXPECT does not stop. TearDown
        // clears the manager, so tests leave the pointer alone.
        EXPECT_TRUE(manager.AddToolpath(tp));
        return tp;
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const utMessageRecord& r : messages.Shown()) texts.push_back(r.text);
        return texts;
    }
    bool Shown(const std::wstring& text) const
    {
        // Matches any part of a message, so a test can look for the fixed words of a text that
        // also holds a path or a name.
        for (const std::wstring& t : Texts())
            if (t.find(text) != std::wstring::npos) return true;
        return false;
    }
    static std::vector<std::string> ReadArgs(const fs::path& file, int waitMs = 5000)
    {
        // Waits for a marker file beside the output, which the script must create after its last
        // write; reading on the output file alone could catch it half written. The default of 5000
        // gives 500 tries of 10 ms. After that the file is read anyway, and the caller's checks
        // show what is absent.
        for (int i = 0; i < waitMs / 10 && !fs::exists(file.string() + ".done"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> args;
        std::string all = ReadFile(file), cur;
        for (char c : all) {
            // Arguments end with a NUL, so they may contain spaces or newlines and may be empty:
            // "a\0\0b\0" gives "a", "" and "b". Text after the last NUL is dropped.
            if (c == '\0') {
                args.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        return args;
    }

    // Members are destroyed in reverse order, so the manager and dialogs go before the message
    // responder and the folder.
    utTempFolder folder;
    utScopedMessageResponder messages;
    utScopedStrings strings{utShippedEnglishStrings()};
    mcToolpathManager manager;
    Dialogs dialogs;
    mcSaverServices services;
    mcMaterialBlock m_saved;
};
}  // namespace saver_test
