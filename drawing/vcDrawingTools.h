// The drawing's interactive tools as a job offers them, and the order its layers are drawn in.
#pragma once

class vcCadLayerManager;
class vcCadTool;
class vcCadToolList;
class vcCadView;
struct vcToolRoles;

// Adds the drawing's tools to the list in the job's order, the select tool first (so current) with
// snapping on, each given the job's roles. textEditTool (taken; may be null), the tool that edits text blocks, which lives
// above the drawing, goes after the text entry tool as "vcTextEditTool".
void vcAddDrawingTools(vcCadToolList& tools, const vcToolRoles& host, vcCadTool* textEditTool);

// Draws every layer's objects into the view pass by pass: component previews, pictures and the
// unselected objects, then (when anything is selected) the selected ones over them all.
void vcDrawLayerPasses(vcCadView* view, const vcCadLayerManager& layers, bool anySelected);
