// The view's paint-cycle calls through OpenGL 1.1 and GLX, on the canvas's current context.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/b3dRenderer.h"

class b3dLineBatch;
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

    // The batch's strips in their colours: from a vertex buffer made at the batch's first drawing
    // and kept while the batch lives (straight from the batch where the library has no buffers).
    // inSteps: a large batch may be handed to the library over several paints: the one that makes
    // its buffers draws nothing of it, each after that hands over slices for sliceTime and draws the
    // strips handed over so far (the window paints again while TakeBatchesLeftInHand says so).
    bool DrawLineBatch(const b3dLineBatch& batch, bool inSteps = false);
    // Whether a batch drawn since the last ask was left partly handed over: the window paints
    // again. Asking forgets it.
    bool TakeBatchesLeftInHand() { return std::exchange(m_leftInHand, false); }
    // The points handed to the library at a time, and how long a paint hands over batches before it
    // draws what it has (tests lower them).
    static size_t slicePoints;
    static std::chrono::milliseconds sliceTime;
    // How many rectangles were shown on their own (SwapRect): drawing outside the paints.
    unsigned GetPartialSwaps() const { return m_partialSwaps; }
    // Frees the buffers of batches that are gone. Each paint asks before and after it draws, and so does a batch made once
    // the buffers kept have doubled since the last look: a paint of n batches looks at each kept
    // one a few times at most, not once per batch drawn.
    void DropExpiredBatches();
    // How many kept buffers the looks for gone batches have gone through so far (tests).
    size_t GetBatchBufferVisits() const { return m_batchVisits; }
    // Buffers kept for batches, and the bytes they hold (tests).
    size_t GetBatchBufferCount() const { return m_batches.size(); }
    size_t GetBatchBufferBytes() const;

private:
    // The bytes of dropped buffers from which their memory is asked back for the system.
    static constexpr size_t kLargeDrop = size_t{16} << 20;
    // A batch as the library draws it in one call: its points with a colour each, and the
    // segments of every strip as pairs of indices (a call per strip costs more than its lines).
    struct BatchBuffer {
        unsigned points = 0, colours = 0, segments = 0;
        size_t bytes = 0;
        size_t indexCount = 0;
        std::weak_ptr<const void> life;
        // Where the library has no buffers: the arrays themselves.
        std::vector<uint8_t> colourArray;
        std::vector<uint32_t> indexArray;
        // While the batch is handed over a slice at a time: its colours and segments still held
        // here, the points and segments already in the buffers.
        bool inHand = false;
        size_t pointsSent = 0, indicesSent = 0;
    };
    // Hands the batch's next slices to the library, for sliceTime at most unless whole; false when
    // the library refused them (the buffers are gone and the batch is drawn from its arrays).
    bool SendSlices(const b3dLineBatch& batch, BatchBuffer& kept, bool whole);
    void DropBuffers(BatchBuffer& kept);
    using GenBuffers = void (*)(int, unsigned*);
    using DeleteBuffers = void (*)(int, const unsigned*);
    using BindBuffer = void (*)(unsigned, unsigned);
    using BufferData = void (*)(unsigned, long, const void*, unsigned);
    using BufferSubData = void (*)(unsigned, long, long, const void*);
    GenBuffers m_genBuffers = nullptr;
    DeleteBuffers m_deleteBuffers = nullptr;
    BindBuffer m_bindBuffer = nullptr;
    BufferData m_bufferData = nullptr;
    BufferSubData m_bufferSubData = nullptr;
    bool m_leftInHand = false;
    std::unordered_map<uint64_t, BatchBuffer> m_batches;
    size_t m_keptAfterDrop = 0;
    size_t m_batchVisits = 0;

    using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
    wxGLCanvas& m_canvas;
    CopySubBuffer m_copySubBuffer = nullptr;
    int m_width = 0, m_height = 0;
    unsigned m_partialSwaps = 0;
};
