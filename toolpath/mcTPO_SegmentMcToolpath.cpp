/*
 * Defines the contour segment's destructor, defaulted, outside the class body.
 */
#include "toolpath/mcTPO_SegmentMcToolpath.h"

mcTPO_SegmentMcToolpath::~mcTPO_SegmentMcToolpath() = default;
