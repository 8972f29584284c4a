#pragma once
// What the runtime library needs from the program that runs a script: the boxes of MsgBox and
// InputBox, starting programs for Shell, creating objects for CreateObject and GetObject, and
// the host's turn for DoEvents. The host fills in what it has; a service left out makes the
// functions that need it raise a run-time error (MsgBox and InputBox fall back to the output
// and to the default answer, so scripts run unattended).

#include "platform/ObjectModel.h"
#include "platform/ProcessLauncher.h"

#include <functional>
#include <optional>
#include <string>

namespace basic {

class ScriptDialogs {
public:
    virtual ~ScriptDialogs() = default;
    // The message box of MsgBox; `buttons` is MsgBox's Buttons argument (vbOKCancel, vbQuestion,
    // vbDefaultButton2...). Returns the button pressed as MsgBox's result (vbOK = 1...).
    virtual int messageBox(const std::string& prompt, int buttons, const std::string& title) = 0;
    // InputBox: the text entered, or nothing when cancelled.
    virtual std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) = 0;
};

struct RuntimeServices {
    ScriptDialogs* dialogs = nullptr;
    zk::ProcessLauncher* processes = nullptr;
    zk::om::ObjectCreator* objects = nullptr;
    // Called by DoEvents and regularly while a script works, on the script's thread.
    std::function<void()> doEvents;
    // What Command() returns.
    std::string commandLine;
};

} // namespace basic
