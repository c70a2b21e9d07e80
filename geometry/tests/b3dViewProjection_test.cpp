/*
 * Checks how a b3dViewProjection turns a box and a window size into matrices, and how pixels and
 * model points travel through them. Apart from the refusal cases, a test first sets the window
 * size and any orthographic flag, then calls FitToBox; zooming, panning and pixel mapping work
 * from the state that the fit leaves behind. The tests built on b3dRecordingView drive the same
 * projection through a view that counts matrix loads and redraws. Expected values are worked out
 * for small windows and simple boxes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "geometry/b3dDrawable.h"
#include "geometry/b3dDrawableList.h"
#include "geometry/b3dRecordingView.h"
#include "geometry/b3dViewProjection.h"

namespace {

// A cube of side 100 about the origin. ZoomToExtents on an empty scene is expected to give the
// same view width as a fit to this cube, so the two must stay in step.
const geBox3 kCube({-50, -50, -50}, {50, 50, 50});

// A rotation of 90 degrees about Y: the view then looks along X.
geMatrix4 QuarterTurnAboutY() { return {{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}}; }

// Stands in for a surface in the scene tests: it draws nothing and only supplies its given box as
// the inherited m_boundingBox, which is what the extents are gathered from.
class SurfaceBox : public b3dDrawable {
public:
    explicit SurfaceBox(geBox3 box) : m_box(box) {}
    bool IsSurface() const override { return true; }
    bool Draw(b3dGraphicsView*) override { return true; }
    void ComputeBoundingBox() override { m_boundingBox = m_box; }

private:
    geBox3 m_box;
};

TEST(b3dViewProjection, ThePerspectiveFitOfTheDefaultCubeInATopView)
{
    b3dViewProjection p;
    p.SetViewSize(400, 300);
    ASSERT_TRUE(p.FitToBox(kCube));
    EXPECT_NEAR(p.GetNear(), 5.5981, 1e-4);
    // The square cube must fit the height of a 4:3 window, so its size counts as 100 * 4/3 =
    // 133.33, and 1.2 * 4.0981 / 133.33 = 0.036883.
    EXPECT_NEAR(p.GetScale(), 0.036883, 1e-6);
    EXPECT_NEAR(p.GetEyeDistance(), 11.5403, 1e-4);
    EXPECT_NEAR(p.GetFar(), 11.5403 + 4.0981, 1e-4);
    // The near plane is 3 wide; carried out to the eye distance and back into model units that is
    // 3 * 11.5403 / 5.5981 / 0.036883 = 167.68. The view width therefore holds at the depth of the
    // box centre, not at the near plane.
    EXPECT_NEAR(p.GetViewWidth(), 167.678, 1e-3);
    EXPECT_NEAR(p.GetViewHeight(), 125.759, 1e-3);
    // The frustum is +-1.5 by +-1.125 at the near plane: glFrustum's first two diagonal terms.
    const geMatrix4& m = p.GetProjectionMatrix();
    EXPECT_NEAR(m[0][0], 2 * 5.5981 / 3.0, 1e-3);
    EXPECT_NEAR(m[1][1], 2 * 5.5981 / 2.25, 1e-3);
    // The -1 makes w equal to minus the eye-space z, which is what brings in the perspective
    // division.
    EXPECT_EQ(m[3][2], -1.0);
    // The eye looks down on the cube's centre.
    EXPECT_TRUE(p.GetTransformedOrigin().IsNear({0, 0, 11.5403 / 0.036883}, 1e-2));
    EXPECT_TRUE(p.GetViewDirection().IsNear({0, 0, -1}, 1e-12));
}

// Only the sign of the direction counts, so 5 zooms as far as 1. The factors are 1 - 0.2 and 1 +
// 0.2, so one step in and one step out leave 0.8 * 1.2 = 0.96 of the width, not the starting view.
TEST(b3dViewProjection, ZoomStepsAreNotReciprocal)
{
    struct Case {
        int direction;
        double factor;
    };
    for (bool ortho : {false, true})
        for (const Case c : {Case{1, 0.8}, Case{-1, 1.2}, Case{5, 0.8}}) {
            b3dViewProjection p;
            p.SetViewSize(400, 300);
            p.SetOrthographic(ortho);
            ASSERT_TRUE(p.FitToBox(kCube));
            const double w = p.GetViewWidth(), h = p.GetViewHeight(), scale = p.GetScale(), nearD = p.GetNear();
            p.Zoom(c.direction, 0.2);
            EXPECT_NEAR(p.GetViewWidth(), w * c.factor, 1e-9) << ortho;
            EXPECT_NEAR(p.GetViewHeight(), h * c.factor, 1e-9) << ortho;
            // In perspective the zoom is carried by the scale, which grows as the view width
            // shrinks. In orthographic mode the scale stays 1 and only the view size changes.
            EXPECT_NEAR(p.GetScale(), ortho ? 1.0 : scale / c.factor, 1e-12) << ortho;
            EXPECT_EQ(p.GetNear(), nearD);
        }
}

TEST(b3dViewProjection, AZoomedPerspectiveMagnifiesAboutTheCentre)
{
    b3dViewProjection p;
    p.SetViewSize(400, 300);
    p.FitToBox(kCube);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(p.ProjectToPixel({40, 0, 0}, x0, y0));
    p.Zoom(1, 0.2);
    ASSERT_TRUE(p.ProjectToPixel({40, 0, 0}, x1, y1));
    // The point lies in the plane of the box centre, where 40 units are 40 / 167.678 * 400, or
    // about 95 pixels, off the middle. After the zoom it is about 119. The tolerance allows for
    // whole pixels.
    EXPECT_NEAR(x1 - 200, (x0 - 200) / 0.8, 1.0);
    EXPECT_EQ(y1, y0);
}

TEST(b3dViewProjection, TheOrthographicFitTightensOnceTheViewDirectionIsKnown)
{
    const geBox3 job({0, 0, -18}, {600, 400, 0});
    b3dViewProjection p;
    p.SetOrthographic(true);
    p.SetViewSize(800, 600);
    EXPECT_TRUE(p.GetViewDirection().IsUnset());
    ASSERT_TRUE(p.FitToBox(job));
    // With no view direction yet the fit goes by the box diagonal, sqrt(600² + 400² + 18²) =
    // 721.33, which covers the box from any side: 1.4 * 721.33 = 1009.87, and three quarters of
    // that for the height.
    EXPECT_NEAR(p.GetViewWidth(), 1009.87, 1e-2);
    EXPECT_NEAR(p.GetViewHeight(), 757.40, 1e-2);
    EXPECT_EQ(p.GetNear(), 1.0);
    EXPECT_NEAR(p.GetFar(), 2.1 * 721.3349 + 1, 1e-3);

    // The same call gives another result the second time, because the first fit has set the view
    // direction. The width is now 600 * 1.05 = 630, and its height of 472.5 still leaves room for
    // the 400 units of Y.
    ASSERT_TRUE(p.FitToBox(job));
    EXPECT_NEAR(p.GetViewWidth(), 630, 2.0);
    EXPECT_NEAR(p.GetViewHeight(), 472.5, 1.5);
    EXPECT_NEAR(p.GetViewHeight() / p.GetViewWidth(), 0.75, 1e-12);

    // The job now fills the width with 2.5 % to spare on each side.
    b3dRect rect;
    ASSERT_TRUE(p.ProjectBoxToScreenRect(job, rect, true));
    // The spare 15 units on each side are 15 / 630 * 800 = 19 pixels.
    EXPECT_NEAR(rect.left, 19, 1);
    EXPECT_NEAR(rect.right, 780, 1);
}

TEST(b3dViewProjection, PixelsMapToThePlaneAndBack)
{
    for (bool ortho : {true, false}) {
        b3dViewProjection p;
        p.SetOrthographic(ortho);
        p.SetViewSize(800, 600);
        p.FitToBox(geBox3({0, 0, -18}, {600, 400, 0}));
        // The four corner pixels and the middle. The last valid pixel is 799, 599, one less than
        // the window size, so an off-by-one in the vertical flip would show here.
        const std::pair<int, int> pixels[] = {{0, 0}, {799, 0}, {799, 599}, {0, 599}, {400, 300}};
        for (const auto& [x, y] : pixels) {
            const gePoint3 world = p.PixelToWorld(x, y, 0);
            ASSERT_FALSE(world.IsUnset());
            int px = -1, py = -1;
            ASSERT_TRUE(p.ProjectToPixel(world, px, py));
            EXPECT_EQ(px, x) << ortho;
            EXPECT_EQ(py, y) << ortho;
            if (ortho) {
                EXPECT_NEAR(world.z, 0.0, 1e-9);
                EXPECT_TRUE(p.GetPixelPoint(x, y).IsNear(world, 1e-6));
            }
        }
    }
}

TEST(b3dViewProjection, OrthographicPixelsFollowTheImageAxes)
{
    b3dViewProjection p;
    p.SetOrthographic(true);
    p.SetViewSize(800, 600);
    p.FitToBox(geBox3({0, 0, -18}, {600, 400, 0}));
    // Top-left pixel: small X, large Y; the steps are one pixel's worth of model units.
    const gePoint3 tl = p.PixelToWorld(0, 0, 0), br = p.PixelToWorld(799, 599, 0);
    EXPECT_LT(tl.x, br.x);
    EXPECT_GT(tl.y, br.y);
    EXPECT_NEAR(p.GetPixelStepX().x, p.GetViewWidth() / 800, 1e-2);
    // The Y step is positive although pixel rows grow downwards, so a caller walking down the
    // image has to subtract it.
    EXPECT_NEAR(p.GetPixelStepY().y, p.GetViewHeight() / 600, 1e-2);
    // A height other than 0 moves the hit along the view direction onto that plane.
    EXPECT_NEAR(p.PixelToWorld(10, 20, -18).z, -18, 1e-9);
}

TEST(b3dViewProjection, ALookAlongXMapsPixelsToTheNearPoint)
{
    b3dViewProjection p;
    p.SetOrthographic(true);
    p.SetViewSize(400, 300);
    p.SetTrackballRotation(QuarterTurnAboutY());
    ASSERT_TRUE(p.FitToBox(kCube));
    // The eye looks along -Z in its own space, so in the model the direction is minus the third
    // row of the rotation: -(-1, 0, 0) = (1, 0, 0).
    EXPECT_TRUE(p.GetViewDirection().IsNear({1, 0, 0}, 1e-12));

    gePoint3 nearPoint;
    // Unproject counts rows from the bottom as OpenGL does, so pixel row 50 from the top becomes
    // 300 - 1 - 50 = 249.
    ASSERT_TRUE(b3dViewProjection::Unproject(100, 300 - 1 - 50, p.GetNear(), p.GetModelViewMatrix(),
                                             p.GetProjectionMatrix(), 400, 300, nearPoint));
    const gePoint3 hit = p.PixelToWorld(100, 50, 0);
    EXPECT_TRUE(hit.IsNear(nearPoint, 1e-9));
    // A view direction parallel to the plane Z = 0 can never reach it, so the hit stays where it
    // was unprojected. Model Z runs across the screen here, and pixel 100 is a quarter of the view
    // width off centre.
    EXPECT_GT(std::fabs(hit.z), 1.0);  // not pushed onto the plane Z = 0
}

TEST(b3dViewProjection, UnprojectUndoesTheProjection)
{
    const geMatrix4 proj = b3dViewProjection::Frustum(-1.5, 1.5, -1.125, 1.125, 5.6, 40);
    const geMatrix4 mv = geMatrix4::Translation({3, -2, -20}) * QuarterTurnAboutY();
    const gePoint3 model(1.5, 2.5, -3.0);
    // Read from the right: model to eye, eye to clip, then the -1..1 cube to a 400 by 300 window
    // with depth 0..1. The point lands at eye (0, 0.5, -21.5), hence at window x = 200 and y of
    // about 167.4.
    const geMatrix4 screen = geMatrix4::Scaling({200, 150, 0.5}) * geMatrix4::Translation({1, 1, 1}) * proj * mv;
    const gePoint3 win = screen.TransformPoint(model);
    gePoint3 back;
    ASSERT_TRUE(b3dViewProjection::Unproject(win.x, win.y, win.z, mv, proj, 400, 300, back));
    EXPECT_TRUE(back.IsNear(model, 1e-9));
    // Scaling X by 0 flattens the model, so the combined matrix has no inverse and Unproject must
    // report failure.
    EXPECT_FALSE(b3dViewProjection::Unproject(0, 0, 0.5, geMatrix4::Scaling({0, 1, 1}), proj, 400, 300, back));
}

TEST(b3dViewProjection, NothingChangesWithoutABoxOrASize)
{
    b3dRecordingView view;
    EXPECT_FALSE(view.FitToBox(kCube));  // no size yet
    view.GetProjection().SetViewSize(400, 300);
    EXPECT_FALSE(view.FitToBox(geBox3()));
    view.GetProjection().SetOrthographic(true);
    // The perspective setup refuses to run while the projection is orthographic. Like the two
    // refusals before it, it must leave the view size at its initial 1 and load no matrices.
    EXPECT_FALSE(view.SetupPerspective(kCube));
    EXPECT_EQ(view.matrixLoads, 0);
    EXPECT_EQ(view.GetProjection().GetViewWidth(), 1.0);

    EXPECT_TRUE(view.FitToBox(kCube));
    EXPECT_EQ(view.matrixLoads, 1);  // the view loads every new pair of matrices
}

TEST(b3dViewProjection, AFlatBoxStillFitsInPerspective)
{
    b3dViewProjection p;
    p.SetViewSize(300, 400);  // narrower than high
    ASSERT_TRUE(p.FitToBox(geBox3({0, 0, 0}, {100, 0, 0})));
    EXPECT_TRUE(std::isfinite(p.GetScale()));
    // The window is 300 by 400, so the width of 100 governs the scale. Without a floor for the
    // zero height, a box with no extent at all would lead to a division by zero.
    EXPECT_NEAR(p.GetScale(), 1.2 * 4.0981 / 100, 1e-5);  // the zero height counts as 0.01
    EXPECT_NEAR(p.GetViewWidth() / p.GetViewHeight(), 0.75, 1e-12);
}

TEST(b3dViewProjection, ZoomToExtentsFitsTheSceneOrTheDefaultCube)
{
    b3dRecordingView view;
    view.GetProjection().SetViewSize(400, 300);
    b3dDrawableList scene;
    EXPECT_TRUE(view.ZoomToExtents(scene));
    EXPECT_NEAR(view.GetProjection().GetViewWidth(), 167.678, 1e-3);
    EXPECT_EQ(view.redraws, 1);

    // A surface counts only while the view shows surfaces; the pan is cleared.
    SurfaceBox surface(geBox3({0, 0, 0}, {10, 10, 10}));
    scene.Add(&surface, false);
    view.GetProjection().SetPan(0.3, 0.1);
    view.ZoomToExtents(scene);
    EXPECT_TRUE(view.GetProjection().GetCentre().IsNear({5, 5, 5}, 1e-12));
    EXPECT_EQ(view.GetProjection().GetPanX(), 0.0);
    // With surfaces hidden the scene has nothing left to measure, so the fit falls back to the
    // default cube and the centre returns to the origin.
    view.SetSurfacesShown(false);
    view.ZoomToExtents(scene);
    EXPECT_TRUE(view.GetProjection().GetCentre().IsNear({0, 0, 0}, 1e-12));
}

TEST(b3dViewProjection, RebuildingFollowsTheTrackballAndPan)
{
    b3dViewProjection p;
    p.SetViewSize(400, 300);
    p.FitToBox(kCube);
    p.SetTrackballRotation(QuarterTurnAboutY());
    // The model-view matrix is rebuilt after the rotation, and again after the pan below, before
    // anything is read from it.
    p.RebuildModelView();
    EXPECT_TRUE(p.IsRotationStored());
    // The eye now sits on -X at the same distance and looks along +X.
    EXPECT_TRUE(p.GetViewDirection().IsNear({1, 0, 0}, 1e-12));
    const gePoint3 eye = p.GetTransformedOrigin();
    EXPECT_NEAR(eye.x, -p.GetEyeDistance() / p.GetScale(), 1e-6);
    EXPECT_NEAR(eye.z, 0, 1e-9);

    // A pan of a tenth of the width moves the picture by a tenth of the window.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    p.ProjectToPixel({0, 0, 0}, x0, y0);
    p.SetPan(0.1, 0);
    p.RebuildModelView();
    p.ProjectToPixel({0, 0, 0}, x1, y1);
    EXPECT_NEAR(x1 - x0, 40, 1);
}

}  // namespace
