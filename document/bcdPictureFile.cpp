#include "document/bcdPictureFile.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <magick/api.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>

#include "util/utFilePaths.h"
#include "util/utImage.h"

namespace {
void EnsureImageHandlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF))
        wxImage::AddHandler(new wxTIFFHandler);
}

uint32_t Le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t Be32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

int DpiFromPixelsPerMetre(double perMetre)
{
    return perMetre > 0.0 && perMetre < 1e7 ? static_cast<int>(std::lround(perMetre * 0.0254)) : 0;
}

// The toolkit keeps a BMP's and a PNG's resolution in whole or rounded pixels per centimetre,
// which turns 300 dpi into 299.7: both formats state pixels per metre, read here as they stand.
bool ExactResolution(const uint8_t* data, std::size_t size, bcdPictureResolution& resolution)
{
    if (size >= 46 && data[0] == 'B' && data[1] == 'M' && Le32(data + 14) >= 40) {
        resolution.dpiX = DpiFromPixelsPerMetre(static_cast<int32_t>(Le32(data + 38)));
        resolution.dpiY = DpiFromPixelsPerMetre(static_cast<int32_t>(Le32(data + 42)));
        return true;
    }
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::equal(pngSignature, pngSignature + 8, data)) {
        // Chunks up to the first image data; pHYs with unit 1 is pixels per metre.
        std::size_t at = 8;
        while (at + 8 <= size) {
            const uint32_t length = Be32(data + at);
            const uint8_t* type = data + at + 4;
            if (length > size - at - 8)
                break;
            if (std::equal(type, type + 4, "IDAT"))
                break;
            if (std::equal(type, type + 4, "pHYs") && length == 9) {
                if (data[at + 16] == 1) {
                    resolution.dpiX = DpiFromPixelsPerMetre(Be32(data + at + 8));
                    resolution.dpiY = DpiFromPixelsPerMetre(Be32(data + at + 12));
                }
                return true;
            }
            if (length > size - at - 12)
                break;
            at += 12 + length;
        }
        return true;
    }
    return false;
}

// Bounds-checked reading of a header: every read past the end answers 0 and marks the reader short.
class HeaderBytes {
public:
    HeaderBytes(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Has(std::size_t at, std::size_t n) const { return at <= m_size && n <= m_size - at; }
    uint64_t Byte(std::size_t at)
    {
        if (!Has(at, 1)) {
            m_short = true;
            return 0;
        }
        return m_data[at];
    }
    uint64_t Le16(std::size_t at) { return Byte(at) | Byte(at + 1) << 8; }
    uint64_t Be16(std::size_t at) { return Byte(at) << 8 | Byte(at + 1); }
    uint64_t Le32(std::size_t at) { return Le16(at) | Le16(at + 2) << 16; }
    uint64_t Be32(std::size_t at) { return Be16(at) << 16 | Be16(at + 2); }
    bool Matches(std::size_t at, const char* text, std::size_t n) const
    {
        return Has(at, n) && std::equal(text, text + n, reinterpret_cast<const char*>(m_data + at));
    }
    std::size_t Size() const { return m_size; }
    bool IsShort() const { return m_short; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    bool m_short = false;
};

// Pixels out of one byte at most: deflate's limit with a little room, and CCITT fax coding of
// plain white rows.
constexpr uint64_t kPixelsPerByte = 1032;
constexpr uint64_t kFaxPixelsPerByte = 16384;

struct DeclaredSize {
    uint64_t pixels = 0;
    uint64_t pixelsPerByte = kPixelsPerByte;
    bool whole = false;
    bool badCodeSize = false;
    // GIF: where the blocks checked end (at the trailer, or where the walk stopped).
    std::size_t end = 0;
};

bool AddFrame(DeclaredSize& declared, uint64_t width, uint64_t height)
{
    if (width == 0 || height == 0 || width > 0xFFFFFFu || height > 0xFFFFFFu)
        return false;
    declared.pixels += width * height;
    return true;
}

// Width and height from the start-of-frame segment, which comes before the first scan.
DeclaredSize JpegSize(HeaderBytes& b)
{
    DeclaredSize declared;
    std::size_t at = 2;
    while (b.Has(at, 2)) {
        if (b.Byte(at) != 0xFF)
            return declared;
        const uint64_t marker = b.Byte(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length of their own
            at += 2;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return declared;  // a second start, the end or a scan before any frame
        const uint64_t length = b.Be16(at + 2);
        if (b.IsShort() || length < 2)
            return declared;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8 || !b.Has(at + 4, 6))
                return declared;
            declared.whole = AddFrame(declared, b.Be16(at + 7), b.Be16(at + 5)) && b.Byte(at + 9) > 0;
            return declared;
        }
        at += 2 + length;
    }
    return declared;
}

// ImageWidth and ImageLength of the first directory (the one the decoder reads).
DeclaredSize TiffSize(HeaderBytes& b, bool little)
{
    DeclaredSize declared;
    auto u16 = [&](std::size_t at) { return little ? b.Le16(at) : b.Be16(at); };
    auto u32 = [&](std::size_t at) { return little ? b.Le32(at) : b.Be32(at); };
    const uint64_t directory = u32(4);
    if (directory < 8 || !b.Has(directory, 2))
        return declared;
    const uint64_t count = u16(directory);
    if (!b.Has(directory + 2, count * 12))
        return declared;
    uint64_t width = 0, height = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const std::size_t entry = directory + 2 + i * 12;
        const uint64_t tag = u16(entry), type = u16(entry + 2);
        // A SHORT value sits in the first two bytes of the value field, a LONG fills it.
        const uint64_t value = type == 3 ? u16(entry + 8) : type == 4 ? u32(entry + 8) : 0;
        if (tag == 256)
            width = value;
        else if (tag == 257)
            height = value;
        else if (tag == 259 && (value == 2 || value == 3 || value == 4))
            declared.pixelsPerByte = kFaxPixelsPerByte;
    }
    declared.whole = !b.IsShort() && AddFrame(declared, width, height);
    return declared;
}

