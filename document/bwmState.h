// One recorded window of a job (a floating panel, the main window or a view) and its one-line
// stored form in the program's window layout.
#pragma once
#include <string>

// One window's state.
struct bwmState {
    std::wstring name;  // "LayerManagementDialog", "ToolpathManagementDialog", "NoteEditingDialog",
                        // "MainWindow", "2dView" or "3dView"
    bool visible = false;
    bool dialog = false;  // a floating panel; kept, not used when restoring
    bool maximised = false;
    int left = 0, top = 0, right = 0, bottom = 0;

    bool operator==(const bwmState&) const = default;

    // "1|name|visible|dialog|maximised|left top right bottom|".
    std::wstring ToText() const;
    // False (the state unchanged) for a version of 2 or more, an empty name, flag or rectangle,
    // or a rectangle without four numbers.
    bool FromText(const std::wstring& text);
};
