/*
 * Ties a form to one activation of its document: the constructor notes the host and the activation
 * count, and Get hands the document out only while both still match.
 */
#include "document/bcdDocumentRef.h"

#include "document/BramlexCadDoc.h"

bcdDocumentRef::bcdDocumentRef(BramlexCadDoc& doc) : bcdDocumentRef(&doc) {}

bcdDocumentRef::bcdDocumentRef(BramlexCadDoc* doc)
    : m_doc(doc), m_host(doc), m_activation(vcDrawingHost::GetActivation()),
      // A form opened without a document (its tests) works in the application's job.
      m_job(doc ? doc->GetJob() : bcdJob::OfApplication())
{
    if (vcDrawingHost::GetActive() != m_host) {
        m_doc = nullptr;
        m_host = nullptr;
    }
}

BramlexCadDoc* bcdDocumentRef::Get() const
{
    // The count rules out a later document that happens to have the same address.
    const bool open = m_host && vcDrawingHost::GetActive() == m_host &&
        vcDrawingHost::GetActivation() == m_activation;
    return open ? m_doc : nullptr;
}
