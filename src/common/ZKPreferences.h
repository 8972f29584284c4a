#pragma once
// The preferences, the inter-process flags and the running marks, all kept
// in the registry store under HKEY_CURRENT_USER\Software\Pellor\Zentrik.
// Every operation opens the store afresh; nothing is held open between calls.
// Each program holds one instance for its lifetime.

#include "common/RunningMarks.h"

#include <cstdint>
#include <string>

namespace zk {

class MacroClient;
class RegistryStore;
class WindowFinder;

// The flags by which each program tells the other that something changed.
enum class ZKFlag : int {
    ZentrikChange = 0,  // the launcher changed the task file
    SettingsChange = 1, // the administration program changed the task file
    PrefsChanged = 2,   // the administration program saved the preferences
    KillSet = 3,
    Processing = 4, // the launcher's automatic processing is on
    StopZentrik = 5,
};

class ZKPreferences final : public RunningMarks {
public:
    // `windows` and `macros` carry the status messages of SendStatusMessage;
    // without them no message is sent.
    ZKPreferences(RegistryStore& store, bool load, WindowFinder* windows = nullptr,
                  MacroClient* macros = nullptr);

    void SetDefaults();
    // False when the product key did not exist (it is then created with the
    // defaults). A key with a value missing or of the wrong type is reset to
    // the defaults as a whole, and Load returns true.
    bool Load();
    // Writes every preference except ZentrikMessage; stops at the first failure.
    bool Save();

    bool SetFlag(ZKFlag flag, bool value);
    bool GetFlag(ZKFlag flag);
    bool ResetShutdownRequest();
    bool ClearRunningMarks();
    // Frees the task-file lock unless a running process holds it.
    void ReleaseFileLock();
    void MarkTaskRunning(const std::string& taskName) override;
    bool UnmarkTaskRunning(const std::string& taskName) override;
    bool IsTaskMarkedRunning(const std::string& taskName);
    // Sends "MESSAGE: (date-time): text" to the administration program and
    // waits for it; false, and nothing sent, when its window is absent.
    bool SendStatusMessage(const std::string& text);
    std::string ProgramFolder() const;

    // Preferences, named as their registry values.
    bool FirstRun;
    bool ShowPrompt;
    bool AdvanceManual;
    bool PromptForReminders;
    bool ShowTips;
    bool PlaySound;
    std::string SoundToPlay;
    std::int32_t ScanTime;
    std::string TaskFile;
    std::int32_t SettingsTop;
    std::int32_t SettingsLeft;
    std::int32_t SettingsWidth;
    std::int32_t SettingsHeight;
    bool SettingsOpen;
    bool SettingsMaxed;
    bool ShowToolbar;
    bool ShowStatusbar;
    bool ErrorLogOpen;
    std::int32_t ErrorLogTop;
    std::int32_t ErrorLogLeft;
    std::int32_t ErrorLogWidth;
    std::int32_t ErrorLogHeight;
    bool StatusLogOpen;
    std::int32_t StatusLogTop;
    std::int32_t StatusLogLeft;
    std::int32_t StatusLogWidth;
    std::int32_t StatusLogHeight;
    std::int32_t SBTop;
    std::int32_t SBLeft;
    std::int32_t SBWidth;
    std::int32_t SBHeight;
    std::string LogFile;
    std::int32_t LogThreshold;
    bool LogEvents;
    // "LogSizeLimit": the largest size of the log file in KiB before it is
    // rotated (one older file is kept); 0 or less: the default. Keys of
    // earlier versions lack it and keep their other values.
    std::int32_t LogSizeLimit;
    std::string ZentrikMessage;
    bool WarnNoZentrik;
    bool WarnOnShutdown;
    std::int32_t Column1;
    std::int32_t Column2;
    std::int32_t Column3;
    std::int32_t Column4;
    std::int32_t Column5;
    std::int32_t Column6;

private:
    RegistryStore& store_;
    WindowFinder* windows_;
    MacroClient* macros_;
};

// Where the product keeps its values in the store (HKEY_CURRENT_USER).
inline constexpr const char* kProductKey = "Software\\Pellor\\Zentrik";
inline constexpr const char* kIpcKey = "Software\\Pellor\\Zentrik\\IPC";
inline constexpr const char* kRunningKey = "Software\\Pellor\\Zentrik\\Running";
inline constexpr const char* kFileLockedValue = "FileLocked";

// The registry name of a flag; empty for an id outside the six.
std::string FlagValueName(ZKFlag flag);

} // namespace zk
