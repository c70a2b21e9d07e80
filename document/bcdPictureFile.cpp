#include "document/bcdPictureFile.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cmath>
#include <fstream>

#include "util/utFilePaths.h"
#include "util/utImage.h"

namespace {
void EnsureHandlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF))
        wxImage::AddHandler(new wxTIFFHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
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

bool bcdDecodePicture(const uint8_t* data, std::size_t size, utImage& picture, bcdPictureResolution& resolution)
{
    if (!data || size == 0 || size > bcdMaxPictureFileBytes)
        return false;
    EnsureHandlers();
    wxMemoryInputStream stream(data, size);
    wxImage image;
    {
        // A damaged file is answered by the caller's message, not by the toolkit's log window.
        wxLogNull quiet;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY) || !image.IsOk())
            return false;
    }
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    utImage decoded;
    if (!decoded.Create(width, height, 24))
        return false;
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    const bool masked = image.HasMask();
    const unsigned char mr = masked ? image.GetMaskRed() : 0, mg = masked ? image.GetMaskGreen() : 0,
                        mb = masked ? image.GetMaskBlue() : 0;
    for (int y = 0; y < height; ++y) {
        // The toolkit counts rows from the top, the picture from the bottom.
        uint8_t* row = decoded.GetRow(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            int r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
            if (masked && r == mr && g == mg && b == mb) {
                r = g = b = 255;
            } else if (alpha) {
                const int a = alpha[i];
                r = (r * a + 255 * (255 - a) + 127) / 255;
                g = (g * a + 255 * (255 - a) + 127) / 255;
                b = (b * a + 255 * (255 - a) + 127) / 255;
            }
            row[3 * x] = static_cast<uint8_t>(b);
            row[3 * x + 1] = static_cast<uint8_t>(g);
            row[3 * x + 2] = static_cast<uint8_t>(r);
        }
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

bool bcdReadPictureFile(const std::wstring& path, utImage& picture, bcdPictureResolution& resolution)
{
    if (path.empty())
        return false;
    std::ifstream in(utNativePath(path), std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff length = in.tellg();
    if (length <= 0 || static_cast<unsigned long long>(length) > bcdMaxPictureFileBytes)
        return false;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length) || in.gcount() != length)
        return false;
    return bcdDecodePicture(bytes.data(), bytes.size(), picture, resolution);
}

int bcdPlacementResolution(const bcdPictureResolution& resolution)
{
    const int r = (resolution.dpiX + resolution.dpiY) / 2;
    return r < 1 ? 300 : r;
}
