// Turns a recorded scene (vcSceneList) into pixels with cairo alone, in horizontal bands side by
// side on the program's worker threads: each band is a cairo image surface of its own rows,
// translated, and replays only the items whose box meets it. It draws what the view's canvas
// draws through the toolkit's cairo context, pixel for pixel: one-pixel pens through pixel
// centres with round caps and joins, dotted as one on and three off, rectangles and polygons
// filled without a pen, pictures put on at their pixels, no smoothing anywhere.
//
// No toolkit object is touched, so the bands may run on any thread; the scene must stay as it is
// until Draw returns.
#pragma once
#include <atomic>

#include "drawing/vcSceneList.h"

class utThreadPool;

class vcSceneRaster {
public:
    // Draws the rows top to bottom (exclusive) of the scene over pixels, which hold those rows'
    // picture beneath (the scene's width, opaque: cairo's RGB24). Rows always span the whole
    // width: cairo cuts a shape at a band's top and bottom without moving its edges, but not at
    // its sides. When the rows are the whole scene, the layers drawn that keep no pixels yet keep
    // theirs. cancel, when given and set, stops the drawing soon: false, the pixels half drawn.
    static bool Draw(const vcSceneList& scene, int top, int bottom, vcScenePicture& pixels, utThreadPool& pool,
                     const std::atomic<bool>* cancel = nullptr);
};
