#pragma once
// Upper and lower case of UTF-8 text: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic
// letters change case; every other character, and bytes that are not valid UTF-8, stay as
// they are.

#include <string>
#include <string_view>

namespace basic::lib {

std::string upperText(std::string_view s);
std::string lowerText(std::string_view s);

} // namespace basic::lib