// Every frame of a GIF: the decoder makes a picture of each.
DeclaredSize GifSize(HeaderBytes& b)
{
    // LZW codes of twelve bits stand for strings of up to 4096 pixels.
    DeclaredSize declared{0, 2731, false};
    if (!AddFrame(declared, b.Le16(6), b.Le16(8)) || b.IsShort())
        return declared;
    std::size_t at = 13;
    if (b.Byte(10) & 0x80)
        at += 3u << ((b.Byte(10) & 7) + 1);
    auto skipBlocks = [&](std::size_t from) -> std::size_t {
        while (b.Has(from, 1)) {
            const uint64_t n = b.Byte(from);
            if (n == 0)
                return from + 1;
            from += 1 + n;
        }
        return 0;  // cut short
    };
    while (b.Has(at, 1)) {
        const uint64_t kind = b.Byte(at);
        if (kind == 0x3B) {  // the end
            declared.whole = true;
            declared.end = at;
            return declared;
        }
        if (kind == 0x21) {
            at = skipBlocks(at + 2);
        } else if (kind == 0x2C) {
            if (!b.Has(at, 10) || !AddFrame(declared, b.Le16(at + 5), b.Le16(at + 7)))
                return declared;
            std::size_t data = at + 10;
            if (b.Byte(at + 9) & 0x80)
                data += 3u << ((b.Byte(at + 9) & 7) + 1);
            // The LZW minimum code size: a decoder's tables are sized for 2 to 8 bits.
            const uint64_t codeSize = b.Byte(data);
            if (b.IsShort())
                return declared;
            if (codeSize < 2 || codeSize > 8) {
                declared.badCodeSize = true;
                return declared;
            }
            at = skipBlocks(data + 1);
        } else {
            break;
        }
        if (at == 0)
            return declared;
    }
    // No trailer, or bytes that start no block: the frames seen are what the decoder is given.
    declared.whole = true;
    declared.end = at;
    return declared;
}

