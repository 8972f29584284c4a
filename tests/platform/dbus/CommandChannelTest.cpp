/*
 * Exercises the macro channel over D-Bus from end to end. Conversation names are checked directly.
 * Macros then go from SdBusMacroClient to one of three servers: the helper program run as a child
 * (HelperServer), a helper the client launches itself through serviceApplication, or an
 * SdBusMacroServer in this process whose handler runs through MainThreadQueue. The helper appends
 * each macro it gets to a file, and readMacros parses that file back so the tests can compare what
 * arrived with what was sent. HelperServer hands the service name and file path over through the
 * environment, so a helper the client launches finds them too.
 */
#include "platform/linux/dbus/ConversationNames.h"
#include "platform/linux/dbus/SdBusMacroClient.h"
#include "platform/linux/dbus/SdBusMacroServer.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zk {
namespace {

using namespace std::chrono_literals;

// A service name of this test process's own, so that tests running at the
// same time on the same bus never meet.
std::string uniqueService(const std::string& what) {
    // The counter keeps apart services made by one process, and the pid keeps apart processes; for
    // example, the first call with "Order" in process 4242 gives "ZkTestOrder4242x1".
    static int counter = 0;
    return "ZkTest" + what + std::to_string(getpid()) + "x" + std::to_string(++counter);
}

std::vector<std::string> readMacros(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> macros;
    std::size_t length;
    // Each record is a decimal length, one newline and that many bytes; a missing or empty file
    // gives an empty list because the first length read fails.
    while (in >> length) {
        // Skips the newline after the length; the macro itself may hold newlines and CRLFs, so it
        // is read by byte count, not by line.
        in.get();
        std::string macro(length, '\0');
        in.read(macro.data(), static_cast<std::streamsize>(length));
        macros.push_back(macro);
    }
    return macros;
}

// The helper server as a child process, with its macros going to a file.
class HelperServer {
public:
    // The temporary folder holds the output file and is removed with its contents by the
    // destructor. The variables are set in this process so that the child from start() and any
    // helper the client launches inherit them; a later HelperServer overwrites them.
    explicit HelperServer(std::string service) : service_(std::move(service)) {
        char pattern[] = "/tmp/zk-dbus-XXXXXX";
        folder_ = mkdtemp(pattern);
        output_ = folder_ + "/macros";
        setenv("ZK_TEST_SERVICE", service_.c_str(), 1);
        setenv("ZK_TEST_OUTPUT", output_.c_str(), 1);
    }
    ~HelperServer() {
        if (pid_ > 0) {
            // A child that finish() has not reaped is killed and reaped here, so an aborted test
            // leaves no server holding its bus name.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::filesystem::remove_all(folder_);
    }
    // Starts it as a child and waits until it serves.
    bool start() {
        int out[2];
        if (pipe(out) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            // The child's stdout goes into the pipe so the helper's "ready" line reaches the
            // parent; if exec fails, _exit(127) ends the child and the parent's read comes up
            // short.
            dup2(out[1], STDOUT_FILENO);
            execl(ZK_MACRO_SERVER_HELPER, ZK_MACRO_SERVER_HELPER, nullptr);
            _exit(127);
        }
        // Closing the parent's write end lets read() return end of file if the child dies without
        // writing, instead of blocking.
        close(out[1]);
        char ready[6] = {};
        // Five bytes go into a zeroed six-byte buffer, so it stays terminated for the string
        // comparison.
        bool ok = read(out[0], ready, 5) == 5 && std::string(ready) == "ready";
        close(out[0]);
        return ok;
    }
    // Waits for the child to end after "QUIT"; true on a clean end.
    bool finish() {
        int status = 0;
        waitpid(pid_, &status, 0);
        // Zeroing pid_ keeps the destructor from killing or waiting on a process already reaped.
        pid_ = 0;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Waits until `count` macros have been written by a server that is not our child.
    std::vector<std::string> macrosOnceThereAre(std::size_t count) {
        // Polls every 20 ms for up to 20 s; on timeout it returns what is there, so the caller's
        // comparison fails instead of hanging.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        auto macros = readMacros(output_);
        while (macros.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            macros = readMacros(output_);
        }
        return macros;
    }
    const std::string& service() const { return service_; }
    const std::string& output() const { return output_; }

private:
    std::string service_, folder_, output_;
    pid_t pid_ = 0;
};

MacroOptions noWait() {
    MacroOptions options;
    options.wait = false;
    return options;
}

// A service becomes an element under a fixed prefix and a topic becomes a path under "/".
// Characters not allowed are hex-escaped; a bus name element may not start with a digit but a path
// element may; an empty service still gives an element; a name too long for the bus gives "".
TEST(ConversationNames, EveryServiceAndTopicHasAValidName) {
    EXPECT_EQ(conversationBusName("Zentrik"), "org.pellor.dde.Zentrik");
    EXPECT_EQ(conversationObjectPath("System"), "/System");
    EXPECT_EQ(conversationBusName("My App.v2"), "org.pellor.dde.My_20App_2Ev2");
    EXPECT_EQ(conversationBusName("2nd"), "org.pellor.dde._32nd");
    EXPECT_EQ(conversationBusName(""), "org.pellor.dde._");
    EXPECT_EQ(conversationObjectPath("a_b/ü"), "/a_5Fb_2F_C3_BC");
    EXPECT_EQ(conversationObjectPath("2"), "/2");
    EXPECT_EQ(conversationBusName(std::string(300, 'a')), "");
}

TEST(CommandChannel, AServerProcessReceivesEveryMacroInOrder) {
    HelperServer server(uniqueService("Order"));
    ASSERT_TRUE(server.start());
    SdBusMacroClient client;
    std::vector<std::string> sent;
    // Odd-numbered macros use noWait and even ones wait, so ordering is checked with both modes
    // mixed on one client.
    for (int i = 0; i < 40; ++i) {
        std::string macro = "LAUNCH: Task " + std::to_string(i);
        ASSERT_TRUE(client.executeMacro(server.service(), "System", macro,
                                        i % 2 ? noWait() : MacroOptions{}));
        sent.push_back(macro);
    }
    // Quotes and CRLFs must arrive byte for byte.
    std::string multiLine = "PLAYSTEPS: MESSAGE: \"a\",0\r\nPAUSE: 1 seconds\r\n";
    ASSERT_TRUE(client.executeMacro(server.service(), "System", multiLine));
    sent.push_back(multiLine);
    // QUIT makes the helper stop and exit 0, which finish() checks; it is written to the file too,
    // so it belongs in sent.
    ASSERT_TRUE(client.executeMacro(server.service(), "System", "QUIT"));
    sent.push_back("QUIT");
    EXPECT_TRUE(server.finish());
    EXPECT_EQ(readMacros(server.output()), sent);
    // Once it has ended nobody serves the service.
    EXPECT_FALSE(client.executeMacro(server.service(), "System", "after the end"));
}

TEST(CommandChannel, ALargeMacroArrivesWhole) {
    HelperServer server(uniqueService("Large"));
    ASSERT_TRUE(server.start());
    std::string macro = "PLAYSTEPS: ";
    // Adds numbered steps until the macro passes 100 KiB; it must come back as a single record
    // with the same bytes.
    for (int i = 0; macro.size() < 100 * 1024; ++i)
        macro += "MESSAGE: \"step " + std::to_string(i) + "\",0\r\n";
    SdBusMacroClient client;
    ASSERT_TRUE(client.executeMacro(server.service(), "System", macro));
    ASSERT_TRUE(client.executeMacro(server.service(), "System", "QUIT"));
    EXPECT_TRUE(server.finish());
    auto macros = readMacros(server.output());
    ASSERT_EQ(macros.size(), 2u);
    EXPECT_EQ(macros[0], macro);
}

// Neither an unowned service nor a serviceApplication that cannot run may hold the client past its
// 1 s timeouts. Both calls of a round together must end within 2 s, in waiting and in non-waiting
// mode.
TEST(CommandChannel, AnAbsentServerIsGivenUpWithinTheTimeout) {
    SdBusMacroClient client;
    MacroOptions options;
    options.timeout = 1s;
    options.startTimeout = 1s;
    for (bool wait : {true, false}) {
        options.wait = wait;
        options.serviceApplication.clear();
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(client.executeMacro(uniqueService("Absent"), "System", "UPDATE", options));
        // A service application that does not exist changes nothing.
        options.serviceApplication = "/nonexistent/zentrik";
        EXPECT_FALSE(client.executeMacro(uniqueService("Absent"), "System", "UPDATE", options));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
}

TEST(CommandChannel, AnAbsentServerIsStartedWhenItsApplicationIsNamed) {
    // Never start()ed: it only supplies the service name and the environment for the helper the
    // client launches through serviceApplication.
    HelperServer server(uniqueService("Started"));
    SdBusMacroClient client;
    for (bool wait : {true, false}) {
        MacroOptions options;
        options.wait = wait;
        options.serviceApplication = ZK_MACRO_SERVER_HELPER;
        ASSERT_TRUE(client.executeMacro(server.service(), "System", "LAUNCH: Backup", options));
        // The detached server serves on: the next macro needs no start.
        ASSERT_TRUE(client.executeMacro(server.service(), "System", "QUIT"));
        // The helper appends to the same file in both rounds, so the second, non-waiting round
        // expects the first round's two records before its own two.
        auto macros = server.macrosOnceThereAre(wait ? 2 : 4);
        std::vector<std::string> expected = {"LAUNCH: Backup", "QUIT"};
        if (!wait)
            expected.insert(expected.end(), {"LAUNCH: Backup", "QUIT"});
        EXPECT_EQ(macros, expected);
        // Let the server give up its name before the next round starts it again.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // The empty noWait macro only probes whether anyone still owns the name; the loop ends
        // when a call fails, after QUIT released it, or after 10 s.
        while (client.executeMacro(server.service(), "System", "", noWait()) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
    }
}

// A server in this process: its handler runs on the thread that drains the
// posted work, in the order the macros arrived, and a waiting client
// returns only after the handler has run.
class MainThreadQueue {
public:
    // The poster may be called from any thread; it queues the work under the mutex and wakes
    // runUntil.
    MainThreadPoster poster() {
        return [this](std::function<void()> work) {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
            wake_.notify_one();
        };
    }
    // Runs queued work on the calling thread until done() holds or 20 s pass. The 50 ms wait
    // bounds how long a done() that turned true goes unseen. Work runs after the lock is released,
    // so it may post more work.
    void runUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, 50ms, [this] { return !queue_.empty(); }))
                continue;
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            work();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
};

TEST(CommandChannel, HandlerRunsOnTheMainThreadForClientsOnManyThreads) {
    const std::string service = uniqueService("Threads");
    MainThreadQueue mainQueue;
    std::vector<std::string> received; // touched by the main thread only
    bool offMainThread = false;
    const auto mainThread = std::this_thread::get_id();
    SdBusMacroServer server;
    ASSERT_TRUE(server.listen(
        service, "System",
        [&](const std::string& macro) {
            offMainThread |= std::this_thread::get_id() != mainThread;
            received.push_back(macro);
        },
        mainQueue.poster()));
    // A second server cannot take the same service.
    SdBusMacroServer second;
    // The first server holds the name, so this listen must fail; its null poster is never used.
    EXPECT_FALSE(second.listen(
        service, "System", [](const std::string&) {}, nullptr));

    constexpr int kThreads = 4, kMacros = 50;
    std::atomic<int> delivered{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kThreads; ++t)
        clients.emplace_back([&, t] {
            SdBusMacroClient client;
            for (int i = 0; i < kMacros; ++i)
                delivered += client.executeMacro(service, "System",
                                                 std::to_string(t) + ":" + std::to_string(i));
        });
    // Waiting calls return only after the handler ran on this thread, so the client threads cannot
    // finish until it drains the queue; that is why runUntil comes before join.
    mainQueue.runUntil([&] { return received.size() == kThreads * kMacros; });
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(delivered, kThreads * kMacros);
    EXPECT_FALSE(offMainThread);
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kThreads * kMacros));
    // Each client thread's macros arrive in the order it sent them.
    std::vector<int> next(kThreads, 0);
    for (const auto& macro : received) {
        // Threads may interleave, but each thread's numbers must run 0, 1, 2 and so on; for
        // example "2:0" must come before "2:1".
        int t = std::stoi(macro.substr(0, macro.find(':')));
        EXPECT_EQ(std::stoi(macro.substr(macro.find(':') + 1)), next[t]++) << macro;
    }
    // Stopping gives up the name, so a fresh client's call must fail.
    server.stop();
    SdBusMacroClient client;
    EXPECT_FALSE(client.executeMacro(service, "System", "after stop"));
}

} // namespace
} // namespace zk
