// The job's notes as the notes dialog edits them: the text kept as the document parameter "Notes"
// and the place the dialog was last left at. The command that shows the notes runs the dialog
// through a runner (the window, or a test's stand-in) and keeps what an OK brings back.
#pragma once
#include <array>
#include <string>
#include "document/uiJobNotes.h"
#include "util/controls/utCommandIds.h"

class BramlexCadDoc;

class uiNotesEditor {
public:
    static constexpr int CmdNotes = cmd::Notes;
    static constexpr const wchar_t* NotesKey = L"Notes";

    // Left, top, right, bottom on the screen; a rectangle without positive width and height places
    // nothing.
    using Rect = std::array<int, 4>;
    static bool HasSize(const Rect& rect) { return rect[2] > rect[0] && rect[3] > rect[1]; }

    std::wstring text;
    Rect rect{-1, -1, -1, -1};
    // Set by any change of the text field.
    bool changed = false;

    // The document's notes and remembered rectangle.
    void ReadFrom(BramlexCadDoc& doc);
    // After OK: a changed text becomes the notes and marks the job modified; the rectangle is
    // remembered in any case.
    void ApplyTo(BramlexCadDoc& doc) const;
};

// Shows the dialog modally over the editor's values; true for OK, with the editor holding the
// dialog's text, changed flag and last rectangle.
class uiNotesRunner {
public:
    virtual ~uiNotesRunner() = default;
    virtual bool Run(uiNotesEditor& editor) = 0;
};

// Null puts back the notes dialog window.
void uiSetNotesRunner(uiNotesRunner* runner);
