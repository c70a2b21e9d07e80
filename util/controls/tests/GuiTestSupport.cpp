#include "util/controls/tests/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include "util/controls/utWxWindowHandle.h"
#include "util/utAppServices.h"
#include "util/controls/utLanguageBundle.h"

extern char** environ;

// Last: Xlib defines macros (None, Status, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

void LoadTestLanguageBundle()
{
    std::wstring error;
    auto bundle = utLanguageBundle::Open(wxString(ZENTU_LANGUAGE_DIR "/ENU/Resources_ENU.zres").ToStdWstring(), &error);
    ASSERT_TRUE(bundle) << wxString(error);
    utLanguageBundle::Install(bundle);
}

bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

void RunEventsFor(std::chrono::milliseconds time)
{
    RunEventsUntil([] { return false; }, time);
}

bool WaitFor(const std::function<bool()>& done, const std::string& what, std::chrono::milliseconds limit)
{
    if (RunEventsUntil(done, limit))
        return true;
    ADD_FAILURE() << "timed out after " << limit.count() << " ms waiting for " << what;
    return false;
}

namespace {
// Whether the toolkit has something to do now, once the X server has answered every request made
// so far (its events are then in the toolkit's queue).
bool EventsWaiting()
{
    const wxDisplayInfo display = wxGetDisplayInfo();
    if (display.type == wxDisplayX11 && display.dpy)
        XSync(static_cast<Display*>(display.dpy), False);
    return wxTheApp->Pending() || wxTheApp->HasPendingEvents();
}
}  // namespace

bool RunPendingEvents(const std::string& what, std::chrono::milliseconds limit)
{
    using clock = std::chrono::steady_clock;
    // GTK paints on its frame clock, which becomes due up to a frame (1/60 s) after a window was
    // invalidated: idle is when nothing was waiting for longer than that.
    constexpr auto kFrame = std::chrono::milliseconds(25);
    // Inside a handler that a Yield further up runs, no event can be dispatched from here (the
    // toolkit does not nest Yield): the outer wait dispatches them once the handler returns.
    if (const wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && loop->IsYielding())
        return true;
    const auto end = clock::now() + limit;
    auto quietSince = clock::now();
    bool quiet = false;
    while (clock::now() < end) {
        wxTheApp->Yield(true);
        if (EventsWaiting()) {
            quiet = false;
            continue;
        }
        if (!quiet) {
            quiet = true;
            quietSince = clock::now();
        } else if (clock::now() - quietSince >= kFrame) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "timed out after " << limit.count() << " ms waiting for " << what;
    return false;
}

StandInFrame::StandInFrame() : wxFrame(nullptr, wxID_ANY, "Zentu", wxPoint(20, 20), wxSize(640, 400))
{
    CreateStatusBar(1);
    SetStatusText("Ready");
    GetAppServices().SetMainWnd(utHandleOf(this));
    Show();
    wxTheApp->SetTopWindow(this);
    WaitFor([this] { return IsShownOnScreen(); }, "the stand-in frame to show");
    RunPendingEvents("the stand-in frame's first paint");
}

StandInFrame::~StandInFrame()
{
    GetAppServices().SetMainWnd(nullptr);
    wxTheApp->SetTopWindow(nullptr);
}

namespace {
// The display's pixels under the window's rectangle, read from the X server itself through a
// connection of our own (a screen DC of the toolkit can hand back what an earlier window showed).
wxImage ReadScreen(const wxRect& r)
{
    wxImage image(std::max(1, r.width), std::max(1, r.height));
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return image;
    if (XImage* shot = XGetImage(display, DefaultRootWindow(display), r.x, r.y, r.width, r.height, AllPlanes,
                                 ZPixmap)) {
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return image;
}

// A window the display has not painted yet reads back as (nearly) one colour.
bool LooksPainted(const wxImage& image)
{
    std::set<unsigned long> colours;
    for (int y = 0; y < image.GetHeight(); y += 4)
        for (int x = 0; x < image.GetWidth(); x += 4) {
            colours.insert((static_cast<unsigned long>(image.GetRed(x, y)) << 16) |
                           (static_cast<unsigned long>(image.GetGreen(x, y)) << 8) | image.GetBlue(x, y));
            if (colours.size() > 3)
                return true;
        }
    return false;
}
}  // namespace

wxImage CaptureWindow(wxWindow* window, const std::string& fileName)
{
    window->Update();
    RunPendingEvents("the window to paint before its picture");
    // On a busy machine the display may paint late: read again for a while until it has (a window
    // of one colour never looks painted, so this is bounded by time, not by the picture).
    wxImage image = ReadScreen(window->GetScreenRect());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!LooksPainted(image) && std::chrono::steady_clock::now() < end) {
        window->Refresh();
        window->Update();
        RunPendingEvents("the window to paint again");
        image = ReadScreen(window->GetScreenRect());
    }
    image.SaveFile(wxString(ZENTU_SCREENSHOT_DIR "/") + fileName, wxBITMAP_TYPE_PNG);
    return image;
}

void ClickControl(wxWindow* form, int id)
{
    wxWindow* control = form->FindWindow(id);
    ASSERT_TRUE(control) << id;
    if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, id);
        e.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(e);
        return;
    }
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(e);
}

bool RunXdotool(std::vector<std::string> args)
{
    // Two clicks within the toolkit's double-click time are one double click: a click waits until
    // that time has passed since the last one, as separate clicks of a person are.
    static std::chrono::steady_clock::time_point lastClick;
    const bool clicks = std::find(args.begin(), args.end(), "click") != args.end();
    if (clicks) {
        const auto apart = std::chrono::milliseconds(std::max(0, wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC)) + 50);
        RunEventsUntil([&] { return std::chrono::steady_clock::now() - lastClick >= apart; }, apart);
    }
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    std::atomic<int> status{-1};
    std::thread waiter([&] {
        int s = 0;
        waitpid(pid, &s, 0);
        status = s;
    });
    RunEventsUntil([&] { return status.load() != -1; }, std::chrono::seconds(20));
    waiter.join();
    if (clicks)
        lastClick = std::chrono::steady_clock::now();
    RunPendingEvents("the windows to handle the input xdotool sent");
    return status == 0;
}

bool PointerOverForKeys(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);
    RunXdotool({"mousemove", std::to_string(centre.x), std::to_string(centre.y)});
    return WaitFor([&] { return rect.Contains(wxGetMousePosition()); },
                   "the pointer over " + window->GetName().ToStdString() + " for its keys");
}

GuiWindowManager::GuiWindowManager()
{
    if (Running())
        return;
    m_pid = fork();
    if (m_pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 50 && !Running(); ++i)
        RunEventsFor(std::chrono::milliseconds(100));
}

GuiWindowManager::~GuiWindowManager()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

namespace {
std::string ReadCommand(const std::string& command)
{
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[256];
        while (fgets(line, sizeof line, out))
            text += line;
        pclose(out);
    }
    return text;
}
}  // namespace

// A manager leaves its check window on the root; one that has gone leaves the property behind, so
// the window itself must still answer.
bool GuiWindowManager::Running()
{
    const std::string root = ReadCommand("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
    const size_t hash = root.find("window id # ");
    if (hash == std::string::npos)
        return false;
    const std::string id = root.substr(hash + 12, root.find_first_of(" \n", hash + 12) - hash - 12);
    if (id.empty() || id.find_first_not_of("0123456789abcdefx") != std::string::npos)
        return false;
    return ReadCommand("xprop -id " + id + " _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
           std::string::npos;
}
