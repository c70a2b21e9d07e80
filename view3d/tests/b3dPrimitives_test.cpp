/*
 * Checks the shading helper and the plane and cylinder primitives, both in their stored bytes and
 * in what they draw. Storage tests write an object to an archive, compare the bytes after the
 * class record and load them back, also with the version number altered. Drawing tests hand the
 * primitive a recording view and compare its quads, strips, triangles and the ordered list of
 * state calls. That order matters, since a primitive has to leave the view's drawing state as it
 * found it. A cylinder has facets only once BuildTriangles has run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CArchive.h"
#include "platform/tests/ArchiveBytes.h"
#include "view3d/b3dCylinder.h"
#include "geometry/b3dLightingHelper.h"
#include "view3d/b3dPlane.h"
#include "geometry/b3dRecordingView.h"

namespace b3dPrimitives_test {

namespace {

using namespace archive_bytes;

// The bytes after the class record (0xFFFF, schema, name length, name).
Bytes StoredData(const CObject& obj, const std::string& className)
{
    const Bytes all = Store([&](CArchive& ar) { ar << &obj; });
    // Three two-byte values come before the name, hence 6: for "b3dPlane" the fields start at byte
    // 6 + 8 = 14.
    const size_t header = 6 + className.size();
    EXPECT_EQ(Bytes(all.begin() + 6, all.begin() + static_cast<long>(header)), Ascii(className.c_str()));
    return Bytes(all.begin() + static_cast<long>(header), all.end());
}

template <typename T>
std::unique_ptr<T> LoadObject(const Bytes& bytes)
{
    std::unique_ptr<T> out;
    Load(bytes, [&](CArchive& ar) {
        // The archive creates the object and hands back a bare pointer, which the unique_ptr takes
        // over at once.
        T* read = nullptr;
        ar >> read;
        out.reset(read);
    });
    return out;
}

// Gives an empty text when nothing is thrown; an exception other than PersistError passes through
// and fails the test.
std::wstring ErrorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const PersistError& e) {
        return e.Text();
    }
    return {};
}

TEST(b3dLightingHelper, ShadingTermsAndTheCapAt254)
{
    b3dLightingHelper white;
    white.Setup(0xFFFFFF, 1.0, 0.0, 8, 0.4, {0, 0, 5}, 0, {0, 0, 1});
    EXPECT_EQ(white.ShadeVertex({0, 0, 1}), 0xFEFEFEu);  // 255 x 1.4 capped at 254

    b3dLightingHelper grey;
    grey.Setup(0xC8C8C8, 0.5, 0.5, 2, 0.4, {0, 0, 1}, 100.9, {0, 0, 1});
    EXPECT_EQ(grey.ShadeVertex({0, 0, -1}), 0x505050u);  // facing away: 200 x 0.4
    EXPECT_EQ(grey.ShadeVertex({1, 0, 0}), 0x505050u);   // edge-on counts as facing away
    // 45 degrees: d = 0.7071, specular 0.5 x 100 x 0.7071^2 = 25: 200 x (0.4 + 0.3536) + 25 = 175.7
    const gePoint3 slanted(0.70710678, 0, 0.70710678);
    // The fraction is dropped, not rounded: 175.7 becomes 175, which is 0xAF.
    EXPECT_EQ(grey.ShadeVertex(slanted), 0xAFAFAFu);
    // Each channel of a given colour is shaded alone (red in the low byte).
    EXPECT_EQ(grey.ShadeVertexColour({0, 0, -1}, 0x0A1464), 0x040828u);
    // Shading a given colour, whose red was 100, leaves the red from Setup in place.
    EXPECT_EQ(grey.GetRed(), 200);
}

TEST(b3dPlane, TheDefaultPlaneStoresItsFieldsInOrder)
{
    b3dPlane plane;
    const Bytes data = StoredData(plane, "b3dPlane");
    ASSERT_EQ(data.size(), 144u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 8), Cat({Le32(2), Le32(2)}));  // version, mode
    EXPECT_EQ(Bytes(data.begin() + 32, data.begin() + 33), Bytes{1});         // facing
    // The last four bytes are the float 0.5 in little-endian order, in keeping with the alpha of
    // 127 seen when the plane is drawn.
    EXPECT_EQ(Bytes(data.begin() + 33, data.begin() + 41), Cat({Bytes{0xC8, 0xC8, 0xC8, 0}, Bytes{0, 0, 0, 0x3F}}));
    EXPECT_EQ(data.back(), 0);  // outline only

    b3dPlane custom;
    custom.SetMode(1);
    custom.SetFacing(false);
    custom.SetGrid(true, 2.5, true, 0x102030);
    custom.SetFrame({1, 2, 3}, {0, 1, 0}, 40, {0, 0, 1}, 20);
    custom.SetOutlineOnly(true);
    // Comparing stored bytes covers the fields without a getter for each. The values set above
    // differ from the defaults, so one that loading skipped would show.
    const auto back = LoadObject<b3dPlane>(Store([&](CArchive& ar) { ar << &custom; }));
    ASSERT_TRUE(back);
    EXPECT_EQ(StoredData(*back, "b3dPlane"), StoredData(custom, "b3dPlane"));
}

TEST(b3dPlane, OlderAndNewerVersions)
{
    // Version 1 has no outline-only byte and leaves the flag as it was.
    Bytes v1 = StoredData(b3dPlane(), "b3dPlane");
    v1.pop_back();
    v1[0] = 1;
    b3dPlane plane;
    // Set beforehand, because a new plane has the flag off and could not show that loading left it
    // alone.
    plane.SetOutlineOnly(true);
    Load(v1, [&](CArchive& ar) { plane.Serialize(ar); });
    EXPECT_TRUE(plane.IsOutlineOnly());
    EXPECT_EQ(plane.GetVLength(), 100.0);

    Bytes v3 = StoredData(b3dPlane(), "b3dPlane");
    v3[0] = 3;
    EXPECT_EQ(ErrorText([&] { Load(v3, [&](CArchive& ar) { plane.Serialize(ar); }); }),
              L"b3dPlane::Serialize - wrong version");
}

TEST(b3dPlane, TheWalkFollowsModeAndFacing)
{
    const gePoint3 o(0, 0, 0), u(10, 0, 0), v(0, 4, 0), uv(10, 4, 0);
    struct Case {
        int mode;
        bool facing;
        gePoint3 second, fourth, normal;
    };
    // The walk starts at the origin and has the far corner third; only the second and fourth
    // corners swap. Mode 1 walks the opposite way to modes 0 and 2 for the same facing, while the
    // normal depends on facing alone.
    for (const Case& c : {Case{2, true, u, v, {0, 0, 1}}, Case{0, false, v, u, {0, 0, -1}},
                          Case{1, true, v, u, {0, 0, 1}}, Case{1, false, u, v, {0, 0, -1}}}) {
        b3dPlane plane;
        plane.SetFrame(o, {1, 0, 0}, 10, {0, 1, 0}, 4);
        plane.SetMode(c.mode);
        plane.SetFacing(c.facing);
        b3dRecordingView view;
        EXPECT_TRUE(plane.Draw(&view));
        ASSERT_EQ(view.quads.size(), 1u);
        const auto& q = view.quads[0];
        EXPECT_EQ(q.corners[0], o);
        EXPECT_EQ(q.corners[1], c.second) << c.mode << c.facing;
        EXPECT_EQ(q.corners[2], uv);
        EXPECT_EQ(q.corners[3], c.fourth) << c.mode << c.facing;
        EXPECT_EQ(q.normal, c.normal);
        EXPECT_EQ(q.colour, 0xC8C8C8u);
        EXPECT_EQ(q.alpha, 127);
    }
    // An unknown mode draws neither fill nor grid, even with the grid switched on, and still
    // counts as success.
    b3dPlane unknown;
    unknown.SetMode(3);
    unknown.SetGrid(true, 1, false, 0);
    b3dRecordingView view;
    EXPECT_TRUE(unknown.Draw(&view));
    EXPECT_TRUE(view.calls.empty());
}

TEST(b3dPlane, FillSetsItsStateAndRestoresIt)
{
    b3dPlane plane;
    plane.SetOutlineToo(true);
    b3dRecordingView view;
    plane.Draw(&view);
    // The outline is drawn before the fill state is undone, so it is still depth tested. "strip 5"
    // is the four corners plus the first again, to close the loop.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"lighting on", "colour material on", "colour C8C8C8/127",
                                                    "blending on", "two-sided on", "quad", "strip 5", "two-sided off",
                                                    "depth off", "blending off", "colour material off",
                                                    "colour FFFFFF/255", "lighting off"}));
    EXPECT_EQ(view.strips[0].colour, 0xC8C8C8u);
    EXPECT_TRUE(view.strips[0].depthTest);

    // Outline only: one closed strip with the depth test off, no fill state.
    b3dPlane outline;
    outline.SetOutlineOnly(true);
    b3dRecordingView lines;
    outline.Draw(&lines);
    EXPECT_EQ(lines.calls, (std::vector<std::string>{"depth off", "strip 5"}));
    EXPECT_EQ(lines.strips[0].points.front(), lines.strips[0].points.back());
}

TEST(b3dPlane, GridLinesCoverTheEdgesOrOneStepBeyond)
{
    struct Case {
        double uLength;
        bool exact;
        size_t linesAcrossU;
        double reach;
    };
    // With a step of 3, a length of 10 gets lines at 0, 3, 6, 9 and 12 and so overshoots; the
    // exact grid stops at four lines and its long lines end at 10. A small remainder adds no step:
    // 9.1 is covered like 9.
    for (const Case& c : {Case{10, false, 5, 12}, Case{10, true, 4, 10}, Case{9.1, false, 4, 9}, Case{9, false, 4, 9}}) {
        b3dPlane plane;
        plane.SetFrame({0, 0, 0}, {1, 0, 0}, c.uLength, {0, 1, 0}, 3);
        plane.SetGrid(true, 3, c.exact, 0x646464);
        b3dRecordingView view;
        ASSERT_TRUE(plane.DrawGrid(&view, 3));
        // Lines across U, then the two along U (V is exactly one step).
        ASSERT_EQ(view.strips.size(), c.linesAcrossU + 2) << c.uLength << c.exact;
        EXPECT_EQ(view.strips[c.linesAcrossU - 1].points[0].x, 3.0 * (c.linesAcrossU - 1));
        EXPECT_DOUBLE_EQ(view.strips.back().points[1].x, c.reach) << c.uLength << c.exact;
        EXPECT_DOUBLE_EQ(view.strips.back().points[1].z, 0.03);  // lifted off the fill
        EXPECT_EQ(view.strips[0].colour, 0x646464u);
    }
    b3dPlane plane;
    b3dRecordingView view;
    // A step of zero or less has no meaning, and 1e-9 would need 100 / 1e-9 = 1e11 lines along the
    // default V length alone.
    for (double spacing : {0.0, -1.0, 1e-9})
        EXPECT_FALSE(plane.DrawGrid(&view, spacing)) << spacing;
    EXPECT_TRUE(view.strips.empty());
}

TEST(b3dCylinder, StoresItsFieldsAndComesBackWithoutFacets)
{
    b3dCylinder cylinder(2, {1, 2, 3}, {1, 2, 53}, 5, 2);
    cylinder.SetCount(12);
    cylinder.BuildTriangles();
    const Bytes data = StoredData(cylinder, "b3dCylinder");
    ASSERT_EQ(data.size(), 126u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 8), Cat({Le32(1), Le32(2)}));
    EXPECT_EQ(Bytes(data.end() - 5, data.end()), Cat({Le32(12), Bytes{1}}));  // count, hollow

    const auto back = LoadObject<b3dCylinder>(Store([&](CArchive& ar) { ar << &cylinder; }));
    ASSERT_TRUE(back);
    EXPECT_EQ(StoredData(*back, "b3dCylinder"), data);
    // Facets are not stored, so a loaded cylinder draws nothing, without failing, until they are
    // built again. Its box needs only the axis and radius: x runs from 1 - 5 to 1 + 5.
    EXPECT_EQ(back->GetTriangleCount(), 0);
    EXPECT_EQ(back->GetBoundingBox(), geBox3({-4, -3, 3}, {6, 7, 53}));
    b3dRecordingView view;
    EXPECT_TRUE(back->Draw(&view));
    EXPECT_TRUE(view.triangles.empty());

    Bytes v2 = data;
    v2[0] = 2;
    b3dCylinder other;
    EXPECT_EQ(ErrorText([&] { Load(v2, [&](CArchive& ar) { other.Serialize(ar); }); }),
              L"b3dCylinder::Serialize - wrong version");
}

TEST(b3dCylinder, TheBoxSpansTheRadiusAcrossTheAxisMode)
{
    const gePoint3 s(0, 0, 0), e(10, 10, 10);
    // The mode names the axis: mode 0 keeps x at 0 to 10 and widens y and z by the radius beyond
    // both end points, to -2 and 12.
    EXPECT_EQ(b3dCylinder(0, s, e, 2, 0).GetBoundingBox(), geBox3({0, -2, -2}, {10, 12, 12}));
    EXPECT_EQ(b3dCylinder(1, s, e, 2, 0).GetBoundingBox(), geBox3({-2, 0, -2}, {12, 10, 12}));
    EXPECT_EQ(b3dCylinder(2, s, e, 2, 0).GetBoundingBox(), geBox3({-2, -2, 0}, {12, 12, 10}));
}

TEST(b3dCylinder, FacetsFaceOutwardsAndDrawWithTheirState)
{
    for (double inner : {0.0, 2.0}) {
        b3dCylinder cylinder(0, {0, 0, 0}, {20, 0, 0}, 5, inner);
        cylinder.SetCount(16);
        cylinder.BuildTriangles();
        // A solid cylinder has two wall facets and one in each cap per segment, 4 x 16 = 64. A
        // hollow one has two walls and two rings of two facets each, 8 x 16 = 128.
        EXPECT_EQ(cylinder.GetTriangleCount(), inner > 0 ? 8 * 16 : 4 * 16);
        // Away from the solid: every facet's normal points from the material to the outside.
        for (size_t t = 0; t < cylinder.GetNormals().size(); ++t) {
            const auto& idx = cylinder.GetIndices();
            const auto& v = cylinder.GetVertices();
            const gePoint3 centroid = (v[idx[3 * t]] + v[idx[3 * t + 1]] + v[idx[3 * t + 2]]) / 3;
            const gePoint3 n = cylinder.GetNormals()[t];
            const double r = std::hypot(centroid.y, centroid.z);
            // A point within the material near the facet: at least 0.5 from either end and at the
            // middle radius, 2.5 when solid and 3.5 when hollow. A bore facet lies nearer the axis
            // than that, so its normal must point inwards to the axis. The test on r avoids
            // dividing by zero on the axis.
            const gePoint3 inside(std::clamp(centroid.x, 0.5, 19.5), centroid.y / (r > 0 ? r : 1) * (inner + 5) / 2,
                                  centroid.z / (r > 0 ? r : 1) * (inner + 5) / 2);
            EXPECT_GT(n.Dot(centroid - inside), 0) << inner << " facet " << t;
        }
    }
    b3dCylinder lit(0, {0, 0, 0}, {20, 0, 0}, 5, 0);
    lit.SetCount(3);
    lit.BuildTriangles();
    lit.SetWireFrame(false);
    b3dRecordingView view;
    EXPECT_TRUE(lit.Draw(&view));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"lighting on", "colour material on", "colour C8C8C8/51",
                                                    "blending on", "two-sided on", "triangles 12", "two-sided off",
                                                    "depth off", "blending off", "colour material off",
                                                    "colour FFFFFF/255", "lighting off"}));
    // Wire frame is the default, so the filled cylinder above had to switch it off. Lines are
    // drawn unlit, and the polygon mode must be back at fill afterwards.
    b3dCylinder wire(0, {0, 0, 0}, {20, 0, 0}, 5, 0);
    b3dRecordingView lines;
    wire.Draw(&lines);
    EXPECT_EQ(lines.calls.front(), "polygon lines");
    EXPECT_EQ(std::count(lines.calls.begin(), lines.calls.end(), "lighting on"), 0);
    EXPECT_EQ(lines.GetPolygonMode(), b3dGraphicsView::PolygonFill);
}

}  // namespace

}  // namespace b3dPrimitives_test
