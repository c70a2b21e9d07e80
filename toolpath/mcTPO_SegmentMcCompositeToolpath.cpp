/*
 * Destroys the segment without deleting the child toolpath it points to.
 */
#include "toolpath/mcTPO_SegmentMcCompositeToolpath.h"

mcTPO_SegmentMcCompositeToolpath::~mcTPO_SegmentMcCompositeToolpath() = default;
