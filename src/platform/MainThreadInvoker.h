#pragma once
// Runs work on the program's main thread: the thread that owns windows,
// timers, the task list and the command server. Interpreter threads reach
// the main thread only through this port. The launcher implements it with
// its Qt event loop; zkctl and the tests with a plain loop.

#include <functional>

namespace zk {

class MainThreadInvoker {
public:
    virtual ~MainThreadInvoker() = default;
    // Runs work on the main thread and waits for it. Returns false, without
    // running it, when the main loop has stopped. Called on the main thread
    // itself, it runs work at once.
    virtual bool call(std::function<void()> work) = 0;
    // Queues work for the main thread and returns at once.
    virtual void post(std::function<void()> work) = 0;
};

} // namespace zk
