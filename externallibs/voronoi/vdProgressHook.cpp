#include "externallibs/voronoi/vdProgressHook.h"

bool vdProgressHook::Step()
{
    if (!m_callback)
        return true;
    if (--m_countdown >= 0)
        return true;
    m_countdown = m_period;
    return m_callback(m_context, -1) != 0;
}

vdProgressHook& vdProgressHook::Global()
{
    static vdProgressHook hook;
    return hook;
}
