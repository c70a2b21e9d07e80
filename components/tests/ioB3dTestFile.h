// Design files for tests and fuzz seeds, written the way the sibling products write them: a tree
// of storages and streams, each stream one archive written by a function.
#pragma once
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/rlfDrawableRelief.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/CArchive.h"
#include "platform/COleStreamFile.h"
#include "util/utClassData.h"
#include "util/utParameterList.h"
#include "util/utSSFile.h"

namespace b3d_test_file {

// A design file as a tree of storages and streams; a stream's archive is written by a function.
using Writer = std::function<void(CArchive&)>;
struct Node {
    std::wstring name;
    bool storage = false;
    Writer write;
    std::vector<Node> children;
};

inline Node Stream(const wchar_t* name, Writer write) { return {name, false, std::move(write), {}}; }
inline Node Storage(const wchar_t* name, std::vector<Node> children) { return {name, true, {}, std::move(children)}; }

// A stream holding a version and then one object.
inline Node ObjectStream(const wchar_t* name, std::shared_ptr<CObject> obj, int32_t version = 1)
{
    return Stream(name, [obj, version](CArchive& ar) { ar << version << static_cast<const CObject*>(obj.get()); });
}

inline std::shared_ptr<CObject> Relief()
{
    auto r = std::make_shared<rlfDrawableRelief>(4, 3, 8.0f, 6.0f);
    for (size_t i = 0; i < r->m_heights.size(); ++i)
        r->m_heights[i] = 0.5f * static_cast<float>(i);
    return r;
}

inline std::shared_ptr<CObject> Boundary()
{
    auto g = std::make_shared<vdContourGroup>();
    auto* c = new vdContour(1, 0.001);
    c->MoveTo(gePoint3(0, 0, 0));
    c->LineTo(gePoint3(8, 0, 0));
    c->LineTo(gePoint3(8, 6, 0));
    c->LineTo(gePoint3(0, 0, 0));
    g->AddContour(c);
    return g;
}

inline std::shared_ptr<utParameterList> VersionList()
{
    auto list = std::make_shared<utParameterList>();
    list->SetInt(L"ParametersVersion", 1);
    list->SetString(L"ProgramName", L"Designer");
    list->SetString(L"ProgramVersion", L"2.5");
    list->SetString(L"BuildDate", L"2009-03-01");
    list->SetString(L"Author", L"someone");
    list->SetInt(L"ProductId", 7);
    list->SetInt(L"MajorVersion", 2);
    list->SetInt(L"MinorVersion", 5);
    return list;
}

inline Node SideInfo(int32_t side, int32_t last, int32_t version = 1)
{
    return Stream(L"MachiningSideInfo", [=](CArchive& ar) {
        ar << version << std::wstring(L"Top") << int32_t{3} << side << last;
    });
}

inline Node MachiningInfo(int32_t version, int32_t count)
{
    return Stream(L"MachiningDataInfo", [=](CArchive& ar) { ar << version << count; });
}

inline std::vector<Node> SetStreams(std::shared_ptr<CObject> roughing, std::shared_ptr<CObject> finishing,
                                    std::shared_ptr<CObject> cutOut)
{
    std::vector<Node> set = {ObjectStream(L"Relief", Relief()), ObjectStream(L"Boundary", Boundary())};
    if (roughing)
        set.push_back(ObjectStream(L"Roughing_0", roughing));
    if (finishing)
        set.push_back(ObjectStream(L"Finishing_0", finishing));
    if (cutOut)
        set.push_back(ObjectStream(L"CutOut_0", cutOut));
    set.push_back(SideInfo(2, 0));
    return set;
}

// A valid file: version list, material block, a relief and triangle model record, one machining
// set with a relief, a boundary, the roughing, finishing and cut-out toolpaths (each left out
// when none) and its side, class data and the application storage.
inline std::vector<Node> Design(std::shared_ptr<CObject> material, std::shared_ptr<CObject> roughing,
                                std::shared_ptr<CObject> finishing, std::shared_ptr<CObject> cutOut)
{
    auto classData = std::make_shared<utClassData>();
    classData->AddNode(L"Defaults", new utParameterList(*VersionList()));
    return {
        ObjectStream(L"Version", VersionList(), 3),
        Storage(L"MaterialData", {ObjectStream(L"MaterialBlock", material)}),
        Storage(L"ModelData",
                {Storage(L"ReliefData", {Stream(L"ReliefInfo", [](CArchive& ar) { ar << int32_t{1} << int32_t{2} << uint8_t{1}; })}),
                 Storage(L"TriangleModelData", {Stream(L"TriangleModelInfo", [](CArchive& ar) { ar << int32_t{1} << int32_t{0}; })})}),
        Storage(L"MachiningData",
                {MachiningInfo(1, 1),
                 Storage(L"MachiningData_0", SetStreams(roughing, finishing, cutOut))}),
        Storage(L"RotaryMachiningData",
                {Stream(L"RotaryMachiningDataInfo", [](CArchive& ar) { ar << int32_t{1} << int32_t{0}; })}),
        Storage(L"ClassData", {ObjectStream(L"DefaultData", classData)}),
        Storage(L"ApplicationData", {}),
    };
}

// The node at a path of names; fails the test when it is missing.
inline std::vector<Node>& Children(std::vector<Node>& root, std::initializer_list<const wchar_t*> storages)
{
    std::vector<Node>* level = &root;
    for (const wchar_t* name : storages) {
        auto it = std::find_if(level->begin(), level->end(), [&](const Node& n) { return n.name == name; });
        if (it == level->end())
            throw std::runtime_error("no such storage in the design");
        level = &it->children;
    }
    return *level;
}

inline void Replace(std::vector<Node>& root, std::initializer_list<const wchar_t*> storages, Node node)
{
    auto& level = Children(root, storages);
    for (Node& n : level)
        if (n.name == node.name) {
            n = std::move(node);
            return;
        }
    level.push_back(std::move(node));
}

inline void Remove(std::vector<Node>& root, std::initializer_list<const wchar_t*> storages, const wchar_t* name)
{
    auto& level = Children(root, storages);
    std::erase_if(level, [&](const Node& n) { return n.name == name; });
}

inline bool WriteNodes(utSSFile& file, const std::vector<Node>& nodes)
{
    for (const Node& n : nodes) {
        if (n.storage) {
            if (!file.CreateStorage(n.name, true) || !WriteNodes(file, n.children) || !file.CloseStorage())
                return false;
            continue;
        }
        COleStreamFile stream;
        if (!file.CreateStream(n.name, stream, CFile::modeCreate | CFile::modeWrite))
            return false;
        CArchive ar(&stream, CArchive::store);
        n.write(ar);
        ar.Close();
        stream.Close();
    }
    return true;
}

// Writes the file whole; false when it could not be written.
inline bool WriteDesign(const std::wstring& path, const std::vector<Node>& nodes)
{
    utSSFile file;
    return file.Create(path) && WriteNodes(file, nodes) && file.Close();
}

}  // namespace b3d_test_file
