#include "jobfile/JobToolChecks.h"

#include "jobfile/JobFile.h"
#include "tools/mcTool.h"
#include "util/utStringConv.h"

namespace jobfile {

bool CheckToolData(const Job& job, const Operation& operation, const mcTool& tool, std::string& error)
{
    std::wstring why;
    if (tool.GetToolData().Validate(false, true, false, &why))
        return true;
    // The texts of the tool form, one a line: one line here.
    for (wchar_t& c : why)
        if (c == L'\n')
            c = L' ';
    error = job.Where(operation.toolLine) + "the tool " + utWideToUtf8(tool.GetName()) +
        " cannot cut with these values: " + utWideToUtf8(why);
    return false;
}

}  // namespace jobfile
