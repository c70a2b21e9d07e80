#include "util/controls/CSkinProgress.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/statusbr.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <chrono>

#include "util/controls/uiInputHold.h"
#include "util/controls/utWxWindowHandle.h"
#include "util/utAppServices.h"
#include "util/controls/uiCancelButton.h"
#include "util/controls/utLanguageBundle.h"
#include "util/utStringTable.h"

namespace {
constexpr int kCancelWidth = 20;
// When a bar last pumped the events (any bar: an operation may make bars within bars).
uint32_t g_lastPump = 0;
int g_pumping = 0;
CSkinProgress::PumpObserver g_pumpObserver = nullptr;
const wxColour kTransparent(0, 255, 255);

uint32_t NowMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The determinate bar's own skin: nine 10 x 16 cells, a grey track shaded from top to bottom and
// a blue bar; RGB(0, 255, 255) is transparent.
wxImage BuiltInSkin()
{
    wxImage image(90, 16);
    auto mix = [](int a, int b, double t) { return static_cast<unsigned char>(a + (b - a) * t + 0.5); };
    for (int y = 0; y < 16; ++y) {
        const double t = y / 15.0;
        const wxColour track(mix(238, 205, t), mix(238, 205, t), mix(238, 205, t));
        const wxColour bar(mix(110, 30, t), mix(160, 80, t), mix(235, 190, t));
        const wxColour edge(150, 150, 150);
        for (int x = 0; x < 90; ++x) {
            const int cell = x / 10, cx = x % 10;
            wxColour c = track;
            const bool rim = y == 0 || y == 15;
            switch (cell) {
            case 0: c = (cx < 2 && rim) ? kTransparent : (cx == 0 || rim) ? edge : track; break;
            case 8: c = (cx > 7 && rim) ? kTransparent : (cx == 9 || rim) ? edge : track; break;
            case 2: c = rim ? edge : cx < 1 ? track : bar; break;
            case 3: case 4: c = rim ? edge : bar; break;
            case 5: c = rim ? edge : cx > 8 ? track : bar; break;
            default: c = rim ? edge : track; break;
            }
            image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    }
    return image;
}
}  // namespace

// The bar's own window over status pane 0.
class CSkinProgress::BarWindow : public wxWindow {
public:
    BarWindow(wxWindow* parent, const wxRect& rect, CSkinProgress* owner)
        : wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE), m_owner(owner), m_timer(this)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetCursor(wxCursor(wxCURSOR_WAIT));
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            m_owner->Paint(dc);
        });
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            Refresh(false);
            e.Skip();
        });
        Bind(wxEVT_TIMER, [this](wxTimerEvent& e) {
            if (&e.GetTimer() == &m_timer)  // only our own timer
                m_owner->Refresh();
        });
        m_timer.Start(500);
    }
    ~BarWindow() override { m_timer.Stop(); }

private:
    CSkinProgress* m_owner;
    wxTimer m_timer;
};

wxStatusBar* CSkinProgress::FindStatusBar()
{
    wxWindow* main = GetMainWindow();
    if (!main)
        return nullptr;
    if (auto* frame = dynamic_cast<wxFrame*>(main))
        return frame->GetStatusBar();
    // Window ids above 32767 are not allowed here, so the message bar is found by its kind.
    for (wxWindow* child : main->GetChildren())
        if (auto* bar = dynamic_cast<wxStatusBar*>(child))
            return bar;
    return nullptr;
}

CSkinProgress::CSkinProgress(const std::wstring& text, bool showCancel, bool bounce, int periodMs)
{
    wxImage skin;
    if (!utLoadPicture(BusySkinId, skin))
        skin = BuiltInSkin();
    Create(text, showCancel, skin);
    if (m_window)
        m_model.StartBusy(periodMs, bounce, NowMs());
}

CSkinProgress::CSkinProgress(const std::wstring& text, int upper, int textMode, bool showCancel)
{
    m_textMode = textMode;
    Create(text, showCancel, BuiltInSkin());
    if (m_window)
        m_model.SetRange(0, upper, 1, false);
}

void CSkinProgress::Create(const std::wstring& text, bool showCancel, const wxImage& skin)
{
    m_callerText = text;
    m_statusBar = FindStatusBar();
    if (!m_statusBar)
        return;
    wxRect pane = PaneRect();
    m_savedPaneText = m_statusBar->GetStatusText(0).ToStdWstring();
    m_window = new BarWindow(m_statusBar, pane, this);
    if (showCancel) {
        m_hasCancel = true;
        m_buttonWidth = kCancelWidth;
        wxRect r(pane.GetRight() + 1 - kCancelWidth, pane.y, kCancelWidth, pane.height);
        m_button = new uiCancelButton(m_statusBar, r);
        uiLetInputThrough(m_button, true);
    }
    if (!PrepareSkin(skin))
        return;
    m_model.SetRange(0, 100, 1, false);
    m_model.SetStart(0);
    m_model.SetPos(0);
    Refresh();
}

