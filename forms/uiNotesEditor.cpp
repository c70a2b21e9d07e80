/*
 * Copies the notes text and the dialog rectangle from the document into the editor and back, with
 * empty text when no notes exist.
 */
#include "forms/uiNotesEditor.h"

#include "document/BramlexCadDoc.h"

void uiNotesEditor::ReadFrom(BramlexCadDoc& doc)
{
    text = doc.GetString(NotesKey, L"");
    rect = doc.GetNoteDialogRect();
    changed = false;
}

void uiNotesEditor::ApplyTo(BramlexCadDoc& doc) const
{
    if (changed) {
        doc.SetString(NotesKey, text);
        doc.SetModifiedFlag(true);
    }
    doc.GetNoteDialogRect() = rect;
}
