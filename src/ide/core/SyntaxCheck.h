#pragma once
// The as-you-type check: the script compiled with the hidden code and the automation objects'
// names, exactly as a run would compile it, but not run. Safe on any thread: every check has
// an engine of its own and touches no shared value.

#include "basic/Errors.h"

#include <optional>
#include <string>
#include <string_view>

namespace zk::ide {

// The first compile error of the script (nothing when it compiles). An error in the hidden
// code is not the script's: it is not reported here.
std::optional<basic::ErrorReport> checkScript(const std::string& file, std::string_view source,
                                              const std::string& hiddenCode);

} // namespace zk::ide
