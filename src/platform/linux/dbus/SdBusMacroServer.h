#pragma once
// Macro server on the D-Bus session bus. A bus thread of its own owns the
// connection: it takes each Execute call, posts the macro to the program's
// main thread in arrival order, and sends the reply once the handler there
// has run. Without a poster the handler runs on the bus thread.

#include "platform/CommandChannel.h"

#include <memory>
#include <thread>

namespace zk {

class SdBusMacroServer final : public MacroServer {
public:
    SdBusMacroServer() = default;
    ~SdBusMacroServer() override;
    SdBusMacroServer(const SdBusMacroServer&) = delete;
    SdBusMacroServer& operator=(const SdBusMacroServer&) = delete;

    bool listen(const std::string& service, const std::string& topic, MacroHandler handler,
                MainThreadPoster post) override;
    void stop() override;

    struct State; // shared with the work posted to the main thread

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace zk
