/*
 * Wraps one contour as a tagged record, either owned or borrowed. Reading builds the contour from
 * the payload and takes ownership; writing puts out the record header and then the contour's own
 * tagged form.
 */
#include "components/tfContourRecord.h"

#include "geometry/vdContour.h"

tfContourRecord::tfContourRecord() : tfTaggedRecord(kTag) { UpdateLength(); }

tfContourRecord::tfContourRecord(vdContour* contour, bool own) : tfTaggedRecord(kTag)
{
    SetContour(contour, own);
}

tfContourRecord::~tfContourRecord() { ReleaseContour(); }

void tfContourRecord::ReleaseContour()
{
    if (m_ownsContour)
        delete m_contour;
    m_contour = nullptr;
    m_ownsContour = true;
}

void tfContourRecord::SetContour(vdContour* contour, bool own)
{
    // Passing the contour already held must not delete it, so such a call only changes who owns
    // it.
    if (contour != m_contour)
        ReleaseContour();
    m_contour = contour;
    m_ownsContour = own;
    UpdateLength();
}

int tfContourRecord::ReadPayload(tfStreamIO* stream)
{
    if (!stream)
        return tfResultNoStream;
    if (m_contour)
        return tfResultNotEmpty;
    // The local owner frees a half-read contour on failure, and the record stays empty.
    auto contour = std::make_unique<vdContour>();
    if (const int code = contour->ReadTagged(stream); code != tfResultOk)
        return code;
    m_contour = contour.release();
    m_ownsContour = true;
    return tfResultOk;
}

int tfContourRecord::Write(tfStreamIO* stream) const
{
    if (!stream)
        return tfResultNoStream;
    // Tested before the header goes out, so that an empty record writes nothing.
    if (!m_contour)
        return tfResultNothing;
    if (const int code = tfTaggedRecord::Write(stream); code != tfResultOk)
        return code;
    return m_contour->WriteTagged(stream);
}

uint32_t tfContourRecord::CalculateRecordSize() const
{
    return kHeaderSize + (m_contour ? m_contour->GetTaggedSize() : 0);
}
