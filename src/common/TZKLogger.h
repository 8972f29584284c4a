#pragma once
// The launcher's event log: one line per event,
//   "(" date-time ") - " text "\n"
// written when the event's level is at least the threshold. The launcher's
// main thread and every interpreter thread log through one logger; each line
// is written whole with one write and flushed, so lines of different threads
// never mix. Secrets in step lines are masked before they are written.

#include "common/EventLog.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <shared_mutex>
#include <string>

namespace zk {

class TZKLogger final : public EventLog {
public:
    TZKLogger() = default;
    ~TZKLogger() override;
    TZKLogger(const TZKLogger&) = delete;
    TZKLogger& operator=(const TZKLogger&) = delete;

    // Full path of the log file; read when logging is switched on.
    std::string LogFile;
    // Lowest level that is written.
    std::atomic<std::int32_t> Threshold{0};
    // Largest size of the log file in bytes (0: no limit). A line that takes
    // the file past it moves the file to LogFile + ".1" (replacing the older
    // one) and starts a new file, so the log never holds more than twice this.
    std::atomic<std::int64_t> MaxSize{0};

    bool Enabled() const { return enabled_.load(); }
    void SetEnabled(bool on) { ToggleActivate(on); }

    // On: opens LogFile (GetFilePath() + "Zentrik.log" when empty) for
    // appending, creating it when missing; Enabled tells whether that worked.
    // Off: closes it.
    void ToggleActivate(bool on);
    // Writes one line when logging is on and level >= Threshold; true when
    // the line was written and flushed.
    bool LogEvent(const std::string& text, std::int32_t level) override;
    // The folder of the writable files, with its trailing '/'.
    std::string GetFilePath() const;

private:
    void rotateIfFull();
    void open();

    mutable std::shared_mutex fileMutex_; // shared by writers, exclusive to open and close
    std::FILE* file_ = nullptr;
    std::atomic<bool> enabled_{false};
};

} // namespace zk
