#pragma once
// Splits a parameter text into arguments the way a POSIX shell would quote
// them, without expanding anything: blanks separate, '…' is literal, "…"
// keeps blanks and honours \" \\ \$ \`, and a backslash outside quotes takes
// the next character as it is.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// nullopt when a quote is left open or the text ends in a lone backslash.
std::optional<std::vector<std::string>> splitArguments(std::string_view text);

} // namespace zk
