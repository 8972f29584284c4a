#pragma once
// A private bus standing in for the system bus ($DBUS_SYSTEM_BUS_ADDRESS
// points at it while the object lives), with logind played by the mock of
// python3-dbusmock. Signals of logind are sent through the mock, any other
// signal with busctl.

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zk::testing {

class PrivateSystemBus {
public:
    // folder: where the bus's socket goes (it must exist).
    explicit PrivateSystemBus(const std::filesystem::path& folder) {
        const std::filesystem::path socket = folder / "system_bus";
        // Like the system bus, it lets every user connect (the print
        // server's notifier runs as another user).
        const std::filesystem::path config = folder / "system_bus.conf";
        std::ofstream(config) << "<busconfig><listen>unix:path=" << socket.string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow user=\"*\"/><allow send_destination=\"*\"/>"
                                 "<allow receive_sender=\"*\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        bus_ =
            spawn({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile"});
        address_ = "unix:path=" + socket.string();
        ready_ = waitFor([&] { return std::filesystem::exists(socket); });
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
        logind_ = spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind"});
        ready_ = ready_ && waitFor([&] { return busctl("status org.freedesktop.login1") == 0; });
    }
    ~PrivateSystemBus() {
        stop(logind_);
        stop(bus_);
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    bool ready() const { return ready_; }
    const std::string& address() const { return address_; }

    // busctl --system with these arguments (a shell line); its exit code.
    static int busctl(const std::string& arguments, std::string* output = nullptr) {
        FILE* pipe = ::popen(("busctl --system " + arguments + " 2>&1").c_str(), "r");
        if (!pipe)
            return -1;
        std::string text;
        std::array<char, 1024> buffer;
        while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
            text.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        if (output)
            *output = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A signal of logind's manager object: its signature and its arguments
    // as busctl writes an array of variants, for instance
    // ("PrepareForShutdown", "b", "1 b true").
    static bool emitLogind(const std::string& member, const std::string& signature,
                           const std::string& variants) {
        return busctl("call org.freedesktop.login1 /org/freedesktop/login1 "
                      "org.freedesktop.DBus.Mock EmitSignal sssav "
                      "org.freedesktop.login1.Manager " +
                      member + " " + signature + " " + variants) == 0;
    }

    // The inhibitor locks logind holds now, as busctl prints them.
    static std::string inhibitors() {
        std::string output;
        busctl("call org.freedesktop.login1 /org/freedesktop/login1 "
               "org.freedesktop.login1.Manager ListInhibitors",
               &output);
        return output;
    }

    static bool waitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return condition();
    }

private:
    static pid_t spawn(std::vector<std::string> argv) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> args;
            for (std::string& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            std::freopen("/dev/null", "w", stdout);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        return pid;
    }
    static void stop(pid_t pid) {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }

    pid_t bus_ = -1;
    pid_t logind_ = -1;
    std::string address_;
    bool ready_ = false;
};

} // namespace zk::testing
