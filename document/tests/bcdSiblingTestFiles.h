// Single 3D model files (".b3m") and photo-carving files (".qlt") for tests and fuzz seeds, laid
// out the way the sibling products write them: a tree of storages and streams, each stream one
// archive. Each part can be left out or replaced to make the file a test needs.
#pragma once
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "components/rlfDrawableRelief.h"
#include "components/tests/ioB3dTestFile.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "tools/mcMaterialBlock.h"
#include "toolpath/mcToolpath.h"
#include "toolpath/tests/MoveTestSupport.h"
#include "tools/mcVBitTool.h"
#include "tools/tests/mcToolTestKit.h"

namespace sibling_test_file {
using b3d_test_file::Node;
using b3d_test_file::Storage;
using b3d_test_file::Stream;
using Bytes = std::vector<uint8_t>;

// The relief of a model file: one 16-bit value per cell, row after row (0 no height, v the base
// plus range x (v - 1) / 65000).
struct PackedRelief {
    int columns = 3;
    int rows = 2;
    float base = 1.0f;
    float range = 2.0f;
    std::vector<uint16_t> values{0, 1, 65001, 32501, 1, 0};
};

// The inflated bytes: base, range, values.
inline Bytes Unpacked(const PackedRelief& relief)
{
    Bytes raw(8 + 2 * relief.values.size());
    std::memcpy(raw.data(), &relief.base, 4);
    std::memcpy(raw.data() + 4, &relief.range, 4);
    for (size_t i = 0; i < relief.values.size(); ++i) {
        raw[8 + 2 * i] = static_cast<uint8_t>(relief.values[i] & 0xFF);
        raw[9 + 2 * i] = static_cast<uint8_t>(relief.values[i] >> 8);
    }
    return raw;
}

// zlib's block of the bytes, each byte then combined with the key (0: as zlib wrote it).
inline Bytes Packed(const Bytes& raw, uint8_t key)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    if (compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return {};
    packed.resize(size);
    for (uint8_t& b : packed)
        b = static_cast<uint8_t>(b ^ key);
    return packed;
}

inline std::shared_ptr<mcMaterialBlock> Material(bool metric, double thickness, int zOrigin, double width = 100,
                                                 double height = 50)
{
    auto block = std::make_shared<mcMaterialBlock>();
    block->Define(metric, width, height, thickness, mcMaterialBlock::XYBottomLeft, gePoint2(0, 0), zOrigin);
    return block;
}

inline std::shared_ptr<vdContourGroup> Rectangle(double x0, double y0, double x1, double y1)
{
    auto group = std::make_shared<vdContourGroup>();
    auto* c = new vdContour(0.001);
    c->AddLine(gePoint2(x0, y0), gePoint2(x1, y0));
    c->LineTo(gePoint2(x1, y1));
    c->LineTo(gePoint2(x0, y1));
    c->LineTo(gePoint2(x0, y0));
    group->AddContour(c);
    return group;
}

// A toolpath named name with one feed move from (x0, y0, z) to (x1, y1, z).
inline std::shared_ptr<mcToolpath> Toolpath(const std::wstring& name, float x0, float y0, float x1, float y1, float z)
{
    auto toolpath = std::make_shared<mcToolpath>(name, nullptr, mcToolpathPosData(), nullptr);
    toolpath->SetMoveBuffer(move_test::Buffer(
        {{mcMoveTypeFeed, {x0, y0, z, 0}, {x1, y1, z, 0}}, {mcMoveToolpathEnd, {x1, y1, z, 0}, {x1, y1, z, 0}}}));
    return toolpath;
}

// A V-bit carving as a photo-carving file holds one: down at (x0, y0), along to (x1, y1) depth deep.
inline std::shared_ptr<mcToolpath> Carving(float x0, float y0, float x1, float y1, float depth)
{
    mcToolpathPosData pos;
    pos.m_homeX = 0, pos.m_homeY = 0, pos.m_homeZ = 30;
    auto toolpath = std::make_shared<mcToolpath>(L"Engrave", new mcVBitTool(90.0, tool_kit::Data(true, 12)), pos, nullptr);
    toolpath->SetMoveBuffer(move_test::Buffer({{mcMoveToolpathStart, {0, 0, 30, 0}, {0, 0, 30, 0}},
                                               {mcMoveTypeRapid, {0, 0, 30, 0}, {x0, y0, 30, 0}},
                                               {mcMoveTypePlunge, {x0, y0, 30, 0}, {x0, y0, -depth, 0}},
                                               {mcMoveTypeFeed, {x0, y0, -depth, 0}, {x1, y1, -depth, 0}},
                                               {mcMoveTypeRetract, {x1, y1, -depth, 0}, {x1, y1, 30, 0}},
                                               {mcMoveToolpathEnd, {0, 0, 30, 0}, {0, 0, 30, 0}}}));
    return toolpath;
}

// What a model file holds; an empty pointer or a cleared flag leaves the part out.
struct ModelFile {
    std::shared_ptr<mcMaterialBlock> material = Material(true, 20, mcMaterialBlock::ZSurface);
    int32_t positionVersion = 1;
    int32_t versionVersion = 1;
    int32_t reliefEncoding = 1;  // 0: packed bytes scrambled, origin at the centre
    int32_t units = 0;           // 0 or less millimetres
    float width = 30.0f;
    float height = 20.0f;
    float x = 10.0f;
    float y = 5.0f;
    float z = 0.0f;
    PackedRelief relief;
    bool hasRelief = true;
    Bytes packed;  // when empty, the relief packed with the key
    uint8_t key = 0;
    std::shared_ptr<vdContourGroup> boundary = Rectangle(10, 5, 40, 25);
    int32_t vectorVersion = 1;
    bool hasToolpaths = true;
    std::vector<std::shared_ptr<mcToolpath>> toolpaths{Toolpath(L"Profile 1", 10, 5, 40, 25, -1)};
};

inline std::vector<Node> ModelNodes(const ModelFile& f)
{
    std::vector<Node> nodes;
    nodes.push_back(Storage(L"PositionData", {Stream(L"Position", [f](CArchive& ar) {
                                ar << f.positionVersion;
                                f.material->Serialize(ar);
                                ar << uint8_t{1} << 0.5;
                            })}));
    nodes.push_back(Storage(L"VersionData", {Stream(L"Version", [f](CArchive& ar) {
                                ar << f.versionVersion << std::wstring(L"Designer") << int32_t{2} << int32_t{5}
                                   << std::wstring(L"a") << std::wstring(L"b") << uint8_t{0} << f.reliefEncoding
                                   << int32_t{0} << int32_t{0} << int32_t{f.relief.columns} << int32_t{f.relief.rows}
                                   << f.units << f.width << f.height << f.x << f.y << f.z;
                            })}));
    if (f.hasRelief) {
        const Bytes packed = f.packed.empty() ? Packed(Unpacked(f.relief), f.key) : f.packed;
        nodes.push_back(Storage(L"ReliefData", {Stream(L"ViewData", [packed](CArchive& ar) {
                                    ar << static_cast<int32_t>(packed.size());
                                    ar.Write(packed.data(), packed.size());
                                })}));
    }
    if (f.boundary)
        nodes.push_back(Storage(L"VectorData", {Stream(L"Boundary", [f](CArchive& ar) {
                                    ar << f.vectorVersion << static_cast<const CObject*>(f.boundary.get());
                                })}));
    if (f.hasToolpaths)
        nodes.push_back(Storage(L"ToolpathData", {Stream(L"Toolpath", [f](CArchive& ar) {
                                    ar << static_cast<int32_t>(f.toolpaths.size());
                                    for (const auto& toolpath : f.toolpaths)
                                        ar << static_cast<const CObject*>(toolpath.get());
                                })}));
    return nodes;
}

// What a photo-carving file holds.
struct PhotoFile {
    std::shared_ptr<mcMaterialBlock> material = Material(true, 20, mcMaterialBlock::ZSurface, 40, 20);
    std::shared_ptr<rlfDrawableRelief> relief;
    int32_t imageCode = 4;  // PNG
    Bytes image;            // the encoded picture
    bool hasToolpaths = true;
    std::shared_ptr<mcToolpath> toolpath = Carving(5, 5, 30, 15, 1);
};

inline std::vector<Node> PhotoNodes(const PhotoFile& f)
{
    auto empty = [](CArchive& ar) { ar << int32_t{1}; };
    std::vector<Node> nodes;
    nodes.push_back(Storage(L"QuillitraneData",
                            {Stream(L"Data", empty), Stream(L"MaterialSize", [f](CArchive& ar) { f.material->Serialize(ar); }),
                             Stream(L"Simulation", empty), Stream(L"ToolpathParameters", empty), Stream(L"Tools", empty)}));
    nodes.push_back(Storage(L"ReliefData", {Stream(L"ImageRelief", [f](CArchive& ar) {
                                ar << static_cast<const CObject*>(f.relief.get());
                            })}));
    nodes.push_back(Storage(L"ImageData", {Stream(L"Image", [f](CArchive& ar) {
                                ar << f.imageCode << static_cast<int32_t>(f.image.size());
                                ar.Write(f.image.data(), f.image.size());
                            })}));
    if (f.hasToolpaths)
        nodes.push_back(Storage(L"ToolpathData", {Stream(L"Toolpath", [f](CArchive& ar) {
                                    ar << int32_t{0} << static_cast<const CObject*>(f.toolpath.get());
                                })}));
    return nodes;
}

}  // namespace sibling_test_file
