#pragma once

#include <X11/X.h>

namespace zk {

// The one table from Windows virtual-key codes to X keysyms.
// NoSymbol for a virtual key that has no equivalent here.
KeySym keysymForVirtualKey(int virtualKey);
// The virtual key whose keysym is ks (the first one the table lists for it); 0 when none.
int virtualKeyForKeysym(KeySym ks);

} // namespace zk
