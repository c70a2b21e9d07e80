/*
 * Thins a loop's steps to occasional callbacks, through the thread's own hook or a shared one.
 */
#include "externallibs/voronoi/vdProgressHook.h"

bool vdProgressHook::Step()
{
    if (!m_callback)
        return true;
    if (--m_countdown >= 0)
        return true;
    // From 300, the next 300 steps return early and the 301st calls back.
    m_countdown = m_period;
    return m_callback(m_context, -1) != 0;
}

namespace {
thread_local vdProgressHook* t_threadHook = nullptr;
}  // namespace

vdProgressHook& vdProgressHook::Global()
{
    static vdProgressHook hook;
    return t_threadHook ? *t_threadHook : hook;
}

bool vdProgressHook::HasThreadHook()
{
    return t_threadHook != nullptr;
}

vdProgressHook::ThreadScope::ThreadScope(vdProgressHook& hook) : m_previous(t_threadHook)
{
    t_threadHook = &hook;
}

vdProgressHook::ThreadScope::~ThreadScope()
{
    // Putting the outer hook back lets scopes nest, provided they end in reverse order.
    t_threadHook = m_previous;
}
