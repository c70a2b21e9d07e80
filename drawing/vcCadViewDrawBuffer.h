// A scope in which a tool redraws moving feedback (a selection being dragged: the old outlines
// taken away, the new ones drawn) as one picture: the view's overlay gathers the changes and the
// window shows them together when the scope ends, instead of after every polyline.
#pragma once

class vcCadView;

class vcCadViewDrawBuffer {
public:
    explicit vcCadViewDrawBuffer(vcCadView* view);
    ~vcCadViewDrawBuffer() { End(); }
    vcCadViewDrawBuffer(const vcCadViewDrawBuffer&) = delete;
    vcCadViewDrawBuffer& operator=(const vcCadViewDrawBuffer&) = delete;

    // Shows what was drawn; a second End does nothing.
    void End();
    bool IsEnded() const { return m_ended; }

private:
    vcCadView* m_view;
    bool m_ended = false;
};
