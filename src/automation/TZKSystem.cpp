/*
 * Implements IZKSystem by switching on the member's dispatch id in invokeMember. The interface
 * description is built from two small helpers that fill MemberInfo records. TaskCount and TaskList
 * read the task file named in the preferences afresh on every call. The window finders go through
 * the desktop service the object was given. Dialing and hanging up go through a dialer made once
 * per object, and the outcome of the last attempt is kept for the LastRASError properties. RunTask
 * only sends a line to the launcher.
 */
#include "automation/TZKSystem.h"

#include "automation/LauncherChannel.h"
#include "common/ZKPreferences.h"
#include "platform/DesktopWindows.h"
#include "platform/DialUp.h"
#include "taskmodel/ZKTaskList.h"

#include <filesystem>

namespace zk::automation {
namespace {

// Shared by interfaceInfo and invokeMember, so each id must appear once in each; the order of
// members in interfaceInfo does not follow this numbering.
enum Dispid : int32_t {
    kTaskCount = 1,
    kTaskList = 2,
    kLastRasErrorCode = 3,
    kRasDisconnect = 4,
    kFindWindowByTitle = 5,
    kFindWindowByClass = 6,
    kLastRasErrorText = 7,
    kFindWindowContaining = 8,
    kRasConnect = 9,
    kRunTask = 10,
    kWindowsDir = 11,
    kSystemDir = 12,
};

// A read-only property: it has the property-get kind and no parameters.
om::MemberInfo property(const char* name, int32_t dispid, om::VarType type, const char* help) {
    return {name, dispid, om::kInvokePropertyGet, type, {}, help};
}

// Every parameter is a Variant, so the conversion to text happens in invokeMember through textOf.
om::MemberInfo method(const char* name, int32_t dispid, om::VarType type,
                      std::vector<const char*> params, const char* help) {
    om::MemberInfo m{name, dispid, om::kInvokeMethod, type, {}, help};
    for (const char* p : params)
        m.params.push_back({p, om::VarType::Variant, false});
    return m;
}

// The part of a dialer's message after its first colon, trimmed ("Error 691: Access
// denied" -> "Access denied"); the whole message when it has no colon.
std::string errorTextOf(const std::string& message) {
    std::string text = message;
    // Only the first colon splits the message, so "Error 5: a: b" keeps "a: b".
    if (auto colon = text.find(':'); colon != std::string::npos)
        text = text.substr(colon + 1);
    const auto first = text.find_first_not_of(" \t\r\n");
    // A blank message, or one that ends at its colon, gives empty text.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    // Example: " Access denied " gives first 1 and last 13, so the 13 characters "Access denied"
    // are returned.
    return text.substr(first, last - first + 1);
}

// Casts the handle to the Long the interface returns; 0 stands for no window.
int32_t handleValue(WindowHandle window) {
    return static_cast<int32_t>(window);
}

} // namespace

const om::InterfaceInfo& TZKSystem::interfaceInfo() {
    using om::VarType;
    // Built once; the members appear in this listed order, not in dispatch-id order.
    static const om::InterfaceInfo info{
        "IZKSystem",
        *om::Guid::parse("{B7653711-257D-11D2-B65E-00A0C9B805AB}"),
        "Services of the system for scripts",
        {
            property("TaskCount", kTaskCount, VarType::Long,
                     "The number of tasks in the task file"),
            property("TaskList", kTaskList, VarType::String,
                     "The task names of the task file, each ended by CR LF"),
            method("RASDisconnect", kRasDisconnect, VarType::Long, {},
                   "Hangs up the connection dialled last; returns LastRASErrorCode"),
            method("FindWindowByTitle", kFindWindowByTitle, VarType::Long, {"Title"},
                   "The top-level window with exactly this caption, 0 if none"),
            method("FindWindowByClass", kFindWindowByClass, VarType::Long, {"ClassName"},
                   "The top-level window of this window class, 0 if none"),
            method("RASConnect", kRasConnect, VarType::Long, {"ConnectTo"},
                   "Dials the named connection; returns LastRASErrorCode"),
            property("LastRASErrorCode", kLastRasErrorCode, VarType::Long,
                     "The error code of the last dial or hang-up, 0 after a success"),
            property("LastRASErrorText", kLastRasErrorText, VarType::String,
                     "The error text of the last dial or hang-up, empty after a success"),
            method("FindWindowContaining", kFindWindowContaining, VarType::Long,
                   {"Title", "ClassName"},
                   "The first window whose caption and class contain these parts, 0 if none"),
            method("RunTask", kRunTask, VarType::Void, {"TaskName"},
                   "Asks the launcher to run the task"),
            property("WindowsDir", kWindowsDir, VarType::String, "The Windows directory"),
            property("SystemDir", kSystemDir, VarType::String, "The system directory"),
        }};
    return info;
}

const om::ClassInfo& TZKSystem::classInfo() {
    static const om::ClassInfo info{"ZKSystem",
                                    *om::Guid::parse("{B7653712-257D-11D2-B65E-00A0C9B805AB}"),
                                    "Zentrik System Object", &interfaceInfo()};
    return info;
}

om::IDispatch* TZKSystem::create(const AutomationServices& services) {
    return new TZKSystem(services);
}

TZKSystem::TZKSystem(const AutomationServices& services)
    : AutomationObject(interfaceInfo()), services_(services),
      dialer_(services.makeDialUp ? services.makeDialUp() : nullptr) {}

// Defined here, where DialUp is a complete type, so unique_ptr can destroy it; the header only
// forward-declares DialUp.
TZKSystem::~TZKSystem() = default;

std::vector<std::string> TZKSystem::taskNames() {
    if (!services_.store)
        throw AutomationError{om::kUnexpected, "The preferences cannot be read"};
    ZKPreferences preferences(*services_.store, true);
    // Passing ec keeps exists() from throwing, so a filesystem error counts as no file.
    std::error_code ec;
    // No task file yet means no tasks; the object never creates one.
    if (preferences.TaskFile.empty() || !std::filesystem::exists(preferences.TaskFile, ec))
        return {};
    // An existing file of the wrong kind is an error, unlike a missing file.
    if (!ZKTaskList::IsTaskFile(preferences.TaskFile))
        throw AutomationError{om::kUnexpected, preferences.TaskFile + ": not a task file"};
    ZKTaskList list(preferences.TaskFile);
    const TaskFileLoad load = list.LoadFromFile();
    if (!load.ok())
        throw AutomationError{om::kUnexpected, load.error.describe()};
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.TaskAt(i)->TaskName);
    return names;
}