DeclaredSize BmpSize(HeaderBytes& b)
{
    DeclaredSize declared;
    const uint64_t header = b.Le32(14);
    uint64_t width = 0, height = 0;
    if (header == 12) {
        width = b.Le16(18);
        height = b.Le16(20);
    } else if (header >= 40) {
        width = b.Le32(18);
        height = b.Le32(22);
        if (width >= 0x80000000u)
            return declared;
        // A top-down picture gives a negative height.
        if (height >= 0x80000000u)
            height = 0x100000000u - height;
    } else {
        return declared;
    }
    declared.whole = !b.IsShort() && AddFrame(declared, width, height);
    return declared;
}

int DpiOption(const wxImage& image, const wxString& option, int unit)
{
    if (!image.HasOption(option))
        return 0;
    double value = 0.0;
    if (!image.GetOption(option).ToCDouble(&value) || !(value > 0.0) || value > 1e6)
        return 0;
    if (unit == wxIMAGE_RESOLUTION_CM)
        value *= 2.54;
    else if (unit != wxIMAGE_RESOLUTION_INCHES)
        return 0;
    return static_cast<int>(std::lround(value));
}
}  // namespace

bcdPictureFault bcdCheckPictureHeader(const uint8_t* data, std::size_t size)
{
    if (!data || size == 0)
        return bcdPictureFault::Unopened;
    HeaderBytes b(data, size);
    DeclaredSize declared;
    if (b.Matches(0, "\x89PNG\r\n\x1a\n", 8)) {
        declared.whole = b.Matches(12, "IHDR", 4) && AddFrame(declared, b.Be32(16), b.Be32(20)) && !b.IsShort();
    } else if (b.Matches(0, "\xFF\xD8", 2)) {
        declared = JpegSize(b);
    } else if (b.Matches(0, "II*\0", 4) || b.Matches(0, "MM\0*", 4)) {
        declared = TiffSize(b, data[0] == 'I');
    } else if (b.Matches(0, "GIF87a", 6) || b.Matches(0, "GIF89a", 6)) {
        declared = GifSize(b);
    } else if (b.Matches(0, "BM", 2)) {
        declared = BmpSize(b);
    } else {
        return size < 8 ? bcdPictureFault::HeaderDamaged : bcdPictureFault::UnknownKind;
    }
    if (declared.badCodeSize)
        return bcdPictureFault::GifCodeSize;
    const bool sound = declared.whole && declared.pixels <= utImage::MaxPixelBytes / 3 &&
                       declared.pixels <= static_cast<uint64_t>(size) * declared.pixelsPerByte + 65536;
    return sound ? bcdPictureFault::None : bcdPictureFault::HeaderDamaged;
}

bool bcdIsPictureHeaderSound(const uint8_t* data, std::size_t size)
{
    return bcdCheckPictureHeader(data, size) == bcdPictureFault::None;
}

namespace {
void EnsureImageLibrary()
{
    // The program sets the library up at start-up; tests and other users of the document get it
    // here, without its signal handlers.
    static std::once_flag once;
    std::call_once(once, [] {
        ExceptionInfo exception;
        GetExceptionInfo(&exception);
        InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &exception);
        DestroyExceptionInfo(&exception);
    });
}

