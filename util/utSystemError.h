// The text of a system error code, for reports such as a failed save.
#pragma once
#include <string>

// The system's text for the code up to its first line break; "Unknown error 0x%08x (%d)" with
// the code in hexadecimal and its low 16 bits in decimal when the system has none.
std::wstring utGetSystemErrorText(int code);
