/*
 * Draws, reads back and shows the 3D view through OpenGL, and keeps line batches in the library's
 * buffers between paints. DrawLineBatch finds a batch by its serial, or makes an entry with
 * buffers of the full size but no contents; SendSlices then fills them, over several paints if
 * asked to. Where buffers are lacking or refused, the same entry draws from arrays in memory.
 * Entries hold only a weak token of their batch, and DropExpiredBatches removes those whose batch
 * is gone. The calls act on the current OpenGL context, so the canvas's context must be current
 * throughout.
 */
#include "view3d/windows/b3dGLRenderer.h"

#include <cstdio>
#include <algorithm>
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
    // GLX may return an address for a function the driver doesn't support, so a non-null result
    // proves little; the version or extension is checked first.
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
    // Reads just the leading numbers: "2.1 Mesa" gives 2 and 1, which passes for 1.5 by its major
    // number. Without a current context the string is null and the answer is false.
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
        m_bufferSubData = Lookup<BufferSubData>("glBufferSubData");
        // All five or none: m_genBuffers alone is what DrawLineBatch tests before using buffers.
        if (!m_genBuffers || !m_deleteBuffers || !m_bindBuffer || !m_bufferData || !m_bufferSubData)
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
    // Kept because DrawPixels builds its projection from the size and the two read calls check
    // their rectangles against it.
    m_width = width;
    m_height = height;
    glViewport(0, 0, width, height);
}

