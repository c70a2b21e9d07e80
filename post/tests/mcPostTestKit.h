// Shared pieces of the post-processor tests: a definition file in a temporary folder, the messages
// it shows, and a header for a job.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "post/mcConfigPostProcessor.h"
#include "util/tests/utTempFolder.h"
#include "util/utFilePaths.h"
#include "util/utMessagePresenter.h"
#include "util/utStringConv.h"

// A small valid definition; statements go before the sections.
inline std::string MinimalDefinition(const std::string& statements = "", const std::string& sections = "")
{
    return "POST_NAME = \"Test post\"\nFILE_EXTENSION = \"tap\"\nUNITS = MM\n" + statements +
           "begin FEED_MOVE\n\"G1X[X]Y[Y]Z[Z]\"\n" + sections;
}

struct PostFile {
    utTempFolder folder;
    utScopedMessageResponder messages;
    std::wstring path;

    std::unique_ptr<mcConfigPostProcessor> Read(const std::string& text, const std::string& name = "test.pp")
    {
        path = utWidePath(folder.Write(name, text));
        return std::make_unique<mcConfigPostProcessor>(path);
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const utMessageRecord& r : messages.Shown()) texts.push_back(r.text);
        return texts;
    }
    // The message part of the reader's layout (heading, message, line, file, line text).
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const std::wstring& t : Texts()) {
            const size_t a = t.find(L'\n');
            const size_t b = a == std::wstring::npos ? a : t.find(L'\n', a + 1);
            out.push_back(utWideToNarrow(a == std::wstring::npos ? t : t.substr(a + 1, b - a - 1)));
        }
        return out;
    }
};

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "tools/mcMaterialBlock.h"
#include "util/utAppServices.h"
#include "util/utParameterList.h"

// A move as a scripted toolpath hands it over.
inline mcOutputMove Move(int kind, double x, double y, double z)
{
    mcOutputMove m;
    m.kind = kind;
    m.x = x, m.y = y, m.z = z;
    return m;
}

// An arc from (sx, sy) about (cx, cy) to (x, y), a quarter turn.
inline mcOutputMove Arc(int kind, double sx, double sy, double cx, double cy, double x, double y, double z)
{
    mcOutputMove m = Move(kind, x, y, z);
    m.arcStartX = sx, m.arcStartY = sy;
    m.arcCentreX = cx, m.arcCentreY = cy;
    m.radius = std::hypot(sx - cx, sy - cy);
    const double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(y - cy, x - cx);
    double sweep = a1 - a0;
    if (kind == mcMoveCcwArc && sweep < 0) sweep += 2 * std::numbers::pi;
    if (kind == mcMoveCwArc && sweep > 0) sweep -= 2 * std::numbers::pi;
    m.arcMidX = cx + m.radius * std::cos(a0 + sweep / 2);
    m.arcMidY = cy + m.radius * std::sin(a0 + sweep / 2);
    m.angle = sweep * 180.0 / std::numbers::pi;
    return m;
}

// Feeds moves to a sink as a toolpath walk does: the first rapid move carries the first flag.
inline bool Walk(mcToolpathOutput& sink, const std::vector<mcOutputMove>& moves)
{
    bool first = true;
    for (const mcOutputMove& m : moves) {
        const bool isFirst = first && m.kind == mcMoveRapid;
        if (isFirst) first = false;
        if (!sink.OutputMove(m, isFirst)) return false;
    }
    return true;
}

// A header for a job in mm or inches, with a tool whose rates are in units per minute.
inline mcToolpathInfo Header(bool metric, const std::wstring& output, int toolNumber = 1, double feed = 1000,
                             double plunge = 300)
{
    mcMaterialBlock& block = GetJobMaterialBlock();
    const double k = metric ? 1.0 : 1.0 / 25.4;
    block.Define(metric, 300 * k, 200 * k, 20 * k, mcMaterialBlock::XYBottomLeft, gePoint2{0.0, 0.0},
                 mcMaterialBlock::ZSurface);
    mcToolpathInfo h;
    h.SetJob(block);
    h.SetOutputName(output);
    h.toolpathName = "Profile 1";
    mcToolpathPosData pos;
    pos.SetUnits(metric);
    pos.m_safeZGap = 5 * k;
    pos.m_homeX = pos.m_homeY = 0.0f;
    pos.m_homeZ = static_cast<float>(20 * k);
    h.position.Set(pos);
    h.tool.SetInMM(metric);
    h.tool.SetRateUnits(metric ? 1 : 4);
    h.tool.SetFeedRate(feed * k);
    h.tool.SetPlungeRate(plunge * k);
    h.tool.SetSpindleSpeed(18000);
    h.tool.SetToolNumber(toolNumber);
    h.tool.SetName("End Mill (6 mm)");
    return h;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

extern char** environ;

// The shipped definitions, found from the tests' working folder.
inline std::filesystem::path ShippedFolder()
{
    for (const std::filesystem::path& p : {std::filesystem::path("../../resources/PostP"), std::filesystem::path("resources/PostP")})
        if (std::filesystem::is_directory(p)) return std::filesystem::absolute(p);
    if (const char* data = std::getenv("ZENTU_TEST_DATA")) return std::filesystem::path(data) / "../../../resources/PostP";
    return {};
}

inline std::vector<std::filesystem::path> ShippedPosts()
{
    std::vector<std::filesystem::path> posts;
    for (const auto& e : std::filesystem::directory_iterator(ShippedFolder()))
        if (e.path().extension() == ".pp") posts.push_back(e.path());
    std::sort(posts.begin(), posts.end());
    return posts;
}

inline const char* const kRs274 = "/usr/bin/rs274";

// rs274's exit status for a file (-1 when it cannot be run); what it printed goes to log. A tool
// table names the tools the file asks for beyond the interpreter's own.
inline int Rs274(const std::filesystem::path& file, const std::filesystem::path& log,
                 const std::filesystem::path& toolTable = {})
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string program = kRs274, go = "-g", path = file.string(), tables = "-t", table = toolTable.string();
    std::vector<char*> argv = {program.data()};
    if (!toolTable.empty()) {
        argv.push_back(tables.data());
        argv.push_back(table.data());
    }
    argv.insert(argv.end(), {go.data(), path.data(), nullptr});
    // rs274 keeps its tool table in a file it maps under $HOME and truncates on start: runs at the
    // same time under one home would pull it from under each other (SIGBUS). Each run gets the
    // log's folder as its home.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0)
            env.emplace_back(*e);
    env.push_back("HOME=" + log.parent_path().string());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kRs274, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -2;
    }
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
