// A scene recorded for drawing later, on other threads: what the view asked a canvas to draw, in
// flat arrays (the items in order, each with the pixels it may touch, and one array of all the
// polylines' points), so that a drawing of many objects costs a few allocations. Pictures are kept
// as the pixels they showed; text is drawn into pictures as it is recorded, by the toolkit on the
// thread that records. A layer (MakeLayer, the view's kept pictures) records a scene of its own that
// the scene draws shares; whoever turns a layer into pixels may keep them with it (SetPixels), so
// that drawing it again at the same mapping costs a copy.
//
// Nothing here is thread-safe while recording; a finished scene is only read, and a layer's kept
// pixels are handed over under a lock.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drawing/vcCanvas.h"

// Pixels as cairo's 32-bit formats hold them: 0xAARRGGBB in native order, premultiplied; opaque
// pictures keep alpha 0xFF.
struct vcScenePicture {
    int width = 0;
    int height = 0;
    bool opaque = true;
    std::vector<uint32_t> pixels;
};

// The toolkit's text, asked while recording: measured, and drawn into a picture.
class vcSceneText {
public:
    virtual ~vcSceneText() = default;
    virtual vcPixel Extent(const std::wstring& text) = 0;
    // The text drawn as the canvas draws it; origin gets where the text's corner lies in the
    // picture. None when nothing shows.
    virtual std::shared_ptr<const vcScenePicture> Draw(const std::wstring& text, uint32_t colour, bool transparent,
                                                       uint32_t background, vcPixel& origin) = 0;
};

// The part of picture stretched into rect (right and bottom exclusive) that lies on a surface of
// the size, sampled as the canvases draw it (pixel for pixel, no smoothing; the picture's rows
// count from the bottom, transparent pixels stay clear); at gets its top-left corner. False when
// none of it is on the surface.
bool vcSamplePicture(const utImage& picture, const vcPixelRect& rect, int surfaceWidth, int surfaceHeight,
                     vcScenePicture& out, vcPixel& at);

class vcSceneLayer;

class vcSceneList : public vcCanvas {
public:
    enum class Kind : uint8_t { pen, lines, fill, polygon, picture, layer };
    struct Item {
        Kind kind = Kind::pen;
        bool dotted = false;  // pen
        uint32_t colour = 0;  // pen, fill, polygon
        uint32_t first = 0;   // lines, polygon: first point; picture: picture; layer: layer
        uint32_t count = 0;   // lines, polygon: points
        vcPixelRect box;      // the pixels it may touch (right and bottom exclusive); fill: the rect
    };

    // A surface of the size in pixels; text drawn through text (none: no text is drawn).
    vcSceneList(int width, int height, vcSceneText* text);
    // A large recording gone (a zoom or pan records the scene again) asks for the heap's free
    // pages to go back to the system soon.
    ~vcSceneList() override;
    vcSceneList(const vcSceneList&) = delete;
    vcSceneList& operator=(const vcSceneList&) = delete;
    // The points from which a recording counts as large.
    static constexpr size_t largePoints = 500000;
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    void SetPen(uint32_t colour, bool dotted) override;
    void DrawLines(const vcPixel* points, size_t count) override;
    void FillRect(const vcPixelRect& rect, uint32_t colour) override;
    void FillPolygon(const vcPixel* points, size_t count, uint32_t colour) override;
    vcPixel TextExtent(const std::wstring& text) override;
    void DrawText(int x, int y, const std::wstring& text, uint32_t colour, bool transparent,
                  uint32_t background) override;
    void DrawPicture(const utImage& picture, const vcPixelRect& rect) override;
    std::unique_ptr<vcCanvasLayer> MakeLayer(int width, int height) override;
    bool DrawLayer(vcCanvasLayer& layer) override;

    const std::vector<Item>& GetItems() const { return m_items; }
    const vcPixel* GetPoints(const Item& item) const { return m_points.data() + item.first; }
    const vcScenePicture& GetPicture(const Item& item) const { return *m_pictures[item.first]; }
    vcSceneLayer& GetLayer(const Item& item) const { return *m_layers[item.first]; }
    size_t GetPointCount() const { return m_points.size(); }

private:
    void AddPicture(std::shared_ptr<const vcScenePicture> picture, int x, int y);

    int m_width;
    int m_height;
    vcSceneText* m_text;
    bool m_penSet = false;
    uint32_t m_penColour = 0;
    bool m_penDotted = false;
    std::vector<Item> m_items;
    std::vector<vcPixel> m_points;
    std::vector<std::shared_ptr<const vcScenePicture>> m_pictures;
    std::vector<std::shared_ptr<vcSceneLayer>> m_layers;
};

// A layer of a scene: its own recording, shared by every scene that draws it, and the pixels last
// made of it, if any.
class vcSceneLayer {
public:
    vcSceneLayer(int width, int height, vcSceneText* text) : m_list(width, height, text) {}
    vcSceneList& GetList() { return m_list; }
    const vcSceneList& GetList() const { return m_list; }

    // The whole layer's pixels (premultiplied, transparent where nothing was drawn), or none.
    std::shared_ptr<const vcScenePicture> GetPixels() const;
    void SetPixels(std::shared_ptr<const vcScenePicture> pixels);

private:
    vcSceneList m_list;
    mutable std::mutex m_lock;
    std::shared_ptr<const vcScenePicture> m_pixels;
};

// The picture of the canvas's own, as a kept picture holds it, shared with the scenes that draw it (they may outlive the kept
// picture's slot).
class vcSceneLayerRef : public vcCanvasLayer {
public:
    explicit vcSceneLayerRef(std::shared_ptr<vcSceneLayer> layer) : m_layer(std::move(layer)) {}
    vcCanvas& BeginDrawing() override { return m_layer->GetList(); }
    void EndDrawing() override {}
    const std::shared_ptr<vcSceneLayer>& GetLayer() const { return m_layer; }
    bool IsLarge() const override { return m_layer->GetList().GetPointCount() >= vcSceneList::largePoints; }

private:
    std::shared_ptr<vcSceneLayer> m_layer;
};
