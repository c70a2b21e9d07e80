// Every record kind of the component files, and their registration by tag.
#pragma once
#include "components/tfContourRecord.h"
#include "components/tfFileInfoRecords.h"
#include "components/tfInstanceRecords.h"
#include "components/tfKinectRecords.h"
#include "components/tfMeshModelRecord.h"

// Registers the factories of tags 2 to 16, once however often it is called. It runs before the
// program starts; readers of component files call it as well, so that a program linked without
// this file's static start-up still knows the kinds.
void tfRegisterComponentRecords();
