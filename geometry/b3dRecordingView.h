// A graphics view that draws nothing and keeps what it was asked to draw, for tests of drawables
// and of the scene.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "geometry/b3dGraphicsView.h"
#include "geometry/b3dLineBatch.h"

class b3dRecordingView : public b3dGraphicsView {
public:
    explicit b3dRecordingView(b3dDrawableList* scene = nullptr) : b3dGraphicsView(scene) {}

    struct Strip {
        uint32_t colour = 0;
        std::vector<gePoint3> points;
        bool depthTest = true;
    };

    // Every strip drawn, in order, with the pen colour it was drawn in.
    std::vector<Strip> strips;
    // Every colour the pen actually changed to.
    std::vector<uint32_t> penChanges;
    struct Quad {
        gePoint3 normal;
        gePoint3 corners[4];
        uint32_t colour = 0;
        int alpha = 0;
    };
    std::vector<Quad> quads;
    // Every triangle drawn: its three corners and its normal.
    struct Triangle {
        gePoint3 corners[3];
        gePoint3 normal;
    };
    std::vector<Triangle> triangles;
    // The state changes that reached the window, in order, as short texts ("lighting on",
    // "polygon lines", "colour 0000FF/128", "depth off", "quad", "triangles 2", "strip 5").
    std::vector<std::string> calls;
    int redraws = 0;
    int matrixLoads = 0;
    // Every transform pushed, in order ("push matrix" and "pop matrix" go to calls too).
    std::vector<geMatrix4> pushedMatrices;
    // Makes every strip fail from now on (the strips are still recorded).
    bool failDrawing = false;

    void Redraw(bool) override { ++redraws; }

    // What drawables may thin their kept batches to (0: they keep none), and the serial of every
    // batch drawn.
    double lineBatchTolerance = 0.0;
    double GetLineBatchTolerance() const override { return lineBatchTolerance; }
    // What tells the view that a batch made on a worker arrived (none: drawables make them in the
    // paint).
    std::function<void()> batchArrival;
    std::function<void()> GetBatchArrival() const override { return batchArrival; }
    std::vector<uint64_t> batchesDrawn;

    // The window side: commands posted to the main frame, the mouse capture, the main window's
    // size (none while 0) and the application's working state.
    std::vector<int> posted, postedToView;
    // Pictures handed over for saving: path, type and the background the writer is told.
    struct Saved {
        b3dCapturedImage image;
        std::wstring path;
        int type = 0;
        uint32_t background = 0;
    };
    std::vector<Saved> saved;
    // Pixel lines drawn (x0, y0, x1, y1 each) with their pen colour.
    struct PixelLine {
        int x0, y0, x1, y1;
        uint32_t colour;
    };
    std::vector<PixelLine> pixelLines;
    // The rotary modes asked for, and what the wrap answers (-1: the mode asked for).
    std::vector<int> wrapRequests;
    int wrapAnswer = -1;
    bool capture = false;
    int mainWidth = 0, mainHeight = 0;
    bool appWorking = false;

protected:
    void PostCommand(int id) override { posted.push_back(id); }
    void PostCommandToView(int id) override { postedToView.push_back(id); }
    void SaveCapturedImage(const b3dCapturedImage& image, const std::wstring& path, int type) override
    {
        saved.push_back({image, path, type, GetBackgroundTopColour()});
    }
    int ApplyRotaryWrap(int mode) override
    {
        wrapRequests.push_back(mode);
        return wrapAnswer < 0 ? mode : wrapAnswer;
    }
    bool DrawPixelLines(const std::vector<int>& ends) override
    {
        for (size_t i = 0; i + 3 < ends.size(); i += 4)
            pixelLines.push_back({ends[i], ends[i + 1], ends[i + 2], ends[i + 3], GetPenColour()});
        calls.push_back("pixel lines " + std::to_string(ends.size() / 4));
        return !failDrawing;
    }
    void SetMouseCapture(bool on) override { capture = on; }
    bool HasMouseCapture() const override { return capture; }
    bool GetMainWindowSize(int& w, int& h) const override
    {
        w = mainWidth;
        h = mainHeight;
        return mainWidth > 0;
    }
    bool IsApplicationWorking() const override { return appWorking; }

    void ApplyPenColour(uint32_t colour) override { penChanges.push_back(colour); }
    bool DrawLineStrip(const gePoint3* points, int count) override
    {
        strips.push_back({GetPenColour(), std::vector<gePoint3>(points, points + count), IsDepthTestOn()});
        calls.push_back("strip " + std::to_string(count));
        return !failDrawing;
    }
    bool DrawLineBatchPrimitive(const b3dLineBatch& batch) override
    {
        batchesDrawn.push_back(batch.GetSerial());
        return b3dGraphicsView::DrawLineBatchPrimitive(batch);
    }
    void ApplyDepthTest(bool on) override { calls.push_back(on ? "depth on" : "depth off"); }
    void ApplyState(StateSwitch which, bool on) override
    {
        static const char* const names[] = {"lighting", "two-sided", "colour material", "blending"};
        calls.push_back(std::string(names[which]) + (on ? " on" : " off"));
    }
    void ApplyPolygonMode(PolygonMode mode) override
    {
        calls.push_back(mode == PolygonLines ? "polygon lines" : "polygon fill");
    }
    void ApplyColour(uint32_t colour, int alpha) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "colour %06X/%d", static_cast<unsigned>(colour), alpha);
        calls.push_back(text);
        m_colour = colour;
        m_alpha = alpha;
    }
    bool DrawQuadPrimitive(const gePoint3& normal, const gePoint3 corners[4]) override
    {
        quads.push_back({normal, {corners[0], corners[1], corners[2], corners[3]}, m_colour, m_alpha});
        calls.push_back("quad");
        return !failDrawing;
    }
    bool DrawTrianglePrimitives(const std::vector<gePoint3>& vertices, const std::vector<int>& indices,
                                const std::vector<gePoint3>& normals) override
    {
        for (size_t t = 0; t < indices.size() / 3; ++t)
            triangles.push_back({{vertices[indices[3 * t]], vertices[indices[3 * t + 1]], vertices[indices[3 * t + 2]]},
                                 normals[t]});
        calls.push_back("triangles " + std::to_string(indices.size() / 3));
        return !failDrawing;
    }
    void LoadMatrices(const geMatrix4&, const geMatrix4&) override { ++matrixLoads; }
    void ApplyPushMatrix(const geMatrix4& transform) override
    {
        pushedMatrices.push_back(transform);
        calls.push_back("push matrix");
    }
    void ApplyPopMatrix() override { calls.push_back("pop matrix"); }

private:
    uint32_t m_colour = 0;
    int m_alpha = 0;
};
