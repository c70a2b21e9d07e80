// Fixtures of the toolpath manager tests: a document that notes the calls it gets, a monitor
// that logs its notifications, and toolpaths with a few moves.
#pragma once
#include <string>
#include <vector>

#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"
#include "toolpath/mcToolpathDocument.h"
#include "toolpath/mcToolpathMonitor.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "toolpath/tests/ToolpathTestJob.h"

namespace manager_test {

// Lets a test see from outside what a toolpath manager does. The document turns the calls it gets
// into a list of words, and the monitor writes each notification with the toolpath's name into a
// log, so the order of events can be compared as plain strings. The fixture adds a manager that
// works on the job block the base fixture defines, and MakeToolpath supplies toolpaths with real
// moves to put into it.
class FakeDocument : public mcToolpathDocument {
public:
    std::vector<std::string> calls;
    int modified = 0;
    // The answer FindToolpathPreview gives for whatever id is asked; that query leaves no entry in
    // calls.
    bool hasPreview = false;
    void SelectEntityGroup(const veEntityGroup*) override { calls.push_back("select group"); }
    void ActivateSelectTool(int) override { calls.push_back("select tool"); }
    void CloseDrawingForm() override { calls.push_back("close form"); }
    bool FindToolpathPreview(const UUID&) override { return hasPreview; }
    void RedrawView(bool) override { calls.push_back("redraw"); }
    void DeselectAll() override { calls.push_back("deselect"); }
    void SetModified() override { ++modified; }
};

class LogMonitor : public mcToolpathMonitor {
public:
    // Monitors given the same log write into one list, which shows the order between them, and it
    // must outlive them. The name goes before each entry: "A:" gives "A:added Part".
    explicit LogMonitor(mcToolpathManager* m, std::vector<std::string>* log = nullptr, std::string name = "")
        : mcToolpathMonitor(m), m_log(log ? log : &own), m_name(std::move(name)) {}
    std::vector<std::string> own;
    void OnToolpathAdded(mcToolpath* tp) override { Note("added", tp); }
    void OnToolpathRemoved(mcToolpath* tp) override { Note("removed", tp); }
    void OnToolpathChanged(mcToolpath* tp) override { Note("changed", tp); }
    void OnCurrentToolpathChanged(mcToolpath* tp) override { Note("current", tp); }
    void OnToolpathsChanged() override { m_log->push_back(m_name + "list"); }
    std::vector<std::string>& Log() { return *m_log; }

private:
    void Note(const char* what, mcToolpath* tp)
    {
        std::string name = "null";
        // Each wide character is narrowed to a char, so ASCII names come through unchanged and
        // others do not.
        if (tp)
            name = std::string(tp->GetName().begin(), tp->GetName().end());
        m_log->push_back(m_name + what + " " + name);
    }
    std::vector<std::string>* m_log;
    std::string m_name;
};

// A toolpath with a plunge to z and a feed at that depth, safe Z 5.
inline mcToolpath* MakeToolpath(const std::wstring& name, float z = -1.0f)
{
    mcToolpathPosData pos;
    pos.m_safeZGap = 5.0;
    auto* tp = new mcToolpath(name, nullptr, pos, nullptr);
    // Each record starts where the one before it ended: down from 20 to 5, on to z, 40 along X and
    // back up to 5.
    tp->SetMoveBuffer(move_test::Buffer({{9, {0, 0, 20, 0}, {0, 0, 20, 0}},
                                         {2, {0, 0, 20, 0}, {10, 10, 5, 0}},
                                         {7, {10, 10, 5, 0}, {10, 10, z, 0}},
                                         {3, {10, 10, z, 0}, {50, 10, z, 0}},
                                         {8, {50, 10, z, 0}, {50, 10, 5, 0}},
                                         {10, {}, {}}}));
    return tp;
}

// A manager of its own in a millimetre job, emptied after each test.
class ManagerTest : public ToolpathTestJob {
protected:
    void SetUp() override
    {
        ToolpathTestJob::SetUp();
        manager.SetJobMaterial(&GetJobMaterialBlock());
    }
    void TearDown() override
    {
        // The toolpaths go while the block still holds the test's job; the base then puts the
        // saved one back.
        manager.DeleteAll();
        ToolpathTestJob::TearDown();
    }
    mcToolpath* Add(const std::wstring& name, float z = -1.0f)
    {
        mcToolpath* tp = MakeToolpath(name, z);
        // A refusal fails the test but does not stop it, and the pointer is returned all the same.
        EXPECT_TRUE(manager.AddToolpath(tp));
        return tp;
    }
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> n;
        for (int i = 0; i < manager.GetCount(); ++i)
            n.push_back(manager.GetToolpath(i)->GetName());
        return n;
    }
    mcToolpathManager manager;
};

}  // namespace manager_test
