// The ids of the commands the drawing's view, tools and menus act on themselves: selecting,
// editing nodes, grouping, the clipboard's and the undo history's commands, the view's zooms (those
// in geometry/b3dCommandIds.h, which the 3D view shares). The window side's table
// (drawing/vcCommandIds.h) includes this one and holds the rest; all use the numbers of the
// menu and toolbar resources (resources/Language/ENU), and scripts/check-command-ids (the
// command_ids test) checks them against those files and against numbers written in the code.
#pragma once
#include "geometry/b3dCommandIds.h"

namespace cmd {

constexpr int ConvertToLine = 32811;  // Convert to line
constexpr int ConvertToArc = 32812;  // Convert to arc
constexpr int ConvertToBezier = 32813;  // Convert to Bézier
constexpr int SelectAll = 32981;  // Select all
constexpr int InsertNode = 32990;  // Insert a node
constexpr int SelectOpenVectors = 32995;  // Select open vectors
constexpr int SelectDuplicateVectors = 33002;  // Select duplicate vectors
constexpr int ZoomToMachineBed = 33048;
constexpr int SelectTool = 33049;
constexpr int NodeEditTool = 33050;
constexpr int DeleteNode = 33051;  // Delete node
constexpr int SmoothNode = 33052;  // Smooth
constexpr int CutAtNode = 33053;  // Cut the vector here
constexpr int Delete = 33061;  // Delete
constexpr int MakeStartPoint = 33070;  // Make this the start point
constexpr int CutInSpan = 33072;  // Cut the vector here
constexpr int DeleteSpan = 33073;  // Delete the span
constexpr int ToggleNodeEditing = 33076;
constexpr int ConvertToCurves = 33077;  // Convert to curves
constexpr int Group = 33078;  // Group the selected objects
constexpr int DeselectAll = 33082;  // Deselect all
constexpr int JoinWithALine = 33091;  // Join two open vectors with a straight line, or close one
constexpr int JoinWithACurve = 33092;  // Join two open vectors with a smooth curve, or close one
constexpr int JoinByMovingTheEnds = 33093;  // Join two open vectors by moving their ends together, or close one
constexpr int CloseWithASmoothCurve = 33095;  // Close with a smooth curve
constexpr int CloseWithAStraightLine = 33096;  // Close with a straight line
constexpr int CloseByMovingTheEndsTogether = 33097;  // Close by moving the ends together
constexpr int LeaveNodeEditing = 33098;  // Leave node editing
constexpr int SplitTextIntoLines = 33132;  // Split text into lines
constexpr int NodeProperties = 33140;  // Properties...
constexpr int SelectLayer = 33141;  // Select the vectors of the current layer
constexpr int EditNodesOnTheLayer = 33148;  // Edit nodes on the layer
constexpr int EditNodesOfTheGroup = 33149;  // Edit nodes of the group
constexpr int DeleteGuide = 33150;  // Delete this guide
constexpr int ObjectProperties = 33220;  // Properties...
constexpr int BringToFront = 33225;  // Bring to front
constexpr int SendToBack = 33226;  // Send to back
constexpr int UngroupComponent = 33235;  // Ungroup the component
constexpr int Ungroup = 33370;  // Take the selected groups apart
constexpr int UngroupOntoCurrentLayer = 33371;  // Ungroup onto the current layer
constexpr int TracePicture = 33440;  // Trace the selected picture into vectors
constexpr int Copy = 57634;  // Copy the selection
constexpr int Cut = 57635;  // Cut the selection to the clipboard
constexpr int Paste = 57637;  // Paste from the clipboard
constexpr int Undo = 57643;  // Undo the last change
constexpr int Redo = 57644;  // Redo the last undone change

}  // namespace cmd
