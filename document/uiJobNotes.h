// The job's notes command as the document's command table runs it; the notes dialog and its
// editor are forms/uiNotesEditor.
#pragma once

class BramlexCadDoc;

// Command 33255: the notes of the job in the dialog. False when nothing was kept (Cancel).
bool uiEditJobNotes(BramlexCadDoc& doc);
