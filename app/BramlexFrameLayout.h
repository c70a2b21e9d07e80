// The main frame's arithmetic and texts, apart from any window: the toolbox width the language
// bundle asks for, pane widths scaled to the screen, the selection read-out of the status bar and
// the grey copies of toolbar icons.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace BramlexFrameLayout {
constexpr int DefaultToolboxWidth = 245;
// The toolpath pane is wider: the save form shows the post-processors' whole names.
constexpr int ToolpathPaneExtra = 85;
// The message shown when the bundle's width string lacks its tag.
extern const wchar_t* const MissingWidthTagText;

// The toolbox width from the text of the bundle's width string: the number after
// "TOOLBOX_TAB_WIDTH=" when it is above the default and below 500, else the default. found tells
// whether the tag was there.
int ToolboxWidth(const std::wstring& text, bool& found);
// A width at 96 dots per inch scaled to dpi, truncated.
int ScaleWidth(int width, int dpi);

// The selection read-out: empty for an empty selection (count 0 or an empty box); "* INVALID SIZE *"
// for a box a million units or more across; one object names its layer (empty when the layer is
// unknown, layerName null), more give their count.
std::wstring SelectionStatusText(bool metric, bool emptyBox, double width, double height, int count,
                                 const std::wstring* layerName);

// The grey level of a toolbar icon pixel: 255 x (L / 255)^0.9 with L the pixel's luminance.
uint8_t GreyLevel(uint8_t r, uint8_t g, uint8_t b);
// The top-left corner of a picture centred in a client area (integer halves, so a picture wider
// than the client starts at its left edge when the difference is one pixel).
struct Point {
    int x;
    int y;
    bool operator==(const Point&) const = default;
};
Point CentredPicture(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);
// Greys an RGB buffer in place; pixels equal to the first one (the transparent colour) stay.
void GreyIcon(uint8_t* rgb, int pixelCount);

// The main window's placement as "MainWndPos" stores it: flags (2: comes back maximised), show
// command, minimised and maximised positions, and the normal rectangle (left, top, right,
// bottom), as ten numbers "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d".
struct Placement {
    unsigned flags = 0;
    unsigned showCommand = 1;
    int minX = -1, minY = -1, maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Placement&) const = default;
};
std::wstring FormatPlacement(const Placement& placement);
// False unless the text gives all ten numbers and a normal rectangle of some size.
bool ParsePlacement(const std::wstring& text, Placement& placement);

// A view tab's tooltip: the view's title, cut to its first 255 characters.
constexpr size_t TabTooltipLength = 255;
std::wstring TabTooltip(const std::wstring& title);

// Text on the clipboard that is a job script (it begins with "-- BRAMLEX LUA SCRIPT").
bool IsJobScriptText(const std::wstring& text);

// The web pages of the help menu, kept in the settings section "Settings".
constexpr const wchar_t* SupportPageSetting = L"SupportPage";
constexpr const wchar_t* ForumPageSetting = L"ForumPage";
constexpr const wchar_t* TutorialsPageSetting = L"TutorialsPage";
// The messages when a manual or the data folder cannot be opened, and when a web page has no
// address (or its address does not open).
std::wstring MissingFileText(const std::wstring& path);
std::wstring MissingFolderText(const std::wstring& path);
// What Help > About this job tells of the open job.
struct JobFacts {
    std::wstring name;
    std::wstring path;  // empty before the job is saved
    bool metric = true;
    double width = 0, height = 0, thickness = 0;
    int objects = 0;
    std::vector<std::wstring> toolpaths;
};
std::wstring AboutJobText(const JobFacts& job);
// The message when a manual is there but no PDF viewer is installed to show it.
std::wstring NoPdfViewerText(const std::wstring& path);
// The message when the desktop's program for PDF files is this one and no other is installed.
std::wstring OnlyThisProgramForPdfText(const std::wstring& path);
std::wstring MissingAddressText(const std::wstring& setting, const std::wstring& address);
}  // namespace BramlexFrameLayout
