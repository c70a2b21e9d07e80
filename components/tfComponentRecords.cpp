/*
 * Connects each tag of a component file with the Create function that builds its record, so a
 * reader can go from a tag to the right class. All the registrations sit in one guarded function,
 * which a namespace-scope constant calls during start-up.
 */
#include "components/tfComponentRecords.h"

void tfRegisterComponentRecords()
{
    // The initialiser of a local static runs on the first call only, and C++ makes concurrent
    // first calls wait for it. A new record kind needs its line in here, or its tag is left
    // without a factory.
    static const bool registered = [] {
        tfTaggedRecord::RegisterFactory(tfFileIdentifierRecord::kTag, tfFileIdentifierRecord::Create);
        tfTaggedRecord::RegisterFactory(tfTimeRecord::kTag, tfTimeRecord::Create);
        tfTaggedRecord::RegisterFactory(tfVersionInfoRecord::kTag, tfVersionInfoRecord::Create);
        tfTaggedRecord::RegisterFactory(tfAppNameRecord::kTag, tfAppNameRecord::Create);
        tfTaggedRecord::RegisterFactory(tfThumbnailRecord::kTag, tfThumbnailRecord::Create);
        tfTaggedRecord::RegisterFactory(tfCategoryRecord::kTag, tfCategoryRecord::Create);
        tfTaggedRecord::RegisterFactory(tfMeshModelRecord::kTag, tfMeshModelRecord::Create);
        tfTaggedRecord::RegisterFactory(tfModelInstanceInfoRecord::kTag, tfModelInstanceInfoRecord::Create);
        tfTaggedRecord::RegisterFactory(tfGroupInstanceInfoRecord::kTag, tfGroupInstanceInfoRecord::Create);
        tfTaggedRecord::RegisterFactory(tfDistortedInstanceInfoRecord::kTag, tfDistortedInstanceInfoRecord::Create);
        tfTaggedRecord::RegisterFactory(tfMasterModelRecord::kTag, tfMasterModelRecord::Create);
        tfTaggedRecord::RegisterFactory(tfContourRecord::kTag, tfContourRecord::Create);
        tfTaggedRecord::RegisterFactory(tfKinectDepthDataRecord::kTag, tfKinectDepthDataRecord::Create);
        tfTaggedRecord::RegisterFactory(tfKinectImageDataRecord::kTag, tfKinectImageDataRecord::Create);
        tfTaggedRecord::RegisterFactory(tfUnitsRecord::kTag, tfUnitsRecord::Create);
        return true;
    }();
    (void)registered;
}

namespace {
// The comma operator makes the call and then yields true, which gives a void function a variable
// to initialise.
const bool g_registeredAtStart = (tfRegisterComponentRecords(), true);
}  // namespace
