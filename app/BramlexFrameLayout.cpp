/*
 * Computes sizes, grey levels and message texts for the main frame from plain values, with no
 * window involved. The functions share no changing state and can be called in any order. Bad input
 * leads to a default, an empty text or false. Two of the messages take their wording from the
 * string table and fall back to built-in English.
 */
#include "app/BramlexFrameLayout.h"

#include <cmath>
#include <iterator>
#include <cwchar>
#include <cwctype>

#include "util/utNumberFormat.h"
#include "util/utStringTable.h"

namespace BramlexFrameLayout {

namespace {
constexpr unsigned IdsOnlyThisProgramForPdf = 1700;
constexpr unsigned IdsMissingFolder = 1701;
}  // namespace
const wchar_t* const MissingWidthTagText = L"Failed to find 'TOOLBOX_TAB_WIDTH=' string\nHas this been wrongly translated?";

int ToolboxWidth(const std::wstring& text, bool& found)
{
    static const std::wstring tag = L"TOOLBOX_TAB_WIDTH=";
    const size_t at = text.find(tag);
    found = at != std::wstring::npos;
    if (!found)
        return DefaultToolboxWidth;
    // A number too long to be a width reads as no number.
    long value = 0;
    // The bound stops reading after six significant digits, before value can overflow: "1234567"
    // ends at 123456, which the range test below turns into the default.
    for (size_t i = at + tag.size(); i < text.size() && std::iswdigit(text[i]) && value < 100000; ++i)
        value = value * 10 + (text[i] - L'0');
    // Both limits are exclusive: 300 is taken, while 245 and 500 both give 245.
    return value > DefaultToolboxWidth && value < 500 ? static_cast<int>(value) : DefaultToolboxWidth;
}

int ScaleWidth(int width, int dpi)
{
    // Multiplying before dividing keeps the fraction until the end: 245 at 120 dpi is 29400 / 96 =
    // 306.25, giving 306.
    return width * dpi / 96;
}

std::wstring SelectionStatusText(bool metric, bool emptyBox, double width, double height, int count,
                                 const std::wstring* layerName)
{
    // Tested before the size, so an empty selection shows nothing even when its width and height
    // hold huge values.
    if (count <= 0 || emptyBox)
        return {};
    if (width >= 1000000.0 || height >= 1000000.0)
        return L"* INVALID SIZE *";
    wchar_t buffer[160];
    if (count == 1) {
        if (!layerName)
            return {};
        std::wstring name = *layerName;
        // A name of 25 or more characters becomes its first 21 and three dots, 24 in all; one of
        // exactly 24 stays whole.
        if (name.size() > 24)
            name = name.substr(0, 21) + L"...";
        std::swprintf(buffer, 160, metric ? L"W:%.3f   H:%.3f  L:%ls " : L"W:%.4f   H:%.4f  L:%ls ", width, height,
                      name.c_str());
    } else {
        std::swprintf(buffer, 160, metric ? L"W:%.3f   H:%.3f  S:%d " : L"W:%.4f   H:%.4f  S:%d ", width, height, count);
    }
    return buffer;
}

uint8_t GreyLevel(uint8_t r, uint8_t g, uint8_t b)
{
    const double luminance = 0.299 * r + 0.587 * g + 0.114 * b;
    // The exponent below 1 lifts the middle tones: a pixel of 128, 128, 128 becomes 137, while
    // black stays 0.
    return static_cast<uint8_t>(255.0 * std::pow(luminance / 255.0, 0.9));
}

void GreyIcon(uint8_t* rgb, int pixelCount)
{
    // Returns before the first pixel is read, so an empty buffer is never touched. Otherwise rgb
    // must hold three bytes for each pixel.
    if (pixelCount <= 0)
        return;
    const uint8_t key[3] = {rgb[0], rgb[1], rgb[2]};
    for (int i = 0; i < pixelCount; ++i) {
        uint8_t* p = rgb + 3 * i;
        if (p[0] == key[0] && p[1] == key[1] && p[2] == key[2])
            continue;
        // GreyLevel gets all three channels by value before the first one is overwritten.
        p[0] = p[1] = p[2] = GreyLevel(p[0], p[1], p[2]);
    }
}
Point CentredPicture(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight)
{
    // Division truncates towards zero: a picture 1 pixel too wide starts at 0, one 3 pixels too
    // wide at -1.
    return {(clientWidth - pictureWidth) / 2, (clientHeight - pictureHeight) / 2};
}

std::wstring FormatPlacement(const Placement& p)
{
    wchar_t text[160];
    // With 32-bit integers the ten numbers and nine commas take at most 117 characters, so the
    // buffer suffices.
    std::swprintf(text, std::size(text), L"%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCommand, p.minX, p.minY,
                  p.maxX, p.maxY, p.left, p.top, p.right, p.bottom);
    return text;
}

bool ParsePlacement(const std::wstring& text, Placement& placement)
{
    Placement read;
    wchar_t end = 0;
    // The final %lc catches whatever follows the tenth number, even a blank. The count is then 11
    // and the text is refused, just as it is with fewer than ten numbers.
    if (std::swscanf(text.c_str(), L"%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%lc", &read.flags, &read.showCommand, &read.minX,
                     &read.minY, &read.maxX, &read.maxY, &read.left, &read.top, &read.right, &read.bottom, &end) != 10)
        return false;
    if (read.right <= read.left || read.bottom <= read.top)
        return false;
    // Assigned after both checks, so the caller's placement keeps its old values when the text is
    // refused.
    placement = read;
    return true;
}

std::wstring TabTooltip(const std::wstring& title)
{
    return title.substr(0, TabTooltipLength);
}

bool IsJobScriptText(const std::wstring& text)
{
    static const std::wstring marker = L"-- BRAMLEX LUA SCRIPT";
    // The marker must start at the first character with the same case; a leading blank or a text
    // shorter than the marker gives false.
    return text.compare(0, marker.size(), marker) == 0;
}

std::wstring MissingFileText(const std::wstring& path)
{
    return L"Cannot open \"" + path + L"\".\n\nThe file is not there or nothing on this computer opens it.";
}

std::wstring MissingFolderText(const std::wstring& path)
{
    std::wstring text;
    // A missing or empty table string selects the built-in wording.
    if (!utLoadFormatString(IdsMissingFolder, "%ls", text) || text.empty())
        text = L"Cannot open the folder \"%ls\".\n\nThe folder is not there or no file manager on this computer "
               L"opens it.";
    // The path is inserted by replacement, not by formatting, so a percent sign in it stays as it
    // is. A translation without the placeholder is shown without the path.
    if (const size_t at = text.find(L"%ls"); at != std::wstring::npos)
        text.replace(at, 3, path);
    return text;
}

std::wstring AboutJobText(const JobFacts& job)
{
    const std::wstring units = job.metric ? L" mm" : L" in";
    std::wstring text = L"Job: " + job.name + L"\nFile: " + (job.path.empty() ? L"not saved yet" : job.path) +
                        L"\nUnits: " + (job.metric ? L"millimetres" : L"inches");
    // The width carries no unit; the one after the height serves both.
    text += L"\nMaterial: " + std::wstring(utFormatLength(job.width, job.metric)) + L" x ";
    text += std::wstring(utFormatLength(job.height, job.metric)) + units + L", ";
    text += std::wstring(utFormatLength(job.thickness, job.metric)) + units + L" thick";
    text += L"\nObjects: " + std::to_wstring(job.objects);
    text += L"\nToolpaths: " + std::to_wstring(job.toolpaths.size());
    for (const std::wstring& name : job.toolpaths)
        text += L"\n    " + name;
    return text;
}

std::wstring NoPdfViewerText(const std::wstring& path)
{
    return L"No PDF viewer is installed to show \"" + path +
           L"\".\n\nInstall one (Evince, Okular or another) and choose this Help item again.";
}

std::wstring OnlyThisProgramForPdfText(const std::wstring& path)
{
    std::wstring text;
    if (!utLoadFormatString(IdsOnlyThisProgramForPdf, "%ls", text) || text.empty())
        text = L"The desktop hands PDF files to Zentu, which does not show them, and no other PDF viewer is "
               L"installed to show \"%ls\".\n\nInstall one (Evince, Okular or another) and choose this Help item "
               L"again.";
    // Only the first placeholder is replaced.
    if (const size_t at = text.find(L"%ls"); at != std::wstring::npos)
        text.replace(at, 3, path);
    return text;
}

std::wstring MissingAddressText(const std::wstring& setting, const std::wstring& address)
{
    // An empty address names the setting to fill in; any other is reported as one that did not
    // open.
    if (address.empty())
        return L"No web address is set for this page.\n\nPut one in the setting \"" + setting +
               L"\" of the section \"Settings\".";
    return L"Cannot open \"" + address + L"\" in the web browser.";
}
}  // namespace BramlexFrameLayout
