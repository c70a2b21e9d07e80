// The view's paint-cycle calls through OpenGL 1.1 and GLX, on the canvas's current context.
#pragma once
#include "geometry/b3dRenderer.h"

class wxGLCanvas;

class b3dGLRenderer : public b3dRenderer {
public:
    // Call with the canvas's context current: looks up the partial-swap extension.
    explicit b3dGLRenderer(wxGLCanvas& canvas);

    bool HasSwapHint() const { return m_copySubBuffer != nullptr; }

    void SetViewport(int width, int height) override;
    void SetClearColour(uint32_t colour) override;
    void Clear() override;
    void DrawPixels(int x, int y, int width, int height, const uint8_t* rgba, bool blend) override;
    bool ReadPixels(int x, int y, int width, int height, uint8_t* rgba) override;
    bool ReadPixelsRGB(int x, int y, int width, int height, uint8_t* rgb) override;
    void SwapBuffers() override;
    void SwapRect(int x, int y, int width, int height) override;

private:
    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
    wxGLCanvas& m_canvas;
    CopySubBuffer m_copySubBuffer = nullptr;
    int m_width = 0, m_height = 0;
};
