/*
 * Caches up to two layers by key, the latest used in front; the slots own them, so returned
 * pointers last only until eviction or Clear.
 */
#include "drawing/vcKeptPicture.h"

#include <utility>

vcCanvasLayer* vcKeptPicture::Find(const Key& key)
{
    for (int i = 0; i < 2; ++i) {
        if (m_slots[i].layer && m_slots[i].key == key) {
            if (i == 1)
                std::swap(m_slots[0], m_slots[1]);
            return m_slots[0].layer.get();
        }
    }
    return nullptr;
}

vcCanvasLayer* vcKeptPicture::Keep(const Key& key, std::unique_ptr<vcCanvasLayer> layer)
{
    // A large front layer is dropped instead of moving to the second slot.
    if (m_slots[0].layer && m_slots[0].layer->IsLarge())
        m_slots[1] = {};
    else
        m_slots[1] = std::move(m_slots[0]);
    m_slots[0].key = key;
    m_slots[0].layer = std::move(layer);
    return m_slots[0].layer.get();
}

void vcKeptPicture::Clear()
{
    // Keys may stay, since Find skips slots without a layer.
    m_slots[0].layer.reset();
    m_slots[1].layer.reset();
}
