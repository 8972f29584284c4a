/*
 * Implements the shared test helpers. It covers a temporary folder created with mkdtemp and
 * removed recursively, and a dbus-daemon child whose printed address is exported to the process.
 * It adds a launcher double that queues incoming macros under a mutex and wakes next(), and a
 * dialer double that records calls and pops scripted results. call() resolves a member name to a
 * dispatch id and then invokes it.
 */
#include "AutomationTestSupport.h"

#include "platform/linux/dbus/SdBusMacroServer.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zk::test {

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zkole-test.XXXXXX").string();
    // If mkdtemp fails, path_ stays empty; the destructor then removes nothing, and callers can
    // test path() for emptiness.
    if (mkdtemp(pattern.data()))
        path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // Uses the error_code overload, so a failed removal does not throw from a destructor.
    std::error_code ec;
    if (!path_.empty())
        fs::remove_all(path_, ec);
}

PrivateBus::PrivateBus() {
    int out[2];
    if (pipe(out) != 0)
        return;
    pid_ = fork();
    // In the child, the pipe's write end becomes standard output, so --print-address=1 writes the
    // bus address into the pipe. Exit code 127 means exec failed.
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
               "--print-address=1", nullptr);
        _exit(127);
    }
    // The parent closes its copy of the write end so that read sees end-of-file if the child dies
    // before printing. The address is the text up to the first newline.
    close(out[1]);
    std::string address;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(out[0]);
    // No address means the daemon is not usable, so the child is reaped and pid_ is set to -1,
    // which makes started() false.
    if (address.empty()) {
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return;
    }
    // Overwrites any existing session bus address for the whole process, so clients created after
    // this connect to the private daemon.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

PrivateBus::~PrivateBus() {
    // Terminates the daemon and waits, so no zombie process remains.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

LauncherDouble::LauncherDouble() : server_(std::make_unique<SdBusMacroServer>()) {
    listening_ = server_->listen(
        "Zentrik", "System",
        [this](const std::string& macro) {
            std::lock_guard lock(mutex_);
            macros_.push_back(macro);
            arrived_.notify_all();
        },
        [](std::function<void()> work) { work(); });
}

LauncherDouble::~LauncherDouble() {
    server_->stop();
}

std::string LauncherDouble::next(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate returns at once when a macro is already queued, and it covers spurious
    // wakeups. On timeout the result is "".
    if (!arrived_.wait_for(lock, timeout, [this] { return !macros_.empty(); }))
        return {};
    std::string macro = macros_.front();
    macros_.pop_front();
    return macro;
}

DialUpResult ScriptedDialUp::connect(const std::string& entry) {
    return answer("connect " + entry);
}

DialUpResult ScriptedDialUp::hangUp(const std::string& entry) {
    return answer("hangUp " + entry);
}

DialUpResult ScriptedDialUp::answer(const std::string& what) {
    // The call is recorded before a result is chosen, so calls also lists the ones that ran past
    // the script.
    shared_->calls.push_back(what);
    if (shared_->results.empty())
        return {};
    DialUpResult result = shared_->results.front();
    shared_->results.pop_front();
    return result;
}

CallResult call(const om::Ref<om::IDispatch>& object, const std::string& name,
                std::vector<om::Variant> args, om::InvokeFlags kind) {
    CallResult result;
    int32_t dispid = 0;
    result.hr = object->GetIDsOfNames(name, dispid);
    // Invoke runs only when the name resolved; otherwise hr carries the GetIDsOfNames failure and
    // the value and error stay default.
    if (om::succeeded(result.hr))
        result.hr = object->Invoke(dispid, kind, args, &result.value, &result.error);
    return result;
}

} // namespace zk::test
