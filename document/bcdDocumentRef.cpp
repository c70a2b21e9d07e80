#include "document/bcdDocumentRef.h"

#include "document/BramlexCadDoc.h"

bcdDocumentRef::bcdDocumentRef(BramlexCadDoc& doc) : bcdDocumentRef(&doc) {}

bcdDocumentRef::bcdDocumentRef(BramlexCadDoc* doc)
    : m_doc(doc), m_host(doc), m_activation(vcDrawingHost::GetActivation())
{
    if (vcDrawingHost::GetActive() != m_host) {
        m_doc = nullptr;
        m_host = nullptr;
    }
}

BramlexCadDoc* bcdDocumentRef::Get() const
{
    const bool open = m_host && vcDrawingHost::GetActive() == m_host &&
        vcDrawingHost::GetActivation() == m_activation;
    return open ? m_doc : nullptr;
}
