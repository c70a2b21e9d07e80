/*
 * Sets up the palette, then a zeroed pixel block and the row pointers that pixel access goes
 * through.
 */
#include "import/trace/imgIndexedImage.h"

#include <cstring>

imgIndexedImage::imgIndexedImage(int width, int height, const uint8_t* palette, int paletteCount)
{
    for (int i = 0; i < 256; ++i) {
        m_palette[i * 4] = m_palette[i * 4 + 1] = m_palette[i * 4 + 2] = static_cast<uint8_t>(i);
        m_palette[i * 4 + 3] = 0;
    }
    // Returning here leaves the size 0 and the rows empty, which HasPixels tests.
    if (width <= 0 || height <= 0 || paletteCount > 256)
        return;
    if (palette && paletteCount > 0)
        std::memcpy(m_palette, palette, static_cast<size_t>(paletteCount) * 4);
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    m_rows.resize(static_cast<size_t>(height));
    // Rows have no padding: at width 5, row 2 starts at byte 10. Reallocating m_pixels would leave
    // these pointers dangling.
    for (int r = 0; r < height; ++r)
        m_rows[static_cast<size_t>(r)] = m_pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(width);
}
