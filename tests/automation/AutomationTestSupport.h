#pragma once
// What the automation tests share: a scratch folder, a private session bus, a launcher
// double that records the macros it receives, a dialer double, and calls by member name.

#include "platform/CommandChannel.h"
#include "platform/DialUp.h"
#include "platform/ObjectModel.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zk::test {

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A dbus-daemon of the test process's own; DBUS_SESSION_BUS_ADDRESS points at it while it
// lives. One per process: clients keep their connection to the bus per thread.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    bool started() const { return pid_ > 0; }

private:
    int pid_ = -1;
};

// Serves the launcher's service and topic on the session bus and keeps every macro.
class LauncherDouble {
public:
    LauncherDouble();
    ~LauncherDouble();
    bool listening() const { return listening_; }
    // The next macro that arrives within `timeout`, or "" when none does.
    std::string next(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    std::unique_ptr<MacroServer> server_;
    bool listening_ = false;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> macros_;
};

// Answers each call with the next scripted result (success once they run out) and records
// the calls as "connect ENTRY" / "hangUp ENTRY".
class ScriptedDialUp final : public DialUp {
public:
    struct Shared {
        std::deque<DialUpResult> results;
        std::vector<std::string> calls;
    };
    explicit ScriptedDialUp(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    DialUpResult connect(const std::string& entry) override;
    DialUpResult hangUp(const std::string& entry) override;

private:
    DialUpResult answer(const std::string& call);
    std::shared_ptr<Shared> shared_;
};

// Calls a member by name as a script would; the Invoke result code.
struct CallResult {
    om::Hresult hr = om::kOk;
    om::Variant value;
    om::ErrorInfo error;
    // The result as a 32-bit integer or a text; a marker when it is something else.
    int32_t asLong() const { return value.is<int32_t>() ? *value.get<int32_t>() : -12345; }
    std::string asText() const {
        return value.is<std::string>() ? *value.get<std::string>() : "<not a text>";
    }
};
CallResult call(const om::Ref<om::IDispatch>& object, const std::string& name,
                std::vector<om::Variant> args = {},
                om::InvokeFlags kind = om::kInvokeMethod | om::kInvokePropertyGet);

} // namespace zk::test