CSkinProgress::~CSkinProgress()
{
    wxStatusBar* bar = m_statusBar.get();
    if (m_window) {
        m_window->Hide();
        m_window->Destroy();
    }
    if (m_button) {
        uiLetInputThrough(m_button, false);
        m_button->Destroy();
    }
    if (bar) {
        std::wstring idle;
        if (!utLoadString(IdleTextId, idle))
            idle = m_savedPaneText;
        bar->SetStatusText(idle, 0);
        bar->Refresh();
    }
}

wxRect CSkinProgress::PaneRect() const
{
    wxRect r;
    if (m_statusBar)
        m_statusBar->GetFieldRect(0, r);
    return r;
}

bool CSkinProgress::PrepareSkin(const wxImage& source)
{
    if (!source.IsOk() || source.GetWidth() < 9)
        return false;
    const int height = std::max(m_window->GetClientSize().y - 2, 4);
    wxImage strip = source.Scale(source.GetWidth(), height, wxIMAGE_QUALITY_HIGH);
    m_cellWidth = strip.GetWidth() / 9;
    m_cellHeight = strip.GetHeight();
    for (int i = 0; i < 9; ++i) {
        wxImage cell = strip.GetSubImage(wxRect(i * m_cellWidth, 0, m_cellWidth, m_cellHeight));
        cell.SetMaskColour(0, 255, 255);
        m_cells[i] = wxBitmap(cell);
    }
    return true;
}

void CSkinProgress::Paint(wxDC& dc)
{
    const wxSize size = m_window->GetClientSize();
    dc.SetBackground(wxBrush(m_statusBar ? m_statusBar->GetBackgroundColour() : *wxLIGHT_GREY));
    dc.Clear();
    const int a = m_cellWidth;
    if (a <= 0)
        return;
    const CSkinProgressModel::Extents x = m_model.ComputeExtents(size.x, a);
    const int y = (size.y - m_cellHeight) / 2;
    auto cell = [&](int i, int at) { dc.DrawBitmap(m_cells[i], at, y, true); };
    int at = x.right / a * a;
    for (; at > x.end; at -= a)
        cell(7, at);
    for (; at > x.start; at -= a)
        cell(4, at);
    for (; at >= a; at -= a)
        cell(7, at);
    cell(3, (x.start + x.end) / 2);
    if (x.start > a)
        cell(1, x.start - a);
    if (x.end < x.right - a)
        cell(6, x.end + a);
    cell(0, 0);
    cell(8, x.right);
    cell(2, x.start);
    cell(5, x.end);
    m_drawn = x;
}

void CSkinProgress::Refresh()
{
    if (!m_window || !m_statusBar)
        return;
    wxClientDC dc(m_statusBar);
    dc.SetFont(m_statusBar->GetFont());
    auto measure = [&](const std::wstring& s) { return dc.GetTextExtent(wxString(s)).x; };
    const wxRect pane = PaneRect();
    const CSkinProgressModel::Pane composed = m_model.ComposePane(m_callerText, m_textMode, pane.width, measure);
    wxRect rect(pane.x + composed.barLeft, pane.y, pane.GetRight() + 1 - m_buttonWidth - (pane.x + composed.barLeft),
                pane.height);
    if (rect != m_lastRect && rect.width > 2 && rect.height > 2) {
        m_window->SetSize(rect);
        m_lastRect = rect;
        m_window->Refresh(false);
    } else if (m_cellWidth > 0 && m_model.ComputeExtents(m_window->GetClientSize().x, m_cellWidth) != m_drawn) {
        m_window->Refresh(false);
    }
    if (composed.text != m_shownText) {
        m_statusBar->SetStatusText(composed.text, 0);
        m_shownText = composed.text;
    }
}

bool CSkinProgress::SetRange(int lower, int upper, int step, bool rescale, bool redraw)
{
    if (!m_window)
        return false;
    m_model.SetRange(lower, upper, step, rescale);
    if (redraw)
        Refresh();
    return true;
}

int CSkinProgress::SetPos(int pos, bool redraw)
{
    if (!m_window)
        return 0;
    int previous = m_model.SetPos(pos);
    if (redraw)
        Refresh();
    return previous;
}

int CSkinProgress::SetStart(int start, bool redraw)
{
    if (!m_window)
        return 0;
    int previous = m_model.SetStart(start);
    if (redraw)
        Refresh();
    return previous;
}

int CSkinProgress::Animate(bool redraw)
{
    if (!m_window)
        return 0;
    if (m_model.IsBusy()) {
        const int before = m_model.GetPos();
        const int pos = m_model.AnimateBusy(NowMs());
        if (redraw && pos != before)
            Refresh();
        return pos;
    }
    int previous = m_model.StepForward();
    if (redraw)
        Refresh();
    return previous;
}

void CSkinProgress::SetPumpObserver(PumpObserver observer)
{
    g_pumpObserver = observer;
}

