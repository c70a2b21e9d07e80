// Something that paints over the drawing. It registers itself with the active document when made
// and unregisters when destroyed, unless the document went first.
#pragma once

class BramlexCadDoc;
class vcCadView;

class bcdDrawDocEventCB {
public:
    bcdDrawDocEventCB();
    virtual ~bcdDrawDocEventCB();
    bcdDrawDocEventCB(const bcdDrawDocEventCB&) = delete;
    bcdDrawDocEventCB& operator=(const bcdDrawDocEventCB&) = delete;

    // before: called ahead of the layers, else after them. True stops the remaining callbacks.
    virtual bool OnDraw(BramlexCadDoc* document, vcCadView* view, bool before) = 0;

    bool IsRegistered() const { return m_document != nullptr; }
    // The document forgets the callback (its destruction).
    void MarkUnregistered() { m_document = nullptr; }

private:
    BramlexCadDoc* m_document = nullptr;
};
