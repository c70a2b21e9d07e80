// Keeps controls where a form's layout put them relative to the edges of its client area: each
// control is recorded once with its distances from the four edges and, on every resize, keeps
// the distances of the edges it is anchored to (a control anchored left and right widens with
// the window; one anchored right and bottom keeps its size and its distance from that corner).
#pragma once
#include <wx/window.h>

#include <vector>

class uiAnchoredLayout {
public:
    enum : unsigned { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };

    // Records the control id of owner with its current place; false when owner has no such window.
    bool Add(wxWindow* owner, int id, unsigned anchors);
    // Places every recorded control for the owner's client size now.
    void Apply(wxWindow* owner) const;

private:
    struct Entry {
        int id;
        unsigned anchors;
        wxRect rect;
        int right;   // distance of the right edge from the client's right edge
        int bottom;  // distance of the bottom edge from the client's bottom edge
    };
    std::vector<Entry> m_entries;
};
