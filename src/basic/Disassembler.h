#pragma once
// Readable listings of compiled code, for `zkbasic --disasm`, the trace switch and tests.

#include "basic/Program.h"

#include <string>

namespace basic {

// One instruction at `pc`: "0012  L5  LOAD_LOCAL 3 (i)".
std::string disassembleInstruction(const Program& program, const Function& fn, uint32_t pc);
std::string disassembleFunction(const Program& program, const Function& fn);
std::string disassemble(const Program& program);

} // namespace basic
