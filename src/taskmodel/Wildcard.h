#pragma once
// Name patterns as steps and scripts write them: "*" matches any run of characters, "?" any
// one character.

#include <string_view>

namespace zk {

// Case is significant unless ignoreCase (ASCII letters).
bool matchesWildcard(std::string_view name, std::string_view pattern, bool ignoreCase = false);

} // namespace zk
