/*
 * Remembers the document only when it accepted the callback, so the destructor unregisters nothing
 * that was never registered.
 */
#include "document/bcdDrawDocEventCB.h"

#include "util/utAppServices.h"
#include "document/BramlexCadDoc.h"

bcdDrawDocEventCB::bcdDrawDocEventCB()
{
    if (BramlexCadDoc* doc = GetActiveCadDoc(); doc && doc->AddDrawCallback(this))
        m_document = doc;
}

bcdDrawDocEventCB::~bcdDrawDocEventCB()
{
    if (m_document)
        m_document->RemoveDrawCallback(this);
}
