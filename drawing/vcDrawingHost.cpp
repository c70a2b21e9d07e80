#include "drawing/vcDrawingHost.h"

#include "drawing/umUndoRedoState.h"

namespace {
vcDrawingHost* s_active = nullptr;
unsigned s_activation = 0;
}  // namespace

vcDrawingHost* vcDrawingHost::GetActive()
{
    return s_active;
}

void vcDrawingHost::SetActive(vcDrawingHost* host)
{
    s_active = host;
    ++s_activation;
}

unsigned vcDrawingHost::GetActivation()
{
    return s_activation;
}

void vcDrawingHost::ClearActive(const vcDrawingHost* host)
{
    if (s_active == host)
        s_active = nullptr;
}

bool vcDrawingHost::AddUndoState(umUndoRedoState* state)
{
    return AddUndoState(std::unique_ptr<umUndoRedoState>(state));
}
