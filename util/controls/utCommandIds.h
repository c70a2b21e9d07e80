// The ids of the program's commands: one name a command, the number its menu item, toolbar icon
// or key carries in the resources (resources/Language/ENU). The 3D view's own commands are in
// geometry/b3dCommandIds.h and the drawing's in drawing/vcCommandIds.h, included here so that the
// window side needs one table.
// scripts/check-command-ids (the command_ids test) checks that every command of the menus and
// toolbars has a name here, that no number has two, and that the program writes no named id as a
// bare number.
#pragma once
#include "drawing/vcCommandIds.h"
#include "geometry/b3dCommandIds.h"

namespace cmd {

constexpr int Circle = 32787;  // Draw a circle
constexpr int Pan = 32795;  // Pan the view
constexpr int ZoomArea = 32798;  // Zoom into an area
constexpr int SmoothCurve = 32826;  // Smooth curve
constexpr int Rectangle = 32827;  // Draw a rectangle
constexpr int Ellipse = 32829;  // Draw an ellipse
constexpr int Arc = 32830;  // Arc...
constexpr int Text = 32831;  // Add text
constexpr int Polyline = 32848;  // Draw lines and curves
constexpr int ImportVectors = 32849;  // Import vectors from a drawing file
constexpr int Weld = 32861;  // Weld the selected vectors into their outline
constexpr int IncrementalSimulationDisplay = 32892;  // Incremental simulation display
constexpr int ProfileToolpath = 32896;  // Cut along vectors
constexpr int DeleteToolpath = 32898;  // Delete the current toolpath
constexpr int EditToolpath = 32900;  // Edit the current toolpath
constexpr int SaveToolpaths = 32902;  // Save toolpaths for the machine
constexpr int JobPosition = 32904;  // Set up the job's position and safe heights
constexpr int PreviewToolpaths = 32913;  // Preview the toolpaths in 3D
constexpr int ToolpathPane = 32915;  // Show the toolpath pane
constexpr int View3d = 32917;  // 3D view
constexpr int View2d = 32918;  // 2D view
constexpr int UpdateTitle = 32922;
constexpr int SelectVectors = 32923;  // Select vectors
constexpr int NodeEditing = 32924;  // Edit the nodes of a vector
constexpr int Move = 32925;  // Move the selection
constexpr int Size = 32926;  // Size the selection
constexpr int Rotate = 32927;  // Rotate the selection
constexpr int Mirror = 32928;  // Mirror the selection
constexpr int JobSetup = 32937;  // Set up the job's material
constexpr int CentreSelection = 32938;
constexpr int AlignRight = 32945;  // Align the selection to the right of the last selected object
constexpr int AlignTop = 32946;  // Align the selection to the top of the last selected object
constexpr int AlignBottom = 32947;  // Align the selection to the bottom of the last selected object
constexpr int CentreOnMaterial = 32948;  // Centre the selection on the material
constexpr int AlignCentres = 32949;  // Align the centres of the selection to the last selected object
constexpr int AlignLeft = 32950;  // Align the selection to the left of the last selected object
constexpr int AlignCentresInX = 32953;  // Align the centres of the selection across to the last selected object
constexpr int AlignCentresInY = 32954;  // Align the centres of the selection up and down to the last selected object
constexpr int MachiningTime = 32957;  // Estimate the machining time of the toolpaths
constexpr int ZoomToSelection = 32958;  // Zoom to the selection
constexpr int DrawingPane = 32974;  // Show the drawing pane
constexpr int RedrawView = 32991;
constexpr int Join = 32994;  // Join open vectors
constexpr int AccuracyLow = 32999;  // Low
constexpr int AccuracyMedium = 33000;  // Medium
constexpr int AccuracyHigh = 33001;  // High
constexpr int SupportPage = 33022;  // Support page
constexpr int Forum = 33023;  // Forum
constexpr int PocketToolpath = 33029;  // Clear the area inside vectors
constexpr int ToolDatabase = 33031;  // Open the tool database
constexpr int Tutorials = 33041;  // Tutorials
constexpr int WhatsNew = 33042;  // What's new
constexpr int TextInABox = 33055;  // Add text laid out in a box
constexpr int TextEditing = 33058;  // Edit text on the drawing
constexpr int Tabs = 33063;
constexpr int EditImportedToolpath = 33064;  // Edit an imported toolpath
constexpr int DrillingToolpath = 33067;  // Drill holes at circle centres
constexpr int CentreInX = 33101;  // Centre the selection on the material across
constexpr int CentreInY = 33102;  // Centre the selection on the material up and down
constexpr int Save3dPicture = 33122;  // Save 3D picture...
constexpr int ImportPicture = 33125;  // Import a picture to trace or engrave
constexpr int Measure = 33127;  // Measure distances and angles
constexpr int RecalculateAllToolpaths = 33129;  // Recalculate every toolpath from its stored settings
constexpr int QuickEngraving = 33137;  // Engrave text and outlines quickly
constexpr int TransformMode = 33142;  // Select with the handles shown
constexpr int StartupLayout = 33143;
constexpr int DeleteGuides = 33160;  // Delete every guide line of the drawing
constexpr int SwapTo3dWhenCalculating = 33163;
constexpr int TintComponents = 33188;  // Tint the components' plane display
constexpr int Material = 33202;  // Material
constexpr int WorkingModelPreview = 33219;  // Working model preview
constexpr int ComponentFromSimulation = 33247;  // Make a component from the simulated material
constexpr int RestoreWindowLayout = 33250;
constexpr int Options = 33251;  // Change the program options
constexpr int Notes = 33255;  // Show and edit the job's notes
constexpr int DistortComponent = 33265;  // Distort the selected component in an envelope
constexpr int UpdateCompositeModel = 33331;
constexpr int MergeComponents = 33332;  // Merge the selected components into one
constexpr int SplitComponent = 33341;  // Split the selected component in two along the selected vector
constexpr int TraceComponentOutline = 33355;  // Trace the outline of the selected components as vectors
constexpr int SelectByGeometry = 33362;  // Select vectors by their geometry
constexpr int ImportToolpaths = 33374;  // Import the toolpaths of a photo-carving, 3D design or 3D model file
constexpr int ShowAllToolpaths = 33379;  // Show all toolpaths
constexpr int ShowThisToolpath = 33380;  // Show this toolpath
constexpr int HideThisToolpath = 33381;  // Hide this toolpath
constexpr int HideAllToolpaths = 33382;  // Hide all toolpaths
constexpr int ShowOnlyThisToolpath = 33383;  // Show only this toolpath
constexpr int ShowAllButThisToolpath = 33384;  // Show all but this toolpath
// Show the approximate volume of the composite model, between its surface and its base
constexpr int ModelVolume = 33385;
constexpr int AboutThisJob = 33389;
constexpr int SampleFirst = 33400;  // Open a sample job
constexpr int SampleLast = 33430;
constexpr int DuplicateToolpath = 33441;  // Duplicate the current toolpath
constexpr int OpenDataFolder = 33600;  // Open the data folder
constexpr int PostProcessorGuide = 33601;  // Post-processor guide
constexpr int LayersPanel = 34100;  // Layers
constexpr int ToolpathsPanel = 34101;  // Toolpath manager
constexpr int Customize = 35001;
constexpr int NewJob = 57600;  // Create a new file
constexpr int Open = 57601;  // Open an existing file
constexpr int Close = 57602;  // Close the job
constexpr int Save = 57603;  // Save the job
constexpr int SaveAs = 57604;  // Save the job under a new name
constexpr int PageSetup = 57606;  // Choose the paper and the printer's page
constexpr int RecentJobFirst = 57616;  // Open this job
constexpr int RecentJobLast = 57631;
constexpr int ArrangeViews = 57649;  // Arrange views
constexpr int Cascade = 57650;  // Cascade
constexpr int TileHorizontally = 57651;  // Tile horizontally
constexpr int TileVertically = 57652;  // Tile vertically
constexpr int About = 57664;  // About Tessak Pro...
constexpr int Exit = 57665;  // Exit
constexpr int HelpIndex = 57666;
constexpr int HelpUsing = 57668;
constexpr int UserManual = 57670;  // User manual

// New job from a job script on the clipboard: no menu offers it (the menu trim takes it out), the
// frame answers it when it is posted.
constexpr int NewJobFromClipboard = 881;

// The product's commands that this program offers nowhere: the menu trim takes their items out,
// and those the product accepted at the application the frame accepts with no action. Their
// meaning is the product's; they are named so that every id the program writes is in this table.
constexpr int Retired32894 = 32894;
constexpr int Retired32993 = 32993;
constexpr int Retired33037 = 33037;
constexpr int Retired33059 = 33059;
constexpr int Retired33126 = 33126;
constexpr int Retired33151 = 33151;  // F4 posted it
constexpr int Retired33159 = 33159;
constexpr int Retired33166 = 33166;
constexpr int Retired33168 = 33168;
constexpr int Retired33171 = 33171;
constexpr int Retired33172 = 33172;
constexpr int Retired33175 = 33175;
constexpr int Retired33179 = 33179;
constexpr int Retired33182 = 33182;
constexpr int Retired33196 = 33196;
constexpr int Retired33197 = 33197;
constexpr int Retired33203 = 33203;
constexpr int Retired33211 = 33211;
constexpr int Retired33213 = 33213;
constexpr int Retired33218 = 33218;
constexpr int Retired33221 = 33221;
constexpr int Retired33227 = 33227;
constexpr int Retired33228 = 33228;
constexpr int Retired33229 = 33229;
constexpr int Retired33237 = 33237;
constexpr int Retired33239 = 33239;
constexpr int Retired33241 = 33241;
constexpr int Retired33243 = 33243;
constexpr int Retired33246 = 33246;
constexpr int Retired33259 = 33259;  // Ctrl+L posted it
constexpr int Retired33340 = 33340;
constexpr int Retired33359 = 33359;
constexpr int Retired33360 = 33360;
constexpr int Retired33361 = 33361;
constexpr int Retired33603 = 33603;
constexpr int RetiredRangeFirst = 33500;
constexpr int RetiredRangeLast = 33530;

}  // namespace cmd
