// The preview picture a project file keeps beside the job: the drawing over the material box,
// rendered by the view into a bitmap and encoded as a GIF of at most 256 colours.
#pragma once
#include <cstdint>
#include <vector>

class BramlexCadDoc;
class vcCadView;

enum class bcdPreviewResult { ok, noBitmap, noImage, noBuffer };

// The drawing the view shows, painted by a view of its own over the material box, size pixels on
// its longer side, onto white paper, without axes and material background (the outline as the
// view shows it); the view itself is left as it is.
bcdPreviewResult bcdCreatePreviewGif(BramlexCadDoc& document, vcCadView& view, int size, std::vector<uint8_t>& gif);

// The picture size for a material of width x height with the longer side size: the other side
// rounded to the nearest pixel. False when the material or size is too small to draw.
bool bcdPreviewSize(double width, double height, int size, int& pixelsX, int& pixelsY);
