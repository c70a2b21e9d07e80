/*
 * Turns a captured RGB picture into the bytes of a PNG, GIF, BMP or JPEG file and puts them on
 * disk in one replacement. b3dWritePicture calls b3dEncodePicture, which checks the picture's size
 * once; the helpers index pixels without checking and depend on that. PNG goes straight to libpng
 * after its colour layout is chosen, GIF is first reduced to a palette, and BMP and JPEG go to
 * wxImage unchanged. A failing step returns false and leaves a text in reason for its caller.
 */
#include "view3d/windows/b3dPictureWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include <png.h>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>

#include "util/utReplaceFile.h"
#include "util/utCQuantizer.h"
#include "util/utFilePaths.h"
#include "util/utStringConv.h"
#include "view3d/b3dPictureRules.h"

namespace {

// Red ends up in the low byte, the same order as backgroundColour, so the two can be compared as
// plain numbers: the pixel 180, 180, 255 gives 0xFFB4B4.
uint32_t PixelAt(const b3dCapturedImage& image, size_t i)
{
    const uint8_t* p = &image.rgb[i * 3];
    return p[0] | (p[1] << 8) | (p[2] << 16);  // 0x00BBGGRR
}

// libpng delivers its output in pieces; each is appended to the vector that RunPng registered as
// the I/O pointer.
void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Must exist although it does nothing: given a null flush function, libpng installs its own, which
// treats the I/O pointer as a FILE*.
void PngFlush(png_structp) {}

// What a PNG file holds, worked out before libpng runs (its error exit jumps over locals).
struct PngLayout {
    bool palette = false;
    std::vector<png_color> colours;
    std::vector<uint8_t> indices;
    bool colourKey = false;
    png_color_16 key{};
};

// Palette form with the background at index 0 when the picture has no more than 256 colours;
// otherwise truecolour with the background as its transparent colour. Without a plain
// background, opaque truecolour.
PngLayout LayOutPng(const b3dCapturedImage& image, const b3dPictureOptions& options)
{
    PngLayout layout;
    if (!options.plainBackground)
        return layout;
    const size_t count = static_cast<size_t>(image.width) * image.height;
    std::map<uint32_t, int> index;
    // Entered before any pixel so that the background has index 0, which RunPng marks transparent.
    // It takes its place even when no pixel shows it, leaving room for 255 other colours. The mask
    // drops the top byte, which PixelAt never sets.
    index[options.backgroundColour & 0xFFFFFF] = 0;
    layout.indices.resize(count);
    layout.palette = true;
    for (size_t i = 0; i < count; ++i) {
        // The size is read before the insertion, so a new colour gets the next free number (the
        // first after the background gets 1), while a known colour keeps the one it has.
        const auto [it, added] = index.emplace(PixelAt(image, i), static_cast<int>(index.size()));
        // The 257th entry would have index 256, which no longer fits the one-byte indices.
        if (added && index.size() > 256) {
            layout.palette = false;
            break;
        }
        layout.indices[i] = static_cast<uint8_t>(it->second);
    }
    if (layout.palette) {
        layout.colours.resize(index.size());
        // The map runs in order of colour value, not of index. The indices are dense from 0, so
        // each slot is still filled once.
        for (const auto& [c, i] : index)
            layout.colours[static_cast<size_t>(i)] = {static_cast<png_byte>(c & 0xFF),
                                                      static_cast<png_byte>((c >> 8) & 0xFF),
                                                      static_cast<png_byte>((c >> 16) & 0xFF)};
        return layout;
    }
    // The loop stopped part way, so the indices are incomplete and the rows must come from the RGB
    // data instead.
    layout.indices.clear();
    layout.colourKey = true;
    const uint32_t bg = options.backgroundColour;
    layout.key.red = bg & 0xFF;
    layout.key.green = (bg >> 8) & 0xFF;
    layout.key.blue = (bg >> 16) & 0xFF;
    return layout;
}

bool RunPng(png_structp png, png_infop info, const b3dCapturedImage& image, PngLayout& layout,
            std::vector<uint8_t>& bytes)
{
    // An error inside libpng jumps back here, and setjmp then returns non-zero. Keep objects with
    // destructors out of this function, as the jump would skip them; the layout and the bytes
    // belong to the caller for that reason.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &bytes, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 layout.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    static png_byte transparent[1] = {0};
    if (layout.palette) {
        png_set_PLTE(png, info, layout.colours.data(), static_cast<int>(layout.colours.size()));
        // The table gives alpha 0 to index 0 alone; PNG treats palette entries beyond the end of
        // the table as opaque.
        png_set_tRNS(png, info, transparent, 1, nullptr);
    } else if (layout.colourKey) {
        // The key matches by value, so a pixel of the scene that has exactly the background colour
        // becomes transparent too.
        png_set_tRNS(png, info, nullptr, 0, &layout.key);
    }
    png_write_info(png, info);
    for (int r = 0; r < image.height; ++r) {
        const uint8_t* row = layout.palette ? &layout.indices[static_cast<size_t>(r) * image.width]
                                            : &image.rgb[static_cast<size_t>(r) * image.width * 3];
        png_write_row(png, const_cast<png_bytep>(row));
    }
    png_write_end(png, info);
    return true;
}

bool EncodePng(const b3dCapturedImage& image, const b3dPictureOptions& options, std::vector<uint8_t>& bytes,
               std::wstring& reason)
{
    PngLayout layout = LayOutPng(image, options);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = info && RunPng(png, info, image, layout, bytes);
    // Reached after success and failure alike, and also when either structure could not be
    // created.
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) {
        // Drops whatever was appended before the error, so that a truncated file is not handed on.
        bytes.clear();
        reason = L"the PNG encoder failed";
    }
    return ok;
}

