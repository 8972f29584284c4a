/*
 * Keeps the user's preferences in the registry store under the product key. A table pairs each
 * registry value name with a pointer to member and a default, and SetDefaults, Load and Save all
 * walk that table, choosing the read or write by the member's type through std::visit. The
 * constructor applies the defaults before loading, so the fields are defined whatever Load does.
 * Flags, running-task marks, the file lock and status messages act directly on other registry
 * values or on the settings window, independent of the table.
 */
#include "common/ZKPreferences.h"

#include "common/ProgramFolders.h"
#include "platform/CommandChannel.h"
#include "platform/RegistryStore.h"
#include "platform/WindowFinder.h"
#include "taskmodel/Clock.h"

#include <array>
#include <variant>

namespace zk {
namespace {

constexpr auto HKCU = RegistryHive::CurrentUser;

using BoolField = bool ZKPreferences::*;
using IntField = std::int32_t ZKPreferences::*;
using TextField = std::string ZKPreferences::*;

// One preference: its registry name, its field and its default. The two
// paths (TaskFile, LogFile) get their defaults from the data folder.
struct Preference {
    const char* name;
    // The pointer's type picks the branch in SetDefaults, Load and Save. The fallback must hold
    // the matching alternative, or std::get throws.
    std::variant<BoolField, IntField, TextField> field;
    std::variant<bool, std::int32_t, const char*> fallback;
};

// In the declared order of the class, which is also the order of writing.
const std::array<Preference, 43> kPreferences{{
    {"FirstRun", &ZKPreferences::FirstRun, true},
    {"ShowPrompt", &ZKPreferences::ShowPrompt, true},
    {"AdvanceManual", &ZKPreferences::AdvanceManual, false},
    {"PromptForReminders", &ZKPreferences::PromptForReminders, true},
    {"ShowTips", &ZKPreferences::ShowTips, false},
    {"PlaySound", &ZKPreferences::PlaySound, false},
    {"SoundToPlay", &ZKPreferences::SoundToPlay, ""},
    {"ScanTime", &ZKPreferences::ScanTime, 1},
    {"TaskFile", &ZKPreferences::TaskFile, ""},
    {"SettingsTop", &ZKPreferences::SettingsTop, -1},
    {"SettingsLeft", &ZKPreferences::SettingsLeft, -1},
    {"SettingsWidth", &ZKPreferences::SettingsWidth, 642},
    {"SettingsHeight", &ZKPreferences::SettingsHeight, 390},
    {"SettingsOpen", &ZKPreferences::SettingsOpen, false},
    {"SettingsMaxed", &ZKPreferences::SettingsMaxed, false},
    {"ShowToolbar", &ZKPreferences::ShowToolbar, true},
    {"ShowStatusbar", &ZKPreferences::ShowStatusbar, true},
    {"ErrorLogOpen", &ZKPreferences::ErrorLogOpen, false},
    {"ErrorLogTop", &ZKPreferences::ErrorLogTop, 0},
    {"ErrorLogLeft", &ZKPreferences::ErrorLogLeft, 0},
    {"ErrorLogWidth", &ZKPreferences::ErrorLogWidth, 200},
    {"ErrorLogHeight", &ZKPreferences::ErrorLogHeight, 200},
    {"StatusLogOpen", &ZKPreferences::StatusLogOpen, false},
    {"StatusLogTop", &ZKPreferences::StatusLogTop, 0},
    {"StatusLogLeft", &ZKPreferences::StatusLogLeft, 0},
    {"StatusLogWidth", &ZKPreferences::StatusLogWidth, 321},
    {"StatusLogHeight", &ZKPreferences::StatusLogHeight, 185},
    {"SBTop", &ZKPreferences::SBTop, 142},
    {"SBLeft", &ZKPreferences::SBLeft, 203},
    {"SBWidth", &ZKPreferences::SBWidth, 482},
    {"SBHeight", &ZKPreferences::SBHeight, 327},
    {"LogFile", &ZKPreferences::LogFile, ""},
    {"LogThreshold", &ZKPreferences::LogThreshold, 1},
    {"LogEvents", &ZKPreferences::LogEvents, true},
    {"ZentrikMessage", &ZKPreferences::ZentrikMessage, ""},
    {"WarnNoZentrik", &ZKPreferences::WarnNoZentrik, true},
    {"WarnOnShutdown", &ZKPreferences::WarnOnShutdown, true},
    {"Column1", &ZKPreferences::Column1, 165},
    {"Column2", &ZKPreferences::Column2, 80},
    {"Column3", &ZKPreferences::Column3, 80},
    {"Column4", &ZKPreferences::Column4, 70},
    {"Column5", &ZKPreferences::Column5, 100},
    {"Column6", &ZKPreferences::Column6, 60},
}};

// Save skips this value. Load still accepts its absence, because a missing text value reads as
// empty rather than as an error.
constexpr const char* kNeverWritten = "ZentrikMessage";
// Read apart from the table: a key without it is not from another version.
constexpr const char* kLogSizeLimit = "LogSizeLimit";
constexpr std::int32_t kDefaultLogSizeLimit = 4096; // KiB

std::string defaultTaskFile() {
    return DataFolder() + "TASKS.ZKD";
}
std::string defaultLogFile() {
    return DataFolder() + "ZENTRIK.LOG";
}

} // namespace

// Flag numbers outside 0 to 5 give an empty name, which makes SetFlag fail and GetFlag return
// false.
std::string FlagValueName(ZKFlag flag) {
    static const char* const names[] = {"ZentrikChange", "SettingsChange", "PrefsChanged",
                                        "KillSet",       "Processing",     "StopZentrik"};
    int id = static_cast<int>(flag);
    return id >= 0 && id < 6 ? names[id] : "";
}

// A false Load happens before any stored value is read, and the defaults are then applied again.
ZKPreferences::ZKPreferences(RegistryStore& store, bool load, WindowFinder* windows,
                             MacroClient* macros)
    : store_(store), windows_(windows), macros_(macros) {
    SetDefaults();
    if (load && !Load())
        SetDefaults();
}

void ZKPreferences::SetDefaults() {
    for (const auto& preference : kPreferences) {
        std::visit(
            [this, &preference](auto field) {
                using Field = decltype(field);
                if constexpr (std::is_same_v<Field, TextField>)
                    this->*field = std::get<const char*>(preference.fallback);
                else if constexpr (std::is_same_v<Field, BoolField>)
                    this->*field = std::get<bool>(preference.fallback);
                else
                    this->*field = std::get<std::int32_t>(preference.fallback);
            },
            preference.field);
    }
    // These two defaults depend on the data folder at run time, so they replace the table's empty
    // text here.
    TaskFile = defaultTaskFile();
    LogFile = defaultLogFile();
    LogSizeLimit = kDefaultLogSizeLimit;
}

bool ZKPreferences::Load() {
    // With no Software key, Load returns false without writing anything. A missing vendor or
    // product key gets the defaults written and still returns false.
    if (!store_.keyExists(HKCU, "Software"))
        return false;
    if (!store_.keyExists(HKCU, "Software\\Pellor") || !store_.keyExists(HKCU, kProductKey)) {
        Save();
        return false;
    }
    bool registryError = false;
    for (const auto& preference : kPreferences) {
        auto value = store_.readValue(HKCU, kProductKey, preference.name);
        std::visit(
            [&](auto field) {
                using Field = decltype(field);
                // A missing text value becomes empty. A missing number or flag, or any value of
                // the wrong type, marks the key as an error and stops the reading.
                if constexpr (std::is_same_v<Field, TextField>) {
                    if (!value)
                        this->*field = "";
                    else if (value->type == RegistryValueType::Sz)
                        this->*field = value->text;
                    else
                        registryError = true;
                } else if (!value || value->type != RegistryValueType::Dword) {
                    registryError = true;
                } else if constexpr (std::is_same_v<Field, BoolField>) {
                    this->*field = value->dword != 0;
                } else {
                    this->*field = value->dword;
                }
            },
            preference.field);
        if (registryError)
            break;
    }
    if (registryError) {
        // A key from another version, or damaged: start again from the
        // defaults rather than mix stored and default values.
        SetDefaults();
        Save();
        return true;
    }
    if (LogFile.empty())
        LogFile = defaultLogFile();
    const auto sizeLimit = store_.readValue(HKCU, kProductKey, kLogSizeLimit);
    // Zero, a non-DWORD or a missing value falls back to the 4096 KiB default.
    LogSizeLimit = sizeLimit && sizeLimit->type == RegistryValueType::Dword && sizeLimit->dword > 0
                       ? sizeLimit->dword
                       : kDefaultLogSizeLimit;
    return true;
}

// Writes every table value except kNeverWritten, stopping with false at the first failed write,
// and writes LogSizeLimit last.
bool ZKPreferences::Save() {
    if (!store_.createKey(HKCU, kProductKey))
        return false;
    for (const auto& preference : kPreferences) {
        if (std::string_view(preference.name) == kNeverWritten)
            continue;
        bool ok = std::visit(
            [&](auto field) {
                using Field = decltype(field);
                if constexpr (std::is_same_v<Field, TextField>)
                    return store_.writeString(HKCU, kProductKey, preference.name, this->*field);
                else
                    return store_.writeDword(HKCU, kProductKey, preference.name,
                                             static_cast<std::int32_t>(this->*field));
            },
            preference.field);
        if (!ok)
            return false;
    }
    return store_.writeDword(HKCU, kProductKey, kLogSizeLimit, LogSizeLimit);
}

// Flags are DWORD 1 or 0 under the product key, which is created first when needed.
bool ZKPreferences::SetFlag(ZKFlag flag, bool value) {
    std::string name = FlagValueName(flag);
    return !name.empty() && store_.createKey(HKCU, kProductKey) &&
           store_.writeDword(HKCU, kProductKey, name, value ? 1 : 0);
}

bool ZKPreferences::GetFlag(ZKFlag flag) {
    std::string name = FlagValueName(flag);
    if (name.empty() || !store_.createKey(HKCU, kProductKey))
        return false;
    auto value = store_.readValue(HKCU, kProductKey, name);
    if (value && value->type == RegistryValueType::Dword)
        return value->dword != 0;
    // With no DWORD stored, Processing reads as set and every other flag reads as clear.
    return flag == ZKFlag::Processing;
}

bool ZKPreferences::ResetShutdownRequest() {
    return store_.createKey(HKCU, kProductKey) &&
           store_.writeDword(HKCU, kProductKey, "ShutdownZentrik", 0);
}

// An absent key already means there are no marks, so it counts as success.
bool ZKPreferences::ClearRunningMarks() {
    if (!store_.keyExists(HKCU, kRunningKey))
        return true;
    return store_.deleteKey(HKCU, kRunningKey);
}

void ZKPreferences::ReleaseFileLock() {
    if (!store_.createKey(HKCU, kIpcKey))
        return;
    // Taking the lock succeeds when it is free or its holder has died; a
    // lock that a running program holds stays with it.
    auto result = store_.takeLock(HKCU, kIpcKey, kFileLockedValue);
    // Taking and then releasing at once clears a stale lock without keeping it.
    if (result == RegistryLockResult::Taken || result == RegistryLockResult::Created)
        store_.releaseLock(HKCU, kIpcKey, kFileLockedValue);
}

void ZKPreferences::MarkTaskRunning(const std::string& taskName) {
    if (store_.createKey(HKCU, kRunningKey))
        store_.writeDword(HKCU, kRunningKey, taskName, 1);
}

bool ZKPreferences::UnmarkTaskRunning(const std::string& taskName) {
    // True only when the key exists or can be made and the task's value was deleted.
    return store_.createKey(HKCU, kRunningKey) && store_.deleteValue(HKCU, kRunningKey, taskName);
}

// A task counts as marked when any value exists under its name, whatever that value's type.
bool ZKPreferences::IsTaskMarkedRunning(const std::string& taskName) {
    return store_.createKey(HKCU, kRunningKey) &&
           store_.readValue(HKCU, kRunningKey, taskName).has_value();
}

bool ZKPreferences::SendStatusMessage(const std::string& text) {
    // Sends nothing unless a window finder and a macro client were given and the settings window
    // exists.
    if (!windows_ || !macros_ || !windows_->windowExists("TfrmSettings", "Zentrik4 Settings"))
        return false;
    // The macro line is "MESSAGE: ", the current time from formatStandardDateTime in parentheses,
    // a colon and the text.
    std::string macro = "MESSAGE: (" + formatStandardDateTime(SystemClock().now()) + "): " + text;
    // Sent without waiting: a program that does not answer holds up nobody.
    MacroOptions options;
    options.wait = false;
    return macros_->executeMacro("Settings", "System", macro, options);
}

std::string ZKPreferences::ProgramFolder() const {
    return zk::ProgramFolder();
}

} // namespace zk
