#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/CBallController.h"

namespace CBallController_test {

namespace {

constexpr float kPi = 3.14159265f;

float Degrees(float radians) { return radians * 180 / kPi; }

// The turn a unit quaternion stands for: angle in degrees and unit axis.
void AngleAxis(const bcQuaternion& q, float& angle, bcVector3& axis)
{
    angle = Degrees(2 * std::acos(std::clamp(q.W(), -1.0f, 1.0f)));
    axis = q.Vector().Normalised();
}

TEST(CBallController, ADragFromTheCentreTurnsAboutOneAxisByTheBallAngle)
{
    CBallController ball(0.8f);
    ball.SetWindowSize(400, 400);
    ball.MouseDown(200, 200);
    ball.MouseMove(240, 200);
    float angle;
    bcVector3 axis;
    AngleAxis(ball.GetRotation(), angle, axis);
    EXPECT_NEAR(angle, 14.48f, 0.01f);
    EXPECT_NEAR(axis.x, 0, 1e-6);
    EXPECT_NEAR(axis.y, -1, 1e-6);
    EXPECT_NEAR(axis.z, 0, 1e-6);

    // Further along the same line through the centre: still the same axis, a larger angle.
    ball.MouseMove(260, 200);
    ball.MouseMove(300, 200);
    float further;
    AngleAxis(ball.GetRotation(), further, axis);
    EXPECT_GT(further, angle);
    EXPECT_NEAR(axis.y, -1, 1e-5);
    EXPECT_NEAR(axis.x, 0, 1e-5);
    EXPECT_NEAR(axis.z, 0, 1e-5);

    // A vertical drag down turns about +X / -X; the start rotation is kept for the drag.
    CBallController up(0.8f);
    up.SetWindowSize(400, 400);
    up.MouseDown(200, 200);
    up.MouseMove(200, 240);
    AngleAxis(up.GetRotation(), angle, axis);
    EXPECT_NEAR(std::fabs(axis.x), 1, 1e-6);
    EXPECT_NEAR(angle, 14.48f, 0.01f);
    EXPECT_FLOAT_EQ(up.GetDragStartRotation().W(), 1);
}

TEST(CBallController, OnlyADragTurnsAndSetRotationEndsIt)
{
    CBallController ball(5.0f);  // clamped to 1
    EXPECT_FLOAT_EQ(ball.GetRadius(), 1.0f);
    EXPECT_FLOAT_EQ(CBallController(0.0f).GetRadius(), 0.1f);
    ball.SetWindowSize(100, 100);
    ball.MouseMove(90, 10);
    EXPECT_FLOAT_EQ(ball.GetRotation().W(), 1);

    ball.MouseDown(50, 50);
    ball.MouseMove(50, 50);  // no movement: the tiny axis falls back, the angle is zero
    EXPECT_FLOAT_EQ(ball.GetRotation().W(), 1);
    ball.SetRotation(bcUnitQuaternion::FromAngleAxis(kPi / 2, {0, 0, 1}));
    EXPECT_FALSE(ball.IsDragging());
    ball.MouseMove(90, 10);
    EXPECT_NEAR(ball.GetRotation().Z(), std::sqrt(0.5f), 1e-6);

    // Far outside the ball the hyperbolic sheet still gives a finite turn.
    ball.MouseDown(50, 50);
    ball.MouseMove(100000, 50);
    EXPECT_TRUE(std::isfinite(ball.GetRotation().W()));
    EXPECT_NEAR(ball.GetRotation().Norm(), 1, 1e-5);
    ball.MouseUp();
    EXPECT_FALSE(ball.IsDragging());
}

TEST(bcQuaternion, TheFrontViewMatrixAndTheProductOrder)
{
    float m[16];
    bcUnitQuaternion::FromAngleAxis(kPi / 2, {1, 0, 0}).GetMatrix(m);
    EXPECT_NEAR(m[5], 0, 1e-6);
    EXPECT_NEAR(m[6], -1, 1e-6);
    EXPECT_NEAR(m[9], 1, 1e-6);
    EXPECT_NEAR(m[10], 0, 1e-6);
    EXPECT_NEAR(m[0], 1, 1e-6);
    EXPECT_FLOAT_EQ(m[15], 1);

    // A quaternion of any length gives the same rotation as its unit form.
    float general[16];
    bcQuaternion(2 * std::sqrt(0.5f), 2 * std::sqrt(0.5f), 0, 0).GetMatrix(general);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(general[i], m[i], 1e-6) << i;

    // Products apply left to right and do not commute: 90 about X then 90 about Y.
    const bcUnitQuaternion x = bcUnitQuaternion::FromAngleAxis(kPi / 2, {1, 0, 0});
    const bcUnitQuaternion y = bcUnitQuaternion::FromAngleAxis(kPi / 2, {0, 1, 0});
    const bcUnitQuaternion xy = x * y;
    const bcUnitQuaternion yx = y * x;
    EXPECT_NEAR(xy.W(), 0.5f, 1e-6);
    EXPECT_NEAR(xy.Z(), 0.5f, 1e-6);
    EXPECT_NEAR(yx.Z(), -0.5f, 1e-6);
    EXPECT_NEAR(xy.Norm(), 1, 1e-6);
    // An axis of no length gives no turn.
    EXPECT_FLOAT_EQ(bcUnitQuaternion::FromAngleAxis(1, {0, 0, 0}).W(), 1);
}

}  // namespace

}  // namespace CBallController_test
