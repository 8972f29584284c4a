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

// For the debugger: the same program, plus `snippet` as its last function, compiled with the
// names of function `scopeFunction` (or of the first module when it is -1). Each slot of that
// function is a ByRef parameter of the snippet, so running the snippet with references to a
// frame's slots reads and changes that frame's variables.
Program compileInScope(std::vector<Module>& modules, const BuiltinRegistry& builtins,
                       const std::vector<HostGlobal>& hostGlobals, int scopeFunction,
                       ProcDecl& snippet);

} // namespace basic
