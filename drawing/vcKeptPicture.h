// What a large drawing object drew at a mapping, kept as a picture of the view's canvas: while the
// mapping, the client size and the object's own key stay, painting puts the picture on again
// instead of drawing every span (vcCadView::DrawKept). Two are kept, so that a preview image or a
// print taken at another mapping does not cost the screen's picture; but of large pictures (the
// recording of a toolpath of millions of moves) only the last, so that zooms and pans do not leave
// a second one behind.
#pragma once
#include <cstdint>
#include <memory>

#include "drawing/vcCanvas.h"

class vcKeptPicture {
public:
    struct Key {
        double originX = 0.0, originY = 0.0, scale = 0.0;
        int width = 0, height = 0;
        uint64_t content = 0;
        bool operator==(const Key&) const = default;
    };
    // The picture made for the key, or none.
    vcCanvasLayer* Find(const Key& key);
    // Keeps a new picture for the key in place of the one used least lately; the one used last
    // stays beside it unless it is large.
    vcCanvasLayer* Keep(const Key& key, std::unique_ptr<vcCanvasLayer> layer);
    void Clear();
    int GetCount() const { return (m_slots[0].layer ? 1 : 0) + (m_slots[1].layer ? 1 : 0); }

private:
    struct Slot {
        Key key;
        std::unique_ptr<vcCanvasLayer> layer;
    };
    Slot m_slots[2];  // the last one used first
};
