// What the drawing does with an entity group: make one of the selection, select the objects it
// names, collect their contours.
#pragma once
#include <memory>
#include <vector>

#include "geometry/veEntityGroup.h"

class vcCadLayerManager;
class vcCadObject;
class vcSelectionList;
class vdContourGroup;

// UUID mode: the UUIDs of the selected objects in selection order, bitmaps left out when asked.
std::unique_ptr<veEntityGroup> veGroupFromSelection(const vcSelectionList* selection, bool skipBitmaps);
// The named top-level objects of the drawing that exist, in the group's order, each once.
std::vector<vcCadObject*> veGroupObjects(const veEntityGroup& group, vcCadLayerManager* layers);
// UUID mode: the UUIDs of the objects, in their order.
std::unique_ptr<veEntityGroup> veGroupOfObjects(const std::vector<vcCadObject*>& objects);
// Whether any of the objects (or an object of a group among them) carries holding tabs.
bool veObjectsHaveTabs(const std::vector<vcCadObject*>& objects);
// Selects (or deselects) the named top-level objects of the drawing; the number whose selection
// changed. Every change is announced to the selection's monitors.
int veSelectGroup(const veEntityGroup& group, vcCadLayerManager* layers, vcSelectionList* selection, bool select);
// Selects (or deselects) the given objects, in their order, announcing one change at the end;
// the number whose selection changed.
int veSelectObjects(const std::vector<vcCadObject*>& objects, vcSelectionList* selection, bool select);
// Appends the contours of every named top-level object that exists. False without a drawing, a
// contour group or the out flag.
bool veAddGroupContours(const veEntityGroup& group, vcCadLayerManager* layers, vdContourGroup* contours,
                        double tolerance, bool* allMarked);
