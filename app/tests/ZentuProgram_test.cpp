// The built program itself: started as the user would start it, with a fresh home, it opens its
// main window.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/XWindowFinder.h"
#include "util/tests/utTempFolder.h"

extern char** environ;

namespace {
// Starts the program with the XDG folders in home; answers its process id.
pid_t StartProgram(const utTempFolder& home, const std::vector<std::string>& args)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("XDG_", 0) != 0)
            env.push_back(entry);
    }
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        env.push_back(std::string(name) + "=" + (home.Path() / name).string());
    std::vector<char*> envp, argv;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = ZENTU_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// Waits for the process to end by itself; its exit status, or -1 when it is still running.
int WaitForExit(pid_t pid, std::chrono::seconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    if (WaitForExit(pid, std::chrono::seconds(10)) < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}
}  // namespace

TEST(ZentuProgram, StartsWithAFreshHomeAndOpensItsMainWindow)
{
    utTempFolder home;
    pid_t pid = StartProgram(home, {});
    ASSERT_GT(pid, 0);
    XWindowRect window;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!window.found && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = FindMappedXWindow("Zentu");
        int status = 0;
        ASSERT_NE(waitpid(pid, &status, WNOHANG), pid) << "the program ended during start-up";
    }
    ASSERT_TRUE(window.found) << "no main window within 30 s";
    // The first start makes the data folder and registers the project files; under load that can
    // come after the first window shows.
    const auto dataFolder = home.Path() / "XDG_DATA_HOME/Bramlex/Zentu/V1.5";
    const auto desktopFile = home.Path() / "XDG_DATA_HOME/applications/Zentu.Document.desktop";
    end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(std::filesystem::is_directory(dataFolder) && std::filesystem::exists(desktopFile)) &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int status = 0;
        ASSERT_NE(waitpid(pid, &status, WNOHANG), pid) << "the program ended during start-up";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // splash closed, frame painted

    wxScreenDC screen;
    wxBitmap bitmap(window.width, window.height);
    {
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, window.width, window.height, &screen, window.x, window.y);
    }
    wxImage image = bitmap.ConvertToImage();
    ASSERT_TRUE(image.SaveFile(ZENTU_SCREENSHOT_DIR "/zentu_main_window.png", wxBITMAP_TYPE_PNG));
    Stop(pid);

    // The first start made the data folder and registered the project files.
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder)) << "not made within 30 s";
    EXPECT_TRUE(std::filesystem::exists(desktopFile)) << "not written within 30 s";
}
