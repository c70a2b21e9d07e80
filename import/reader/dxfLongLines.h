// No line of a drawing the import takes is longer than dxfLongestLine: a longer one marks a damaged
// or foreign file. A drawing is screened for such lines before it is read: a plain read is refused
// naming the first one, a lenient read leaves out each object that holds one (a line of a section, table or
// block marker is emptied instead, so the drawing's structure stays) and records the loss.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/reader/dxfAuditReport.h"

// The longest line the import reads, not counting leading blanks and trailing blanks and '\r'.
constexpr std::size_t dxfLongestLine = 1023;

// The 1-based numbers of the lines longer than dxfLongestLine.
std::vector<std::size_t> dxfFindLongLines(std::string_view bytes);

// Nothing when the drawing has no long line (bytes unchanged) or was mended for a lenient read
// (bytes then points into mended; one audit report per object left out). Otherwise the reason the
// plain read is refused.
std::optional<std::wstring> dxfScreenLongLines(std::string_view& bytes, bool recover, std::string& mended,
                                               std::vector<dxfAuditReport>& audit);
