#include "view3d/windows/b3dGLRenderer.h"

#include <cstring>

#include <GL/gl.h>
#include <GL/glx.h>
#include <wx/glcanvas.h>

b3dGLRenderer::b3dGLRenderer(wxGLCanvas& canvas) : m_canvas(canvas)
{
    Display* display = glXGetCurrentDisplay();
    if (!display)
        return;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (extensions && std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
        m_copySubBuffer = reinterpret_cast<CopySubBuffer>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
}

void b3dGLRenderer::SetViewport(int width, int height)
{
    m_width = width;
    m_height = height;
    glViewport(0, 0, width, height);
}

void b3dGLRenderer::SetClearColour(uint32_t colour)
{
    glClearColor((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f, 0.0f);
}

void b3dGLRenderer::Clear()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void b3dGLRenderer::DrawPixels(int x, int y, int width, int height, const uint8_t* rgba, bool blend)
{
    // A pixel projection over the window for the duration; the scene's matrices and switches
    // come back afterwards.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_PIXEL_MODE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, m_width, 0, m_height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(0.375, 0.375, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2i(x, y);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

bool b3dGLRenderer::ReadPixels(int x, int y, int width, int height, uint8_t* rgba)
{
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > m_width || y + height > m_height)
        return false;
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return glGetError() == GL_NO_ERROR;
}

bool b3dGLRenderer::ReadPixelsRGB(int x, int y, int width, int height, uint8_t* rgb)
{
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > m_width || y + height > m_height)
        return false;
    glFlush();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return glGetError() == GL_NO_ERROR;
}

void b3dGLRenderer::SwapBuffers()
{
    m_canvas.SwapBuffers();
}

void b3dGLRenderer::SwapRect(int x, int y, int width, int height)
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!m_copySubBuffer || !display || !drawable) {
        m_canvas.SwapBuffers();
        return;
    }
    m_copySubBuffer(display, drawable, x, y, width, height);
    glFlush();
}
