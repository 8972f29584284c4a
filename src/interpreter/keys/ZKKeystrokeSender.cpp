/*
 * Carries out one SEND step: takes the pause flag and pause off the parameter text, refuses
 * unknown key names or a missing display, then types through the Keyboard port. walk reads the
 * notation character by character, handing brace forms to typeBraceForm and other characters to
 * typePlainCharacter. Modifiers go down at their marks and are released by ")" and at both ends of
 * the typing, so no synthetic Shift, Ctrl or Alt outlives the step.
 */
#include "interpreter/keys/ZKKeystrokeSender.h"

#include "interpreter/keys/KeystrokeNotation.h"
#include "unicode/Utf8.h"

#include <thread>

namespace zk {

namespace {

// vkKeyScan packs the key in the low byte and the shift state in the high byte: 0x0141 gives key
// 0x41 with state 1 (Shift).
int virtualKeyOf(int scan) {
    return scan & 0xFF;
}
int shiftStateOf(int scan) {
    return scan / 256;
}

} // namespace

ZKKeystrokeSender::ZKKeystrokeSender(Keyboard& keyboard, PopParameterFunction popParameter,
                                     SleepFunction sleep)
    : keyboard_(keyboard), popParameter_(std::move(popParameter)), sleep_(std::move(sleep)) {}

void ZKKeystrokeSender::defaultSleep(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

int ZKKeystrokeSender::RunSendStep(const std::string& parameterText, const std::string& taskName,
                                   const ReportFunction& report) {
    bool reported = false;
    // The flag keeps a step to one syntax message even when both the pause and a repeat count are
    // bad.
    auto reportInvalidSyntax = [&] {
        if (!reported && report)
            report(taskName + ": Invalid syntax: SEND: " + parameterText);
        reported = true;
    };

    // The values are taken off one at a time: when the flag is bad, the pause that follows it
    // stays in front of the keystrokes and is typed with them.
    std::string rest = parameterText;
    bool pauseEnabled = false;
    int pauseTime = 0;
    if (auto enabled = toWholeNumber(popParameter_(rest)); !enabled) {
        reportInvalidSyntax();
    } else if (auto time = toWholeNumber(popParameter_(rest)); !time) {
        reportInvalidSyntax();
    } else {
        // Only a flag of exactly 1 turns the pause on; other whole numbers parse but leave it off.
        pauseEnabled = *enabled == 1;
        pauseTime = *time;
    }
    const std::u32string keystrokes = unicode::decodeUtf8(rest);
    // Refused before the first key, so that a failed step has typed nothing.
    if (const auto unknown = firstUnknownKeyName(keystrokes)) {
        if (report)
            report(taskName + ": Unknown key " + *unknown + ": SEND: " + parameterText);
        return 0;
    }
    if (!keyboard_.hasDisplay()) {
        if (report)
            report(taskName + ": No display to type into: SEND: " + parameterText);
        return 0;
    }

    keyboard_.beginTyping();
    // Modifiers left down earlier are released before the pause, and the user's own held keys are
    // waited out after it, so the walk starts with none held.
    releaseModifiers();
    keyboard_.prepareCharacters(keystrokes);
    if (pauseEnabled && pauseTime > 0)
        sleep_(std::chrono::milliseconds(pauseTime));

    waitForModifiersReleased();
    if (!walk(keystrokes))
        reportInvalidSyntax();

    releaseModifiers();
    keyboard_.endTyping();
    return 1;
}

void ZKKeystrokeSender::releaseModifiers() {
    keyboard_.keyUp(VirtualKey::Shift);
    keyboard_.keyUp(VirtualKey::Menu);
    keyboard_.keyUp(VirtualKey::Control);
}

void ZKKeystrokeSender::waitForModifiersReleased() {
    // The wait counts poll intervals, not clock time: at most 1000 / 10 = 100 sleeps, then typing
    // starts even with a modifier still held.
    for (auto waited = std::chrono::milliseconds(0);
         waited < modifierWaitLimit && keyboard_.anyModifierHeld(); waited += modifierPollInterval)
        sleep_(modifierPollInterval);
}

void ZKKeystrokeSender::press(int virtualKey) {
    keyboard_.keyDown(virtualKey);
    keyboard_.keyUp(virtualKey);
}

// A character that the layout lacks, or that needs more than Shift (AltGr levels), is typed
// as itself: pressing its key with Shift alone would type another character or nothing.
void ZKKeystrokeSender::typePlainCharacter(char32_t c) {
    const int scan = keyboard_.vkKeyScan(c);
    // Any shift bit besides Shift (Ctrl or Alt) sends the character as itself; a Shift-only
    // character releases Shift afterwards, even one that a "+" had put down.
    if (scan == -1 || (shiftStateOf(scan) & ~ShiftState::Shift) != 0) {
        keyboard_.typeCharacter(c);
    } else if (shiftStateOf(scan) > 0) {
        keyboard_.keyDown(VirtualKey::Shift);
        press(virtualKeyOf(scan));
        keyboard_.keyUp(VirtualKey::Shift);
    } else {
        press(virtualKeyOf(scan));
    }
}

// Inside braces a shifted character leaves Shift down when it already was.
void ZKKeystrokeSender::typeBracedCharacter(char32_t c) {
    const int scan = keyboard_.vkKeyScan(c);
    if (scan == -1 || (shiftStateOf(scan) & ~ShiftState::Shift) != 0) {
        keyboard_.typeCharacter(c);
    } else if (shiftStateOf(scan) <= 0) {
        press(virtualKeyOf(scan));
    } else if (keyboard_.keyState(VirtualKey::Shift) & 0x8000) {
        keyboard_.keyDown(VirtualKey::Shift);
        press(virtualKeyOf(scan));
    } else {
        keyboard_.keyDown(VirtualKey::Shift);
        press(virtualKeyOf(scan));
        keyboard_.keyUp(VirtualKey::Shift);
    }
}

bool ZKKeystrokeSender::typeBraceForm(std::u32string_view form) {
    // form runs from "{" to the first "}" after it, both included.
    std::u32string name(form);
    int count = 1;
    if (auto space = form.find(U' '); space != std::u32string_view::npos) {
        // The count runs from after the blank to before the closing brace: in "{TAB 3}" the blank
        // is at 4 and substr(5, 7 - 4 - 2) is "3", leaving name "{TAB}".
        auto number = toWholeNumber(form.substr(space + 1, form.size() - space - 2));
        if (!number)
            return false;
        count = *number;
        name = std::u32string(form.substr(0, space)) + U"}";
    }
    const auto special = specialKeyCode(name);
    // A count of zero or less types nothing; a name that is no special key has its inner
    // characters typed count times, so "{ab 2}" types abab.
    for (int i = 0; i < count; ++i) {
        if (special) {
            press(*special);
        } else {
            for (std::size_t j = 1; j + 1 < name.size(); ++j)
                typeBracedCharacter(name[j]);
        }
    }
    return true;
}

bool ZKKeystrokeSender::walk(std::u32string_view keys) {
    bool countsValid = true;
    for (std::size_t i = 0; i < keys.size();) {
        switch (keys[i]) {
        case U'+':
            keyboard_.keyDown(VirtualKey::Shift);
            break;
        case U'^':
            keyboard_.keyDown(VirtualKey::Control);
            break;
        case U'%':
            keyboard_.keyDown(VirtualKey::Menu);
            break;
        case U'(':
            break;
        case U')':
            releaseModifiers();
            break;
        case U'~':
            press(VirtualKey::Return);
            break;
        case U'{': {
            const auto close = keys.find(U'}', i);
            // A "{" with no "}" after it falls through to the increment and is neither typed nor
            // pressed.
            if (close == std::u32string_view::npos)
                break; // a lone brace is skipped
            const auto form = keys.substr(i, close - i + 1);
            if (!typeBraceForm(form))
                countsValid = false;
            // The whole form is consumed and continue skips the one-step increment; a bad count
            // marks the result but the walk goes on.
            i += form.size();
            continue;
        }
        default:
            typePlainCharacter(keys[i]);
        }
        ++i;
    }
    return countsValid;
}

} // namespace zk