// The picture as a bottom-up 24-bit device-independent bitmap, as the quantizer reads it.
std::vector<uint8_t> MakeDib(const b3dCapturedImage& image)
{
    // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16, a
    // width of 4 needs exactly 12.
    const size_t rowBytes = (static_cast<size_t>(image.width) * 3 + 3) / 4 * 4;
    // Zero filling also sets the padding and the header fields not written below; a compression
    // field of 0 means plain, uncompressed pixels.
    std::vector<uint8_t> dib(40 + rowBytes * image.height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            dib[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(image.width));
    // A positive height declares the rows bottom-up, which is why the copy below reverses them: in
    // a picture 300 high, row 0 goes to place 299.
    put32(8, static_cast<uint32_t>(image.height));
    dib[12] = 1;
    dib[14] = 24;
    for (int r = 0; r < image.height; ++r) {
        uint8_t* to = &dib[40 + rowBytes * (image.height - 1 - r)];
        const uint8_t* from = &image.rgb[static_cast<size_t>(r) * image.width * 3];
        for (int x = 0; x < image.width; ++x) {
            // A DIB stores blue first, the picture red first.
            to[x * 3] = from[x * 3 + 2];
            to[x * 3 + 1] = from[x * 3 + 1];
            to[x * 3 + 2] = from[x * 3];
        }
    }
    return dib;
}

// Each pixel becomes its nearest palette colour (no error diffusion).
bool ReduceToPalette(const b3dCapturedImage& image, wxImage& reduced, std::wstring& reason)
{
    utCQuantizer quantizer(256, 8);
    const std::vector<uint8_t> dib = MakeDib(image);
    if (!quantizer.ProcessImage(dib.data(), dib.size())) {
        reason = L"the colours could not be reduced";
        return false;
    }
    const std::vector<uint8_t> table = quantizer.GetColorTable();
    const size_t n = table.size() / 4;
    if (n == 0 || n > 256) {
        reason = L"the colours could not be reduced";
        return false;
    }
    std::vector<unsigned char> r(n), g(n), b(n);
    for (size_t i = 0; i < n; ++i) {
        // The table holds four bytes a colour, in the order blue, green, red; the fourth is not
        // used.
        b[i] = table[i * 4];
        g[i] = table[i * 4 + 1];
        r[i] = table[i * 4 + 2];
    }
    reduced.Create(image.width, image.height, false);
    unsigned char* out = reduced.GetData();
    // Remembers the answer for each distinct colour, so the search through the palette runs once
    // per colour and not once per pixel.
    std::map<uint32_t, size_t> nearest;
    const size_t count = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = PixelAt(image, i);
        auto it = nearest.find(c);
        if (it == nearest.end()) {
            const int pr = c & 0xFF, pg = (c >> 8) & 0xFF, pb = (c >> 16) & 0xFF;
            size_t best = 0;
            // Negative means that no entry has been compared yet.
            long bestDistance = -1;
            for (size_t k = 0; k < n; ++k) {
                const long d = (pr - r[k]) * (pr - r[k]) + (pg - g[k]) * (pg - g[k]) + (pb - b[k]) * (pb - b[k]);
                // Squared distance is enough for ranking. For 100, 100, 100 the entry 90, 100, 100
                // (distance 100) beats 100, 100, 112 (distance 144). On a tie the earlier entry
                // stays.
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = k;
                }
            }
            it = nearest.emplace(c, best).first;
        }
        out[i * 3] = r[it->second];
        out[i * 3 + 1] = g[it->second];
        out[i * 3 + 2] = b[it->second];
    }
    // The pixels were written with colours from this same table, so each has an exact entry in the
    // palette.
    reduced.SetPalette(wxPalette(static_cast<int>(n), r.data(), g.data(), b.data()));
    return true;
}

