/*
 * Prints through a real CUPS scheduler, started by the test itself, to a listener on the loopback
 * address that plays the network printer. The listener must exist first, because its port goes
 * into the address of the queue that lpadmin creates. The saver then spools a job to that queue,
 * the listener collects the bytes, and they are compared with the same output written to a file. A
 * second test covers jobs that cannot be spooled. Both are skipped where CUPS is not installed.
 */
#include "post/tests/mcSaverTestKit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include <atomic>

#include "post/mcCupsSpooler.h"
#include "post/mcTempFile.h"
#include "util/utFilePaths.h"

// POSIX leaves this declaration to the program. Spawn hands it on so that children get the test's
// own environment.
extern char** environ;

using namespace saver_test;

namespace {
// The answer depends on wait: the process id of a child left running, or the exit code of one that
// has finished. In both cases -1 means failure, which includes a child ended by a signal. The
// first argument must be a full path, since posix_spawn does not search PATH.
int Spawn(const std::vector<std::string>& args, const fs::path& log, bool wait)
{
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added, so standard output is opened on the log before
    // standard error is made a copy of it. Appending keeps the messages of earlier runs.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    if (!wait) return pid;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A network printer stand-in: takes one connection and keeps what it receives.
class RawListener {
public:
    RawListener()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in addr is still zero, which asks the system for a free one. getsockname then
        // tells which it was, so tests can run side by side without a fixed port.
        bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t size = sizeof addr;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &size);
        m_port = ntohs(addr.sin_port);
        listen(m_socket, 4);
        // The thread starts last, when the socket is listening and the members it uses are
        // constructed, although some are declared after m_thread.
        m_thread = std::thread([this] {
            const int c = accept(m_socket, nullptr, nullptr);
            if (c < 0) return;
            char buffer[65536];
            ssize_t n;
            while ((n = read(c, buffer, sizeof buffer)) > 0) {
                std::lock_guard lock(m_lock);
                m_data.append(buffer, static_cast<size_t>(n));
            }
            close(c);
            // Set only after the last bytes are stored, so whoever sees it true finds the data
            // complete.
            m_done = true;
        });
    }
    ~RawListener()
    {
        // Closing alone need not wake a thread blocked in accept. The shutdown does so on Linux,
        // and without it the join would wait forever if no printer job ever came.
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
    }
    int Port() const { return m_port; }
    // What arrived once the sender closed the connection (waits up to 30 s).
    std::string Received()
    {
        // 3000 rounds of 10 ms make the 30 s. After that the data so far is returned, and the
        // comparison in the test fails instead of hanging.
        for (int i = 0; i < 3000 && !m_done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(m_lock);
        return m_data;
    }

private:
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::string m_data;
    std::atomic<bool> m_done{false};
};

// A CUPS scheduler of the test's own, in a private folder, reached through its local socket.
class PrivateCups {
public:
    static constexpr const char* Daemon = "/usr/sbin/cupsd";
    static constexpr const char* Admin = "/usr/sbin/lpadmin";

