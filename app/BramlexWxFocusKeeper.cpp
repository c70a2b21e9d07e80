/*
 * Refocuses the remembered window if it still exists, then forgets it.
 */
#include "app/BramlexWxFocusKeeper.h"

void BramlexWxFocusKeeper::Restore()
{
    if (wxWindow* window = m_focus.get())
        window->SetFocus();
    m_focus = nullptr;
}
