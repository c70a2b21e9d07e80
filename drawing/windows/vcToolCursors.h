// The cursors the tools show over the 2D view, by id: the desktop's stock cursors under their
// classic numbers (32512 arrow, 32642 to 32646 the sizing ones, 32649 the hand), the others from
// the language bundle (cursors/<id>.png, pure green transparent, the hot spot listed in
// cursors/hotspots.txt as "id=x,y").
#pragma once
#include <wx/cursor.h>

class wxImage;

// The bundle's picture of a cursor with its hot spot set as the image's cursor options; false when
// the bundle has none.
bool vcLoadCursorImage(int id, wxImage& image);
// The cursor of an id; the arrow for 0 or an id without a picture.
wxCursor vcGetToolCursor(int id);
// Whether the id names one of the desktop's stock cursors.
bool vcIsStockCursor(int id);
