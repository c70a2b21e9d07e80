// The view's scene recorded in steps: what vcCadView::OnDraw puts on a canvas, made a piece at a
// time, so that the window can answer between the pieces of a drawing of many objects. Each step
// goes on where the last one stopped (between objects, or inside an object that draws in pieces,
// vcCadObject::DrawFrom) and the whole is what one OnDraw would have recorded. Between the steps
// the view draws elsewhere as usual; the recording keeps its own canvas and pen.
//
// Places are kept as counts into the lists, so a step never follows a pointer into a drawing that
// changed meanwhile; but a recording of a drawing changed between its steps shows neither the old
// nor the new drawing: whoever edits the drawing drops it (or starts it again).
#pragma once
#include <cstddef>

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadView.h"

class vcCanvas;

class vcCadViewRecording {
public:
    // A recording of the view's document onto canvas, which must outlive it.
    vcCadViewRecording(vcCadView& view, vcCanvas& canvas);
    // A picture an object was making for it is dropped with it.
    ~vcCadViewRecording();
    vcCadViewRecording(const vcCadViewRecording&) = delete;
    vcCadViewRecording& operator=(const vcCadViewRecording&) = delete;

    // Records on until the deadline (at least one object or piece); true once the scene is whole.
    bool Step(vcDrawDeadline until);
    bool IsWhole() const { return m_phase == Phase::whole; }
    // How many steps it took so far.
    int GetStepCount() const { return m_steps; }

private:
    enum class Phase { start, objects, whole };
    // The layer passes from the pass and layer of the cursor on; true once all are done.
    bool DrawObjects(vcDrawDeadline until);

    vcCadView& m_view;
    vcCanvas& m_canvas;
    Phase m_phase = Phase::start;
    int m_steps = 0;
    bool m_anySelected = false;
    size_t m_pass = 0;
    size_t m_layer = 0;
    vcCadLayer::DrawCursor m_at;
    // The view's canvas and pen as the last step left them.
    vcCadView::DrawingState m_state;
};
