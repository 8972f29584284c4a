#pragma once
// The runtime library: each group of built-in functions registers itself in the engine's
// table (Engine::Engine calls these).

#include "basic/Builtins.h"

namespace basic {

// CreateObject and GetObject, through the host's object creator.
void registerObjectFunctions(BuiltinRegistry& registry);

} // namespace basic
