#pragma once
// Recursive-descent parser from tokens to a Module. Throws CompileError at the first mistake.

#include "basic/Ast.h"

#include <string>
#include <string_view>

namespace basic {

Module parseModule(std::string_view source, const std::string& file);

} // namespace basic
