/*
 * Defines the segment's virtual destructor, which leaves the wrapped item undeleted.
 */
#include "geometry/mcTPO_Segment.h"

mcTPO_Segment::~mcTPO_Segment() = default;
