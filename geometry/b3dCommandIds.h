// The ids of the commands the 3D view acts on itself: its display switches, standard views and
// printing. The window side's table (util/controls/utCommandIds.h) holds the rest; both use the
// numbers of the menu and toolbar resources (resources/Language/ENU), and scripts/check-command-ids
// (the command_ids test) checks them against those files and against numbers written in the code.
#pragma once

namespace cmd {

constexpr int ZoomToExtentsMaximized = 32800;  // Zoom to show the whole job
constexpr int Surfaces = 32869;  // Surfaces
constexpr int ShadedBackground = 32870;  // Shaded background
constexpr int LightOnTheModel = 32889;  // Keep the light fixed to the model as it turns
constexpr int RapidMoves = 32906;  // Rapid moves
constexpr int PlungeMoves = 32907;  // Plunge moves
constexpr int RetractMoves = 32908;  // Retract moves
constexpr int OriginAxes = 32916;  // Origin axes
constexpr int IsometricView = 32977;  // Show the model from an angle
constexpr int TopView = 32978;  // Show the model from above
constexpr int SideView = 33045;
constexpr int FrontView = 33046;
constexpr int ZoomToExtents = 33047;
constexpr int FlatView = 33256;  // Show the job flat
constexpr int WrappedAlongY = 33257;  // Show the job wrapped round a rotary axis along Y
constexpr int WrappedAlongX = 33258;  // Show the job wrapped round a rotary axis along X
constexpr int Print3dView = 33611;
constexpr int PrintPreview3dView = 33612;
constexpr int Print = 57607;  // Print the active view
constexpr int PrintPreview = 57609;  // Show how the active view prints

}  // namespace cmd
