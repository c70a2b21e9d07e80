// What a file holds, told from its first bytes, so that Open and Import can refuse a file that is
// not what its name promises before anything of the open job is closed or read over, and the job
// runner can say what it was given in place of a drawing. Only regular files are read: a folder, a
// device or a pipe is Missing (a pipe would be waited on for ever).
#pragma once
#include <string>
#include <string_view>

enum class utFileKind {
    Missing,     // cannot be read
    Compound,    // a compound file (the job files)
    Dxf,         // ASCII or binary DXF
    PostScript,  // PostScript, EPS (also with its binary header) or AI
    Pdf,
    Picture,     // PNG, JPEG, GIF, BMP, TIFF
    Text,        // other text
    Other,       // other binary data
};

utFileKind utSniffFileKind(const std::wstring& path);
utFileKind utSniffFileKind(std::string_view head);

// The kind in words for a message ("a PNG picture", "a text file", ...).
std::wstring utDescribeFileKind(const std::wstring& path);