bool CSkinProgress::PumpMessages()
{
    // What the steps since the last drawn one left undrawn shows before the window catches up.
    if (m_stepWaiting)
        DrawStep(m_model.GetPos(), true);
    m_pumped = true;
    g_lastPump = NowMs();
    if (g_pumpObserver)
        g_pumpObserver();
    // Only a window application has events to pump. A program without windows may still have a
    // console application object (wxInitializer makes one), which is no wxApp: wxTheApp would
    // cast it to one all the same.
    if (!dynamic_cast<wxApp*>(wxAppConsole::GetInstance()))
        return true;
    // The keys and clicks meant for the window wait until the work is over: its menus and panes are
    // disabled meanwhile and would swallow them. The bar's Cancel answers.
    ++g_pumping;
    uiPumpHoldingInput(true);
    --g_pumping;
    // The period runs from the end of the pump: a pump that takes long (a big view repainting)
    // still leaves the work its share of the time.
    g_lastPump = NowMs();
    PollCancelPress();
    return true;
}

void CSkinProgress::PollCancelPress()
{
    // The click may still be waiting in the queue: a left button held over Cancel counts now.
    if (m_button && m_button->IsShownOnScreen() && wxGetMouseState().LeftIsDown() &&
        m_button->GetScreenRect().Contains(wxGetMousePosition()))
        m_button->SetPressed();
}

bool CSkinProgress::IsPumping()
{
    return g_pumping > 0;
}

bool CSkinProgress::PumpIfDue()
{
    // Every pump lets the whole window catch up (painting, idle handlers), so a long loop that
    // pumped on each of its steps would spend most of its time there.
    if (m_pumped && NowMs() - g_lastPump < PumpPeriodMs)
        return false;
    PumpMessages();
    return true;
}

bool CSkinProgress::SetPercent(int percent)
{
    // Drawn only when it moved, and then at most once every StepPaintMs: a caller may report a
    // percentage per item, and two reports may take turns (an Update stepping the bar between
    // them), so that each call would otherwise repaint the status bar.
    if (!m_stepDrawn || std::clamp(percent, 0, 100) != m_model.GetPos())
        DrawStep(percent, false);
    PumpIfDue();
    return !IsCancelled();
}

void CSkinProgress::ShowPercent(int percent)
{
    DrawStep(percent, false);
    // No input runs here, so Cancel is seen only while its button is held down.
    PollCancelPress();
}

void CSkinProgress::DrawStep(int percent, bool always)
{
    percent = std::clamp(percent, 0, 100);
    if (!m_window)
        return;
    m_model.SetPos(percent);
    // Each step is drawn at once, the status bar's text with it (the rest of the window may take
    // long to paint, a view of many objects, and no waiting input runs meanwhile), which costs a
    // synchronous repaint of the status bar. A fast run of steps therefore draws at most one every
    // StepPaintMs; the steps between still move the position, and the next drawn step (or the
    // next Refresh or pump) shows where it stands. The first step and a full bar are drawn at once.
    const uint32_t now = NowMs();
    const bool full = percent == 100 && m_drawnPercent != 100;
    if (!always && m_stepDrawn && !full && now - m_lastStepDraw < StepPaintMs) {
        m_stepWaiting = true;
        return;
    }
    m_stepWaiting = false;
    m_stepDrawn = true;
    m_drawnPercent = percent;
    m_lastStepDraw = now;
    Refresh();
    if (m_statusBar)
        m_statusBar->Update();
    m_window->Update();
}

bool CSkinProgress::Update()
{
    if (m_window && !m_model.IsBusy() && m_model.GetLower() == 0 && m_model.GetUpper() == 100) {
        // A percentage bar's step forward is drawn as a percentage is: a loop may step per item.
        m_model.StepForward();
        DrawStep(m_model.GetPos(), false);
    } else {
        Animate(true);  // the busy animation is paced by the clock
    }
    PumpIfDue();
    return !IsCancelled();
}

bool CSkinProgress::IsCancelled()
{
    if (m_hasCancel && m_button && m_button->IsPressed())
        m_cancelled = true;  // never cleared, even once the button is gone
    return m_cancelled;
}

bool CSkinProgress::DropCancel()
{
    PollCancelPress();
    // A press made while Cancel showed counts, even one the window has not read yet: the button
    // leaves the screen first, and once the display has shown that, every press made before is
    // among the events, which the window then takes in (a press on the button's place still
    // presses it until it is gone).
    if (m_button && !IsCancelled() && m_button->IsShownOnScreen()) {
        m_button->Withdraw();
        m_lastRect = wxRect();
        Refresh();
        if (m_statusBar)
            m_statusBar->Update();
        uiCancelButton::WaitForDisplay();
        uiPumpHoldingInput(false);
    }
    const bool cancelled = IsCancelled();
    if (m_button) {
        uiLetInputThrough(m_button, false);
        m_button->Destroy();
    }
    m_button = nullptr;
    m_hasCancel = false;
    m_buttonWidth = 0;
    // Laid out again over the whole pane, where the button was.
    m_lastRect = wxRect();
    Refresh();
    if (m_statusBar)
        m_statusBar->Update();
    return cancelled;
}

bool CSkinProgress::SetText(const std::wstring& text, bool redraw)
{
    m_callerText = text;
    if (redraw)
        Refresh();
    return true;
}
