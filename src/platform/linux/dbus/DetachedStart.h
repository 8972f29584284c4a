#pragma once
// Starts a program that outlives its starter and is never its child: the
// service application that a macro client starts when no server answers.

#include <string>

namespace zk {

// Runs `program` (a path, or a name looked up on PATH) without arguments in a
// session of its own. True when it was executed.
bool startDetached(const std::string& program);

} // namespace zk
