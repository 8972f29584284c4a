#pragma once
// What a run needs from the program around it, each through a narrow
// interface. The thread registry and the main-thread invoker are required
// (LaunchTask and follow-on tasks use them); any other member may be absent:
// a run without a log writes no log, one without a macro sender tells nobody,
// and a handler whose facility is absent fails its step.

#include "common/EventLog.h"
#include "common/RunningMarks.h"

namespace zk {

class DesktopWindows;
class Keyboard;
class MacroClient;
class MainThreadInvoker;
class NetClients;
class ProcessLauncher;
class SessionControl;
class SoundPlayer;
class ThreadRegistry;
class Trash;
class UserDialogs;
class WindowFinder;
namespace om {
class ObjectCreator;
}
} // namespace zk
namespace basic {
class ScriptDialogs;
}
namespace zk {

struct InterpreterServices {
    EventLog* log = nullptr;
    RunningMarks* runningMarks = nullptr;
    MacroClient* macros = nullptr;   // macros to other programs
    WindowFinder* windows = nullptr; // whether the administration program or the launcher runs
    MainThreadInvoker* mainThread = nullptr;
    ThreadRegistry* threads = nullptr;
    DesktopWindows* desktop = nullptr; // FOCUS and WAIT
    Keyboard* keyboard = nullptr;      // SEND
    ProcessLauncher* processes = nullptr;
    SessionControl* session = nullptr;
    Trash* trash = nullptr;
    UserDialogs* dialogs = nullptr;                // MESSAGE and REMINDER boxes
    basic::ScriptDialogs* scriptDialogs = nullptr; // MsgBox and InputBox of SCRIPT steps
    SoundPlayer* sound = nullptr;
    NetClients* net = nullptr;            // FTP, SMTP and POP
    om::ObjectCreator* objects = nullptr; // the automation objects of SCRIPT steps
};

} // namespace zk