    bool Start()
    {
        const fs::path root = m_folder.Path();
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::replace);
        for (const char* d : {"state", "cache", "spool", "tmp", "log"}) fs::create_directories(root / d);
        m_socketPath = (root / "cups.sock").string();
        m_folder.Write("cupsd.conf", "Listen " + m_socketPath +
                                         "\nLogLevel warn\nDefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        std::string files;
        // What the scheduler writes goes below the private folder. ServerBin and DataDir point to
        // the installed CUPS, because the programs that talk to printers come from there.
        for (auto [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"ServerRoot", root.string()}, {"StateDir", (root / "state").string()}, {"CacheDir", (root / "cache").string()},
                 {"RequestRoot", (root / "spool").string()}, {"TempDir", (root / "tmp").string()}, {"ServerBin", "/usr/lib/cups"},
                 {"DataDir", "/usr/share/cups"}, {"AccessLog", (root / "log/access_log").string()},
                 {"ErrorLog", (root / "log/error_log").string()}, {"PageLog", (root / "log/page_log").string()}})
            files += key + " " + value + "\n";
        m_folder.Write("cups-files.conf", files);
        // With -f the scheduler stays in the foreground, so the id kept here is that of the
        // scheduler itself and the destructor can stop it and wait for it.
        m_pid = Spawn({Daemon, "-f", "-c", (root / "cupsd.conf").string(), "-s", (root / "cups-files.conf").string()},
                      root / "log/stdout", false);
        if (m_pid <= 0) return false;
        // The socket appears once the scheduler is listening; this waits up to 500 * 10 ms = 5 s
        // for it.
        for (int i = 0; i < 500 && !fs::exists(m_socketPath); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The variable reaches child processes and other threads, while cupsSetServer sets the
        // server for the calling thread. A name that begins with a slash is taken as a local
        // socket.
        setenv("CUPS_SERVER", m_socketPath.c_str(), 1);
        cupsSetServer(m_socketPath.c_str());
        return fs::exists(m_socketPath);
    }
    // A raw queue whose device is a network printer at 127.0.0.1:port.
    bool AddRawQueue(const std::string& name, int port)
    {
        const std::string uri = "socket://127.0.0.1:" + std::to_string(port);
        // The position of -E matters: after -p it enables the queue and lets it accept jobs,
        // before it the option would ask for encryption. No model is given, which makes the queue
        // raw.
        const bool ok = Spawn({Admin, "-h", m_socketPath, "-p", name, "-E", "-v", uri}, m_folder.Path() / "log/lpadmin", true) == 0;
        if (!ok) ADD_FAILURE() << ReadFile(m_folder.Path() / "log/lpadmin") << ReadFile(m_folder.Path() / "log/error_log");
        return ok;
    }
    ~PrivateCups()
    {
        cupsSetServer(nullptr);
        unsetenv("CUPS_SERVER");
        // The check is vital, as kill with -1 would signal every process the user may signal.
        // Waiting for the end ensures that the scheduler is gone before m_folder is destroyed,
        // which happens after this body.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    utTempFolder m_folder;
    std::string m_socketPath;
    int m_pid = -1;
};
}  // namespace

TEST_F(SaverTest, RawOutputReachesThePrinterQueueUnchanged)
{
    if (access(PrivateCups::Daemon, X_OK) != 0 || access(PrivateCups::Admin, X_OK) != 0)
        GTEST_SKIP() << "CUPS is not installed (scripts/setup installs it)";
    PrivateCups cups;
    ASSERT_TRUE(cups.Start());
    RawListener printer;
    ASSERT_TRUE(cups.AddRawQueue("zentu-raw", printer.Port()));

    UsePosts({{"p.pp", PlainPost("Printer", "PRINT_DIRECT = YES\n")}}, L"Printer");
    // Enough moves that the file goes out in several blocks.
    for (int i = 0; i < 250; ++i) Add(L"Cut " + std::to_wstring(i), 1 + i % 2, static_cast<float>(i), static_cast<float>(i));
    auto saver = MakeSaver();
    saver->OnOutputToDeviceClicked(true);
    dialogs.printer = L"zentu-raw";
    // The first choice is made without a driver, just to have the printers listed. The second,
    // below, uses the make and model found in that list.
    dialogs.driver = L"";
    saver->OnChooseDevice();
    // The chooser lists the scheduler's printers with their make and model.
    ASSERT_EQ(dialogs.printers.size(), 1u);
    EXPECT_EQ(dialogs.printers[0].first, L"zentu-raw");
    EXPECT_EQ(dialogs.printers[0].second, L"Local Raw Printer");
    dialogs.driver = dialogs.printers[0].second;
    saver->OnChooseDevice();
    saver->UpdateControls();
    EXPECT_EQ(saver->Control(mcToolpathSaver::IdSave).text, L"Send to Machine");
    saver->OnSaveToolpath();
    // Output to a device needs no file name, so the save dialog must not have come up.
    EXPECT_EQ(dialogs.asked, 0);
    EXPECT_TRUE(messages.Shown().empty()) << utWideToUtf8(Texts().empty() ? L"" : Texts()[0]);
    const std::string received = printer.Received();

    // The same output written to a file.
    mcToolpathInfo header;
    ASSERT_TRUE(saver->OutputToFile(utWidePath(out() / "same.tap"), mcGetPostList()[0], true, &header));
    const std::string expected = ReadFile(out() / "same.tap");
    // More than two blocks means at least three writes to the spooler, so the comparison also
    // covers the places where blocks meet.
    EXPECT_GT(expected.size(), 2 * mcToolpathSaver::SpoolBlock);
    EXPECT_EQ(received, expected);

    cups_job_t* jobs = nullptr;
    // Finished jobs are asked for too, since the job may be done by now. Its title is the name of
    // the first toolpath.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "zentu-raw", 0, CUPS_WHICHJOBS_ALL);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(jobs[0].title, "Cut 0");
    EXPECT_STREQ(jobs[0].format, CUPS_FORMAT_RAW);
    cupsFreeJobs(count, jobs);
    // Nothing is left in the private temporary folder.
    EXPECT_TRUE(fs::is_empty(utFsPath(mcPrivateTempFolder())));
}

TEST_F(SaverTest, SpoolingFailuresAreReported)
{
    // Only the scheduler is needed here: no queue is added, so lpadmin is not used.
    if (access(PrivateCups::Daemon, X_OK) != 0)
        GTEST_SKIP() << "CUPS is not installed (scripts/setup installs it)";
    PrivateCups cups;
    ASSERT_TRUE(cups.Start());
    auto saver = MakeSaver(false);
    const fs::path file = folder.Write("job.tap", "G0X0\n");
    // The scheduler is running but has no queues, so the failure comes from the unknown name and
    // not from a missing server. The two calls below are refused for an empty driver and an empty
    // file path.
    EXPECT_FALSE(saver->SpoolFileToPrinter(L"Job", utWidePath(file), L"no-such-queue", L"Local Raw Printer"));
    EXPECT_TRUE(Shown(L"The printer could not be opened."));
    EXPECT_FALSE(saver->SpoolFileToPrinter(L"Job", utWidePath(file), L"q", L""));
    EXPECT_FALSE(saver->SpoolFileToPrinter(L"Job", L"", L"q", L"d"));
}
