/*
 * Holds the option values in one struct, g_options, which most getters read straight from memory.
 * A setter changes the field and writes the same value to the settings, so memory and settings
 * agree without a separate save step. LoadAppDefaults lays the stored values over the built-in
 * ones, and some of them pass through the setters and so are written back. A change to either
 * background colour also goes through TellView to the hook, which gets both colours at once. The
 * geometry fixing timeout is the exception: it lives in the BramlexApp object and is only passed
 * through here.
 */
#include "app/BramlexAppDefaults.h"

#include "app/BramlexApp.h"
#include "util/utProfile.h"

namespace {
const wchar_t* const kSection = L"AppDefaults";

// Blue is the high byte of the three: 0x00FFC8C8 is red 200, green 200, blue 255, a light blue.
constexpr unsigned kPreviewColour = 0x00FFC8C8;
constexpr unsigned kTopColour = 0x00FFB4B4;
constexpr unsigned kBottomColour = 0x00FFE2E2;

// The initial values double as defaults for what is not stored, because LoadAppDefaults passes the
// current field as the default of most reads. Changing one here therefore changes what a new user
// gets, and ResetAppDefaults has to be changed with it.
struct Options {
    bool swapTo3d = true;
    unsigned previewColour = kPreviewColour;
    bool createPreviews = true;
    bool shadedBackground = true;
    unsigned topColour = kTopColour;
    unsigned bottomColour = kBottomColour;
    bool preserveTabs = false;
    bool preserveDialogs = false;
    bool preserveViews = false;
    bool drawOrigin = true;
    bool showSplash = true;
    bool opsVisibleWithPreview = false;
    bool printShaded = false;
    bool recalcFeedrates = true;
};
Options g_options;
BramlexBackgroundHook g_backgroundHook = nullptr;

// The field is set first, so a getter that reads memory sees the new value at once, whatever comes
// of the write.
void WriteBool(const wchar_t* name, bool& field, bool value)
{
    field = value;
    utWriteProfileBool(kSection, name, value);
}

// The settings hold colours as signed integers. With the top byte zero the value stays positive:
// 0x00FFC8C8 is stored as 16763080, and ReadColour casts it back unchanged.
void WriteColour(const wchar_t* name, unsigned& field, unsigned value)
{
    field = value;
    utWriteProfileInt(kSection, name, static_cast<int>(value));
}

bool ReadBool(const wchar_t* name, bool defaultValue)
{
    return utGetProfileBool(kSection, name, defaultValue);
}

unsigned ReadColour(const wchar_t* name, unsigned defaultValue)
{
    return static_cast<unsigned>(utGetProfileInt(kSection, name, static_cast<int>(defaultValue)));
}

// Both colours go out together, so both fields must be up to date before this is called. Without a
// hook nothing happens.
void TellView()
{
    if (g_backgroundHook)
        g_backgroundHook(g_options.topColour, g_options.bottomColour);
}
}  // namespace

bool GetSwapTo3dWhenCalcToolpath() { return g_options.swapTo3d; }
// The entry name is spelled out here and again in LoadAppDefaults. The two must match to the
// letter, or the stored value is not found at the next start.
void SetSwapTo3dWhenCalcToolpath(bool on) { WriteBool(L"SwapTo3dWhenCalcToolpath", g_options.swapTo3d, on); }
unsigned Get2dToolpathPreviewSolidColour() { return g_options.previewColour; }
void Set2dToolpathPreviewSolidColour(unsigned c) { WriteColour(L"2dToolpathPreviewSolidColour", g_options.previewColour, c); }
bool GetCreate2dToolpathPreviews() { return g_options.createPreviews; }
void SetCreate2dToolpathPreviews(bool on) { WriteBool(L"Create2dToolpathPreviews", g_options.createPreviews, on); }
bool Get3dViewUseShadedBackground() { return g_options.shadedBackground; }
void Set3dViewUseShadedBackground(bool on) { WriteBool(L"3dViewUseShadedBackground", g_options.shadedBackground, on); }
unsigned Get3dViewTopShadedBackgroundColour() { return g_options.topColour; }
void Set3dViewTopShadedBackgroundColour(unsigned c)
{
    WriteColour(L"3dViewTopShadedBackgroundColour", g_options.topColour, c);
    TellView();
}
unsigned Get3dViewBottomShadedBackgroundColour() { return g_options.bottomColour; }
void Set3dViewBottomShadedBackgroundColour(unsigned c)
{
    WriteColour(L"3dViewBottomShadedBackgroundColour", g_options.bottomColour, c);
    TellView();
}
bool GetWindowPreserveTabLayout() { return g_options.preserveTabs; }
void SetWindowPreserveTabLayout(bool on) { WriteBool(L"WindowPreserveTabLayout", g_options.preserveTabs, on); }
bool GetWindowPreserveDialogLayout() { return g_options.preserveDialogs; }
void SetWindowPreserveDialogLayout(bool on) { WriteBool(L"WindowPreserveDialogLayout", g_options.preserveDialogs, on); }
bool GetWindowPreserveViewLayout() { return g_options.preserveViews; }
void SetWindowPreserveViewLayout(bool on) { WriteBool(L"WindowPreserveViewLayout", g_options.preserveViews, on); }
// Unlike the other getters it asks the settings, so the field counts only while the entry is
// absent.
bool Get3dViewDrawOrigin() { return ReadBool(L"3dViewDrawOrigin", g_options.drawOrigin); }
void Set3dViewDrawOrigin(bool on) { WriteBool(L"3dViewDrawOrigin", g_options.drawOrigin, on); }
bool GetWindowShowSplashScreen() { return g_options.showSplash; }
void SetWindowShowSplashScreen(bool on) { WriteBool(L"WindowShowSplashScreen", g_options.showSplash, on); }
bool GetToolpathOpsVisibleWithPreview() { return g_options.opsVisibleWithPreview; }
void SetToolpathOpsVisibleWithPreview(bool on)
{
    WriteBool(L"ToolpathOpsVisibleWithPreview", g_options.opsVisibleWithPreview, on);
}
// Not part of Options: the application object keeps, loads and limits this value.
int GetToolpathGeometryFixingTimeout() { return GetBramlexApp().GetToolpathGeometryFixingTimeout(); }
void SetToolpathGeometryFixingTimeout(int seconds) { GetBramlexApp().SetToolpathGeometryFixingTimeout(seconds); }
bool GetPrintShadedBackground() { return g_options.printShaded; }
void SetPrintShadedBackground(bool on) { WriteBool(L"PrintShadedBackground", g_options.printShaded, on); }
bool GetRecalcFeedratesWhenChangeUnits() { return g_options.recalcFeedrates; }

