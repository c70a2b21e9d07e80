// The main frame's factory. The full main frame (toolbox panes, views) installs its own; until
// then the program shows a plain frame with a status bar.
#pragma once
#include <wx/frame.h>

#include <functional>

using BramlexFrameFactory = std::function<wxFrame*()>;
// Installs the factory start-up uses (empty: the plain frame); answers the one it replaces.
BramlexFrameFactory SetMainFrameFactory(BramlexFrameFactory factory);
// Makes the main frame with the installed factory.
wxFrame* CreateMainFrame();

class BramlexPlainFrame : public wxFrame {
public:
    BramlexPlainFrame();
};
