#pragma once
// Macro client on the D-Bus session bus. Each thread keeps one connection of
// its own (sd-bus connections must not be shared between threads), so the
// client can be used from any thread, and a macro costs one call, not a new
// connection.

#include "platform/CommandChannel.h"

namespace zk {

class SdBusMacroClient final : public MacroClient {
public:
    bool executeMacro(const std::string& service, const std::string& topic,
                      const std::string& macro, const MacroOptions& options = {}) override;
    // Whether a program serves the service now (nothing is sent to it).
    bool isServed(const std::string& service);
};

} // namespace zk
