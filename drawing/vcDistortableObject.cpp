/*
 * Stores the common base part of envelope artwork, which is only a version number, and supplies
 * the default contour tolerance in the job's units.
 */
#include "drawing/vcDistortableObject.h"

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "util/utAppServices.h"

IMPLEMENT_SERIAL(vcDistortableObject, CObject, 1)

void vcDistortableObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(1);
        return;
    }
    int32_t version = 0;
    ar >> version;
    if (version > 1)
        throw PersistError(L"vcDistortableObject::Serialize - wrong version");
}

double vcDefaultContourTolerance()
{
    // A thousandth of a millimetre is about 0.0000394 inch, rounded to 0.00004.
    return GetAppServices().IsJobMetric() ? 0.001 : 0.00004;
}
