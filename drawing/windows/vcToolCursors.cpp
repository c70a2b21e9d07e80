/*
 * Turns a cursor id into a cursor by trying the stock table first, then a PNG of the current
 * language bundle, and falling back to the arrow. The bundle step also stands on its own, for
 * callers that want the image with its hot spot. No result is kept here, so each request for a
 * bundle cursor reads and decodes its picture anew.
 */
#include "drawing/windows/vcToolCursors.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "util/controls/utLanguageBundle.h"

namespace {
// wxCURSOR_NONE stands for "not a stock id", and both callers test for it, so no id may be mapped
// to it as a real cursor.
wxStockCursor StockCursor(int id)
{
    switch (id) {
    case 32512: return wxCURSOR_ARROW;
    case 32513: return wxCURSOR_IBEAM;
    case 32515: return wxCURSOR_CROSS;
    case 32642: return wxCURSOR_SIZENWSE;
    case 32643: return wxCURSOR_SIZENESW;
    case 32644: return wxCURSOR_SIZEWE;
    case 32645: return wxCURSOR_SIZENS;
    case 32646: return wxCURSOR_SIZING;
    case 32649: return wxCURSOR_HAND;
    default: return wxCURSOR_NONE;
    }
}

// The hot spot of the id from the bundle's list; the picture's centre when it is not listed.
bool FindHotSpot(const utLanguageBundle& bundle, int id, int& x, int& y)
{
    std::string text;
    if (!bundle.ReadEntry(L"cursors/hotspots.txt", text))
        return false;
    std::istringstream lines(text);
    std::string line;
    // The equals sign belongs to the key, so that id 12 does not match a line for 123.
    const std::string key = std::to_string(id) + "=";
    while (std::getline(lines, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        int hx = 0;
        int hy = 0;
        char comma = 0;
        std::istringstream value(line.substr(key.size()));
        if (value >> hx >> comma >> hy && comma == ',') {
            x = hx;
            y = hy;
            return true;
        }
        // The first line with the id decides: if its value is malformed the search ends, with x
        // and y left as the caller set them.
        return false;
    }
    return false;
}
}  // namespace

bool vcIsStockCursor(int id)
{
    return StockCursor(id) != wxCURSOR_NONE;
}

bool vcLoadCursorImage(int id, wxImage& image)
{
    auto bundle = utLanguageBundle::Current();
    std::string bytes;
    if (!bundle || id <= 0 || !bundle->ReadEntry(L"cursors/" + std::to_wstring(id) + L".png", bytes))
        return false;
    // The stream reads the bytes in place, so the string has to live until the picture is decoded.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage loaded;
    if (!loaded.LoadFile(stream, wxBITMAP_TYPE_PNG) || !loaded.IsOk())
        return false;
    if (!loaded.HasAlpha())
        loaded.SetMaskColour(0, 255, 0);
    int x = loaded.GetWidth() / 2;
    int y = loaded.GetHeight() / 2;
    // The result can be ignored because x and y already hold the centre, 16,16 for a picture of 32
    // by 32.
    FindHotSpot(*bundle, id, x, y);
    // Keeps the hot spot inside the picture: at a width of 32, a listed 40 becomes 31 and a
    // negative value 0.
    loaded.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, std::min(std::max(x, 0), loaded.GetWidth() - 1));
    loaded.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, std::min(std::max(y, 0), loaded.GetHeight() - 1));
    // Assigned only at the end, so a failed load leaves the caller's image untouched.
    image = loaded;
    return true;
}

wxCursor vcGetToolCursor(int id)
{
    if (const wxStockCursor stock = StockCursor(id); stock != wxCURSOR_NONE)
        return wxCursor(stock);
    wxImage image;
    return id > 0 && vcLoadCursorImage(id, image) ? wxCursor(image) : wxCursor(wxCURSOR_ARROW);
}
