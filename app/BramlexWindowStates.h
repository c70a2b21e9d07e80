// The open job's windows in the window-layout list: the layer and toolpath management windows and
// the notes dialog (with the option to keep the dialog layout), the main window and the views
// (with the option to keep the view layout).
#pragma once

class BramlexCadDoc;
class bwmWindowLayoutList;

void RecordJobWindowStates(BramlexCadDoc& doc, bwmWindowLayoutList& list);
// The management windows go back where they were (made when there is none) and the notes dialog
// opens at its recorded place; the views fill the tabbed client and keep it.
void RestoreJobWindowStates(BramlexCadDoc& doc, const bwmWindowLayoutList& list);
