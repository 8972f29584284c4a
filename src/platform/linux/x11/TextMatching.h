#pragma once

#include <string>
#include <string_view>

namespace zk {

// Title and class comparisons without regard to letter case, on UTF-8 text, folded by the
// shared case mapping (src/unicode).
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool containsIgnoringCase(std::string_view text, std::string_view part);

// The first maxCharacters characters of utf8, as a window title buffer would hold them.
std::string truncateCharacters(std::string_view utf8, std::size_t maxCharacters);
// Latin-1 bytes (the STRING type of X properties) as UTF-8.
std::string latin1ToUtf8(std::string_view latin1);

} // namespace zk