int32_t TZKSystem::dial(bool connect, const std::string& entry) {
    // Both error fields are reset first, so a success leaves code 0 and empty text.
    lastRasErrorCode_ = 0;
    lastRasErrorText_.clear();
    // Only a connect records the entry; a hang-up uses the entry of the last RASConnect, or an
    // empty one if there was none.
    if (connect)
        phonebookEntry_ = entry;
    DialUpResult outcome;
    if (!dialer_)
        outcome = {-1, "Dial-up: no dial-up service is available"};
    else
        outcome = connect ? dialer_->connect(phonebookEntry_) : dialer_->hangUp(phonebookEntry_);
    // A failure keeps the dialer's code but only the trimmed text after the message's first colon.
    if (!outcome.ok()) {
        lastRasErrorCode_ = outcome.code;
        lastRasErrorText_ = errorTextOf(outcome.message);
    }
    // Returns the stored code, so RASConnect and RASDisconnect always return the same value as
    // LastRASErrorCode.
    return lastRasErrorCode_;
}

void TZKSystem::invokeMember(const om::MemberInfo& member, std::vector<om::Variant>& args,
                             om::Variant& result) {
    // A null windows service makes all three find methods return 0 instead of failing.
    DesktopWindows* windows = services_.windows;
    switch (member.dispid) {
    case kTaskCount:
        // Each read parses the task file anew, and nothing is cached between calls.
        result = static_cast<int32_t>(taskNames().size());
        break;
    case kTaskList: {
        std::string text;
        for (const std::string& name : taskNames())
            text += name + "\r\n";
        result = std::move(text);
        break;
    }
    case kLastRasErrorCode:
        result = lastRasErrorCode_;
        break;
    case kLastRasErrorText:
        result = lastRasErrorText_;
        break;
    case kRasConnect:
        result = dial(true, textOf(args[0]));
        break;
    case kRasDisconnect:
        // A hang-up takes no argument, and dial ignores the empty entry when connect is false.
        result = dial(false, {});
        break;
    case kFindWindowByTitle: {
        const std::string title = textOf(args[0]);
        result = handleValue(windows ? windows->findByTitle(title) : 0);
        break;
    }
    case kFindWindowByClass: {
        const std::string className = textOf(args[0]);
        result = handleValue(windows ? windows->findByClass(className) : 0);
        break;
    }
    case kFindWindowContaining: {
        const std::string title = textOf(args[0]);
        const std::string className = textOf(args[1]);
        result = handleValue(windows ? windows->findContaining(title, className) : 0);
        break;
    }
    case kRunTask:
        // Only sends the request and leaves result unset, which matches the Void return.
        sendToLauncher(services_, "LAUNCH: " + textOf(args[0]));
        break;
    case kWindowsDir:
        // These are fixed strings from the services, not queried at call time.
        result = services_.windowsDir;
        break;
    case kSystemDir:
        result = services_.systemDir;
        break;
    }
}

} // namespace zk::automation
