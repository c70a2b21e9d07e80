/*
 * Keeps one ordered list in which entries with id 0 come and go by equality, while entries with a
 * counted id are reached through that id. An edit of the list ends in Changed, which calls
 * onChanged at once or, inside a batch, leaves a mark that the outermost EndBatch turns into a
 * single call. Painting walks the list from the front, so later items lie over earlier ones.
 */
#include "drawing/vcFeedbackOverlay.h"

#include <algorithm>
#include <utility>

void vcOverlayItem::Paint(vcCanvas& canvas) const
{
    switch (kind) {
    case lines:
        canvas.SetPen(colour, dotted);
        canvas.DrawLines(points.data(), points.size());
        break;
    case marker:
        if (fill)
            canvas.FillRect(rect, fillColour);
        canvas.SetPen(colour, false);
        canvas.DrawLines(points.data(), points.size());
        break;
    case label:
        for (size_t i = 0; i < text.size(); ++i)
            canvas.DrawText(rect.left + 2, rect.top + 2 + static_cast<int>(i) * lineHeight, text[i], colour,
                            transparent, 0xFFFFFF);
        break;
    }
}

void vcFeedbackOverlay::Toggle(const vcOverlayItem& item)
{
    // Entries with an id are skipped, so an equal item shown by Add stays.
    auto same = std::find_if(m_items.rbegin(), m_items.rend(),
                             [&](const Entry& e) { return e.id == 0 && e.item == item; });
    // A reverse iterator's base lies one element further on, hence the step first: in A, B, A the
    // match is index 2, its own base 3 and the stepped base 2.
    if (same != m_items.rend())
        m_items.erase(std::next(same).base());
    else
        m_items.push_back({0, item});
    Changed();
}

unsigned vcFeedbackOverlay::Add(const vcOverlayItem& item)
{
    const unsigned id = m_nextId++;
    // On wrap-around 0 is skipped, as it marks toggled items.
    if (m_nextId == 0)
        m_nextId = 1;
    m_items.push_back({id, item});
    Changed();
    return id;
}

vcOverlayItem* vcFeedbackOverlay::Find(unsigned id)
{
    if (id == 0)
        return nullptr;
    for (Entry& e : m_items)
        if (e.id == id)
            return &e.item;
    return nullptr;
}

bool vcFeedbackOverlay::Remove(unsigned id)
{
    if (id == 0)
        return false;
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const Entry& e) { return e.id == id; });
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    Changed();
    return true;
}

bool vcFeedbackOverlay::Replace(unsigned id, const vcOverlayItem& item)
{
    vcOverlayItem* shown = Find(id);
    if (!shown)
        return false;
    *shown = item;
    Changed();
    return true;
}

void vcFeedbackOverlay::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    Changed();
}

void vcFeedbackOverlay::Paint(vcCanvas& canvas) const
{
    for (const Entry& e : m_items)
        e.item.Paint(canvas);
}

void vcFeedbackOverlay::EndBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    // The mark is cleared before the call, so a handler that opens its own batch starts unmarked.
    if (std::exchange(m_changedInBatch, false) && onChanged)
        onChanged();
}

void vcFeedbackOverlay::Changed()
{
    if (m_batchDepth > 0) {
        m_changedInBatch = true;
        return;
    }
    if (onChanged)
        onChanged();
}
