// MESSAGE, REMINDER and SOUND: what a task shows and plays to the user. The
// boxes and the sound device belong to the program around the interpreter and
// are reached through the UserDialogs and SoundPlayer ports.
#include "interpreter/StepHandlers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "platform/SoundPlayer.h"
#include "platform/UserDialogs.h"
#include "taskmodel/DateTime.h"
#include "taskmodel/QuotedText.h"
#include "taskmodel/StepLine.h"

#include <chrono>
#include <stop_token>

namespace zk {
namespace {

StepResult facilityMissing(ZKTaskInterpreter& run, const char* keyword, const char* what) {
    run.WriteLog(std::string("(!) ") + keyword + ": " + what + " is not available", kLogFailure);
    return StepResult::Failed;
}

// "text",flag: flag 0 is a plain box, anything else the program's own box
// brought to the front. The step waits for the box. The text is read whole,
// commas and all; a doubled quote in it stands for one quote.
StepResult messageStep(ZKTaskInterpreter& run, std::string parameters) {
    if (!run.Services.dialogs)
        return facilityMissing(run, "MESSAGE", "a message box");
    std::string text, flag;
    if (auto quoted = ReadQuotedText(parameters)) {
        text = std::move(quoted->value);
        flag = PopParameter(quoted->rest);
    } else {
        text = PopParameter(parameters);
        flag = PopParameter(parameters);
    }
    run.Services.dialogs->showMessage(run.ThisTask->TaskName, text, flag != "0",
                                    run.stopToken());
    return StepResult::Succeeded;
}

// "text",minutes: shows the reminder until it is switched off, waiting the
// snooze period the user chose between showings.
StepResult reminderStep(ZKTaskInterpreter& run, std::string parameters) {
    if (!run.Services.dialogs)
        return facilityMissing(run, "REMINDER", "the reminder box");
    ReminderRequest request;
    request.text = PopParameter(parameters);
    request.minutesText = PopParameter(parameters);
    request.time = formatLongTime(run.ThisTask->LaunchDateTime);
    request.date = formatShortDate(run.ThisTask->LaunchDateTime);
    for (;;) {
        const ReminderAnswer answer = run.Services.dialogs->showReminder(request, run.stopToken());
        if (!answer.snooze)
            break;
        const long long wait = static_cast<long long>(answer.hours) * 60 + answer.minutes;
        if (!run.waitFor(std::chrono::minutes(wait)))
            break;
    }
    return StepResult::Succeeded;
}

// "file",mode: 0 plays and goes on, 1 plays and waits, 2 stops the sound
// that is playing. The mode is the character after the closing quote and
// the comma.
StepResult soundStep(ZKTaskInterpreter& run, std::string parameters) {
    if (!run.Services.sound)
        return facilityMissing(run, "SOUND", "the sound device");
    const std::string text = parameters.empty() ? std::string() : parameters.substr(1);
    const std::size_t quote = text.find('"');
    const std::string file = text.substr(0, quote);
    const char mode =
        quote != std::string::npos && quote + 2 < text.size() ? text[quote + 2] : '\0';
    std::string error;
    bool ok = false;
    switch (mode) {
    case '0':
        ok = run.Services.sound->playAsync(file, error);
        break;
    case '1': {
        // The sound playing is this step's own (one sound at a time), so a
        // stop request may silence it.
        const std::stop_callback silence(run.stopToken(), [&] { run.Services.sound->stop(); });
        ok = run.terminated() || run.Services.sound->playSync(file, error) || run.terminated();
        break;
    }
    case '2':
        ok = run.Services.sound->stop();
        break;
    default:
        error = "unknown mode";
        break;
    }
    if (!ok)
        run.WriteLog("(!) SOUND: \"" + file + "\": " + error, kLogFailure);
    return ok ? StepResult::Succeeded : StepResult::Failed;
}

constexpr StepHandlerEntry kEntries[] = {
    {"MESSAGE", messageStep}, {"REMINDER", reminderStep}, {"SOUND", soundStep}};

} // namespace

std::span<const StepHandlerEntry> userHandlers() {
    return kEntries;
}

} // namespace zk
