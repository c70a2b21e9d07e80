// One finding of a lenient (recover) read of a drawing: an information line, or an error with the
// value found, what it was checked against and what replaced it.
#pragma once

#include <string>

struct dxfAuditReport {
    bool isError = false;
    std::wstring name;
    std::wstring value;
    std::wstring validation;
    std::wstring defaultValue;
};
