#pragma once

#include "platform/Keyboard.h"

#include <chrono>
#include <functional>
#include <string>

namespace zk {

// The SEND step: types a text of keystrokes into whichever window has the focus. Its
// parameter text is the pause flag, the quoted pause in milliseconds and the keystrokes:
//   1,"50",Dear Sir{ENTER}{TAB 3}^s
// "+", "^" and "%" put Shift, Ctrl and Alt down until the next ")" or the end; "~" is Enter;
// braces hold a special-key name, a character to type literally, and an optional repeat
// count after a blank ({TAB 3}, {+}, {ab 2}).
class ZKKeystrokeSender {
public:
    // Takes the first parameter off a step's parameter text (the step-line PopParameter).
    using PopParameterFunction = std::function<std::string(std::string& rest)>;
    using SleepFunction = std::function<void(std::chrono::milliseconds)>;
    // Receives the "Invalid syntax", "Unknown key" and "No display" messages, which the interpreter
    // posts as a status message and logs as an error.
    using ReportFunction = std::function<void(const std::string& message)>;

    // The longest wait for modifier keys that the user still holds (the Ctrl and Alt of the
    // hotkey that started the task) before the first key is typed.
    static constexpr std::chrono::milliseconds modifierWaitLimit{1000};
    static constexpr std::chrono::milliseconds modifierPollInterval{10};

    ZKKeystrokeSender(Keyboard& keyboard, PopParameterFunction popParameter,
                      SleepFunction sleep = defaultSleep);

    // Runs one SEND step for the task taskName and returns its step result. A bad pause value
    // or repeat count is reported, at most once per step, and the typing goes on (1). A brace
    // form written like a key name that names no key, or a keyboard without a display, is
    // reported and types nothing (0).
    int RunSendStep(const std::string& parameterText, const std::string& taskName,
                    const ReportFunction& report);

private:
    static void defaultSleep(std::chrono::milliseconds duration);

    void releaseModifiers();
    void waitForModifiersReleased();
    void press(int virtualKey);
    void typePlainCharacter(char32_t c);
    void typeBracedCharacter(char32_t c);
    // Returns false when the repeat count was not a whole number.
    bool typeBraceForm(std::u32string_view form);
    bool walk(std::u32string_view keystrokes);

    Keyboard& keyboard_;
    PopParameterFunction popParameter_;
    SleepFunction sleep_;
};

} // namespace zk
