/*
 * Adds a version number of its own after the base class's data and prepares the toolpath for its
 * editing form by setting that form's parameters.
 */
#include "toolpath/mcTessakToolpath.h"

#include "toolpath/mcOperationKinds.h"
#include "platform/CArchive.h"
#include "platform/CException.h"
#include "util/utUuid.h"

IMPLEMENT_SERIAL(mcTessakToolpath, mcToolpath, 1)

mcTessakToolpath::mcTessakToolpath() = default;

void mcTessakToolpath::PrepareForEditing()
{
    SetString(mcFormNameKey, mcTwoToolCarvingForm);
    SetString(L"ToolpathType", L"TessakToolpath");
    SetDouble(L"StartDepth", 0.0);
    SetDouble(L"FlatDepth", 0.0);
    SetBool(L"DoFlatBottom", false);
    SetBool(L"UseAreaClearTool", false);
    // An existing group id is kept, so preparing the toolpath again does not move it to another
    // group.
    if (!HasSourceUUID()) {
        UUID group{};
        utCreateUuid(group);
        SetSourceUUID(group);
    }
}

void mcTessakToolpath::Serialize(CArchive& ar)
{
    mcToolpath::Serialize(ar);
    if (ar.IsStoring()) {
        ar << Version;
        return;
    }
    int32_t version = 0;
    ar >> version;
    // Any version but the current one is refused, older ones included.
    if (version != Version)
        throw PersistError(L"mcTessakToolpath::Serialize - wrong version");
}
