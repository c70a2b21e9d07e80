// What a file holds, told from its first bytes, so that Open and Import can refuse a file that is
// not what its name promises before anything of the open job is closed or read over.
#pragma once
#include <string>
#include <string_view>

enum class bcdFileKind {
    Missing,     // cannot be read
    Job,         // a compound file (the job files)
    Dxf,         // ASCII or binary DXF
    PostScript,  // PostScript, EPS (also with its binary header) or AI
    Pdf,
    Picture,     // PNG, JPEG, GIF, BMP, TIFF
    Text,        // other text
    Other,       // other binary data
};

bcdFileKind bcdSniffFileKind(const std::wstring& path);
bcdFileKind bcdSniffFileKind(std::string_view head);

// The kind in words for a message ("a PNG picture", "a text file", ...).
std::wstring bcdDescribeFileKind(const std::wstring& path);
