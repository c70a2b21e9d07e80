// Wrapping a job round a rotary axis: the material is a cylinder turning about an axis parallel to
// X or Y, and distances along the wrapped direction become angles of the rotary axis A. The
// settings are process-wide and belong to the user-interface thread. The machine-file writer
// wraps its own output from its header and does not use them.
#pragma once

class mcMaterialBlock;

enum mcWrapAxis { mcWrapNone = 0, mcWrapX = 1, mcWrapY = 2 };

// Wrapping counts as active with a wrap axis and a circumference above this.
constexpr float mcMinWrapCircumference = 0.00001f;

void mcResetRotaryWrap();
// axis 0 resets, 1 wraps X, 2 wraps Y; any other axis resets and answers false. A diameter of 0
// or less takes the material's thickness as the cylinder's radius; the block's Z origin places
// the axis below Z = 0 (an unknown Z origin leaves the Z offset as it was).
bool mcSetRotaryWrap(int axis, const mcMaterialBlock& block, double diameter);
// The same from the block's thickness (0 without extents) and Z origin mode.
bool mcSetRotaryWrap(int axis, double thickness, int zOrigin, double diameter);
// mcSetRotaryWrap with the current axis and the thickness as radius.
bool mcUpdateRotaryWrap(const mcMaterialBlock& block);

int mcGetRotaryWrapAxis();
float mcGetRotaryWrapCircumference();
float mcGetRotaryWrapZOffset();
bool mcIsRotaryWrapActive();

// Wraps a point in place: the wrapped coordinate becomes the angle a (degrees) and 0, and Z is
// moved by the Z offset. Without a wrap axis the point stays and the answer is true. With a wrap
// axis but no circumference to divide by, the angle would not be defined: the point stays and the
// answer is false.
bool mcRotaryWrapCoords(float& x, float& y, float& z, float& a);
// Wraps a point and places it on the cylinder in 3D for drawing; a becomes 0.
bool mcRotaryWrapCoordsForDisplay(float& x, float& y, float& z, float& a);

struct mcMovePoint;
// The same on a move point (X, Y, Z and A).
bool mcRotaryWrapPoint(mcMovePoint& point);
bool mcRotaryWrapPointForDisplay(mcMovePoint& point);
