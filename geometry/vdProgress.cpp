#include "geometry/vdProgress.h"
#include "externallibs/voronoi/vdProgressHook.h"
#include "util/utThreadPool.h"

namespace {

int g_active = 0;
int g_open = 0;                 // the vdProgress objects not yet closed
utProgressBar* g_bar = nullptr; // owned while a vdProgress is open
vdProgress::BarMaker g_maker = nullptr;

} // namespace

int vdProgressCallback(void* context, int value)
{
    utProgressBar* bar = context ? *static_cast<utProgressBar**>(context) : nullptr;
    if (!bar)
        return 1;
    if (value < 0)
        bar->Update();
    else
        bar->SetPercent(value);
    return bar->IsCancelled() ? 0 : 1;
}

void vdProgress::SetBarMaker(BarMaker maker)
{
    g_maker = maker;
}

// The first one opened shows the bar and installs the hook; one opened inside a running operation
// (a computation that makes its own) shares them, and they go when the last one closes: an inner
// one closing must not leave the outer operation without its bar, answering "stop" to every poll.
vdProgress::vdProgress(const std::wstring& text) : m_working(nullptr, nullptr)
{
    ++g_active;
    if (g_open++ > 0)
        return;
    delete g_bar;
    g_bar = g_maker ? g_maker(text).release() : nullptr;
    if (g_bar)
        g_bar->SetPercent(0);
    vdProgressHook& hook = vdProgressHook::Global();
    hook.m_callback = &vdProgressCallback;
    hook.m_context = &g_bar;
    hook.m_period = 300;
    hook.m_countdown = 0;
}

vdProgress::~vdProgress()
{
    --g_active;
    RemoveBarAndHook();
}

void vdProgress::Close()
{
    RemoveBarAndHook();
}

void vdProgress::RemoveBarAndHook()
{
    m_working.Cancel();
    if (!m_open)
        return;
    m_open = false;
    if (--g_open > 0)
        return;
    vdProgressHook& hook = vdProgressHook::Global();
    hook.m_callback = nullptr;
    hook.m_context = nullptr;
    delete g_bar;
    g_bar = nullptr;
}

bool vdProgress::SetPercent(int percent)
{
    const vdProgressHook& hook = vdProgressHook::Global();
    return hook.m_callback && hook.m_callback(hook.m_context, percent) == 1;
}

bool vdProgress::Update()
{
    const vdProgressHook& hook = vdProgressHook::Global();
    return hook.m_callback && hook.m_callback(hook.m_context, -1) == 1;
}

bool vdProgress::CancelRequested()
{
    // A worker computing a piece of a larger job answers from that job, never from the window.
    if (vdProgressHook::HasThreadHook())
        return utThreadPool::StopRequested();
    return g_active > 0 && g_bar && g_bar->IsCancelled();
}

bool vdProgress::Step()
{
    if (!vdProgressHook::HasThreadHook() && utThreadPool::InTask())
        return !utThreadPool::StopRequested();
    return vdProgressHook::Global().Step();
}

void vdProgress::Beat()
{
    if (vdProgressHook::HasThreadHook() || utThreadPool::InTask())
        return;
    const vdProgressHook& hook = vdProgressHook::Global();
    if (hook.m_callback)
        hook.m_callback(hook.m_context, -1);
}

int vdProgress::ActiveCount()
{
    return g_active;
}