// The first frame of a GIF through the image library's reader (the toolkit's own GIF decoder
// trusts the file's fields and is not made for damaged files). The reader is given the blocks the
// header check walked and a trailer, nothing after them: it would look past bytes that start no
// block for a frame the check never saw.
bool DecodeGif(const uint8_t* gif, std::size_t size, wxImage& image)
{
    HeaderBytes b(gif, size);
    const DeclaredSize declared = GifSize(b);
    if (!declared.whole || declared.end < 13 || declared.end > size)
        return false;
    std::vector<uint8_t> checked(gif, gif + declared.end);
    checked.push_back(0x3B);
    const uint8_t* data = checked.data();
    size = checked.size();
    EnsureImageLibrary();
    ImageInfo* info = CloneImageInfo(nullptr);
    if (!info)
        return false;
    std::strcpy(info->magick, "GIF");
    std::strcpy(info->filename, "GIF:picture");
    info->subimage = 0;
    info->subrange = 1;
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* read = BlobToImage(info, data, size, &exception);
    bool ok = read && exception.severity < ErrorException && read->columns > 0 && read->rows > 0 &&
              read->columns <= 0xFFFF && read->rows <= 0xFFFF;
    if (ok) {
        const int width = static_cast<int>(read->columns), height = static_cast<int>(read->rows);
        const std::size_t pixels = static_cast<std::size_t>(width) * height;
        std::vector<unsigned char> rgba(pixels * 4);
        ok = DispatchImage(read, 0, 0, read->columns, read->rows, "RGBA", CharPixel, rgba.data(), &exception) ==
                 MagickPass &&
             exception.severity < ErrorException;
        if (ok) {
            image.Create(width, height, false);
            unsigned char* rgb = image.GetData();
            bool seeThrough = false;
            for (std::size_t i = 0; i < pixels; ++i) {
                std::memcpy(rgb + 3 * i, &rgba[4 * i], 3);
                seeThrough = seeThrough || rgba[4 * i + 3] != 255;
            }
            if (seeThrough) {
                image.SetAlpha();
                unsigned char* alpha = image.GetAlpha();
                for (std::size_t i = 0; i < pixels; ++i)
                    alpha[i] = rgba[4 * i + 3];
            }
        }
    }
    if (read)
        DestroyImageList(read);
    DestroyExceptionInfo(&exception);
    DestroyImageInfo(info);
    return ok && image.IsOk();
}
}  // namespace

bool bcdDecodeToolkitImage(const uint8_t* data, std::size_t size, wxImage& image, bcdPictureFault* fault)
{
    const auto refuse = [fault](bcdPictureFault why) {
        if (fault)
            *fault = why;
        return false;
    };
    if (!data || size == 0)
        return refuse(bcdPictureFault::Unopened);
    if (size > bcdMaxPictureFileBytes)
        return refuse(bcdPictureFault::TooLarge);
    const bcdPictureFault header = bcdCheckPictureHeader(data, size);
    if (header != bcdPictureFault::None)
        return refuse(header);
    wxImage decoded;
    if (data[0] == 'G') {
        if (!DecodeGif(data, size, decoded))
            return refuse(bcdPictureFault::DataDamaged);
    } else {
        EnsureImageHandlers();
        // The handler of the kind the header named, never one guessed from the bytes again.
        const wxBitmapType type = data[0] == 0x89  ? wxBITMAP_TYPE_PNG
                                  : data[0] == 0xFF ? wxBITMAP_TYPE_JPEG
                                  : data[0] == 'B'  ? wxBITMAP_TYPE_BMP
                                                    : wxBITMAP_TYPE_TIFF;
        wxMemoryInputStream stream(data, size);
        // A damaged file is answered by the caller's message, not by the toolkit's log window.
        wxLogNull quiet;
        if (!decoded.LoadFile(stream, type) || !decoded.IsOk())
            return refuse(bcdPictureFault::DataDamaged);
    }
    image = std::move(decoded);
    if (fault)
        *fault = bcdPictureFault::None;
    return true;
}

