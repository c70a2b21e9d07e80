// Flipping the selection, or a copy of it, about an edge or a centre line of its box or of the
// job's material. The mirror form's buttons and the select tool's H and V keys call it.
#pragma once

class vcCadObjectList;

// Types: 0 about the left edge, 1 the right edge, 2 the top edge, 3 the bottom edge, 4 the vertical
// centre line, 5 the horizontal centre line. list is the selection to test for toolpath outlines;
// copy flips a copy (pasted in place first) and leaves the selected objects where they are (with
// copy false, a held Ctrl key asks for the copy); a copy lands a small gap beyond the edge, and a
// selection holding a toolpath outline is never copied. aboutMaterial puts the centre lines of
// types 4 and 5 on the material's centre instead. One undo step. False when nothing was mirrored
// (no job, nothing selected, an unknown type, or a mirror already running).
bool MirrorSelection(int type, const vcCadObjectList* list, bool copy, bool aboutMaterial);
