/*
 * Opens a batch on the view's overlay and closes it once; without a view the scope starts ended.
 */
#include "drawing/vcCadViewDrawBuffer.h"

#include "drawing/vcCadView.h"

vcCadViewDrawBuffer::vcCadViewDrawBuffer(vcCadView* view) : m_view(view)
{
    if (m_view)
        m_view->GetOverlay().BeginBatch();
    else
        m_ended = true;
}

void vcCadViewDrawBuffer::End()
{
    if (m_ended)
        return;
    m_ended = true;
    m_view->GetOverlay().EndBatch();
}
