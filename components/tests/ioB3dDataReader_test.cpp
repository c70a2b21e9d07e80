#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "components/ioB3dDataReader.h"
#include "components/ioB3dJobClasses.h"
#include "components/tests/ioB3dTestFile.h"
#include "components/rlfDrawableRelief.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/COleStreamFile.h"
#include "util/tests/utTempFolder.h"
#include "util/tests/utTestStrings.h"
#include "util/utClassData.h"
#include "util/utMessagePresenter.h"
#include "util/utParameterList.h"
#include "util/utSSFile.h"
#include "util/utFilePaths.h"

// Stand-ins for the job's classes on the floors above: a toolpath that keeps a number and a
// material block with a thickness.
class ioTestToolpath : public b3dDrawable {
    DECLARE_SERIAL(ioTestToolpath)
public:
    int32_t m_number = 0;
    // One number is the whole content of the stream, enough to tell which toolpath came back from
    // which stream.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_number;
        else
            ar >> m_number;
    }
    bool Draw(b3dGraphicsView*) override { return true; }
    void ComputeBoundingBox() override {}
};
IMPLEMENT_SERIAL(ioTestToolpath, b3dDrawable, 1)

class ioTestMaterial : public CObject {
    DECLARE_SERIAL(ioTestMaterial)
public:
    double m_thickness = 0;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_thickness;
        else
            ar >> m_thickness;
    }
};
IMPLEMENT_SERIAL(ioTestMaterial, CObject, 1)

namespace {

// Tells the reader which runtime classes a toolpath and a material block must have. An object of
// another class in such a stream is refused, as the table of refused files shows with code 1.
class TestJobClasses : public ioB3dJobClasses {
public:
    const CRuntimeClass* GetToolpathClass() const override { return RUNTIME_CLASS(ioTestToolpath); }
    const CRuntimeClass* GetMaterialBlockClass() const override { return RUNTIME_CLASS(ioTestMaterial); }
    void CopyMaterialBlock(const CObject& read, CObject& target) const override
    {
        // The static casts hold because target is the ioTestMaterial a test hands to the reader,
        // and a block read as another class is refused with code 1.
        static_cast<ioTestMaterial&>(target).m_thickness = static_cast<const ioTestMaterial&>(read).m_thickness;
    }
};

using namespace b3d_test_file;

// Returned as CObject because the stream writers take any serialisable object, which also lets the
// refusal cases put a toolpath where a material block belongs.
std::shared_ptr<CObject> Toolpath(int32_t number)
{
    auto t = std::make_shared<ioTestToolpath>();
    t->m_number = number;
    return t;
}

// The complete design that the tests then damage or thin out. Roughing, finishing and cut-out
// carry 10, 20 and 30, so that both the count and the order of the toolpaths can be checked after
// reading.
std::vector<Node> Design()
{
    auto material = std::make_shared<ioTestMaterial>();
    material->m_thickness = 18.5;
    return b3d_test_file::Design(material, Toolpath(10), Toolpath(20), Toolpath(30));
}

// Opened in binary mode so that no line-end translation hides a changed byte when the file is
// compared before and after a read.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ioB3dDataReaderTest : public ::testing::Test {
protected:
    // Installing returns the classes that were there before. They must be put back in TearDown,
    // since m_classes dies with the fixture and the installed pointer would dangle.
    void SetUp() override { m_previous = ioInstallB3dJobClasses(&m_classes); }
    void TearDown() override { ioInstallB3dJobClasses(m_previous); }

    // Calls with the default name share one path, so a second design takes the place of the first.
    // That works while an earlier reader is still alive because the reader closes its file once it
    // has read it.
    std::wstring Write(const std::vector<Node>& nodes, const char* name = "design.b3d")
    {
        const auto path = m_folder.Path() / name;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a string can't do.
        EXPECT_TRUE(WriteDesign(utWidePath(path), nodes));
        return utWidePath(path);
    }

    TestJobClasses m_classes;
    // Not owned; it is held just to be reinstalled.
    const ioB3dJobClasses* m_previous = nullptr;
    utTempFolder m_folder;
};

