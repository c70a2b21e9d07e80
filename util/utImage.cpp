/*
 * Builds, edits, turns and recolours pictures held as unpadded rows, and converts them to and from
 * BMP bytes. Row addresses are computed from width and depth, so those fields and the pixel buffer
 * have to change together. The turns, the palette reduction and the BMP reader therefore work on
 * separate storage and move the result in at the end. Colours pass through the interface with red
 * in the lowest byte, while pixels and palette entries store blue first, so each colour accessor
 * swaps the order.
 */
#include "util/utImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;

// Assembling by shifts works for any alignment and host byte order. The bytes are widened first,
// because shifting a promoted int by 24 could reach its sign bit. The bytes 36 04 00 00 (hex) give
// 0x436, which is 1078.
uint32_t GetU32(const uint8_t* p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Bytes of one stored BMP row: padded to a multiple of 4.
uint64_t StoredRow(uint64_t width, int bpp) { return (width * bpp + 31) / 32 * 4; }

}  // namespace

bool utImage::Create(int width, int height, int bitsPerPixel)
{
    // Clearing comes before the checks, so a refused call also loses the earlier picture.
    Clear();
    if ((bitsPerPixel != 8 && bitsPerPixel != 24) || width < 1 || height < 1 || width > 65535 || height > 65535)
        return false;
    // The product needs 64 bits: 65535 x 65535 at 24 bits is 12884508675 bytes. A 16384 x 16384
    // picture of 8 bits comes to exactly MaxPixelBytes and still passes.
    const uint64_t bytes = uint64_t(width) * height * (bitsPerPixel / 8);
    if (bytes > MaxPixelBytes)
        return false;
    m_pixels.assign(bytes, 0);
    m_width = width;
    m_height = height;
    m_bpp = bitsPerPixel;
    if (bitsPerPixel == 8) {
        m_palette.assign(256 * 4, 0);
    }
    return true;
}

bool utImage::SetPalette(const uint8_t* bgra, int count)
{
    if (m_bpp != 8 || count < 1 || count > 256 || !bgra)
        return false;
    // The palette takes the new length instead of keeping its old tail. Pixels whose index is now
    // past the end stay as they are and show as black through GetPaletteColour. The caller must
    // supply 4 * count bytes.
    m_palette.assign(bgra, bgra + 4 * count);
    return true;
}

uint32_t utImage::GetPaletteColour(int index) const
{
    if (index < 0 || index >= GetPaletteSize())
        return 0;
    const uint8_t* e = &m_palette[static_cast<size_t>(index) * 4];
    // An entry stored as 10 20 30 (hex; blue, green, red) is returned as 0x102030.
    return e[2] | uint32_t{e[1]} << 8 | uint32_t{e[0]} << 16;
}

void utImage::SetPaletteColour(int index, uint32_t colour)
{
    if (index < 0 || index >= GetPaletteSize())
        return;
    // The fourth, reserved byte of the entry is left as it was.
    uint8_t* e = &m_palette[static_cast<size_t>(index) * 4];
    e[0] = static_cast<uint8_t>(colour >> 16);
    e[1] = static_cast<uint8_t>(colour >> 8);
    e[2] = static_cast<uint8_t>(colour);
}

