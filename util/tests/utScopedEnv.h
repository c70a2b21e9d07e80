// Sets an environment variable for a test's lifetime and puts the old value (or its absence)
// back after.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

class utScopedEnv {
public:
    utScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~utScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    utScopedEnv(const utScopedEnv&) = delete;
    utScopedEnv& operator=(const utScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};
