// PAUSE, DDE and OS: waiting, macros to other programs, and the machine.
#include "interpreter/StepHandlers.h"
#include "interpreter/StepNumbers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "platform/CommandChannel.h"
#include "platform/SessionControl.h"
#include "platform/WindowFinder.h"
#include "taskmodel/StepLine.h"

#include <chrono>

namespace zk {
namespace {

// "500 milliseconds", "2 minutes", "10 seconds". The number is the text
// before the unit word less the blank; no unit word means no pause.
StepResult pauseStep(ZKTaskInterpreter& run, std::string parameters) {
    // Takes the text before the unit word minus the one blank in front of it, so "2 minutes" finds
    // "minute" at 2, reads "2" and gives 120000 milliseconds.
    auto numberBefore = [&](std::string_view word, long long scale) -> std::optional<long long> {
        const std::size_t at = parameters.find(word);
        const std::string text = at == 0 ? std::string() : parameters.substr(0, at - 1);
        const auto value = readStepNumber(run, "PAUSE", "the length of the pause", text);
        return value ? std::optional<long long>(*value * scale) : std::nullopt;
    };
    // Starting at zero lets a line with no unit word succeed without waiting.
    std::optional<long long> milliseconds = 0;
    if (parameters.find("minute") != std::string::npos)
        milliseconds = numberBefore("minute", 60'000);
    // "millisecond" is tested before "second" because it contains that word: "500 milliseconds"
    // must scale by 1, not by 1000. A match here also replaces any minute value found above.
    if (parameters.find("millisecond") != std::string::npos)
        milliseconds = numberBefore("millisecond", 1);
    else if (parameters.find("second") != std::string::npos)
        milliseconds = numberBefore("second", 1'000);
    // readStepNumber has already logged the bad number, so the step only reports failure.
    if (!milliseconds)
        return StepResult::Failed;
    // A stop request ends the pause at once; the run then ends as stopped.
    if (*milliseconds > 0)
        run.waitFor(std::chrono::milliseconds(*milliseconds));
    return StepResult::Succeeded;
}

// The conversation does not start the target program when it is not running.
StepResult ddeStep(ZKTaskInterpreter& run, std::string parameters) {
    // Service, topic and command are taken from the front of the parameters in this order.
    const std::string service = PopParameter(parameters);
    const std::string topic = PopParameter(parameters);
    const std::string command = PopParameter(parameters);
    // A run without a macro client is logged the same way as a refused command.
    if (run.Services.macros &&
        run.Services.macros->executeMacro(service, topic, command, MacroOptions{}))
        return StepResult::Succeeded;
    run.WriteLog("(!) DDE: \"" + service + "\" did not accept the command", kLogFailure);
    return StepResult::Failed;
}

struct Login {
    std::string user, password, domain;
};

// Login,"user","password","domain" read at fixed positions.
Login readLogin(const std::string& text) {
    Login login;
    // Fields are found by position, not parsed: for Login,"ann","pw","dom" the user is read from 7
    // up to the quote at 10, and the password from 13.
    std::size_t pos = 7; // "Login," and the opening quote
    auto field = [&](std::string& out) {
        // Once pos is past the end, the remaining fields stay empty. A field with no closing quote
        // takes the rest of the text.
        if (pos > text.size())
            return;
        const std::size_t end = std::min(text.find('"', pos), text.size());
        out = text.substr(pos, end - pos);
        pos = end + 3; // the quote, the comma and the next opening quote
    };
    field(login.user);
    field(login.password);
    field(login.domain);
    return login;
}

StepResult osStep(ZKTaskInterpreter& run, std::string operation) {
    SessionControl* session = run.Services.session;
    // This text is what gets logged when session is null, because the action is then never called.
    std::string why = "session control is not available";
    // The reboot, power-off and logout cases share this lambda through a member pointer, so all
    // three succeed or log a failure the same way.
    auto machine = [&](bool (SessionControl::*action)(std::string&)) {
        if (session && (session->*action)(why))
            return StepResult::Succeeded;
        run.WriteLog("(!) OS: \"" + operation + "\" failed: " + why, kLogFailure);
        return StepResult::Failed;
    };
    if (operation == "Reboot Computer")
        return machine(&SessionControl::reboot);
    if (operation == "Shutdown Windows")
        return machine(&SessionControl::powerOff);
    if (operation == "Logout")
        return machine(&SessionControl::logout);
    // The launcher counts as running only if its main window exists. The step then succeeds as
    // soon as the macro is sent, whatever executeMacro returns.
    if (operation == "Shutdown Zentrik") {
        MacroClient* macros = run.Services.macros;
        WindowFinder* windows = run.Services.windows;
        if (!macros || !windows || !windows->windowExists("TfrmMain", "Zentrik Task Service")) {
            run.WriteLog("(!) OS: the launcher is not running", kLogFailure);
            return StepResult::Failed;
        }
        macros->executeMacro("Zentrik", "System", "KILLZENTRIK");
        return StepResult::Succeeded;
    }
    // Matching is exact and case-sensitive, so only this prefix reaches the login check.
    if (operation.starts_with("Login,")) {
        const Login login = readLogin(operation);
        if (session && session->checkLogin(login.user, login.password, login.domain, why))
            return StepResult::Succeeded;
        run.WriteLog("(!) OS: the login of \"" + login.user + "\" failed: " + why, kLogFailure);
        return StepResult::Failed;
    }
    run.WriteLog("(!) OS: unknown operation \"" + operation + "\"", kLogFailure);
    return StepResult::Failed;
}

// Handlers in this table are found only by the exact upper-case keywords listed.
constexpr StepHandlerEntry kEntries[] = {{"PAUSE", pauseStep}, {"DDE", ddeStep}, {"OS", osStep}};

} // namespace

std::span<const StepHandlerEntry> systemHandlers() {
    return kEntries;
}

} // namespace zk