uint8_t utImage::GetPixelIndex(int x, int y) const
{
    if (m_bpp != 8 || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return GetRow(y)[x];
}

void utImage::SetPixelIndex(int x, int y, uint8_t index)
{
    if (m_bpp == 8 && x >= 0 && y >= 0 && x < m_width && y < m_height)
        GetRow(y)[x] = index;
}

uint32_t utImage::GetPixelColour(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    if (m_bpp == 8)
        return GetPaletteColour(GetRow(y)[x]);
    const uint8_t* p = GetRow(y) + 3 * static_cast<size_t>(x);
    return p[2] | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16;
}

void utImage::SetPixelColour(int x, int y, uint32_t colour)
{
    if (m_bpp != 24 || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    uint8_t* p = GetRow(y) + 3 * static_cast<size_t>(x);
    p[0] = static_cast<uint8_t>(colour >> 16);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour);
}

// In an 8-bit picture the index itself is compared, so another entry of the same colour stays
// opaque. In a 24-bit picture the index only switches transparency on, and the colour decides.
bool utImage::IsTransparent(int x, int y) const
{
    if (m_transparentIndex < 0 || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    if (m_bpp == 8)
        return GetRow(y)[x] == m_transparentIndex;
    return GetPixelColour(x, y) == m_transparentColour;
}

void utImage::MirrorColumns()
{
    const size_t bytes = static_cast<size_t>(m_bpp / 8);
    for (int y = 0; y < m_height; ++y) {
        uint8_t* row = GetRow(y);
        // Whole pixels are swapped, so the channel order inside each one survives. The two ends
        // move inwards until they meet: with 5 columns, 0 and 4 then 1 and 3 change places, and
        // column 2 stays.
        for (int a = 0, b = m_width - 1; a < b; ++a, --b)
            std::swap_ranges(row + a * bytes, row + (a + 1) * bytes, row + b * bytes);
    }
}

void utImage::MirrorRows()
{
    for (int a = 0, b = m_height - 1; a < b; ++a, --b)
        std::swap_ranges(GetRow(a), GetRow(a) + RowSize(), GetRow(b));
}

bool utImage::QuarterTurn(bool left)
{
    if (!IsValid())
        return false;
    // The copy brings the palette and transparency along, and its buffer already has the right
    // length because width times height does not change. Its sides must be exchanged before GetRow
    // is used on it, since the row length follows from the width.
    utImage turned = *this;
    turned.m_width = m_height;
    turned.m_height = m_width;
    const size_t bytes = static_cast<size_t>(m_bpp / 8);
    // Rows count upwards: anticlockwise (x, y) goes to (h - 1 - y, x), clockwise to (y, w - 1 - x).
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // In a picture 3 wide and 2 high, pixel (0, 0) goes to (1, 0) on a left turn and to
            // (0, 2) on a right turn.
            uint8_t* to = left ? turned.GetRow(x) + (m_height - 1 - y) * bytes : turned.GetRow(m_width - 1 - x) + y * bytes;
            std::memcpy(to, GetRow(y) + x * bytes, bytes);
        }
    *this = std::move(turned);
    return true;
}

// Walks over the target and fetches one source pixel for each position, so the turned area has no
// holes. Pixels are copied and never blended, which keeps palette indices meaningful.
bool utImage::Rotate(double degrees, utImage& out) const
{
    if (!IsValid())
        return false;
    const double a = degrees * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    const double w = std::abs(m_width * c) + std::abs(m_height * s);
    const double h = std::abs(m_width * s) + std::abs(m_height * c);
    utImage turned;
    // The small allowance absorbs rounding in the cosine and sine. At 90 degrees a 100 x 50
    // picture gets a width a hair above 50, which would otherwise be rounded up to 51.
    if (!turned.Create(std::max(1, static_cast<int>(std::ceil(w - 1e-6))),
                       std::max(1, static_cast<int>(std::ceil(h - 1e-6))), m_bpp))
        return false;
    turned.m_palette = m_palette;
    turned.m_transparentIndex = m_transparentIndex;
    turned.m_transparentColour = m_transparentColour;
    const bool eight = m_bpp == 8;
    if (m_transparentIndex < 0) {
        // The corners need a colour nobody draws: entry 0 (or black) becomes the transparent one.
        turned.m_transparentIndex = 0;
        turned.m_transparentColour = 0;
    }
    // The background is laid down first, because the loop below skips target pixels that have no
    // source.
    if (eight)
        std::fill(turned.m_pixels.begin(), turned.m_pixels.end(), static_cast<uint8_t>(turned.m_transparentIndex));
    else
        for (int y = 0; y < turned.m_height; ++y)
            for (int x = 0; x < turned.m_width; ++x)
                turned.SetPixelColour(x, y, turned.m_transparentColour);
    // Both pictures are turned about their centres, so the source centre lands on the target
    // centre whatever the two sizes are.
    const double cx = turned.m_width / 2.0, cy = turned.m_height / 2.0;
    const double sx = m_width / 2.0, sy = m_height / 2.0;
    const size_t bytes = static_cast<size_t>(m_bpp / 8);
    for (int y = 0; y < turned.m_height; ++y)
        for (int x = 0; x < turned.m_width; ++x) {
            // Back through the turn to the source pixel under this one's centre.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // This is the inverse turn. For a source 2 wide and 1 high at 90 degrees, target pixel
            // (0, 1) has dx 0 and dy 0.5, giving u = 1.5 and v = 0.5, which is source pixel (1,
            // 0).
            const double u = c * dx + s * dy + sx, v = -s * dx + c * dy + sy;
            // The test is made before the conversion to int, which cuts towards zero: a u of -0.3
            // would otherwise count as column 0.
            if (u < 0 || v < 0 || u >= m_width || v >= m_height)
                continue;
            std::memcpy(turned.GetRow(y) + x * bytes, GetRow(static_cast<int>(v)) + static_cast<int>(u) * bytes, bytes);
        }
    // The result is handed over only when finished, so out may even be this picture itself.
    out = std::move(turned);
    return true;
}

bool utImage::ReduceToPalette(const std::vector<uint8_t>& bgra)
{
    const int count = static_cast<int>(bgra.size() / 4);
    if (m_bpp != 24 || count < 1 || count > 256)
        return false;
    // Nearest entries, remembered per colour at 6 bits a channel.
    std::vector<int16_t> cache(size_t{1} << 18, -1);
    auto nearest = [&](int r, int g, int b) {
        // Six bits for each of three channels make an 18-bit key, matching the cache size. Grey
        // 100 and grey 103 both give 25 per channel and share a slot, and whichever comes first
        // settles the entry for both.
        const size_t key = size_t(r >> 2) << 12 | size_t(g >> 2) << 6 | size_t(b >> 2);
        if (cache[key] >= 0)
            return static_cast<int>(cache[key]);
        int best = 0;
        long bestDistance = -1;
        for (int k = 0; k < count; ++k) {
            const long db = bgra[4 * k] - b, dg = bgra[4 * k + 1] - g, dr = bgra[4 * k + 2] - r;
            const long d = dr * dr + dg * dg + db * db;
            // The strict comparison lets the lower index win when two entries are equally near.
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        cache[key] = static_cast<int16_t>(best);
        return best;
    };
    std::vector<uint8_t> indices(static_cast<size_t>(m_width) * m_height);
    // Errors of this row and the next, three channels, one pixel of margin each side.
    std::vector<int> now(3 * (m_width + 2), 0), next(3 * (m_width + 2), 0);
    for (int y = m_height - 1; y >= 0; --y) {  // top row first
        std::fill(next.begin(), next.end(), 0);
        const uint8_t* row = GetRow(y);
        for (int x = 0; x < m_width; ++x) {
            int want[3];
            // The carried errors are kept in sixteenths and divided only here. Clamping keeps each
            // channel within 0 to 255, which the cache key in nearest relies on.
            for (int ch = 0; ch < 3; ++ch)
                want[ch] = std::clamp(row[3 * x + ch] + now[3 * (x + 1) + ch] / 16, 0, 255);
            // The channels lie in the order blue, green, red, while nearest takes red first.
            const int k = nearest(want[2], want[1], want[0]);
            indices[static_cast<size_t>(y) * m_width + x] = static_cast<uint8_t>(k);
            // The weights 7, 3, 5 and 1 add up to 16: an error of 32 passes 14 to the right, then
            // 6, 10 and 2 to the row below. Pixel x has slot x + 1, so the neighbours of the first
            // and last columns fall into the margins and need no test.
            for (int ch = 0; ch < 3; ++ch) {
                const int error = want[ch] - bgra[4 * k + ch];
                now[3 * (x + 2) + ch] += error * 7;
                next[3 * x + ch] += error * 3;
                next[3 * (x + 1) + ch] += error * 5;
                next[3 * (x + 2) + ch] += error;
            }
        }
        // The row just collected becomes the current one, and the old one is zeroed at the top of
        // the loop before reuse.
        std::swap(now, next);
    }
    // The depth may change only after the loop, since GetRow derives the 24-bit row length from
    // it.
    m_bpp = 8;
    m_pixels = std::move(indices);
    m_palette = bgra;
    if (m_transparentIndex >= 0) {
        const uint32_t t = m_transparentColour;
        // The transparent colour goes through the same lookup as the pixels, with red taken from
        // its lowest byte.
        m_transparentIndex = nearest(t & 0xFF, (t >> 8) & 0xFF, (t >> 16) & 0xFF);
    }
    return true;
}

bool utImage::EncodeBmp(std::vector<uint8_t>& out) const
{
    out.clear();
    if (!IsValid())
        return false;
    const int colours = m_bpp == 8 ? GetPaletteSize() : 0;
    const uint64_t stored = StoredRow(m_width, m_bpp);
    // The pixels follow the two headers and the palette: 14 + 40 + 4 * 256 = 1078 for a full 8-bit
    // palette.
    const uint64_t offset = kFileHeader + kInfoHeader + 4 * uint64_t(colours);
    const uint64_t total = offset + stored * m_height;
    // The file stores its length in 32 bits, so a larger total cannot be written.
    if (total > UINT32_MAX)
        return false;
    out.reserve(total);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, static_cast<uint32_t>(total));
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(offset));
    PutU32(out, kInfoHeader);
    PutU32(out, static_cast<uint32_t>(m_width));
    // A positive height means bottom row first, the order in which the rows are held, so they are
    // written without reversal.
    PutU32(out, static_cast<uint32_t>(m_height));
    PutU16(out, 1);
    PutU16(out, static_cast<uint16_t>(m_bpp));
    PutU32(out, 0);  // no compression
    PutU32(out, static_cast<uint32_t>(stored * m_height));
    PutU32(out, static_cast<uint32_t>(m_xPelsPerMeter));
    PutU32(out, static_cast<uint32_t>(m_yPelsPerMeter));
    PutU32(out, static_cast<uint32_t>(colours));
    PutU32(out, 0);
    out.insert(out.end(), m_palette.begin(), m_palette.begin() + 4 * colours);
    for (int y = 0; y < m_height; ++y) {
        out.insert(out.end(), GetRow(y), GetRow(y) + RowSize());
        // Fills the row up to a multiple of 4 bytes. A 24-bit row of 5 pixels has 15 bytes and is
        // stored in 16.
        out.resize(out.size() + (stored - RowSize()), 0);
    }
    return true;
}

