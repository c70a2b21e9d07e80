// The program's windows as the job's window layout sees them: the toolpath management window, the
// main window and the two views, read into a window-layout record and put back from one. The
// document decides which records it keeps and when (BramlexCadDoc::SaveWindowLayout); the
// document's shell answers it through these.
#pragma once

struct bwmState;

// Fills the state of its name ("ToolpathManagementDialog", "MainWindow", "2dView", "3dView"):
// visible, maximised and the screen rectangle. False, the state as it was, without that window.
bool GetJobWindowState(bwmState& state);
// The toolpath management window is moved to the record's rectangle, or opened there with the
// record's visibility when there is none. The views live in the main window's tabs, where no
// place or size of their own means anything: a view recorded in front comes to the front again.
void PlaceJobWindow(const bwmState& state);
