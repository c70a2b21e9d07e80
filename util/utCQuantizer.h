// Octree colour quantizer: reduces the colours of device-independent bitmaps to a palette of at
// most a given number of colours (the GIF export of the 3D view, 8-bit bitmap drawing objects).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class utCQuantizer {
public:
    // bitsPerChannel outside 0..7 becomes 8; the tree keeps at least 16 leaves while it reads.
    utCQuantizer(int colorCount, int bitsPerChannel);
    ~utCQuantizer();
    utCQuantizer(const utCQuantizer&) = delete;
    utCQuantizer& operator=(const utCQuantizer&) = delete;

    // dib: a 40-byte (or larger) bitmap header, its colour table and its pixels, size bytes in all.
    // Adds every pixel; false (nothing added) for a depth other than 1, 4, 8 and 24 bits, a
    // compressed bitmap, or a header, colour table or pixel rows that do not fit in size.
    bool ProcessImage(const void* dib, size_t size);
    // The palette: four bytes per colour (blue, green, red, alpha), at most colorCount colours.
    std::vector<uint8_t> GetColorTable() const;
    int GetLeafCount() const { return m_leafCount; }

private:
    struct Node;
    void AddColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // Folds the deepest reducible node into a leaf; false when there is none.
    bool Reduce();

    std::unique_ptr<Node> m_root;
    int m_leafCount = 0;
    Node* m_reducible[9] = {};
    int m_leafLimit;
    int m_colorCount;
    int m_depth;
};
