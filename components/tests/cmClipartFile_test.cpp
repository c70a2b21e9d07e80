/*
 * Checks how the bytes of a clipart file become a component and enter a tree. A reader takes the
 * records and builds a data object that holds masters and one top node. Inserting it moves the
 * masters into the tree first and then hands over the node. Instances refer to their master by
 * GUID and the data counts those uses, so the tests follow GUIDs, use counts and ownership from
 * records to tree, along with the units scale.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "components/cmClipartData.h"
#include "components/cmClipartFile.h"
#include "components/cmDistortedInstanceNode.h"
#include "components/cmGroupNode.h"
#include "components/cmInstanceNode.h"
#include "components/cmModelNode.h"
#include "components/cmModelTree.h"
#include "components/tests/cmClipartTestFile.h"
#include "util/utFilePaths.h"

using namespace cmClipartTest;

namespace {
// Gives null when the reader refuses the bytes and also when BuildClipartData gives null, so a
// check for null doesn't tell the two apart. The reader and stream are gone on return, so the data
// has to stand without them.
std::unique_ptr<cmClipartData> Build(const Bytes& bytes)
{
    cmClipartFile file;
    tfMemoryStream stream(bytes);
    if (!file.Read(&stream))
        return nullptr;
    return file.BuildClipartData();
}

// Inserts the data as the program does: masters merged, the top node at the root's tail.
cmObjectNode* Insert(cmModelTree& tree, cmClipartData& data)
{
    // Masters go first because the node refers to them by GUID. TakeTopNode then passes the node
    // to the caller, who passes it on to the tree.
    EXPECT_TRUE(data.MoveMastersInto(tree));
    cmObjectNode* node = data.TakeTopNode();
    EXPECT_NE(node, nullptr);
    EXPECT_TRUE(tree.AddNode(node, true));
    node->UpdateBounds();
    tree.UpdateBounds();
    return node;
}
}  // namespace

TEST(cmClipartFile, AGroupOfTwoInstancesComesWithFreshGuidsOverItsMaster)
{
    const TwoPartFile f;
    // Records the program passes over change nothing, wherever they lie after the identifier.
    const Bytes extras = Join({Written(tfTimeRecord()), Written(tfVersionInfoRecord(1, 2)),
                               Written(tfAppNameRecord(L"Zentu")), Written(tfThumbnailRecord({9, 9})),
                               Written(tfCategoryRecord(L"Leaves")), Written(tfContourRecord(SquareEnvelope(), true))});
    const Bytes file = f.File();
    const Bytes withExtras = Join({Identifier(), extras, Units(1), Master(f.master), extras,
                                   Instance(f.a, f.master, L"A"), Instance(f.b, f.master, L"B"), extras,
                                   Group(f.group, {f.a, f.b}), extras});
    for (const Bytes& bytes : {file, withExtras}) {
        auto data = Build(bytes);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->IsInMillimetres());
        ASSERT_EQ(data->GetNodes().size(), 1u);
        auto* group = dynamic_cast<cmGroupNode*>(data->GetNodes()[0]);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetName(), L"Group");
        // Nodes get new GUIDs while the master keeps the one in the file. That lets the same file
        // be inserted again, with distinct nodes over one shared master.
        EXPECT_FALSE(group->GetGuid() == f.group);
        ASSERT_EQ(group->GetChildCount(), 2);
        std::vector<std::wstring> names;
        for (cmObjectNode* child : group->GetChildren()) {
            auto* instance = dynamic_cast<cmInstanceNode*>(child);
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(instance->GetMasterId(), f.master);
            EXPECT_FALSE(instance->GetGuid() == f.a || instance->GetGuid() == f.b);
            EXPECT_EQ(instance->GetParent(), group);
            names.push_back(instance->GetName());
        }
        EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"B"}));
        ASSERT_EQ(data->GetMasters().size(), 1u);
        EXPECT_EQ(data->GetMasters()[0].master->GetGuid(), f.master);
        EXPECT_EQ(data->GetMasters()[0].useCount, 2);
    }
}

TEST(cmClipartFile, FilesBreakingTheOrderOrReferenceRulesGiveNothing)
{
    const GUID m = NewGuid(), a = NewGuid(), b = NewGuid(), g1 = NewGuid(), g2 = NewGuid(), d = NewGuid();
    const Bytes id = Identifier();
    // In a valid file an instance follows its master, and exactly one node is left that no group
    // names. The name of a case appears in its failure message.
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"an instance before its master", Join({id, Instance(a, m), Master(m)})},
        {"two groups naming one child", Join({id, Master(m), Instance(a, m), Group(g1, {a}), Group(g2, {a})})},
        {"two top-level nodes", Join({id, Master(m), Instance(a, m), Instance(b, m)})},
        {"two top-level groups", Join({id, Master(m), Instance(a, m), Instance(b, m), Group(g1, {a}), Group(g2, {b})})},
        {"no master", Join({id, Group(g1, {})})},
        {"no node", Join({id, Master(m)})},
        {"the same master twice", Join({id, Master(m), Master(m), Instance(a, m)})},
        {"the same node twice", Join({id, Master(m), Instance(a, m), Instance(a, m), Group(g1, {a})})},
        {"a group naming a missing child", Join({id, Master(m), Instance(a, m), Group(g1, {a, b})})},
        {"a distorted instance of cell size 0", Join({id, Master(m), Distorted(d, m, 0.0)})},
        {"only the identifier", id},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Build(c.file), nullptr) << c.name;

    // A distorted instance with a cell size makes a valid component on its own.
    auto data = Build(Join({id, Master(m), Distorted(d, m, 0.5)}));
    ASSERT_NE(data, nullptr);
    auto* distorted = dynamic_cast<cmDistortedInstanceNode*>(data->GetNodes()[0]);
    ASSERT_NE(distorted, nullptr);
    EXPECT_FALSE(distorted->IsInvalid());
    EXPECT_DOUBLE_EQ(distorted->GetCellSize(), 0.5);
    EXPECT_FALSE(data->IsInMillimetres()) << "no units record: inches";
}

TEST(cmClipartFile, OpenReadsOnlyWholeFilesThatStartWithTheIdentifier)
{
    const auto dir = std::filesystem::temp_directory_path() / "cmClipartFile_test";
    std::filesystem::create_directories(dir);
    const auto write = [&](const char* name, const Bytes& bytes) {
        const auto path = dir / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned and opened.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return utWidePath(path);
    };
    const Bytes good = TwoPartFile().File();
    cmClipartFile file;
    ASSERT_TRUE(file.Open(write("good.3DCLIP", good)));
    // The refusal leaves the records of the first Open in place, and the component can still be
    // built from them.
    EXPECT_FALSE(file.Open(write("again.3DCLIP", good))) << "records are held already";
    EXPECT_NE(file.BuildClipartData(), nullptr);

    // Each bad file gets a new reader, since one that already holds records refuses to open
    // another and would hide the reason tested here.
    EXPECT_FALSE(cmClipartFile().Open(write("units-first.3DCLIP", Join({Units(1), good}))));
    EXPECT_FALSE(cmClipartFile().Open(write("cut.3DCLIP", Bytes(good.begin(), good.end() - 3))));
    EXPECT_FALSE(cmClipartFile().Open(utWidePath(dir / "missing.3DCLIP")));
    std::filesystem::remove_all(dir);
}

TEST(cmClipartFile, InsertingTheSameFileTwiceSharesTheMaster)
{
    // One set of GUIDs serves both builds, so the second insertion meets a master that is already
    // in the tree.
    const TwoPartFile f;
    cmModelTree tree;
    auto first = Build(f.File());
    auto second = Build(f.File());
    ASSERT_TRUE(first && second);
    cmObjectNode* one = Insert(tree, *first);
    cmObjectNode* two = Insert(tree, *second);
    EXPECT_FALSE(one->GetGuid() == two->GetGuid());
    ASSERT_EQ(tree.GetMasters().size(), 1u);
    EXPECT_EQ(tree.FindMasterEntry(f.master)->m_useCount, 4);
    EXPECT_TRUE(tree.CheckMasterUseCounts());
    // Insertion takes the contents out of the data, leaving the tree as their holder.
    EXPECT_TRUE(first->GetNodes().empty() && first->GetMasters().empty());

    // Each copy adds the master's heights: two instances in a group, two groups.
    cmMeshModel grid(6, 4, 6, 4);
    ASSERT_TRUE(tree.RenderInto(&grid, nullptr, nullptr, false, nullptr));
    // Ramp cell (3, 2) holds 2.3, and the four instances add up to 9.2.
    EXPECT_FLOAT_EQ(grid.Height(3, 2), 4 * 2.3f);

    // Deleting one leaves the master to the other.
    delete tree.RemoveNode(one->GetGuid());
    EXPECT_EQ(tree.GetMasters().size(), 1u);
}

TEST(cmClipartFile, AnInchFileComesIntoAMillimetreJobScaledBy25_4)
{
    const GUID m = NewGuid(), a = NewGuid();
    auto inches = Build(Join({Identifier(), Master(m), Instance(a, m)}));
    ASSERT_NE(inches, nullptr);
    EXPECT_FALSE(inches->IsInMillimetres());
    EXPECT_DOUBLE_EQ(inches->GetScaleInto(true), 25.4);
    EXPECT_DOUBLE_EQ(inches->GetScaleInto(false), 1.0);
    auto millimetres = Build(Join({Identifier(), Master(m), Instance(a, m), Units(1)}));
    ASSERT_NE(millimetres, nullptr);
    // The factor is this rounded constant: 1 / 25.4 differs from it by more than EXPECT_DOUBLE_EQ
    // lets pass.
    EXPECT_DOUBLE_EQ(millimetres->GetScaleInto(false), 0.03937007874);
    EXPECT_DOUBLE_EQ(millimetres->GetScaleInto(true), 1.0);

    cmModelTree tree;
    cmObjectNode* node = Insert(tree, *inches);
    // The data still knows its units after its nodes and masters have moved to the tree. The 6 x 4
    // ramp grows to 152.4 x 101.6.
    const double scale = inches->GetScaleInto(true);
    node->Transform(geMatrix3::Scaling({scale, scale}), true);
    EXPECT_NEAR(node->GetBounds().GetWidth(), 6 * 25.4, 1e-6);
    EXPECT_NEAR(node->GetBounds().GetHeight(), 4 * 25.4, 1e-6);
}

TEST(cmClipartData, HoldsEachNodeAndMasterOnce)
{
    cmClipartData data;
    auto* node = new cmInstanceNode();
    EXPECT_TRUE(data.AddNode(node));
    EXPECT_FALSE(data.AddNode(node));
    EXPECT_FALSE(data.AddNode(nullptr));
    auto* twin = new cmInstanceNode();
    // A different object with the same GUID, so the refusal rests on the GUID and not on the
    // pointer.
    twin->cmObjectNodeProperties::SetGuid(node->GetGuid());
    EXPECT_FALSE(data.AddNode(twin));
    // A refused node stays with the caller, who has to delete it.
    delete twin;
    // A node without a master doesn't make a complete component yet.
    EXPECT_TRUE(data.IsIncomplete());

    auto* master = new cmModelNode(Ramp(2, 2), cmCombineAdd, L"M");
    EXPECT_TRUE(data.AddMaster(master, 3));
    EXPECT_FALSE(data.AddMaster(master, 1));
    EXPECT_FALSE(data.IsIncomplete());
    EXPECT_TRUE(data.UseMaster(master->GetGuid(), false));
    EXPECT_TRUE(data.UseMaster(master->GetGuid(), true));
    // The first AddMaster set 3. The refused second one adds nothing, UseMaster with false finds
    // the master without counting, and with true it adds one, which makes 4.
    EXPECT_EQ(data.GetMasters()[0].useCount, 4);
    EXPECT_FALSE(data.UseMaster(NewGuid(), true));

    EXPECT_EQ(data.TakeNode(NewGuid()), nullptr);
    // TakeNode passes ownership out, hence the unique_ptr. The unknown GUID before it gave null
    // and left the node in place.
    std::unique_ptr<cmObjectNode> taken(data.TakeNode(node->GetGuid()));
    EXPECT_EQ(taken.get(), node);
    EXPECT_TRUE(data.GetNodes().empty());
}
