/*
 * Holds a picture as one bitmap block and translates positions on a target grid into its pixels
 * through a single scale. A picture file goes through the installed image loader into a fresh
 * block, pixel by pixel, and the archive takes and gives the block whole. SetTargetSize derives
 * the scale and the last column and row from the image size, so it has to run after the image is
 * created or replaced. GetColourAt, GetPixel and SetPixel all depend on that scale, and the pixel
 * accessors beneath them do the range checks.
 */
#include "geometry/b3dTextureImage.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <limits>
#include <new>

#include "platform/CArchive.h"
#include "util/utFilePaths.h"
#include "geometry/b3dImageLoader.h"

// Serialize writes and checks a version number of its own, apart from the 1 given here.
IMPLEMENT_SERIAL(b3dTextureImage, CObject, 1)

namespace {

void PutLe32(uint8_t* p, uint32_t v)
{
    // Written byte by byte, low byte first, so the block is the same whatever the machine's byte
    // order: 40 becomes 40, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLe32(const uint8_t* p)
{
    // The top byte is made unsigned before the shift, since 128 or more would otherwise be shifted
    // into an int's sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t GetLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A target position to an image index, rounded down; -1 for what has no place in an image.
int64_t ToIndex(double v)
{
    // Floor, not a cast, sends -0.5 to -1 and so outside the image; a cast would give column 0.
    // The limit of 2.0e9 keeps the result within an int for the callers, which refuse every
    // negative index.
    const double f = std::floor(v);
    return std::isfinite(f) && std::fabs(f) < 2.0e9 ? static_cast<int64_t>(f) : -1;
}

bool SameTextNoCase(const std::wstring& a, const std::wstring& b)
{
    // Comparing the sizes first keeps std::equal from reading past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

const wchar_t* const kWrongSize = L"b3dTextureImage::Serialize - wrong image size!";

}  // namespace

b3dTextureImage::b3dTextureImage(int width, int height)
{
    if (width > 0 && height > 0)
        CreateImage(width, height);
    // Runs even without an image: the target size is kept and applied when a picture is loaded
    // later.
    SetTargetSize(width, height);
}

b3dTextureImage::b3dTextureImage(const std::wstring& path, const std::wstring& name)
{
    if (path.empty() || name.empty())
        return;
    // Path and name are kept only after a successful load, so a failed one leaves the texture as
    // if default-made.
    if (LoadRgbFile(path)) {
        m_path = path;
        m_name = name;
        SetTargetSize(m_width, m_height);
    }
}

bool b3dTextureImage::CreateImage(int width, int height)
{
    // The old image goes first, so a failed allocation leaves no image. The length is worked out
    // in 64 bits; a 2 x 2 image has rows of 8 bytes and takes 40 + 16 = 56.
    DropImage();
    const int64_t length = HeaderSize + RowBytes(width) * height;
    try {
        // The zeros make the pixels black and also fill the row padding and the header fields not
        // set below.
        m_block.assign(static_cast<size_t>(length), 0);
    } catch (const std::bad_alloc&) {
        m_block.clear();
        return false;
    }
    m_width = width;
    m_height = height;
    uint8_t* h = m_block.data();
    PutLe32(h, HeaderSize);
    PutLe32(h + 4, static_cast<uint32_t>(width));
    PutLe32(h + 8, static_cast<uint32_t>(height));
    h[12] = 1;   // planes
    h[14] = 24;  // bits per pixel
    PutLe32(h + 20, static_cast<uint32_t>(RowBytes(width) * height));
    return true;
}

void b3dTextureImage::DropImage()
{
    // Clearing alone would keep the memory reserved. Path, name, target size and scale are left
    // for the caller to settle.
    m_block.clear();
    m_block.shrink_to_fit();
    m_width = m_height = 0;
}

void b3dTextureImage::SetTargetSize(int width, int height)
{
    m_targetWidth = width;
    m_targetHeight = height;
    if (!HasImage()) {
        m_scale = 1.0f;
        m_lastColumn = m_lastRow = -1;
        return;
    }
    // The smaller ratio fits the whole target inside the image in both directions: an image 100
    // wide and 50 high over a 200 x 200 target gets min(0.25, 0.5) = 0.25, and position 199 lands
    // on pixel 49.
    m_lastColumn = m_width - 1;
    m_lastRow = m_height - 1;
    // A target without area would give an infinite or negative scale.
    if (width <= 0 || height <= 0)
        m_scale = 1.0f;
    else
        m_scale = static_cast<float>(std::min(static_cast<double>(m_height) / height, static_cast<double>(m_width) / width));
}

size_t b3dTextureImage::PixelOffset(int column, int row) const
{
    // The caller must have checked the range. In an image 2 pixels wide, column 1 of row 1 starts
    // at 40 + 8 + 3 = 51.
    return HeaderSize + static_cast<size_t>(RowBytes(m_width)) * row + static_cast<size_t>(column) * 3;
}

uint32_t b3dTextureImage::GetImagePixel(int column, int row) const
{
    // Without an image width and height are 0, so this also keeps the empty block from being read.
    if (column < 0 || row < 0 || column >= m_width || row >= m_height)
        return 0;
    const uint8_t* p = m_block.data() + PixelOffset(column, row);
    return p[2] | (p[1] << 8) | (static_cast<uint32_t>(p[0]) << 16);
}

void b3dTextureImage::SetImagePixel(int column, int row, uint32_t colour)
{
    if (column < 0 || row < 0 || column >= m_width || row >= m_height)
        return;
    uint8_t* p = m_block.data() + PixelOffset(column, row);
    p[0] = static_cast<uint8_t>(colour >> 16);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour);
}

uint32_t b3dTextureImage::GetColourAt(double x, double y) const
{
    if (!HasImage())
        return 0;
    // The period is width - 1 (height - 1): a picture 1 pixel wide or high repeats its one
    // column (row). A stored period never reaches past the image.
    const double periodX = std::clamp(m_lastColumn, 1, std::max(1, m_width - 1));
    const double periodY = std::clamp(m_lastRow, 1, std::max(1, m_height - 1));
    // The sign is dropped after rounding down, so negative positions run back into the image: at
    // scale 1 and width 5 the period is 4, and x = 5 and x = -1 both give column 1.
    const double fx = std::fabs(std::floor(x * m_scale));
    const double fy = std::fabs(std::floor(y * m_scale));
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return 0;
    // The remainder is taken in floating point because the position may be too large for an int;
    // afterwards it is below the period and fits.
    return GetImagePixel(static_cast<int>(std::fmod(fx, periodX)), static_cast<int>(std::fmod(fy, periodY)));
}

uint32_t b3dTextureImage::GetPixel(double x, double y) const
{
    const int64_t c = ToIndex(x * m_scale), r = ToIndex(y * m_scale);
    return c < 0 || r < 0 ? 0 : GetImagePixel(static_cast<int>(c), static_cast<int>(r));
}

void b3dTextureImage::SetPixel(double x, double y, uint32_t colour)
{
    const int64_t c = ToIndex(x * m_scale), r = ToIndex(y * m_scale);
    if (c >= 0 && r >= 0)
        SetImagePixel(static_cast<int>(c), static_cast<int>(r), colour);
}

void b3dTextureImage::FillWithColour(uint32_t colour)
{
    for (int r = 0; r < m_height; ++r)
        for (int c = 0; c < m_width; ++c)
            SetImagePixel(c, r, colour);
    // The pixels no longer match the file, and with the path gone SetImageFile loads that file
    // again instead of taking it as current.
    m_path.clear();
}

bool b3dTextureImage::CopyColoursTo(b3dTextureImage& other) const
{
    if (!HasImage() || !other.HasImage())
        return false;
    const double s = other.m_scale;
    for (int i = 0; i < other.m_height; ++i)
        for (int j = 0; j < other.m_width; ++j) {
            // The pixel numbers j and i serve twice: scaled for the place written, and as target
            // positions in this texture for the colour. At a scale of 0.5, columns 2 and 3 both
            // land on 1 and the later one stays.
            const int64_t c = ToIndex(j * s), r = ToIndex(i * s);
            if (c >= 0 && r >= 0)
                other.SetImagePixel(static_cast<int>(c), static_cast<int>(r), GetColourAt(j, i));
        }
    return true;
}

bool b3dTextureImage::LoadRgbFile(const std::wstring& path)
{
    // With an error code the file check answers false instead of throwing.
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(utFsPath(path), error))
        return false;
    b3dImageLoader* loader = b3dGetImageLoader();
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // The byte count has to match exactly, because the copy below reads width * height * 3 bytes
    // unchecked.
    if (!loader || !loader->LoadRgb(path, width, height, rgb) || width <= 0 || height <= 0 ||
        rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
        return false;
    // Up to here a failure leaves the current image alone; CreateImage drops it.
    if (!CreateImage(width, height))
        return false;
    // The loader gives rows from the top; the block keeps them from the bottom.
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x, src += 3)
            SetImagePixel(x, height - 1 - y, src[0] | (src[1] << 8) | (static_cast<uint32_t>(src[2]) << 16));
    }
    return true;
}

