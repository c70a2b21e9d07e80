// The drawing's interactive tools as a job offers them.
#pragma once

class vcCadTool;
class vcCadToolList;
class vcDrawingHost;

// Adds the drawing's tools to the list in the job's order, the select tool first (so current) with
// snapping on. textEditTool (taken; may be null), the tool that edits text blocks, which lives
// above the drawing, goes after the text entry tool as "vcTextEditTool".
void vcAddDrawingTools(vcCadToolList& tools, vcDrawingHost* host, vcCadTool* textEditTool);
