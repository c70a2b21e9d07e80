/*
 * Tests the tri classes in two respects: the bytes they store through an archive and the calls
 * they make on a graphics view. The helpers store an object, strip or rebuild the class record
 * around its body and load it again, so a test can edit a body by hand and see which values or
 * which error come back. Square and Model supply known geometry, which lets box limits, triangle
 * counts and arrow corners be worked out beforehand. Drawing goes to a recording view that keeps
 * calls as text and shapes as data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/triIndexedTriMesh.h"
#include "components/triMC_HintList.h"
#include "components/triMC_SideData.h"
#include "components/triMC_SideDataArray.h"
#include "components/triMachiningDepths.h"
#include "components/triModel.h"
#include "components/triModelMargins.h"
#include "components/triModelTab.h"
#include "components/triModelTabList.h"
#include "components/triVertexArray.h"
#include "geometry/b3dRecordingView.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/tests/ArchiveBytes.h"

namespace {

using namespace archive_bytes;

// Storing through a pointer makes the archive put a class record ahead of the object's own data.
// Body and WithRecord depend on that framing.
Bytes StoreObject(const CObject* obj)
{
    return archive_bytes::Store([&](CArchive& ar) { ar << obj; });
}

// ReadObject hands over a new object, which the unique_ptr takes at once. Exceptions raised while
// reading pass through to the caller; ReadError turns the expected ones into text.
std::unique_ptr<CObject> LoadObject(const Bytes& bytes, const CRuntimeClass* cls)
{
    std::unique_ptr<CObject> out;
    archive_bytes::Load(bytes, [&](CArchive& ar) { out.reset(ar.ReadObject(cls)); });
    return out;
}

// The bytes after the class record (0xFFFF, schema 1, name length, name).
Bytes Body(const CObject* obj)
{
    const Bytes all = StoreObject(obj);
    // Marker, schema and name length take two bytes each, and the name follows without a
    // terminator. For triModel the body therefore starts at 6 + 8 = 14.
    const size_t header = 6 + std::string(obj->GetRuntimeClass()->m_lpszClassName).size();
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 4), (Bytes{0xFF, 0xFF, 1, 0}));
    return Bytes(all.begin() + static_cast<long>(header), all.end());
}

// A class record for the name followed by the body, as an archive holds one new object.
Bytes WithRecord(const char* name, const Bytes& body)
{
    const uint16_t length = static_cast<uint16_t>(std::strlen(name));
    return Cat({Bytes{0xFF, 0xFF, 1, 0, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)}, Ascii(name),
                body});
}

// Tells refusals apart: a PersistError gives its own text, an archive exception gives "archive",
// and an empty string means that neither was thrown.
std::wstring ReadError(const Bytes& bytes, const CRuntimeClass* cls)
{
    try {
        LoadObject(bytes, cls);
    } catch (const PersistError& e) {
        return e.Text();
    } catch (const CArchiveException&) {
        return L"archive";
    }
    return L"";
}

// A unit square of two triangles at height z, its vertices offset by shift.
std::unique_ptr<triIndexedTriMesh> Square(const wchar_t* name, float z, float shift = 0)
{
    auto mesh = std::make_unique<triIndexedTriMesh>();
    mesh->SetName(name);
    std::vector<triVertexArray::Vertex> v = {
        {shift, shift, z}, {shift + 1, shift, z}, {shift + 1, shift + 1, z}, {shift, shift + 1, z}};
    // The two triangles share the diagonal from corner 0 to corner 2, and both normals point along
    // +z.
    triIndexedTriMesh::Triangle a{{0, 1, 2}, {0, 0, 1}}, b{{0, 2, 3}, {0, 0, 1}};
    mesh->SetGeometry(std::make_unique<triVertexArray>(v), {a, b});
    return mesh;
}

// The meshes lie apart: "top" covers 0 to 1 in x and y at z = 2, "step" covers 3 to 4 at z = 5.
// The box and arrow tests rely on the joint span of 0 to 4, and on there being four triangles.
std::unique_ptr<triModel> Model()
{
    auto model = std::make_unique<triModel>();
    model->SetName(L"Lid");
    model->AddMesh(Square(L"top", 2));
    model->AddMesh(Square(L"step", 5, 3));
    return model;
}

TEST(triClasses, TheStoredFormsArePinnedByteForByte)
{
    triVertexArray vertices({{1.5f, -2, 0.25f}});
    EXPECT_EQ(Body(&vertices), Cat({Le32(1), Le32(1), F32(1.5f), F32(-2), F32(0.25f)}));

    auto mesh = Square(L"ab", 0);
    const Bytes meshBody = Body(mesh.get());
    // Version, the name (a narrow string of 2), the vertex array as an object, then the triangles.
    const Bytes wideName = {0xFF, 0xFE, 0xFF, 2, 'a', 0, 'b', 0};
    // FF FE FF announces a string of two-byte characters; the length 2 counts characters, not
    // bytes.
    const Bytes head = Cat({Le32(1), wideName});
    ASSERT_GE(meshBody.size(), head.size());
    EXPECT_EQ(Bytes(meshBody.begin(), meshBody.begin() + static_cast<long>(head.size())), head);
    const Bytes firstTriangle = Cat({Le32(2), Le32(0), Le32(1), Le32(2), F32(0), F32(0), F32(1)});
    // A triangle takes 24 bytes: three indices and three floats of its normal. The 4-byte count
    // and two triangles make up the last 52 bytes, and stopping 24 before the end leaves the count
    // and the first triangle.
    EXPECT_EQ(Bytes(meshBody.end() - 48 - 4, meshBody.end() - 24), firstTriangle);

    triModel empty;
    geMatrix4 identity = geMatrix4::Identity();
    Bytes matrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            matrix = Cat({matrix, F64(identity[r][c])});
    const Bytes noName = {0xFF, 0xFE, 0xFF, 0};
    // The last five bytes, a 32-bit value and a flag, are the ones a version-1 model lacks; the
    // test of older versions cuts exactly these off.
    EXPECT_EQ(Body(&empty), Cat({Le32(2), noName, Le32(0xC8A93C), matrix, Bytes{0}, Le32(0), Le32(0), Bytes{0}}));

    triModelMargins margins;
    Bytes six;
    for (int i = 0; i < 6; ++i)
        six = Cat({six, F64(0)});
    // The final flag byte came with version 2. It is 0 in a new object, which matters below, where
    // a version-1 body must read it as true.
    EXPECT_EQ(Body(&margins), Cat({Le32(2), six, Bytes{1}, F64(0), Bytes{0}, Bytes{0}}));
    triMachiningDepths depths;
    EXPECT_EQ(Body(&depths), Cat({Le32(2), Le32(0), six, Bytes{1}}));

    triMC_SideData side;
    side.AddHint(3, 0.5);
    // Hints (version, count, kind, value), the parameter block (version 1, empty list), then
    // version 2, the side, two values.
    const Bytes sideBody = Body(&side);
    // 4 bytes of version, 4 of count, 4 of kind and 8 of value make the 20 compared here.
    EXPECT_EQ(Bytes(sideBody.begin(), sideBody.begin() + 20), Cat({Le32(1), Le32(1), Le32(3), F64(0.5)}));
    // The tail is 4 + 4 + 8 + 8 = 24 bytes, and a new object's side is stored as 0xFFFFFFFF. Later
    // tests find the version by counting back from the end, because the hints and parameters
    // before it vary in size.
    EXPECT_EQ(Bytes(sideBody.end() - 24, sideBody.end()), Cat({Le32(2), Le32(0xFFFFFFFF), F64(0), F64(0)}));
}

TEST(triClasses, EveryClassWrittenReadAndWrittenAgainIsTheSame)
{
    auto model = Model();
    model->SetColour(0x102030);
    model->SetShowAxes(true);
    model->SetOutlineMode(true);
    model->SetOutlineColour(0x00FF00);
    geMatrix4 moved = geMatrix4::Translation({10, -4, 2});
    model->SetTransform(moved);

    auto tab = std::make_unique<triModelTab>();
    tab->SetModel(Model());
    tab->SetPoints({1, 2, 3}, {4, 5, 6});
    tab->SetValues(0.5, 7.25, 9);
    tab->SetDrawAsBox(true);
    triModelTabList tabs;
    tabs.AddTab(std::move(tab));
    // A tab without a model must survive the round trip too.
    tabs.AddTab(std::make_unique<triModelTab>());

    triModelMargins margins;
    margins.m_values = {1, 2, 3, 4, 5, 6};
    margins.m_flag1 = false;
    margins.m_value7 = 8;
    margins.m_flag2 = true;
    margins.m_flag3 = true;
    triMachiningDepths depths;
    depths.m_value0 = 3;
    depths.m_values = {-1, -2, -3, 4, 5, 6};
    // A new object stores this flag as 1, so a reader that left it at its default would change the
    // second set of bytes.
    depths.m_flag = false;

    triMC_HintList hints;
    hints.AddHint(0, 1.5);
    hints.AddHint(4, -2);
    auto side = std::make_unique<triMC_SideData>();
    side->AddHint(2, 3.5);
    side->SetString(L"Strategy", L"Raster");
    side->m_side = 2;
    side->m_value1 = 0.25;
    side->m_value2 = 0.75;
    triMC_SideDataArray sides;
    sides.Add(std::move(side));
    sides.Add(std::make_unique<triMC_SideData>());

    // Locals own all of these but the last, which is released into the list and deleted after the
    // loop. Keep it at the end, since the delete takes objects.back().
    const std::vector<const CObject*> objects = {model.get(), &tabs,  &margins, &depths,
                                                 &hints,      &sides, Square(L"x", 1).release()};
    for (const CObject* obj : objects) {
        const Bytes first = StoreObject(obj);
        const auto back = LoadObject(first, obj->GetRuntimeClass());
        ASSERT_TRUE(back) << obj->GetRuntimeClass()->m_lpszClassName;
        // Comparing stored bytes covers nested objects as well, without needing equality operators
        // on the classes.
        EXPECT_EQ(StoreObject(back.get()), first) << obj->GetRuntimeClass()->m_lpszClassName;
    }
    delete objects.back();
}

TEST(triClasses, VersionsTheyCannotReadAreRefusedWithTheirText)
{
    struct Case {
        const CObject* obj;
        uint32_t version;
        const wchar_t* text;
    };
    triVertexArray vertices;
    triIndexedTriMesh mesh;
    triModel model;
    triModelTab tab;
    triModelTabList tabs;
    triModelMargins margins;
    triMachiningDepths depths;
    triMC_HintList hints;
    triMC_SideDataArray sides;
    const Case cases[] = {
        {&vertices, 2, L"triVertexArray::Serialize - unsupported version"},
        {&vertices, 0, L"triVertexArray::Serialize - unsupported version"},
        {&mesh, 2, L"triIndexedTriMesh::Serialize - unsupported version"},
        {&model, 3, L"triModel::Serialize - wrong version"},
        {&tab, 3, L"triModelTab::Serialize - wrong version"},
        {&tabs, 2, L"triModelTabList::Serialize - wrong version"},
        {&margins, 3, L"triModelMargins::Serialize - wrong version"},
        {&depths, 3, L"triMachiningDepths::Serialize - wrong version"},
        {&hints, 2, L"triMC_HintList::Serialize - wrong version"},
        {&sides, 2, L"triMC_SideDataArray::Serialize - wrong version"},
    };
    for (const Case& c : cases) {
        // Starts from a valid body and overwrites just the first four bytes, so the version is the
        // only thing wrong with it. This works for classes that store their version first.
        Bytes body = Body(c.obj);
        const Bytes v = Le32(c.version);
        std::copy(v.begin(), v.end(), body.begin());
        const char* name = c.obj->GetRuntimeClass()->m_lpszClassName;
        EXPECT_EQ(ReadError(WithRecord(name, body), c.obj->GetRuntimeClass()), c.text) << name;
    }
    // The side data's own version comes after its hints and parameters.
    triMC_SideData side;
    Bytes body = Body(&side);
    // The version's low byte stands 24 bytes before the end, ahead of the side and two doubles;
    // this turns 2 into 3.
    body[body.size() - 24] = 3;
    EXPECT_EQ(ReadError(WithRecord("triMC_SideData", body), RUNTIME_CLASS(triMC_SideData)),
              L"triMC_SideData::Serialize - wrong version");
}

TEST(triClasses, CountsTheStreamCannotHoldAreRefusedBeforeAllocating)
{
    // 2^30 vertices would take 12 GiB: refused at once from a 100-byte stream.
    Bytes huge = WithRecord("triVertexArray", Cat({Le32(1), Le32(1u << 30)}));
    huge.resize(100, 0);
    // The count has to be compared without 32-bit overflow: 2^30 vertices of 12 bytes are 3 *
    // 2^32, which would wrap to 0 and seem to fit.
    EXPECT_EQ(ReadError(huge, RUNTIME_CLASS(triVertexArray)), L"archive");
    EXPECT_EQ(ReadError(WithRecord("triVertexArray", Cat({Le32(1), Le32(0xFFFFFFFF)})), RUNTIME_CLASS(triVertexArray)),
              L"archive");

    // A mesh whose triangle count is negative or too large for the rest.
    const Bytes meshHead = Cat({Le32(1), Bytes{0}, Bytes{0, 0}});  // version, empty name, no vertex array
    // The three counts fail for different reasons: -1 when taken as signed, 2^29 * 24 bytes
    // wrapping to 0 in 32 bits, and 5 * 24 = 120 being just over the 100 bytes left, where 4 would
    // fit.
    for (uint32_t count : {0xFFFFFFFFu, 1u << 29, 5u}) {
        Bytes mesh = WithRecord("triIndexedTriMesh", Cat({meshHead, Le32(count)}));
        mesh.resize(mesh.size() + 100, 0);
        EXPECT_EQ(ReadError(mesh, RUNTIME_CLASS(triIndexedTriMesh)), L"archive") << count;
    }
    // Hints (12 bytes each) and side-data objects (a 2-byte tag each).
    Bytes hints = WithRecord("triMC_HintList", Cat({Le32(1), Le32(9)}));
    // Nine hints need 108 bytes and 100 are left; eight would need 96.
    hints.resize(hints.size() + 100, 0);
    EXPECT_EQ(ReadError(hints, RUNTIME_CLASS(triMC_HintList)), L"archive");
    // 51 objects need at least 102 bytes for their tags alone, so this is the smallest count that
    // 100 bytes rule out.
    Bytes sides = WithRecord("triMC_SideDataArray", Cat({Le32(1), Le32(51)}));
    sides.resize(sides.size() + 100, 0);
    EXPECT_EQ(ReadError(sides, RUNTIME_CLASS(triMC_SideDataArray)), L"archive");
}

TEST(triClasses, OlderVersionsReadWithTheirDefaults)
{
    // A version-1 model has no outline colour or mode and draws filled in its colour.
    auto model = Model();
    model->SetColour(0x3366CC);
    Bytes body = Body(model.get());
    // Cuts off the outline colour (4 bytes) and mode (1 byte), then marks the body as version 1.
    // Shortening alone would make a version-2 read run out of data.
    body.resize(body.size() - 5);
    body[0] = 1;
    auto back = LoadObject(WithRecord("triModel", body), RUNTIME_CLASS(triModel));
    auto* read = dynamic_cast<triModel*>(back.get());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->GetOutlineMode());
    EXPECT_EQ(read->GetOutlineColour(), 0u);
    EXPECT_EQ(read->GetMeshCount(), 2u);
    b3dRecordingView view;
    EXPECT_TRUE(read->Draw(&view));
    // The whole call sequence is compared, so the order counts, including the state put back after
    // the matrix is popped. The four triangles of both meshes arrive in one call.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"push matrix", "lighting on", "two-sided on", "colour material on",
                                                    "colour 3366CC/255", "triangles 4", "pop matrix", "two-sided off",
                                                    "depth off", "colour material off", "colour FFFFFF/255",
                                                    "lighting off"}));

    // Version-1 margins read their second flag as true; version-1 side data their second value as
    // the first.
    triModelMargins margins;
    Bytes m = Body(&margins);
    m.pop_back();
    m[0] = 1;
    auto readMargins = LoadObject(WithRecord("triModelMargins", m), RUNTIME_CLASS(triModelMargins));
    // A new object holds false here, as the pinned bytes show, so true can come only from reading
    // the old version.
    EXPECT_TRUE(static_cast<triModelMargins*>(readMargins.get())->m_flag3);

    triMC_SideData side;
    side.m_value1 = 2.5;
    Bytes s = Body(&side);
    s.resize(s.size() - 8);
    // With the 8 bytes of the second value gone, the tail is version, side and one double: 16
    // bytes. The version is now found there and not at 24.
    s[s.size() - 16] = 1;
    auto readSide = LoadObject(WithRecord("triMC_SideData", s), RUNTIME_CLASS(triMC_SideData));
    EXPECT_EQ(static_cast<triMC_SideData*>(readSide.get())->m_value2, 2.5);

    // A version-1 tab has no box flag and no last value.
    triModelTab tab;
    tab.SetValues(1, 2, 7);
    // Set to true beforehand, so that the false expected below shows the flag was not taken from
    // the stored tab.
    tab.SetDrawAsBox(true);
    Bytes t = Body(&tab);
    t.resize(t.size() - 5);
    t[0] = 1;
    auto readTab = LoadObject(WithRecord("triModelTab", t), RUNTIME_CLASS(triModelTab));
    EXPECT_FALSE(static_cast<triModelTab*>(readTab.get())->GetDrawAsBox());
}

TEST(triClasses, UnknownHintsAndEmptyMeshesAreDropped)
{
    // Kind 7 is dropped, but its value still has to be consumed. Otherwise the reader would lose
    // its place and the third hint would not come out as kind 4 with -1.
    const Bytes hints = WithRecord("triMC_HintList", Cat({Le32(1), Le32(3), Le32(1), F64(0.5), Le32(7), F64(9),
                                                           Le32(4), F64(-1)}));
    auto back = LoadObject(hints, RUNTIME_CLASS(triMC_HintList));
    const auto& read = static_cast<triMC_HintList*>(back.get())->GetHints();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].kind, 1);
    EXPECT_EQ(read[0].value, 0.5);
    EXPECT_EQ(read[1].kind, 4);
    EXPECT_EQ(read[1].value, -1);

    // A model archived with a mesh of no triangles between two others keeps the two.
    triModel model;
    model.AddMesh(Square(L"a", 0));
    // AddMesh refuses a mesh without triangles, so an archive containing one cannot be made by
    // storing a model. The bytes are edited by hand below for that reason.
    EXPECT_FALSE(model.AddMesh(std::make_unique<triIndexedTriMesh>()));
    EXPECT_EQ(model.GetMeshCount(), 1u);
    // Store a, b, c with b holding one marked triangle, then cut that triangle out of b's data.
    triModel three;
    three.AddMesh(Square(L"a", 0));
    auto b = std::make_unique<triIndexedTriMesh>();
    b->SetName(L"b");
    // These normal values are exact in binary and occur nowhere else in the model, so the search
    // below can find the triangle by its bytes.
    const triIndexedTriMesh::Triangle marked{{0, 0, 0}, {0.125f, 0.375f, 0.625f}};
    b->SetGeometry(std::make_unique<triVertexArray>(std::vector<triVertexArray::Vertex>{{0, 0, 0}}), {marked});
    three.AddMesh(std::move(b));
    three.AddMesh(Square(L"c", 1));
    Bytes hand = StoreObject(&three);
    const Bytes oneTriangle = Cat({Le32(1), Le32(0), Le32(0), Le32(0), F32(0.125f), F32(0.375f), F32(0.625f)});
    const auto at = std::search(hand.begin(), hand.end(), oneTriangle.begin(), oneTriangle.end());
    ASSERT_NE(at, hand.end());
    const Bytes none = Le32(0);
    // Removes the 24 triangle bytes and keeps the 4-byte count before them. The iterator returned
    // points just past that count, so end - 4 is where 1 becomes 0.
    const auto end = hand.erase(at + 4, at + static_cast<long>(oneTriangle.size()));
    std::copy(none.begin(), none.end(), end - 4);
    auto readModel = LoadObject(hand, RUNTIME_CLASS(triModel));
    auto* m = static_cast<triModel*>(readModel.get());
    ASSERT_EQ(m->GetMeshCount(), 2u);
    EXPECT_EQ(m->GetMesh(0).GetName(), L"a");
    // Reading "c" correctly also shows that the emptied mesh was consumed in full before being
    // dropped.
    EXPECT_EQ(m->GetMesh(1).GetName(), L"c");
}

TEST(triModel, TheBoxIsTheMeshesUntransformed)
{
    auto model = Model();
    const geBox3 before = model->GetBoundingBox();
    EXPECT_EQ(before.minX, 0);
    // "step" is shifted by 3 and is 1 wide, which gives 4.
    EXPECT_EQ(before.maxX, 4);
    EXPECT_EQ(before.minZ, 2);
    EXPECT_EQ(before.maxZ, 5);
    model->SetTransform(geMatrix4::Translation({100, 50, 0}));
    // Forces the box to be worked out again with the transform in place; comparing a box kept from
    // before would prove nothing.
    model->InvalidateBoundingBox();
    EXPECT_EQ(model->GetBoundingBox(), before);
    model->AddMesh(Square(L"far", -1, 10));
    // The test does not invalidate the box this time: AddMesh itself must see to it that the new
    // mesh counts. Shift 10 plus width 1 gives 11.
    EXPECT_EQ(model->GetBoundingBox().maxX, 11);
    EXPECT_EQ(model->GetBoundingBox().minZ, -1);
}

TEST(triModel, OutlineModeDrawsLinesInItsColourThenTheArrows)
{
    auto model = Model();
    model->SetOutlineMode(true);
    model->SetOutlineColour(0x00FFFF);
    model->SetShowAxes(true);
    const geMatrix4 moved = geMatrix4::Translation({7, 8, 9});
    model->SetTransform(moved);
    b3dRecordingView view;
    view.SetDepthTest(true);
    // Drops the record of the setup call above, so the list starts with what Draw does.
    view.calls.clear();
    EXPECT_TRUE(model->Draw(&view));
    ASSERT_GE(view.calls.size(), 8u);
    // Only the first eight calls are compared; the drawing of the arrows comes after them. Fill
    // mode returns before the arrows, which are filled quads.
    EXPECT_EQ(std::vector<std::string>(view.calls.begin(), view.calls.begin() + 8),
              (std::vector<std::string>{"push matrix", "depth off", "polygon lines", "colour material on",
                                        "colour 00FFFF/255", "triangles 4", "pop matrix", "polygon fill"}));
    ASSERT_EQ(view.pushedMatrices.size(), 1u);
    EXPECT_EQ(view.pushedMatrices[0], moved);
    EXPECT_EQ(view.GetMatrixDepth(), 0);
    // The triangles in model coordinates; the view's matrix places them.
    EXPECT_EQ(view.triangles[2].corners[1], gePoint3(4, 3, 5));

    // Box 0..4 by 0..4: L = 2, arrows 0.6 below and left of the corner, untransformed.
    ASSERT_EQ(view.quads.size(), 2u);
    EXPECT_EQ(view.quads[0].colour, triModel::AxisXColour);
    EXPECT_EQ(view.quads[1].colour, triModel::AxisYColour);
    // The X arrow runs from 0 to L = 2 along y = -0.6. The tolerance allows for 0.6 and 0.1 having
    // no exact binary form.
    EXPECT_NEAR(view.quads[0].corners[0].x, 0, 1e-12);
    EXPECT_NEAR(view.quads[0].corners[0].y, -0.6 - 0.1, 1e-12);  // start y, less half the shaft
    EXPECT_NEAR(view.quads[0].corners[1].x, 2 - 0.2, 1e-12);       // the neck, 0.1 L short of the tip
    // The Y arrow is the X arrow turned upright: its shaft is centred on x = -0.6, and the first
    // corner lies half a shaft width to the right.
    EXPECT_NEAR(view.quads[1].corners[0].x, -0.6 + 0.1, 1e-12);
    EXPECT_EQ(view.GetPolygonMode(), b3dGraphicsView::PolygonFill);

    // A triangle indexing past its vertices is left out; the others draw.
    auto bad = std::make_unique<triIndexedTriMesh>();
    // With three vertices the valid indices are 0 to 2, so the triangles using 3 and -1 are
    // skipped. Draw still answers true.
    bad->SetGeometry(std::make_unique<triVertexArray>(std::vector<triVertexArray::Vertex>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                     {{{0, 1, 2}, {0, 0, 1}}, {{0, 1, 3}, {0, 0, 1}}, {{-1, 0, 1}, {0, 0, 1}}});
    triModel broken;
    broken.AddMesh(std::move(bad));
    b3dRecordingView again;
    EXPECT_TRUE(broken.Draw(&again));
    EXPECT_EQ(again.triangles.size(), 1u);
}

TEST(triModelTab, DrawsItsModelInTheTabColourOrAsABox)
{
    b3dRecordingView view;
    triModelTab none;
    // Without a model, drawing fails and the box is empty. The list test below uses such a tab as
    // the one that fails.
    EXPECT_FALSE(none.Draw(&view));
    EXPECT_TRUE(none.GetBoundingBox().IsEmpty());

    triModelTab tab;
    tab.SetModel(Model());
    EXPECT_TRUE(tab.Draw(&view));
    // The tab colour ends up in the model itself, so a colour set on the model earlier does not
    // survive being drawn through a tab.
    EXPECT_EQ(tab.GetModel()->GetColour(), triModelTab::TabColour);
    EXPECT_EQ(view.triangles.size(), 4u);

    b3dRecordingView boxView;
    tab.SetDrawAsBox(true);
    EXPECT_TRUE(tab.Draw(&boxView));
    // Box mode replaces the model's triangles; it does not add to them.
    EXPECT_TRUE(boxView.triangles.empty());
    ASSERT_EQ(boxView.strips.size(), 6u);  // top and bottom rings and four sides: twelve edges
    for (const auto& strip : boxView.strips)
        EXPECT_EQ(strip.colour, triModelTab::TabColour);
    EXPECT_EQ(tab.GetBoundingBox(), tab.GetModel()->GetBoundingBox());

    // The list stops at the first tab that fails and spans every tab's box.
    triModelTabList list;
    auto far = std::make_unique<triModelTab>();
    auto farModel = std::make_unique<triModel>();
    farModel->AddMesh(Square(L"far", 0, 20));
    far->SetModel(std::move(farModel));
    list.AddTab(std::move(far));
    // The tab without a model goes second, so the first has already drawn its two triangles when
    // the list fails.
    list.AddTab(std::make_unique<triModelTab>());
    b3dRecordingView listView;
    EXPECT_FALSE(list.Draw(&listView));
    EXPECT_EQ(listView.triangles.size(), 2u);
    // The far square spans 20 to 21 in x. The empty box of the second tab must not disturb the
    // union.
    EXPECT_EQ(list.GetBoundingBox().maxX, 21);
}

}  // namespace
