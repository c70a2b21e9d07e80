#include "view3d/windows/b3dGLRenderer.h"

#include <cstdio>
#include <cstring>

#include <GL/gl.h>
#include <GL/glx.h>
#include <wx/glcanvas.h>

#include "geometry/b3dLineBatch.h"
#include "platform/LargeBuffer.h"

namespace {
template <typename F>
F Lookup(const char* name)
{
    return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// The library's numbers for the buffer calls (GL 1.5), which gl.h leaves to glext.h.
constexpr unsigned kArrayBuffer = 0x8892;
constexpr unsigned kElementArrayBuffer = 0x8893;
constexpr unsigned kStaticDraw = 0x88E4;

bool HasVersion(int major, int minor)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int a = 0, b = 0;
    return version && std::sscanf(version, "%d.%d", &a, &b) == 2 && (a > major || (a == major && b >= minor));
}
}  // namespace

b3dGLRenderer::b3dGLRenderer(wxGLCanvas& canvas) : m_canvas(canvas)
{
    if (HasVersion(1, 5)) {
        m_genBuffers = Lookup<GenBuffers>("glGenBuffers");
        m_deleteBuffers = Lookup<DeleteBuffers>("glDeleteBuffers");
        m_bindBuffer = Lookup<BindBuffer>("glBindBuffer");
        m_bufferData = Lookup<BufferData>("glBufferData");
        if (!m_genBuffers || !m_deleteBuffers || !m_bindBuffer || !m_bufferData)
            m_genBuffers = nullptr;
    }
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
    ++m_partialSwaps;
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!m_copySubBuffer || !display || !drawable) {
        m_canvas.SwapBuffers();
        return;
    }
    m_copySubBuffer(display, drawable, x, y, width, height);
    glFlush();
}

size_t b3dGLRenderer::GetBatchBufferBytes() const
{
    size_t bytes = 0;
    for (const auto& [serial, kept] : m_batches)
        bytes += kept.bytes;
    return bytes;
}

void b3dGLRenderer::DropExpiredBatches()
{
    m_batchVisits += m_batches.size();
    size_t dropped = 0;
    for (auto it = m_batches.begin(); it != m_batches.end();) {
        if (it->second.life.expired()) {
            for (unsigned buffer : {it->second.points, it->second.colours, it->second.segments})
                if (buffer)
                    m_deleteBuffers(1, &buffer);
            dropped += it->second.bytes + it->second.colourArray.size() +
                       it->second.indexArray.size() * sizeof(uint32_t);
            it = m_batches.erase(it);
        } else {
            ++it;
        }
    }
    m_keptAfterDrop = m_batches.size();
    // A software OpenGL keeps the buffers in the program's own heap: what they held goes back to
    // the system soon.
    if (dropped >= kLargeDrop)
        ReturnFreedMemorySoon();
}

bool b3dGLRenderer::DrawLineBatch(const b3dLineBatch& batch)
{
    auto found = m_batches.find(batch.GetSerial());
    if (found == m_batches.end()) {
        if (m_batches.size() >= 2 * m_keptAfterDrop + 16)
            DropExpiredBatches();
        BatchBuffer kept;
        kept.life = batch.GetLifeToken();
        std::vector<uint8_t> colours;
        std::vector<uint32_t> indices;
        batch.TakeSegments(colours, indices);
        kept.indexCount = indices.size();
        const std::vector<float>& xyz = batch.GetCoordinates();
        bool stored = false;
        if (m_genBuffers) {
            while (glGetError() != GL_NO_ERROR) {
            }
            unsigned buffers[3] = {0, 0, 0};
            m_genBuffers(3, buffers);
            kept.points = buffers[0];
            kept.colours = buffers[1];
            kept.segments = buffers[2];
            m_bindBuffer(kArrayBuffer, kept.points);
            m_bufferData(kArrayBuffer, static_cast<long>(xyz.size() * sizeof(float)), xyz.data(), kStaticDraw);
            m_bindBuffer(kArrayBuffer, kept.colours);
            m_bufferData(kArrayBuffer, static_cast<long>(colours.size()), colours.data(), kStaticDraw);
            m_bindBuffer(kArrayBuffer, 0);
            m_bindBuffer(kElementArrayBuffer, kept.segments);
            m_bufferData(kElementArrayBuffer, static_cast<long>(indices.size() * sizeof(uint32_t)), indices.data(),
                         kStaticDraw);
            m_bindBuffer(kElementArrayBuffer, 0);
            stored = glGetError() == GL_NO_ERROR;
            if (stored) {
                kept.bytes = xyz.size() * sizeof(float) + colours.size() + indices.size() * sizeof(uint32_t);
            } else {
                // No room for them: drawn from the batch and the arrays kept here.
                m_deleteBuffers(3, buffers);
                kept.points = kept.colours = kept.segments = 0;
            }
        }
        if (!stored) {
            kept.colourArray = std::move(colours);
            kept.indexArray = std::move(indices);
        }
        found = m_batches.emplace(batch.GetSerial(), std::move(kept)).first;
    }
    const BatchBuffer& kept = found->second;
    if (kept.indexCount == 0)
        return true;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (kept.points) {
        m_bindBuffer(kArrayBuffer, kept.points);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        m_bindBuffer(kArrayBuffer, kept.colours);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
        m_bindBuffer(kArrayBuffer, 0);
        m_bindBuffer(kElementArrayBuffer, kept.segments);
        glDrawElements(GL_LINES, static_cast<GLsizei>(kept.indexCount), GL_UNSIGNED_INT, nullptr);
        m_bindBuffer(kElementArrayBuffer, 0);
    } else {
        glVertexPointer(3, GL_FLOAT, 0, batch.GetCoordinates().data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, kept.colourArray.data());
        glDrawElements(GL_LINES, static_cast<GLsizei>(kept.indexCount), GL_UNSIGNED_INT, kept.indexArray.data());
    }
    glPopClientAttrib();
    return true;
}