void b3dGLRenderer::SetClearColour(uint32_t colour)
{
    // Red is in the lowest byte, so 0x000096 clears to a red of 150/255, about 0.59.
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
    // One unit is one pixel, with the origin at the lower left, so x and y are window pixels
    // counted from the bottom.
    glOrtho(0, m_width, 0, m_height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Moves whole-number positions off the pixel edges, so that rounding can't land them in the
    // neighbouring pixel.
    glTranslated(0.375, 0.375, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // OpenGL drops the whole image, not just the part outside, when this position falls outside
    // the window.
    glRasterPos2i(x, y);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The matrix mode is not among the attributes saved above, so it is set by hand; callers find
    // the modelview matrix selected.
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

bool b3dGLRenderer::ReadPixels(int x, int y, int width, int height, uint8_t* rgba)
{
    // A rectangle partly outside is refused, not clipped: in a window 800 wide, x 700 with width
    // 101 fails. The buffer must hold width * height * 4 bytes.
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
    // Rows are packed without padding: 5 pixels take 15 bytes, where the default alignment of 4
    // would write 16 and run past a tight buffer.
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
    // Without the extension or a current drawable the whole back buffer is shown, so it must hold
    // a complete picture, not just the rectangle.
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
    // Batches drawn from arrays count as 0 here, as their bytes field is not set or is cleared.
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
            // The buffers must go before the entry is erased, since it holds their only names. The
            // bytes field survives DropBuffers and is added up next.
            DropBuffers(it->second);
            dropped += it->second.bytes + it->second.colourArray.size() +
                       it->second.indexArray.size() * sizeof(uint32_t);
            it = m_batches.erase(it);
        } else {
            ++it;
        }
    }
    // Sets the next threshold in DrawLineBatch: with 100 entries left, a new batch triggers
    // another look at 216.
    m_keptAfterDrop = m_batches.size();
    // A software OpenGL keeps the buffers in the program's own heap: what they held goes back to
    // the system soon.
    if (dropped >= kLargeDrop)
        ReturnFreedMemorySoon();
}

// 262144 points, which is 3 MiB of coordinates and 1 MiB of colours a slice.
size_t b3dGLRenderer::slicePoints = size_t{1} << 18;
std::chrono::milliseconds b3dGLRenderer::sliceTime{100};

void b3dGLRenderer::DropBuffers(BatchBuffer& kept)
{
    for (unsigned buffer : {kept.points, kept.colours, kept.segments})
        if (buffer)
            m_deleteBuffers(1, &buffer);
    // Zero is no buffer's name: a second call does nothing, and DrawLineBatch takes it as the sign
    // to draw from the arrays.
    kept.points = kept.colours = kept.segments = 0;
}

bool b3dGLRenderer::SendSlices(const b3dLineBatch& batch, BatchBuffer& kept, bool whole)
{
    const auto began = std::chrono::steady_clock::now();
    const std::vector<float>& xyz = batch.GetCoordinates();
    const size_t points = batch.GetPointCount();
    // Clears errors left by earlier calls, so that the check after the loop speaks for these
    // uploads only.
    while (glGetError() != GL_NO_ERROR) {
    }
    while (kept.pointsSent < points) {
        const size_t from = kept.pointsSent;
        // At least one point a round, so the loop ends even if slicePoints is 0.
        const size_t to = std::min(points, from + std::max<size_t>(slicePoints, 1));
        // The segments with both ends among the points sent: the pairs run strip after strip, so
        // their second ends grow, and those below the slice's end come first.
        size_t low = kept.indicesSent / 2, high = kept.indexCount / 2;
        // Finds the first pair whose second end is not yet sent. For a strip of 5 points and
        // slices of 3, the pairs are 0-1, 1-2, 2-3, 3-4: the first slice sends two pairs (4
        // indices), and 2-3 waits for the next, so no index in use points at an unfilled point.
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (kept.indexArray[2 * middle + 1] < to)
                low = middle + 1;
            else
                high = middle;
        }
        const size_t indicesTo = 2 * low;
        m_bindBuffer(kArrayBuffer, kept.points);
        m_bufferSubData(kArrayBuffer, static_cast<long>(3 * from * sizeof(float)),
                        static_cast<long>(3 * (to - from) * sizeof(float)), xyz.data() + 3 * from);
        m_bindBuffer(kArrayBuffer, kept.colours);
        m_bufferSubData(kArrayBuffer, static_cast<long>(4 * from), static_cast<long>(4 * (to - from)),
                        kept.colourArray.data() + 4 * from);
        m_bindBuffer(kArrayBuffer, 0);
        if (indicesTo > kept.indicesSent) {
            m_bindBuffer(kElementArrayBuffer, kept.segments);
            m_bufferSubData(kElementArrayBuffer, static_cast<long>(kept.indicesSent * sizeof(uint32_t)),
                            static_cast<long>((indicesTo - kept.indicesSent) * sizeof(uint32_t)),
                            kept.indexArray.data() + kept.indicesSent);
            m_bindBuffer(kElementArrayBuffer, 0);
        }
        kept.pointsSent = to;
        kept.indicesSent = indicesTo;
        // The time is looked at after a slice, so each call with points left sends at least one
        // and a batch gets finished however short sliceTime is.
        if (!whole && std::chrono::steady_clock::now() - began >= sliceTime)
            break;
    }
    if (glGetError() != GL_NO_ERROR)
        return false;
    if (kept.pointsSent < points) {
        m_leftInHand = true;
        return true;
    }
    // All in the buffers: the arrays go.
    kept.inHand = false;
    // The counts must agree before the arrays are emptied; from here on drawing relies on
    // indexCount and the buffers alone.
    kept.indicesSent = kept.indexCount;
    kept.colourArray = {};
    kept.indexArray = {};
    return true;
}

