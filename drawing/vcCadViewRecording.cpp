/*
 * Draws the view's scene in resumable steps. Step lends the view the recording's canvas and pen,
 * draws until the deadline, then puts the view's own state back. The first step also draws what
 * lies beneath the objects; DrawObjects goes through passes and layers from a saved place, and the
 * step that finishes them draws what comes after.
 */
#include "drawing/vcCadViewRecording.h"

#include <iterator>

#include "drawing/vcCadLayerManager.h"
#include "drawing/vcDrawingHost.h"

namespace {
// vcDrawLayerPasses' order.
constexpr vcCadLayer::DrawPass passes[] = {vcCadLayer::DrawPass::ComponentPreviews, vcCadLayer::DrawPass::Pictures,
                                           vcCadLayer::DrawPass::Unselected, vcCadLayer::DrawPass::Selected};
}  // namespace

vcCadViewRecording::vcCadViewRecording(vcCadView& view, vcCanvas& canvas) : m_view(view), m_canvas(canvas) {}

vcCadViewRecording::~vcCadViewRecording()
{
    if (m_phase == Phase::objects)
        m_view.DropKeptInMaking();
}

bool vcCadViewRecording::Step(vcDrawDeadline until)
{
    if (m_phase == Phase::whole)
        return true;
    // Without a document the scene counts as whole, so a caller repeating Step until it returns
    // true comes to an end.
    vcDrawingHost* document = m_view.GetDocument();
    if (!document) {
        m_phase = Phase::whole;
        return true;
    }
    ++m_steps;
    const vcCadView::DrawingState outside = m_view.GetDrawingState();
    if (m_phase == Phase::start) {
        // As OnDraw begins.
        m_view.SetDrawingState({&m_canvas, outside.penColour, outside.penDotted});
        m_view.SelectPen(outside.penColour, outside.penDotted, true);
        if (m_view.showMaterialBackground)
            m_view.DrawMaterialBackground(m_view.GetMachine());
        if (m_view.showMaterialOutline)
            m_view.DrawMaterialOutline();
        if (m_view.showAxes)
            m_view.DrawAxes();
        document->DrawBeforeObjects(&m_view);
        // Read once, so the number of passes stays the same over all steps.
        m_anySelected = !document->GetSelectionList().IsEmpty();
        m_phase = Phase::objects;
    } else {
        m_view.SetDrawingState(m_state);
    }
    if (!DrawObjects(until)) {
        // Saved before the outside state returns, since the next step goes on with this pen.
        m_state = m_view.GetDrawingState();
        m_view.SetDrawingState(outside);
        return false;
    }
    document->DrawAfterObjects(&m_view);
    m_phase = Phase::whole;
    // As OnDraw ends: the canvas before, with the pen the drawing left.
    m_view.SetDrawingState({outside.canvas, m_view.GetPenColour(), m_view.IsPenDotted()});
    if (outside.canvas)
        outside.canvas->SetPen(m_view.GetPenColour(), m_view.IsPenDotted());
    return true;
}

bool vcCadViewRecording::DrawObjects(vcDrawDeadline until)
{
    const std::list<vcCadLayer*>& layers = m_view.GetDocument()->GetLayers().GetLayers();
    // Selected is the last pass, so without a selection the count is 3 of 4 and it is left out.
    const size_t passCount = m_anySelected ? std::size(passes) : std::size(passes) - 1;
    for (; m_pass < passCount; ++m_pass, m_layer = 0) {
        auto layer = layers.begin();
        for (size_t i = 0; i < m_layer && layer != layers.end(); ++i)
            ++layer;
        for (; layer != layers.end(); ++layer) {
            // On false m_pass, m_layer and m_at stay as they are, and the next step enters the
            // same layer again; a finished layer clears m_at so that the next one starts at its
            // beginning.
            if (!(*layer)->DrawFrom(&m_view, passes[m_pass], m_at, until))
                return false;
            ++m_layer;
            m_at = {};
        }
    }
    return true;
}