// Only remembers the hook. The current colours are not sent here, so a hook set after
// LoadAppDefaults hears nothing until a colour setter runs; null turns the notice off.
void SetBackgroundColourHook(BramlexBackgroundHook hook)
{
    g_backgroundHook = hook;
}

void LoadAppDefaults()
{
    Options& o = g_options;
    o.swapTo3d = ReadBool(L"SwapTo3dWhenCalcToolpath", o.swapTo3d);
    o.previewColour = ReadColour(L"2dToolpathPreviewSolidColour", o.previewColour);
    o.createPreviews = ReadBool(L"Create2dToolpathPreviews", o.createPreviews);
    Set3dViewUseShadedBackground(ReadBool(L"3dViewUseShadedBackground", o.shadedBackground));
    // Both colours are read before either setter runs. The first setter already tells the view
    // both values, and would otherwise pair the new top colour with the old bottom one.
    o.topColour = ReadColour(L"3dViewTopShadedBackgroundColour", o.topColour);
    o.bottomColour = ReadColour(L"3dViewBottomShadedBackgroundColour", o.bottomColour);
    Set3dViewTopShadedBackgroundColour(o.topColour);
    Set3dViewBottomShadedBackgroundColour(o.bottomColour);
    o.preserveTabs = ReadBool(L"WindowPreserveTabLayout", o.preserveTabs);
    o.preserveDialogs = ReadBool(L"WindowPreserveDialogLayout", o.preserveDialogs);
    o.preserveViews = ReadBool(L"WindowPreserveViewLayout", o.preserveViews);
    // The default is false although the field starts as true. With nothing stored, the origin is
    // therefore switched off and that is written, so later calls of the getter find an entry.
    Set3dViewDrawOrigin(ReadBool(L"3dViewDrawOrigin", false));
    o.showSplash = ReadBool(L"WindowShowSplashScreen", o.showSplash);
    o.opsVisibleWithPreview = ReadBool(L"ToolpathOpsVisibleWithPreview", o.opsVisibleWithPreview);
    // Used as stored: only the setter clamps.
    GetBramlexApp().LoadToolpathGeometryFixingTimeout();
    // Assigned directly, not through the setter, which leaves the stored entry as it is.
    o.printShaded = false;
}

void ResetAppDefaults()
{
    // This option has no setter and no entry, so the field is all there is to reset.
    g_options.recalcFeedrates = true;
    SetWindowPreserveTabLayout(false);
    SetWindowPreserveDialogLayout(false);
    SetWindowPreserveViewLayout(false);
    SetWindowShowSplashScreen(true);
    SetSwapTo3dWhenCalcToolpath(true);
    SetCreate2dToolpathPreviews(true);
    Set2dToolpathPreviewSolidColour(kPreviewColour);
    SetToolpathOpsVisibleWithPreview(false);
    SetToolpathGeometryFixingTimeout(BramlexApp::DefaultGeometryFixingTimeout);
    // The three default toolpath tolerances are reset by the toolpath engine's
    // mcResetDefaultTolerances, called here once it is part of the program.
    Set3dViewUseShadedBackground(true);
    // With a hook set, the view is told twice: first the default top colour with the old bottom
    // one, then both defaults.
    Set3dViewTopShadedBackgroundColour(kTopColour);
    Set3dViewBottomShadedBackgroundColour(kBottomColour);
    Set3dViewDrawOrigin(false);
}