TEST_F(ioB3dDataReaderTest, AMachiningSetHandsOverItsReliefBoundaryToolpathsAndSide)
{
    const std::wstring path = Write(Design());
    utScopedMessageResponder boxes;
    // Starts with thickness 0, so finding 18.5 afterwards shows that CopyMaterialBlock filled the
    // caller's object.
    ioTestMaterial material;
    ioB3dDataReader reader(path, &material);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(material.m_thickness, 18.5);
    // The side comes from SideInfo(2, 0) in the design's only machining set.
    EXPECT_EQ(reader.GetMachiningSide(), 2);
    EXPECT_TRUE(reader.GetPath().empty());  // the file is closed again

    // The Take calls move ownership to the caller, which is why the toolpath count further down is
    // 0 after the three have been taken.
    auto relief = reader.TakeRelief();
    ASSERT_TRUE(relief);
    EXPECT_EQ(relief->m_columns, 4);
    // The test relief rises by 0.5 a cell, so index 5 holds 5 x 0.5 = 2.5.
    EXPECT_EQ(relief->m_heights[5], 2.5f);
    auto boundary = reader.TakeBoundary();
    ASSERT_TRUE(boundary);
    EXPECT_EQ(boundary->GetCount(), 1);
    auto toolpaths = reader.TakeToolpaths();
    ASSERT_EQ(toolpaths.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<ioTestToolpath*>(toolpaths[i].get())->m_number, 10 * static_cast<int>(i + 1));
    EXPECT_EQ(reader.GetToolpathCount(), 0u);

    // Without a material block to fill the block is not read at all.
    ioB3dDataReader noBlock(path, nullptr);
    EXPECT_FALSE(noBlock.HasFailed());
}

