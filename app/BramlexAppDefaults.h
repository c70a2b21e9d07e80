// The program options: process-wide values kept in memory, each written to the settings section
// "AppDefaults" by its setter at once, read by LoadAppDefaults at start-up and put back by
// ResetAppDefaults. Colours are Windows colour values 0x00BBGGRR.
#pragma once

bool GetSwapTo3dWhenCalcToolpath();
void SetSwapTo3dWhenCalcToolpath(bool on);
unsigned Get2dToolpathPreviewSolidColour();
void Set2dToolpathPreviewSolidColour(unsigned colour);
bool GetCreate2dToolpathPreviews();
void SetCreate2dToolpathPreviews(bool on);
bool Get3dViewUseShadedBackground();
void Set3dViewUseShadedBackground(bool on);
unsigned Get3dViewTopShadedBackgroundColour();
void Set3dViewTopShadedBackgroundColour(unsigned colour);
unsigned Get3dViewBottomShadedBackgroundColour();
void Set3dViewBottomShadedBackgroundColour(unsigned colour);
bool GetWindowPreserveTabLayout();
void SetWindowPreserveTabLayout(bool on);
bool GetWindowPreserveDialogLayout();
void SetWindowPreserveDialogLayout(bool on);
bool GetWindowPreserveViewLayout();
void SetWindowPreserveViewLayout(bool on);
// Read from the settings at every call, with the value in memory as default.
bool Get3dViewDrawOrigin();
void Set3dViewDrawOrigin(bool on);
bool GetWindowShowSplashScreen();
void SetWindowShowSplashScreen(bool on);
bool GetToolpathOpsVisibleWithPreview();
void SetToolpathOpsVisibleWithPreview(bool on);
// Seconds; the setter makes a value below 15 into 15 and one above 600 into 60.
int GetToolpathGeometryFixingTimeout();
void SetToolpathGeometryFixingTimeout(int seconds);
// Off at every start, whatever was stored.
bool GetPrintShadedBackground();
void SetPrintShadedBackground(bool on);
// In memory only (the tool database dialog reads it).
bool GetRecalcFeedratesWhenChangeUnits();

// The 3D view's copy of the background colours, which the view reads while it paints: the
// colour setters and LoadAppDefaults update it through this hook when one is set.
using BramlexBackgroundHook = void (*)(unsigned top, unsigned bottom);
void SetBackgroundColourHook(BramlexBackgroundHook hook);

// Start-up: reads every stored option, the value in memory as default ("3dViewDrawOrigin" with
// default off); the shaded background, its colours and the origin are written back at once.
void LoadAppDefaults();
// Puts every option back to its default and writes it ("PrintShadedBackground" is left alone).
void ResetAppDefaults();
