// What the document and the shell ask of the layer management panel, without its window: showing
// and hiding the one panel, its place on the screen for the window layout, and its deletion with
// the job.
#pragma once

class BramlexCadDoc;
class vcCadLayerManager;

// A window's place on the screen.
struct uiPanelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Makes the panel for the job's layers when there is none (an existing one moves to the job);
// with a rectangle the panel goes there; then shows it when show is set, else hides it.
void ShowLayerManagementPanel(BramlexCadDoc& job, bool show, const uiPanelRect* rect = nullptr);
// Whether the panel exists and is shown.
bool IsLayerManagementPanelShown();
// The panel's screen rectangle and visibility; false when there is no panel.
bool GetLayerManagementPanelPlacement(uiPanelRect& rect, bool& shown);
// Deletes the panel when there is one and it watches the layer manager, or any manager when none
// is given.
void DeleteLayerManagementPanel(const vcCadLayerManager* layers = nullptr);