bool EncodeWithWx(const wxImage& image, wxBitmapType type, std::vector<uint8_t>& bytes, std::wstring& reason)
{
    wxLogNull quiet;  // failures are reported by the caller, not by the toolkit's log window
    wxMemoryOutputStream stream;
    if (!image.SaveFile(stream, type)) {
        reason = L"the picture could not be encoded";
        return false;
    }
    bytes.resize(stream.GetLength());
    stream.CopyTo(bytes.data(), bytes.size());
    return true;
}

}  // namespace

bool b3dEncodePicture(const b3dCapturedImage& image, int type, const b3dPictureOptions& options,
                      std::vector<uint8_t>& bytes, std::wstring& reason)
{
    // Cleared first, so a refused picture does not leave the caller with bytes from an earlier
    // call.
    bytes.clear();
    // The product is formed as size_t, so large dimensions do not overflow int. A 400 x 300
    // picture needs 360000 bytes; a longer buffer passes and its tail is ignored.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() < static_cast<size_t>(image.width) * image.height * 3) {
        reason = L"there is no picture";
        return false;
    }
    if (type == b3dImagePNG)
        return EncodePng(image, options, bytes, reason);
    if (type == b3dImageGIF) {
        wxImage reduced;
        return ReduceToPalette(image, reduced, reason) && EncodeWithWx(reduced, wxBITMAP_TYPE_GIF, bytes, reason);
    }
    if (type != b3dImageBMP && type != b3dImageJPEG) {
        reason = L"the file type is not one pictures are saved as";
        return false;
    }
    // wxImage keeps RGB rows top-down, as the picture does; it takes a copy.
    wxImage picture(image.width, image.height, false);
    std::memcpy(picture.GetData(), image.rgb.data(), static_cast<size_t>(image.width) * image.height * 3);
    if (type == b3dImageJPEG)
        picture.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    return EncodeWithWx(picture, type == b3dImageBMP ? wxBITMAP_TYPE_BMP : wxBITMAP_TYPE_JPEG, bytes, reason);
}

bool b3dWritePicture(const b3dCapturedImage& image, const std::wstring& path, int type,
                     const b3dPictureOptions& options, std::wstring& reason)
{
    std::vector<uint8_t> bytes;
    if (!b3dEncodePicture(image, type, options, bytes, reason))
        return false;
    // Written beside its name and renamed into place: the path is used as the user chose it.
    int error = 0;
    if (!utReplaceFile::WriteWhole(path, bytes.data(), bytes.size(), &error)) {
        // strerror(0) would describe success, so a failure that gave no code is reported as a
        // general I/O error.
        error = error != 0 ? error : EIO;
        reason = utUtf8ToWide(std::strerror(error));
        return false;
    }
    return true;
}
