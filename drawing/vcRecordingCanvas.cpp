/*
 * Appends one Op to a single list for each drawing call, so a test can read back what was drawn,
 * in order, or count one kind. The pen is also remembered apart from the list, because each line
 * drawing is stamped with it. Layers record on a canvas of their own, and drawing one appends its
 * list here.
 */
#include "drawing/vcRecordingCanvas.h"

void vcRecordingCanvas::SetPen(uint32_t colour, bool dotted)
{
    m_penColour = colour;
    m_penDotted = dotted;
    Op op;
    op.kind = Op::pen;
    op.colour = colour;
    op.dotted = dotted;
    // Each call is recorded, even one that repeats the current pen, so the pen count is the number
    // of calls.
    ops.push_back(op);
}

void vcRecordingCanvas::DrawLines(const vcPixel* points, size_t count)
{
    Op op;
    op.kind = Op::lines;
    op.colour = m_penColour;
    op.dotted = m_penDotted;
    op.points.assign(points, points + count);
    ops.push_back(op);
}

void vcRecordingCanvas::FillRect(const vcPixelRect& rect, uint32_t colour)
{
    Op op;
    op.kind = Op::fill;
    op.rect = rect;
    op.colour = colour;
    ops.push_back(op);
}

void vcRecordingCanvas::FillPolygon(const vcPixel* points, size_t count, uint32_t colour)
{
    Op op;
    op.kind = Op::polygon;
    op.colour = colour;
    op.points.assign(points, points + count);
    ops.push_back(op);
}

vcPixel vcRecordingCanvas::TextExtent(const std::wstring& text)
{
    // "abc" measures 21 by 12, whatever the letters.
    return {static_cast<int>(text.size()) * 7, 12};
}

void vcRecordingCanvas::DrawText(int x, int y, const std::wstring& text, uint32_t colour, bool transparent,
                                 uint32_t)
{
    Op op;
    op.kind = Op::text;
    op.x = x;
    op.y = y;
    op.str = text;
    op.colour = colour;
    op.transparent = transparent;
    ops.push_back(op);
}

size_t vcRecordingCanvas::Count(Op::Kind kind) const
{
    size_t n = 0;
    for (const Op& op : ops)
        if (op.kind == kind)
            ++n;
    return n;
}

void vcRecordingCanvas::DrawPicture(const utImage& picture, const vcPixelRect& rect)
{
    Op op;
    op.kind = Op::picture;
    op.rect = rect;
    op.image = picture;
    ops.push_back(std::move(op));
}

namespace {
class RecordingLayer : public vcCanvasLayer {
public:
    vcCanvas& BeginDrawing() override { return canvas; }
    void EndDrawing() override {}
    vcRecordingCanvas canvas;
};
}  // namespace

std::unique_ptr<vcCanvasLayer> vcRecordingCanvas::MakeLayer(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // The size is only checked, not kept; a refused layer is not counted.
    ++layersMade;
    return std::make_unique<RecordingLayer>();
}

bool vcRecordingCanvas::DrawLayer(vcCanvasLayer& layer)
{
    auto* recorded = dynamic_cast<RecordingLayer*>(&layer);
    // A layer made by another kind of canvas holds no list to copy, so it is refused and not
    // counted as drawn.
    if (!recorded)
        return false;
    ++layersDrawn;
    // The layer's own pens do not change this canvas's.
    for (const Op& op : recorded->canvas.ops)
        if (op.kind != Op::pen)
            ops.push_back(op);
    return true;
}
