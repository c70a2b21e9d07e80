/*
 * Gives segments a virtual destructor, so derived kinds can be deleted through the base; m_item is
 * not freed.
 */
#include "toolpath/mcTPO_Segment.h"

mcTPO_Segment::~mcTPO_Segment() = default;
