// Interactive feedback (rubber bands, drag previews, handles while dragging, coordinate tips) that
// the view shows over the drawing without touching it. Tools draw feedback and later remove it by
// drawing the very same thing again, so an item equal to one already shown takes that one away.
// Saved-background items (text tips) stay until the caller restores the background.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drawing/vcCanvas.h"

struct vcOverlayItem {
    enum Kind { lines, marker, label };
    Kind kind = lines;
    uint32_t colour = 0;
    bool dotted = false;
    std::vector<vcPixel> points;  // lines and the marker's outline
    bool fill = false;            // marker
    uint32_t fillColour = 0;
    vcPixelRect rect;             // marker fill, label box
    std::vector<std::wstring> text;  // label lines
    int lineHeight = 0;
    bool transparent = true;

    bool operator==(const vcOverlayItem&) const = default;
    void Paint(vcCanvas& canvas) const;
};

class vcFeedbackOverlay {
public:
    // Shows the item, or takes away the latest equal item already shown.
    void Toggle(const vcOverlayItem& item);
    // Shows the item until Remove with the answered id (never 0).
    unsigned Add(const vcOverlayItem& item);
    // The item shown under the id, or null.
    vcOverlayItem* Find(unsigned id);
    bool Remove(unsigned id);
    // Shows item in place of the one under the id; false when there is none.
    bool Replace(unsigned id, const vcOverlayItem& item);
    void Clear();

    size_t GetCount() const { return m_items.size(); }
    const vcOverlayItem& GetItem(size_t index) const { return m_items[index].item; }
    // Paints every item in the order it was shown.
    void Paint(vcCanvas& canvas) const;

    // Called after every change, so the window can show the new feedback; between BeginBatch and
    // the matching EndBatch only once, at the end, when anything changed.
    std::function<void()> onChanged;
    void BeginBatch() { ++m_batchDepth; }
    void EndBatch();
    bool IsBatching() const { return m_batchDepth > 0; }

private:
    void Changed();

    struct Entry {
        unsigned id;  // 0 for toggled items
        vcOverlayItem item;
    };
    std::vector<Entry> m_items;
    unsigned m_nextId = 1;
    int m_batchDepth = 0;
    bool m_changedInBatch = false;
};
