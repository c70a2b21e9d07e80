// A saver for runs without windows (the benchmarks of the save form's road): its file dialog
// answers one path, and the save form writes the current toolpath alone.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "post/mcToolpathSaver.h"

// Answers the saver's file dialog with one path.
class mcFixedPathDialogs : public mcSaverDialogs {
public:
    explicit mcFixedPathDialogs(std::wstring path) : m_path(std::move(path)) {}
    bool ChooseSaveFile(const std::wstring&, const std::wstring&, const std::wstring&, std::wstring& path) override
    {
        path = m_path;
        return true;
    }
    bool ChoosePrinter(const std::vector<std::pair<std::wstring, std::wstring>>&, std::wstring&, std::wstring&) override
    {
        return false;
    }

private:
    std::wstring m_path;
};

// The save form with its output choice off: the current toolpath alone.
class mcSingleToolpathSaver : public mcToolpathSaver {
public:
    explicit mcSingleToolpathSaver(const mcSaverServices& services)
        : mcToolpathSaver(false, nullptr, nullptr, nullptr, nullptr, true, services)
    {
    }
    bool CanSave() override { return true; }
    bool IsOutputAllVisible() override { return false; }
};