bool utImage::DecodeBmp(const uint8_t* data, size_t size)
{
    if (!data || size < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M')
        return false;
    // The header must tell the truth about the length: a file cut short or padded is refused.
    if (GetU32(data + 2) != size)
        return false;
    const uint64_t offset = GetU32(data + 10);
    const uint64_t infoSize = GetU32(data + 14);
    // Longer info headers are accepted; their extra fields are skipped, because the palette is
    // located by the stated size.
    if (infoSize < kInfoHeader || kFileHeader + infoSize > size)
        return false;
    const uint8_t* info = data + kFileHeader;
    const int32_t width = static_cast<int32_t>(GetU32(info + 4));
    const int32_t rawHeight = static_cast<int32_t>(GetU32(info + 8));
    const int bpp = GetU16(info + 14);
    const uint32_t compression = GetU32(info + 16);
    const uint32_t used = GetU32(info + 32);
    // Limiting the height on both sides also makes it possible to negate it below without
    // overflow.
    if (GetU16(info + 12) != 1 || compression != 0 || width < 1 || width > 65535 || rawHeight == 0 ||
        rawHeight < -65535 || rawHeight > 65535)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return false;
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    int colours = 0;
    if (bpp <= 8) {
        // A count of 0 stands for the full palette, for example 16 entries at 4 bits. Capping at
        // 257 keeps a huge count from turning negative as an int, yet still fails the next test.
        colours = used == 0 ? 1 << bpp : static_cast<int>(std::min<uint32_t>(used, 257));
        if (colours > (1 << bpp))
            return false;
    }
    const uint64_t paletteAt = kFileHeader + infoSize;
    const uint64_t stored = StoredRow(static_cast<uint64_t>(width), bpp);
    // The palette has to end before the pixels begin, and the pixels within the data. The sums are
    // in 64 bits, so large header values cannot wrap around and pass.
    if (paletteAt + 4 * uint64_t(colours) > offset || offset + stored * height > size)
        return false;

    // Starting from a fresh picture also resets transparency to none, as nothing read here sets
    // it.
    utImage picture;
    if (!picture.Create(width, height, bpp <= 8 ? 8 : 24))
        return false;
    if (bpp <= 8)
        picture.m_palette.assign(data + paletteAt, data + paletteAt + 4 * colours);
    picture.m_xPelsPerMeter = static_cast<int32_t>(GetU32(info + 24));
    picture.m_yPelsPerMeter = static_cast<int32_t>(GetU32(info + 28));
    for (int y = 0; y < height; ++y) {
        // A file with its top row first is read from its last row backwards, so that row 0 is the
        // bottom one either way.
        const uint8_t* src = data + offset + stored * static_cast<uint64_t>(topDown ? height - 1 - y : y);
        uint8_t* dst = picture.GetRow(y);
        switch (bpp) {
        case 1:
        case 4:
            for (int x = 0; x < width; ++x) {
                const int bit = x * bpp;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 1 starts at bit 4,
                // so the shift is 0 and the low half of the byte is taken.
                const int v = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
                dst[x] = static_cast<uint8_t>(v);
            }
            break;
        case 8:
        case 24:
            std::memcpy(dst, src, picture.RowSize());
            break;
        case 32:
            // The fourth byte of each pixel is dropped.
            for (int x = 0; x < width; ++x)
                std::memcpy(dst + 3 * x, src + 4 * x, 3);
            break;
        }
        // Indices beyond the palette would read outside it.
        if (bpp <= 8)
            for (int x = 0; x < width; ++x)
                if (dst[x] >= colours)
                    dst[x] = 0;
    }
    *this = std::move(picture);
    return true;
}
