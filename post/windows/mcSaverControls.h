// The saver's controls in a form's window, found by their ids: every saver form (the code-built
// panel, the save form from its layout) shows the saver's state and passes the user's actions to
// it through these two calls, so the rules for the post list, the device and the save button live
// in one place.
#pragma once
#include <functional>

class mcToolpathSaver;
class wxWindow;

// Binds the post list, the device check box, the tiling check box, the printer button and Save
// of form to saver. Controls the form does not have are passed over. A form whose Save does more
// than write (a form that calculates first) passes its own save, which the button then runs
// instead of the saver's.
void mcBindSaverControls(wxWindow* form, mcToolpathSaver& saver, std::function<void()> save = {});
// Shows the saver's state in those controls (and the device name and label).
void mcShowSaverControls(wxWindow* form, const mcToolpathSaver& saver);
