/*
 * Lets the walk go on by default, so a visitor must supply only VisitElement.
 */
#include "geometry/vdVisitor.h"

bool vdVisitor::BeginVisit(bool, vdVoronoiBridge&) { return true; }
bool vdVisitor::BeginCurve(vdVoronoiBridge&) { return true; }
bool vdVisitor::EndCurve(vdVoronoiBridge&) { return true; }
bool vdVisitor::EndVisit(vdVoronoiBridge&) { return true; }
