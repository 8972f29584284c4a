#pragma once
// Compiles parsed modules into one Program. Resolves every name at compile time (locals,
// module variables, public names of other modules, procedures, built-ins, host globals),
// picks typed opcodes where both operand types are known, and checks calls against their
// declarations. Throws CompileError at the first mistake.

#include "basic/Ast.h"
#include "basic/Builtins.h"
#include "basic/Program.h"

#include <string>
#include <vector>

namespace basic {

// A value the host places in the global scope before compiling (an attached object).
struct HostGlobal {
    std::string name; // as scripts write it
    Value value;
};

Program compileProgram(std::vector<Module>& modules, const BuiltinRegistry& builtins,
                       const std::vector<HostGlobal>& hostGlobals);

} // namespace basic
