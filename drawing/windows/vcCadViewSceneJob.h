// The view window's drawings on worker threads (vcCadViewCanvasScene.cpp): what one draws and
// what came of it, and how its thread tells the window it ended.
#pragma once
#include <wx/event.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "drawing/vcCadViewRecording.h"
#include "drawing/vcSceneList.h"
#include "drawing/windows/vcCadViewCanvas.h"
#include "drawing/windows/vcWxSceneText.h"

// A drawing on worker threads: what it draws, where, and what came of it. The window owns it;
// its thread touches only the scene, the pixels and the flags.
struct vcCadViewCanvas::SceneJob {
    std::shared_ptr<vcSceneList> scene;
    vcScenePicture pixels;  // rows top to bottom, over what the bitmap showed there
    int top = 0, bottom = 0;
    wxRegion region;  // what of the bitmap it renews
    SceneMapping mapping;
    wxSize size;
    double recordSeconds = 0.0;
    double rasterSeconds = 0.0;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    bool drawn = false;
    std::thread thread;
};

// How a drawing's thread tells the window it ended: never once the window is going.
struct vcCadViewCanvas::SceneMailbox {
    std::mutex lock;
    wxEvtHandler* window = nullptr;
    void Post(int id)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (window)
            wxQueueEvent(window, new wxThreadEvent(wxEVT_THREAD, id));
    }
};

// A recording made in steps on the window's thread: what it records, what of the bitmap it
// renews, and the mapping and size it is made at (another one makes it stale).
struct vcCadViewCanvas::SceneRecording {
    std::shared_ptr<vcSceneList> scene;
    std::unique_ptr<vcCadViewRecording> steps;
    wxRegion region;
    wxRect box;
    SceneMapping mapping;
    wxSize size;
    double seconds = 0.0;
    int id = 0;
};
