#pragma once
// A step is one line of text: KEYWORD, ": ", parameter text. Text values are
// quoted, numbers and flags bare, separated by commas; nothing is escaped, so
// these functions decide what can be read back.

#include <string>
#include <string_view>

namespace zk {

// The characters before the first colon; empty when the line has none.
std::string ExtractKeyword(std::string_view line);

// The text after the keyword, its colon and one blank.
std::string ExtractParameters(std::string_view line, std::string_view keyword);

// Removes the first parameter from rest and returns it. A list that has run
// out keeps returning "0", so a missing trailing number reads as zero.
std::string PopParameter(std::string& rest);

// A line containing "REM: " anywhere is a remark and is never run.
bool IsRemark(std::string_view line);

} // namespace zk
