// A window manager on the tests' X display while the object lives (maximising, focus and menus
// opened from the keyboard need one): openbox, unless the display has a manager already.
#pragma once
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "util/controls/tests/GuiTestSupport.h"

class ScopedWindowManager {
public:
    ScopedWindowManager()
    {
        if (Running())
            return;
        m_pid = fork();
        if (m_pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 50 && !Running(); ++i)
            RunEventsFor(std::chrono::milliseconds(100));
    }
    ~ScopedWindowManager()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // A manager left its check window on the root; one that has gone leaves the property behind,
    // so the window itself must still answer.
    static bool Running()
    {
        const std::string root = Read("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
        const size_t hash = root.find("window id # ");
        if (hash == std::string::npos)
            return false;
        const std::string id = root.substr(hash + 12, root.find_first_of(" \n", hash + 12) - hash - 12);
        if (id.empty() || id.find_first_not_of("0123456789abcdefx") != std::string::npos)
            return false;
        return Read("xprop -id " + id + " _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos;
    }

private:
    static std::string Read(const std::string& command)
    {
        std::string text;
        if (FILE* out = popen(command.c_str(), "r")) {
            char line[256];
            while (fgets(line, sizeof line, out))
                text += line;
            pclose(out);
        }
        return text;
    }

    pid_t m_pid = -1;
};

