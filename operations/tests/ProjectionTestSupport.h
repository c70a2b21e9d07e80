// Fixtures of the builders' projection tests: a height-field model over the test job (300 x 200
// from the origin, one cell per unit) whose cell heights come from a function of the cell's centre,
// the stored moves of a toolpath, its children's included, and the check that a build stays flat
// where it must.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "components/cmMeshModel.h"
#include "toolpath/mcCompositeToolpath.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/mcToolpathManager.h"

template <typename Height>
std::unique_ptr<cmMeshModel> JobModel(Height height)
{
    auto model = std::make_unique<cmMeshModel>(300, 200, 300.0f, 200.0f);
    float* cells = model->GetValues();
    for (int row = 0; row < 200; ++row)
        for (int column = 0; column < 300; ++column)
            cells[row * 300 + column] = static_cast<float>(height(column + 0.5, row + 0.5));
    return model;
}

// The move buffer of the toolpath followed by those of its children, depth first.
inline std::vector<uint8_t> StoredMoves(const mcToolpath& toolpath)
{
    std::vector<uint8_t> bytes;
    if (const uint8_t* own = toolpath.GetMoveBuffer())
        bytes.assign(own, own + toolpath.GetMoveBufferSize());
    if (auto* composite = dynamic_cast<const mcCompositeToolpath*>(&toolpath))
        for (int i = 0; i < composite->GetChildCount(); ++i) {
            const std::vector<uint8_t> child = StoredMoves(*composite->GetChild(i));
            bytes.insert(bytes.end(), child.begin(), child.end());
        }
    return bytes;
}

// The ways a projecting build must keep its flat toolpath: the project flag without a model, a
// model without the flag, and the flag with a model that has no height anywhere.
struct FlatProjectionCases {
    struct Case {
        bool project;
        cmMeshModel* model;
    };
    std::unique_ptr<cmMeshModel> raised = JobModel([](double, double) { return 2.0; });
    std::unique_ptr<cmMeshModel> empty = JobModel([](double, double) { return cmMeshModel::NoHeight; });

    std::vector<Case> All() const { return {{true, nullptr}, {false, raised.get()}, {true, empty.get()}}; }
};

// choose(project, model) sets the build's project flag and model; build() builds into the toolpath
// manager. Every case of FlatProjectionCases must leave the manager holding toolpaths of the kind
// Flat with the very moves of the build without the flag.
template <typename Flat, typename Choose, typename Build>
void ExpectFlatWithoutProjection(Choose choose, Build build)
{
    auto stored = [] {
        std::vector<std::vector<uint8_t>> out;
        for (int i = 0; i < theToolpathManager.GetCount(); ++i) {
            mcToolpath* toolpath = theToolpathManager.GetToolpath(i);
            EXPECT_NE(dynamic_cast<Flat*>(toolpath), nullptr) << i;
            out.push_back(StoredMoves(*toolpath));
            EXPECT_FALSE(out.back().empty()) << i;
        }
        return out;
    };
    theToolpathManager.DeleteAll();
    choose(false, nullptr);
    ASSERT_NE(build(), nullptr);
    const std::vector<std::vector<uint8_t>> plain = stored();
    const FlatProjectionCases cases;
    for (const auto& k : cases.All()) {
        SCOPED_TRACE(testing::Message() << "project " << k.project << ", model " << (k.model == cases.raised.get()));
        theToolpathManager.DeleteAll();
        choose(k.project, k.model);
        ASSERT_NE(build(), nullptr);
        EXPECT_EQ(stored(), plain);
    }
}