bool b3dTextureImage::LoadImageFile(const std::wstring& path)
{
    // Loading into a temporary keeps the present image, path and scale when the file fails.
    b3dTextureImage loaded;
    if (!loaded.LoadRgbFile(path))
        return false;
    m_block = std::move(loaded.m_block);
    m_width = loaded.m_width;
    m_height = loaded.m_height;
    m_path = path;
    // The scale depends on the new image's size, so the kept target is applied again.
    SetTargetSize(m_targetWidth, m_targetHeight);
    return true;
}

bool b3dTextureImage::SetImageFile(const std::wstring& path)
{
    // Without this test an empty path would match the empty path of a texture made without a file
    // and answer true.
    if (path.empty())
        return false;
    if (SameTextNoCase(path, m_path))
        return true;
    return LoadImageFile(path);
}

void b3dTextureImage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint32_t(2) << m_path << m_name << HasImage();
        if (HasImage()) {
            // A block that disagrees with its sizes would be refused on reading, so it is not
            // written.
            if (m_block.size() != static_cast<size_t>(HeaderSize + RowBytes(m_width) * m_height))
                throw PersistError(L"b3dTextureImage::Serialize - invalid image");
            ar << int32_t(m_width) << int32_t(m_height) << static_cast<int32_t>(m_block.size());
            ar.Write(m_block.data(), m_block.size());
        }
        ar << m_lastColumn << m_lastRow << m_targetWidth << m_targetHeight << m_scale;
        return;
    }
    uint32_t version = 0;
    ar >> version;
    if (version > 2)
        throw PersistError(L"b3dTextureImage::Serialize - wrong version");
    ar >> m_path;
    // Streams before version 2 hold no name, and m_name then keeps its value.
    if (version >= 2)
        ar >> m_name;
    bool hasImage = false;
    ar >> hasImage;
    DropImage();
    if (hasImage) {
        int32_t width = 0, height = 0, length = 0;
        ar >> width >> height >> length;
        // Sizes, length and what the stream still holds agree before anything is allocated. The
        // length is a 32-bit number: rows that could not fit in it are refused before they are
        // multiplied, which for sizes near 2^31 would overflow.
        if (width <= 0 || height <= 0 ||
            RowBytes(width) > (std::numeric_limits<int32_t>::max() - HeaderSize) / height ||
            static_cast<int64_t>(length) != HeaderSize + RowBytes(width) * static_cast<int64_t>(height) ||
            static_cast<uint64_t>(length) > ar.BytesLeft())
            throw PersistError(kWrongSize);
        // The block is read into a local and moved in only once its header agrees with the sizes,
        // so a throw leaves no image.
        std::vector<uint8_t> block;
        try {
            block.resize(static_cast<size_t>(length));
        } catch (const std::bad_alloc&) {
            throw PersistError(L"b3dTextureImage::Serialize - failed to create image");
        }
        ar.ReadExact(block.data(), block.size());
        const uint8_t* h = block.data();
        if (GetLe32(h) != HeaderSize || GetLe32(h + 4) != static_cast<uint32_t>(width) ||
            GetLe32(h + 8) != static_cast<uint32_t>(height) || GetLe16(h + 12) != 1 || GetLe16(h + 14) != 24)
            throw PersistError(kWrongSize);
        m_block = std::move(block);
        m_width = width;
        m_height = height;
    }
    // The stored scale and periods are taken as they are, not derived again, so writing the
    // texture gives back the same values.
    ar >> m_lastColumn >> m_lastRow >> m_targetWidth >> m_targetHeight >> m_scale;
}
