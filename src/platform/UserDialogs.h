#pragma once
// The boxes that steps show to the user: the MESSAGE step's message box and
// the REMINDER step's reminder box. Called on an interpreter's thread; each
// call waits until its own box is closed, while the program's main thread and
// other tasks go on (several boxes may be open at once).

#include <stop_token>
#include <string>

namespace zk {

struct ReminderRequest {
    std::string time;        // the scheduled time as shown ("3:05:07 PM")
    std::string date;        // the scheduled date as shown ("06/09/1998")
    std::string text;        // the reminder text
    std::string minutesText; // the initial text of the minutes box
};

struct ReminderAnswer {
    bool snooze = false; // "Snooze" (true) or "Off" (false)
    int hours = 0;       // the boxes' contents when closed
    int minutes = 0;
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // A box captioned with the name of the task that shows it, with an
    // information icon, the text and an OK button. bringToFront: the
    // program's own box raised to the foreground; otherwise a plain box
    // without owner. Returns when the box is closed, or at once when stop
    // fires (the box is then closed).
    virtual void showMessage(const std::string& taskName, const std::string& text,
                             bool bringToFront, std::stop_token stop) = 0;
    // The reminder box; returns how it was closed. A program that is ending,
    // or a stop request, answers "Off".
    virtual ReminderAnswer showReminder(const ReminderRequest& request, std::stop_token stop) = 0;
};

} // namespace zk
