/*
 * Exchanges the kept envelope and corners with those of the distorter, so one function serves undo
 * and redo alike. After each swap the state holds what the distorter had just before it.
 */
#include "drawing/umModelEnvelopeEditState.h"

#include <algorithm>
#include <utility>

#include "drawing/umUndoDocument.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcEnvelopeDistorter.h"
#include "geometry/vdContour.h"

IMPLEMENT_DYNAMIC(umModelEnvelopeEditState, umUndoRedoState)

umModelEnvelopeEditState::umModelEnvelopeEditState(int32_t kind, const vcEnvelopeDistorter* distorter)
    : umUndoRedoState(kind)
{
    if (!distorter)
        return;
    m_distorter = distorter->GetGuid();
    if (const vdContour* envelope = distorter->GetEnvelope(m_corners))
        m_envelope.reset(envelope->Clone());
}

umModelEnvelopeEditState::~umModelEnvelopeEditState() = default;

bool umModelEnvelopeEditState::Swap(umUndoDocument* document)
{
    vcCadLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    auto* distorter =
        layers ? dynamic_cast<vcEnvelopeDistorter*>(layers->FindObjectByGuid(m_distorter)) : nullptr;
    if (!distorter || !m_envelope)
        return false;
    int corners[4];
    const vdContour* current = distorter->GetEnvelope(corners);
    std::unique_ptr<vdContour> copy(current ? current->Clone() : nullptr);
    // The current shape is copied before InitialiseEnvelope replaces it. The kept envelope and
    // corners are overwritten only once the distorter has accepted them, so a refusal leaves this
    // state as it was.
    if (!copy || !distorter->InitialiseEnvelope(m_envelope.get(), m_corners))
        return false;
    m_envelope = std::move(copy);
    std::copy(corners, corners + 4, m_corners);
    return true;
}
