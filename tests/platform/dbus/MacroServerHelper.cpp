// A program that serves macros, for the channel tests: serves the service
// $ZK_TEST_SERVICE, topic "System", on its main thread, appends every macro
// to $ZK_TEST_OUTPUT as "<length>\n<macro>", prints "ready" once it serves
// and ends after the macro "QUIT" (or after 60 s).

#include "platform/linux/dbus/SdBusMacroServer.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>

int main() {
    const char* service = std::getenv("ZK_TEST_SERVICE");
    const char* output = std::getenv("ZK_TEST_OUTPUT");
    if (!service || !output)
        return 2;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> mainQueue;
    bool quit = false;
    std::ofstream out(output, std::ios::binary | std::ios::app);

    zk::SdBusMacroServer server;
    bool serving = server.listen(
        service, "System",
        [&](const std::string& macro) {
            out << macro.size() << '\n' << macro;
            out.flush();
            if (macro == "QUIT")
                quit = true;
        },
        [&](std::function<void()> work) {
            std::lock_guard lock(mutex);
            mainQueue.push_back(std::move(work));
            wake.notify_one();
        });
    if (!serving)
        return 1;
    std::cout << "ready" << std::endl;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!quit) {
        std::unique_lock lock(mutex);
        if (!wake.wait_until(lock, deadline, [&] { return !mainQueue.empty(); }))
            return 3;
        auto work = std::move(mainQueue.front());
        mainQueue.pop_front();
        lock.unlock();
        work();
    }
    server.stop();
    return 0;
}
