// Tests that must hold under a user's locale with a decimal comma: makes a German locale
// available to the process, generating it into a temporary folder when the system has none.
#pragma once
#include <clocale>
#include <cstdlib>
#include <locale>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "util/tests/utTempFolder.h"

extern char** environ;

// Switches LC_ALL to a German locale; false when none can be made here. A locale generated into tmp
// is found through LOCPATH only while that is set (*generated tells); utScopedGermanLocale then
// keeps it set. A locale the system has must be found without it.
inline bool utUseGermanLocale(const utTempFolder& tmp, bool* generated = nullptr)
{
    if (generated) *generated = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
        if (std::setlocale(LC_ALL, name)) return true;
    if (generated) *generated = true;
    const std::string out = (tmp.Path() / "de_DE.UTF-8").string();
    std::string localedef = "/usr/bin/localedef", i = "-i", de = "de_DE", f = "-f", utf8 = "UTF-8";
    char* argv[] = {localedef.data(), i.data(), de.data(), f.data(), utf8.data(), const_cast<char*>(out.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    setenv("LOCPATH", tmp.Path().c_str(), 1);
    const bool ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return ok;
}

// For its lifetime the C and C++ locales are German (when one can be made: see Active()); after,
// both are back to "C". (std::locale("") would take the environment's locale, "C" under the tests.)
class utScopedGermanLocale {
public:
    utScopedGermanLocale() : m_active(utUseGermanLocale(m_tmp, &m_generated))
    {
        if (!m_active) return;
        if (m_generated) setenv("LOCPATH", m_tmp.Path().c_str(), 1);
        std::locale::global(std::locale(std::setlocale(LC_ALL, nullptr)));
    }
    ~utScopedGermanLocale()
    {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    utScopedGermanLocale(const utScopedGermanLocale&) = delete;
    utScopedGermanLocale& operator=(const utScopedGermanLocale&) = delete;
    bool Active() const { return m_active; }

private:
    utTempFolder m_tmp;
    bool m_generated = false;
    bool m_active;
};
