// Reads a picture file (PNG, JPEG, TIFF, BMP or GIF) into the picture class the drawing keeps, with
// the resolution the file states. The file is read into memory first and decoded from there, so the
// decoder never reads past the bytes the file holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class utImage;
class wxImage;

// Why a picture was refused.
enum class bcdPictureFault {
    None,
    Unopened,       // the file is missing, cannot be read or is empty
    TooLarge,       // the file is larger than bcdMaxPictureFileBytes
    UnknownKind,    // no PNG, JPEG, TIFF, BMP or GIF signature
    HeaderDamaged,  // a header cut short, a size of nothing, or more pixels than the bytes could hold
    GifCodeSize,    // a GIF frame's LZW code size outside 2 to 8
    DataDamaged,    // the picture data does not decode
};

struct bcdPictureResolution {
    // Dots per inch along each axis, rounded to whole dots; 0 where the file states none.
    int dpiX = 0;
    int dpiY = 0;
};

// The largest file taken: pictures beyond it are refused before they are decoded.
inline constexpr std::size_t bcdMaxPictureFileBytes = std::size_t{512} << 20;

// Whether the header of a PNG, JPEG, TIFF, BMP or GIF file is whole and declares a picture the
// program can hold and those bytes could encode (no packing gets much more than about a thousand
// pixels out of a byte, GIF's codes about 2700, fax-coded TIFF about sixteen thousand): a small file
// must not make the decoder allocate a huge picture. False for any other kind of file and for a
// header cut short.
bool bcdIsPictureHeaderSound(const uint8_t* data, std::size_t size);
// The same check with its reason: None when the header is sound.
bcdPictureFault bcdCheckPictureHeader(const uint8_t* data, std::size_t size);

// Decodes the bytes with the decoder of the kind their header names, after that header was found
// sound; GIF goes to the image library's decoder, made for files from anywhere, the others to the
// toolkit's handlers over libpng, libjpeg, libtiff and its BMP reader. False, with the reason,
// when the bytes are refused.
bool bcdDecodeToolkitImage(const uint8_t* data, std::size_t size, wxImage& image, bcdPictureFault* fault = nullptr);

// Decodes the bytes into a 24-bit picture (transparent parts laid on white); false, the picture and
// resolution untouched, when they are no picture the program reads.
bool bcdDecodePicture(const uint8_t* data, std::size_t size, utImage& picture, bcdPictureResolution& resolution,
                      bcdPictureFault* fault = nullptr);
// Reads the file and decodes it as bcdDecodeToolkitImage does (rows from the top, alpha apart);
// false, with the reason, when it cannot be read or decoded.
bool bcdReadToolkitImage(const std::wstring& path, wxImage& image, bcdPictureFault* fault = nullptr);
// Reads the file and decodes it; false, with the reason, when it cannot be read or decoded.
bool bcdReadPictureFile(const std::wstring& path, utImage& picture, bcdPictureResolution& resolution,
                        bcdPictureFault* fault = nullptr);

// The resolution an imported picture is placed with: the whole part of the mean of both axes, 300
// when that is below 1.
int bcdPlacementResolution(const bcdPictureResolution& resolution);