TEST_F(ioB3dDataReaderTest, WhatMayBeMissingOrIsNotReadLeavesTheReadSuccessful)
{
    // No machining data at all: no toolpaths, and nothing else wrong.
    auto plain = Design();
    // After these five removals just the version list and the empty application storage are left,
    // and that is still a readable design.
    Remove(plain, {}, L"MachiningData");
    Remove(plain, {}, L"ModelData");
    Remove(plain, {}, L"MaterialData");
    Remove(plain, {}, L"ClassData");
    Remove(plain, {}, L"RotaryMachiningData");
    utScopedMessageResponder boxes;
    ioB3dDataReader reader(Write(plain), nullptr);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(reader.GetToolpathCount(), 0u);
    EXPECT_FALSE(reader.GetRelief());

    // A count of 3 reads only the first set: the second one is damaged and never looked at.
    auto three = Design();
    Replace(three, {L"MachiningData"}, MachiningInfo(1, 3));
    // Set 1 does not exist in the design yet, so Replace appends it. Its stream holds version 9
    // and then -1 in place of an object; a reader that opened it could not succeed.
    Replace(three, {L"MachiningData"}, Storage(L"MachiningData_1", {Stream(L"Roughing_0", [](CArchive& ar) {
                                                   ar << int32_t{9} << int32_t{-1};
                                               })}));
    // A count of 0 is no machining data; the set then stays unread too.
    auto none = Design();
    Replace(none, {L"MachiningData"}, MachiningInfo(1, 0));
    // Only the side is required of a set.
    auto sideOnly = Design();
    // Replaces the whole set storage, which drops the relief, the boundary and the toolpaths
    // together and leaves the side alone.
    Replace(sideOnly, {L"MachiningData"}, Storage(L"MachiningData_0", {SideInfo(1, 0)}));
    // Each pair is a design and the number of toolpaths expected from it. The first keeps 3
    // because set 0 is untouched.
    const std::pair<std::vector<Node>*, size_t> cases[] = {{&three, 3}, {&none, 0}, {&sideOnly, 0}};
    for (auto [nodes, toolpaths] : cases) {
        ioB3dDataReader r(Write(*nodes), nullptr);
        EXPECT_FALSE(r.HasFailed());
        EXPECT_EQ(r.GetToolpathCount(), toolpaths);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ioB3dDataReaderTest, RefusedFilesReportOnceAndStayAsTheyWere)
{
    // One way to damage a valid design and the report it must lead to. The kind picks the message
    // string 500 + kind and the code is the number in brackets at the end. With version506 set,
    // the message with string 506 comes up before the report.
    struct Case {
        const char* what;
        std::function<void(std::vector<Node>&)> change;
        int kind, code;
        bool version506 = false;
    };
    const std::vector<Case> cases = {
        {"no version stream", [](auto& f) { Remove(f, {}, L"Version"); }, 4, 300},
        {"version list without Author",
         [](auto& f) {
             // Starts from the full list and takes one entry away, so the missing Author is the
             // only thing wrong with the file.
             auto list = VersionList();
             list->RemoveParameter(L"Author", utParamString);
             Replace(f, {}, ObjectStream(L"Version", list));
         },
         3, 200},
        {"version list of the wrong type",
         [](auto& f) {
             auto list = VersionList();
             // The integer entry has to go first; otherwise the list could still offer a ProductId
             // of the right type beside the new string.
             list->RemoveParameter(L"ProductId", utParamInt);
             list->SetString(L"ProductId", L"7");
             Replace(f, {}, ObjectStream(L"Version", list));
         },
         3, 200},
        {"relief data without its info", [](auto& f) { Remove(f, {L"ModelData", L"ReliefData"}, L"ReliefInfo"); }, 5, 600},
        {"triangle data without its info",
         [](auto& f) { Remove(f, {L"ModelData", L"TriangleModelData"}, L"TriangleModelInfo"); }, 5, 800},
        {"machining info of version 2", [](auto& f) { Replace(f, {L"MachiningData"}, MachiningInfo(2, 1)); }, 5, 1200},
        {"five machining sets", [](auto& f) { Replace(f, {L"MachiningData"}, MachiningInfo(1, 5)); }, 5, 1200},
        {"no first set", [](auto& f) { Remove(f, {L"MachiningData"}, L"MachiningData_0"); }, 5, 1200},
        {"no side", [](auto& f) { Remove(f, {L"MachiningData", L"MachiningData_0"}, L"MachiningSideInfo"); }, 5, 1200},
        {"side ending in 1", [](auto& f) { Replace(f, {L"MachiningData", L"MachiningData_0"}, SideInfo(2, 1)); }, 5, 1200},
        {"side of version 2",
         [](auto& f) { Replace(f, {L"MachiningData", L"MachiningData_0"}, SideInfo(2, 0, 2)); }, 5, 1200, true},
        {"roughing of version 2",
         [](auto& f) { Replace(f, {L"MachiningData", L"MachiningData_0"}, ObjectStream(L"Roughing_0", Toolpath(1), 2)); },
         5, 1200, true},
        {"relief of version 0",
         [](auto& f) { Replace(f, {L"MachiningData", L"MachiningData_0"}, ObjectStream(L"Relief", Relief(), 0)); }, 5,
         1200, true},
        {"roughing holding a contour group",
         [](auto& f) { Replace(f, {L"MachiningData", L"MachiningData_0"}, ObjectStream(L"Roughing_0", Boundary())); }, 5,
         1},
        {"boundary holding a relief",
         [](auto& f) { Replace(f, {L"MachiningData", L"MachiningData_0"}, ObjectStream(L"Boundary", Relief())); }, 5, 1},
        {"cut-out holding nothing",
         [](auto& f) { Replace(f, {L"MachiningData", L"MachiningData_0"}, ObjectStream(L"CutOut_0", nullptr)); }, 5, 1},
        {"finishing cut short",
         [](auto& f) {
             // A valid version 1 followed by a single byte: half of the two-byte tag that starts
             // an object record, so the archive runs out in the middle of it.
             Replace(f, {L"MachiningData", L"MachiningData_0"},
                     Stream(L"Finishing_0", [](CArchive& ar) { ar << int32_t{1} << uint8_t{0xFF}; }));
         },
         5, 1},
        {"material block of another class",
         [](auto& f) { Replace(f, {L"MaterialData"}, ObjectStream(L"MaterialBlock", Toolpath(4))); }, 5, 1},
        {"class data of another class",
         [](auto& f) { Replace(f, {L"ClassData"}, ObjectStream(L"DefaultData", VersionList())); }, 5, 1},
        {"no application data", [](auto& f) { Remove(f, {}, L"ApplicationData"); }, 5, 1800},
    };
    // The expected texts are built from the same shipped strings that are installed here, so the
    // comparison doesn't depend on what was loaded before.
    auto english = utShippedEnglishStrings();
    ASSERT_FALSE(english.empty());
    utScopedStrings strings(english);
    for (const Case& c : cases) {
        // A new design for each case, so that one case's damage does not carry over into the next.
        auto nodes = Design();
        c.change(nodes);
        const std::wstring path = Write(nodes);
        // Taken before the reader exists; the comparison at the end of the loop shows that a
        // refused file is left unchanged on disk.
        const std::string before = ReadBytes(utFsPath(path));
        utScopedMessageResponder boxes;
        ioTestMaterial material;
        ioB3dDataReader reader(path, &material);
        EXPECT_TRUE(reader.HasFailed()) << c.what;
        EXPECT_FALSE(reader.GetRelief()) << c.what;
        EXPECT_FALSE(reader.GetBoundary()) << c.what;
        EXPECT_EQ(reader.GetToolpathCount(), 0u) << c.what;
        const auto shown = boxes.Shown();
        // Fatal on a wrong count, because shown[0] and shown.back() are used below.
        ASSERT_EQ(shown.size(), c.version506 ? 2u : 1u) << c.what;
        if (c.version506) {
            EXPECT_EQ(shown[0].text, english[506]) << c.what;
        }
        // For the missing version stream, kind 4 and code 300, this is string 504, an empty line,
        // the path and then [300] on its own line.
        const std::wstring report = english[500 + static_cast<unsigned>(c.kind)] + L"\r\n\r\n" + path + L"\r\n[" +
                                    std::to_wstring(c.code) + L"]";
        EXPECT_EQ(shown.back().text, report) << c.what;
        EXPECT_EQ(ReadBytes(utFsPath(path)), before) << c.what;
    }
}

TEST_F(ioB3dDataReaderTest, FilesThatCannotBeOpenedOrHoldUnknownJobClasses)
{
    utScopedMessageResponder boxes;
    // Not a structured-storage file, and a file another reader holds exclusively.
    const auto text = m_folder.Write("notes.b3d", "plain text, not a design file");
    ioB3dDataReader notStorage(utWidePath(text), nullptr);
    EXPECT_TRUE(notStorage.HasFailed());
    const std::wstring path = Write(Design());
    {
        // Keeps the design open with exclusive sharing while the second reader tries it. The block
        // ends the hold, so the same path can be opened again for the last reader.
        utSSFile holder;
        ASSERT_TRUE(holder.Open(path, STGM_READ | STGM_SHARE_EXCLUSIVE));
        ioB3dDataReader locked(path, nullptr);
        EXPECT_TRUE(locked.HasFailed());
    }
    auto shown = boxes.Shown();
    // One box for each of the two failed opens, both with code 100: not being a storage file and
    // being locked are reported under the same code.
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown)
        EXPECT_TRUE(box.text.ends_with(L"\r\n[100]")) << box.text;

    // Without the job's classes a toolpath cannot be read as one: refused like any other class.
    boxes.Clear();
    ioInstallB3dJobClasses(nullptr);
    ioB3dDataReader unknown(path, nullptr);
    EXPECT_TRUE(unknown.HasFailed());
    shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.ends_with(L"\r\n[1]"));

    // Kinds outside 1 to 5 report as an internal error.
    EXPECT_EQ(ioB3dErrorText(6, 9, L"/x.b3d"), L"Internal Error\r\n\r\n/x.b3d\r\n[9]");
}

}  // namespace
