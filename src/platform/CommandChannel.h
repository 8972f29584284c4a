#pragma once
// The command channel between the programs: a client executes a text macro
// on a service and topic; a server receives the macros sent to its service
// and topic and hands each to its program's main thread, in arrival order.

#include <chrono>
#include <functional>
#include <string>

namespace zk {

struct MacroOptions {
    // Wait until the server's handler has run (true) or send and go on.
    bool wait = true;
    // A program to start (detached) when no server answers; then the macro
    // is tried once more. Empty: no program is started.
    std::string serviceApplication;
    // Longest wait for the server's reply.
    std::chrono::milliseconds timeout{5000};
    // Longest wait for a started service application to begin serving.
    std::chrono::milliseconds startTimeout{10000};
};

class MacroClient {
public:
    virtual ~MacroClient() = default;
    // True when the macro was delivered (with `wait`: and its handler ran).
    // Usable from any thread; every wait is bounded by the options.
    virtual bool executeMacro(const std::string& service, const std::string& topic,
                              const std::string& macro, const MacroOptions& options = {}) = 0;
};

// Runs a piece of work on the program's main thread, later, in the order the
// pieces were posted.
using MainThreadPoster = std::function<void(std::function<void()>)>;
using MacroHandler = std::function<void(const std::string& macro)>;

class MacroServer {
public:
    virtual ~MacroServer() = default;
    // Starts serving `service` and `topic`: every macro that arrives is given
    // to `handler` through `post`; a waiting client gets its reply once the
    // handler has returned. False when the service is served elsewhere
    // already or the channel cannot be reached.
    virtual bool listen(const std::string& service, const std::string& topic, MacroHandler handler,
                        MainThreadPoster post) = 0;
    // Stops serving; macros not yet handled are refused.
    virtual void stop() = 0;
};

} // namespace zk
