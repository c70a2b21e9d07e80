// Reads picture files for the 3D view's textures. The window side installs a loader over the
// toolkit's image codecs (BMP, JPEG, PNG, TIFF, the format told by the contents); without one no
// file loads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/b3dInstalledService.h"

class b3dImageLoader {
public:
    virtual ~b3dImageLoader() = default;
    // The picture as 24-bit colour: rows from the top, three bytes per pixel in red, green, blue
    // order, no padding. False when the file cannot be read as a picture.
    virtual bool LoadRgb(const std::wstring& path, int& width, int& height, std::vector<uint8_t>& rgb) = 0;
};

// Installs the loader (null: none) and answers the one it replaces.
inline b3dImageLoader* b3dSetImageLoader(b3dImageLoader* loader) { return b3dInstallService(loader); }
inline b3dImageLoader* b3dGetImageLoader() { return b3dInstalledService<b3dImageLoader>(); }
