// A view whose window services record what they were asked, and a tool that records the events
// the view hands it.
#pragma once
#include <string>
#include <vector>

#include "drawing/vcCadTool.h"
#include "drawing/vcCadView.h"

// The overrides split in two: requests made by the view are counted or stored with their
// arguments, while questions it asks are answered from public fields that a test sets beforehand.
class RecordingView : public vcCadView {
public:
    struct Bar {
        bool vertical;
        int page;
        int pos;
    };
    void Invalidate(bool) override { ++invalidations; }
    void InvalidateRect(const vcPixelRect& rect, bool) override { rectInvalidations.push_back(rect); }
    // The offset is kept in a vcPixel, so x and y here are distances and not a position.
    void ScrollWindow(int dx, int dy) override { scrolls.push_back({dx, dy}); }
    void UpdateWindow() override { ++updates; }
    void CaptureMouse() override
    {
        // The count goes up even if the capture is already held, so a test can tell a repeated
        // request from a single one.
        ++captures;
        captureHeld = true;
    }
    void ReleaseMouse() override
    {
        ++releases;
        captureHeld = false;
    }
    bool IsMouseCaptureHeld() const override { return captureHeld; }
    void SetScrollBar(bool vertical, int page, int pos) override { bars.push_back({vertical, page, pos}); }
    vcPixel GetCursorPixel() const override { return cursor; }
    vcViewWindowState GetWindowState() const override { return state; }
    const mcMachineProperties* GetMachine() const override { return machine; }

    // Clears the records only. The held capture, cursor, window state and machine stay as they
    // are, so a test can reset in the middle of a drag.
    void Reset()
    {
        invalidations = updates = captures = releases = 0;
        rectInvalidations.clear();
        scrolls.clear();
        bars.clear();
    }

    int invalidations = 0;
    int updates = 0;
    int captures = 0;
    int releases = 0;
    bool captureHeld = false;
    std::vector<vcPixelRect> rectInvalidations;
    std::vector<vcPixel> scrolls;
    std::vector<Bar> bars;
    vcPixel cursor;
    vcViewWindowState state;
    // Not owned: a test that sets it must keep the object alive as long as the view may ask.
    const mcMachineProperties* machine = nullptr;
};

// Mouse and key events go into one list in order of arrival, so a test can check their sequence as
// well as their contents. Draw calls are only counted and do not appear between the events.
class RecordingTool : public vcCadTool {
public:
    using vcCadTool::vcCadTool;
    struct Event {
        std::string kind;
        unsigned flags = 0;
        vcPixel pixel;
        gePoint2 point;
        int key = 0;
        int repeat = 0;
    };
    // Mouse events leave key and repeat at their default of zero; only OnKeyDown fills them.
    void OnLButtonDown(vcCadView*, unsigned f, vcPixel p, gePoint2 w) override { events.push_back({"ldown", f, p, w}); }
    void OnLButtonUp(vcCadView*, unsigned f, vcPixel p, gePoint2 w) override { events.push_back({"lup", f, p, w}); }
    void OnLButtonDblClk(vcCadView*, unsigned f, vcPixel p, gePoint2 w) override
    {
        events.push_back({"dblclk", f, p, w});
    }
    void OnRButtonDown(vcCadView*, unsigned f, vcPixel p, gePoint2 w) override { events.push_back({"rdown", f, p, w}); }
    void OnRButtonUp(vcCadView*, unsigned f, vcPixel p, gePoint2 w) override { events.push_back({"rup", f, p, w}); }
    void OnMouseMove(vcCadView*, unsigned f, vcPixel p, gePoint2 w) override { events.push_back({"move", f, p, w}); }
    void OnKeyDown(vcCadView*, int key, int repeat, unsigned f, vcPixel p, gePoint2 w) override
    {
        events.push_back({"key", f, p, w, key, repeat});
    }
    // Records every key, whatever the tools' key table says.
    bool TakesKey(int, unsigned) const override { return true; }
    void Draw(vcCadView*, bool) override { ++draws; }

    std::vector<Event> events;
    int draws = 0;
};