bool b3dGLRenderer::DrawLineBatch(const b3dLineBatch& batch, bool inSteps)
{
    auto found = m_batches.find(batch.GetSerial());
    const bool fresh = found == m_batches.end();
    const auto began = std::chrono::steady_clock::now();
    if (fresh) {
        // Looking only once the map has grown past twice what the last look left, plus 16, keeps
        // the cost per new batch small.
        if (m_batches.size() >= 2 * m_keptAfterDrop + 16)
            DropExpiredBatches();
        BatchBuffer kept;
        // The token expires with the batch, which is how DropExpiredBatches knows, without
        // touching the batch itself.
        kept.life = batch.GetLifeToken();
        batch.TakeSegments(kept.colourArray, kept.indexArray);
        // Kept apart from the array, which is emptied once everything is in the buffers.
        kept.indexCount = kept.indexArray.size();
        const std::vector<float>& xyz = batch.GetCoordinates();
        if (m_genBuffers) {
            while (glGetError() != GL_NO_ERROR) {
            }
            unsigned buffers[3] = {0, 0, 0};
            m_genBuffers(3, buffers);
            kept.points = buffers[0];
            kept.colours = buffers[1];
            kept.segments = buffers[2];
            // The buffers at their sizes; what they hold is handed over in slices.
            m_bindBuffer(kArrayBuffer, kept.points);
            // A null pointer reserves the size without filling it; SendSlices writes the contents
            // later.
            m_bufferData(kArrayBuffer, static_cast<long>(xyz.size() * sizeof(float)), nullptr, kStaticDraw);
            m_bindBuffer(kArrayBuffer, kept.colours);
            m_bufferData(kArrayBuffer, static_cast<long>(kept.colourArray.size()), nullptr, kStaticDraw);
            m_bindBuffer(kArrayBuffer, 0);
            m_bindBuffer(kElementArrayBuffer, kept.segments);
            m_bufferData(kElementArrayBuffer, static_cast<long>(kept.indexCount * sizeof(uint32_t)), nullptr,
                         kStaticDraw);
            m_bindBuffer(kElementArrayBuffer, 0);
            if (glGetError() == GL_NO_ERROR) {
                kept.bytes = xyz.size() * sizeof(float) + kept.colourArray.size() + kept.indexCount * sizeof(uint32_t);
                kept.inHand = true;
            } else {
                // No room for them: drawn from the batch and the arrays kept here.
                DropBuffers(kept);
            }
        }
        found = m_batches.emplace(batch.GetSerial(), std::move(kept)).first;
    }
    BatchBuffer& kept = found->second;
    if (kept.inHand && inSteps && kept.pointsSent == 0 && fresh && batch.GetPointCount() > slicePoints &&
        std::chrono::steady_clock::now() - began >= sliceTime) {
        // Making the buffers of a large batch that took a slice's time is a step of its own: it is
        // drawn from the next paint. Made sooner, its first slices go with them.
        m_leftInHand = true;
        return true;
    }
    if (kept.inHand) {
        // On a refusal the arrays are still complete, because SendSlices empties them only after
        // full success, so the whole batch can be drawn from them below.
        if (!SendSlices(batch, kept, !inSteps)) {
            // The library refused them: drawn from the batch and the arrays kept here.
            DropBuffers(kept);
            kept.inHand = false;
            kept.bytes = 0;
        }
    }
    // While slices remain, only the segments already sent are drawn; otherwise all of them, from
    // the buffers or the arrays.
    const size_t count = kept.inHand ? kept.indicesSent : kept.indexCount;
    if (count == 0)
        return true;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (kept.points) {
        m_bindBuffer(kArrayBuffer, kept.points);
        // With a buffer bound, the pointer is an offset into it, so null means its start. The call
        // remembers the buffer, which is why the binding can be undone before drawing.
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        m_bindBuffer(kArrayBuffer, kept.colours);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
        m_bindBuffer(kArrayBuffer, 0);
        m_bindBuffer(kElementArrayBuffer, kept.segments);
        glDrawElements(GL_LINES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, nullptr);
        // The index buffer is looked up at the draw call itself, so it is unbound only afterwards.
        m_bindBuffer(kElementArrayBuffer, 0);
    } else {
        // These are real addresses only because no buffer is bound: each use above ends by binding
        // 0.
        glVertexPointer(3, GL_FLOAT, 0, batch.GetCoordinates().data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, kept.colourArray.data());
        glDrawElements(GL_LINES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, kept.indexArray.data());
    }
    glPopClientAttrib();
    return true;
}
