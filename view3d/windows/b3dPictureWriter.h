// Writes the 3D view's pictures as BMP, JPEG, PNG or GIF files. A file is written whole beside
// its name and renamed into place, so a failed save leaves no partial file behind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/b3dGraphicsView.h"

struct b3dPictureOptions {
    // A plain background (one colour): PNG files make it transparent.
    bool plainBackground = false;
    uint32_t backgroundColour = 0;  // 0x00BBGGRR
};

// The file's bytes for the image type (b3dPictureRules.h); false with a reason when the picture
// cannot be encoded.
bool b3dEncodePicture(const b3dCapturedImage& image, int type, const b3dPictureOptions& options,
                      std::vector<uint8_t>& bytes, std::wstring& reason);
// Encodes and writes; false with the system's reason (nothing left at the path).
bool b3dWritePicture(const b3dCapturedImage& image, const std::wstring& path, int type,
                     const b3dPictureOptions& options, std::wstring& reason);
