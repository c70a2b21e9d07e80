/*
 * Runs the job program as a child process for the tests, either left running under its process id
 * or waited for up to a time limit. Both ways go through one spawn helper that sends the child's
 * output and errors to files; the waiting one polls for the end, then reads those files back into
 * its result and deletes them.
 */
#include "jobfile/tests/JobProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace jobfile_tests {
namespace fs = std::filesystem;

// Empty for a file that can't be opened as well as for one without bytes.
std::string FileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

namespace {
// The program started with the arguments in folder, its output and errors into the files out and
// err: its process id, or -1.
pid_t Start(const std::vector<std::string>& arguments, const fs::path& folder, const char* out, const char* err)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in the order added: both files open before the change of folder,
    // so a relative path still means the caller's directory.
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<std::string> words = {ZENTU_JOB_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, which must not change until the spawn returns.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, ZENTU_JOB_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}
}  // namespace

// The caller must wait for the process id; nothing here does.
int StartJobProgram(const std::vector<std::string>& arguments, const fs::path& folder)
{
    return Start(arguments, folder, "/dev/null", "/dev/null");
}

JobProgramRun RunJobProgram(const std::vector<std::string>& arguments, const fs::path& folder, double limitSeconds)
{
    // Caught beside the folder, so that the folder holds only what the program wrote.
    const fs::path out = fs::path(folder.string() + ".stdout"), err = fs::path(folder.string() + ".stderr");
    JobProgramRun run;
    const pid_t pid = Start(arguments, folder, out.c_str(), err.c_str());
    if (pid < 0)
        return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    int status = 0;
    for (;;) {
        // WNOHANG gives 0 while the child runs, which lets the loop reach the deadline check.
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR)
            return run;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waits for the killed child, so that no zombie stays behind.
            waitpid(pid, &status, 0);
            run.status = -2;
            run.err = FileBytes(err);
            std::error_code failed;
            fs::remove(out, failed);
            fs::remove(err, failed);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Exit codes end at 255, so a signal stands apart: SIGSEGV (11) gives 1011.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    run.out = FileBytes(out);
    run.err = FileBytes(err);
    std::error_code failed;
    fs::remove(out, failed);
    fs::remove(err, failed);
    return run;
}

}  // namespace jobfile_tests
