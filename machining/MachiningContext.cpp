#include "machining/MachiningContext.h"

#include "machining/BuilderShared.h"

std::wstring MaterialTooThinQuestion(const MachiningContext& job, double depth)
{
    return FormatTwoTexts(kMaterialTooThinId, FormatNumber(job.Thickness()), FormatNumber(depth));
}