bool bcdDecodePicture(const uint8_t* data, std::size_t size, utImage& picture, bcdPictureResolution& resolution,
                      bcdPictureFault* fault)
{
    wxImage image;
    if (!bcdDecodeToolkitImage(data, size, image, fault))
        return false;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    utImage decoded;
    if (!decoded.Create(width, height, 24)) {
        if (fault)
            *fault = bcdPictureFault::DataDamaged;
        return false;
    }
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    const bool masked = image.HasMask();
    const unsigned char mr = masked ? image.GetMaskRed() : 0, mg = masked ? image.GetMaskGreen() : 0,
                        mb = masked ? image.GetMaskBlue() : 0;
    // A see-through pixel (masked, or less than half covered) stays see-through: it takes a colour
    // no other pixel has, which the picture names as its transparent colour. Partly covered
    // pixels are laid over white.
    std::vector<bool> clear;
    std::vector<bool> used;
    if (masked || alpha) {
        clear.assign(static_cast<std::size_t>(width) * height, false);
        used.assign(std::size_t{1} << 24, false);
    }
    for (int y = 0; y < height; ++y) {
        // The toolkit counts rows from the top, the picture from the bottom.
        uint8_t* row = decoded.GetRow(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
            if ((masked && r == mr && g == mg && b == mb) || (alpha && alpha[i] < 128)) {
                clear[i] = true;
                r = g = b = 255;
            } else if (alpha) {
                const int a = alpha[i];
                r = (r * a + 255 * (255 - a) + 127) / 255;
                g = (g * a + 255 * (255 - a) + 127) / 255;
                b = (b * a + 255 * (255 - a) + 127) / 255;
            }
            if (!used.empty() && !clear[i])
                used[static_cast<std::size_t>(r) | static_cast<std::size_t>(g) << 8 | static_cast<std::size_t>(b) << 16] =
                    true;
            row[3 * x] = static_cast<uint8_t>(b);
            row[3 * x + 1] = static_cast<uint8_t>(g);
            row[3 * x + 2] = static_cast<uint8_t>(r);
        }
    }
    if (std::find(clear.begin(), clear.end(), true) != clear.end()) {
        // Magenta, or the first colour after it that the picture does not use.
        uint32_t key = 0xFF00FF;
        while (used[key])
            key = (key + 1) & 0xFFFFFF;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = decoded.GetRow(height - 1 - y);
            for (int x = 0; x < width; ++x)
                if (clear[static_cast<std::size_t>(y) * width + x]) {
                    row[3 * x] = static_cast<uint8_t>(key >> 16);
                    row[3 * x + 1] = static_cast<uint8_t>(key >> 8);
                    row[3 * x + 2] = static_cast<uint8_t>(key);
                }
        }
        decoded.SetTransparentColour(key);
        decoded.SetTransparentIndex(0);
    }
    bcdPictureResolution found;
    if (!ExactResolution(data, size, found)) {
        const int unit = image.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONUNIT);
        found.dpiX = DpiOption(image, wxIMAGE_OPTION_RESOLUTIONX, unit);
        found.dpiY = DpiOption(image, wxIMAGE_OPTION_RESOLUTIONY, unit);
        // A file that gives one figure means both axes.
        if (found.dpiY == 0)
            found.dpiY = found.dpiX;
    }
    picture = std::move(decoded);
    resolution = found;
    return true;
}

namespace {
// The whole file, when it can be read and is no larger than a picture may be.
bool ReadPictureBytes(const std::wstring& path, std::vector<uint8_t>& bytes, bcdPictureFault* fault)
{
    const auto refuse = [fault](bcdPictureFault why) {
        if (fault)
            *fault = why;
        return false;
    };
    if (path.empty())
        return refuse(bcdPictureFault::Unopened);
    std::ifstream in(utNativePath(path), std::ios::binary | std::ios::ate);
    if (!in)
        return refuse(bcdPictureFault::Unopened);
    const std::streamoff length = in.tellg();
    if (length <= 0)
        return refuse(bcdPictureFault::Unopened);
    if (static_cast<unsigned long long>(length) > bcdMaxPictureFileBytes)
        return refuse(bcdPictureFault::TooLarge);
    bytes.resize(static_cast<std::size_t>(length));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length) || in.gcount() != length)
        return refuse(bcdPictureFault::Unopened);
    return true;
}
}  // namespace

bool bcdReadToolkitImage(const std::wstring& path, wxImage& image, bcdPictureFault* fault)
{
    std::vector<uint8_t> bytes;
    return ReadPictureBytes(path, bytes, fault) && bcdDecodeToolkitImage(bytes.data(), bytes.size(), image, fault);
}

bool bcdReadPictureFile(const std::wstring& path, utImage& picture, bcdPictureResolution& resolution,
                        bcdPictureFault* fault)
{
    std::vector<uint8_t> bytes;
    return ReadPictureBytes(path, bytes, fault) &&
           bcdDecodePicture(bytes.data(), bytes.size(), picture, resolution, fault);
}

int bcdPlacementResolution(const bcdPictureResolution& resolution)
{
    const int r = (resolution.dpiX + resolution.dpiY) / 2;
    return r < 1 ? 300 : r;
}
