#include "common/TZKLogger.h"

#include "common/PrivateFile.h"
#include "common/ProgramFolders.h"
#include "common/SecretMasking.h"
#include "taskmodel/Clock.h"

#include <filesystem>
#include <mutex>
#include <sys/stat.h>

namespace zk {

TZKLogger::~TZKLogger() {
    ToggleActivate(false);
}

void TZKLogger::ToggleActivate(bool on) {
    std::unique_lock lock(fileMutex_);
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (on) {
        if (LogFile.empty())
            LogFile = GetFilePath() + "Zentrik.log";
        open();
    }
    enabled_ = file_ != nullptr;
}

// Appending: every write lands at the end, also when another program writes
// the same file. "e": programs that steps start must not inherit the handle.
void TZKLogger::open() {
    // Appending: every write lands at the end, also when another program
    // writes the same file. Private: the log names the user's tasks, hosts
    // and accounts.
    file_ = openPrivateFile(LogFile);
}

void TZKLogger::rotateIfFull() {
    const std::int64_t limit = MaxSize.load();
    if (limit <= 0)
        return;
    std::unique_lock lock(fileMutex_);
    struct stat status {};
    if (!file_ || ::fstat(fileno(file_), &status) != 0 || status.st_size < limit)
        return; // another thread has rotated it meanwhile
    std::fclose(file_);
    std::error_code ignored;
    std::filesystem::rename(LogFile, LogFile + ".1", ignored);
    open();
    enabled_ = file_ != nullptr;
}

bool TZKLogger::LogEvent(const std::string& text, std::int32_t level) {
    if (level < Threshold.load())
        return false;
    std::string line =
        "(" + formatStandardDateTime(SystemClock().now()) + ") - " + MaskSecrets(text) + "\n";
    std::shared_lock lock(fileMutex_);
    if (!enabled_ || !file_)
        return false;
    // The stream's own lock keeps this thread's write and flush together.
    flockfile(file_);
    bool ok = fwrite_unlocked(line.data(), 1, line.size(), file_) == line.size() &&
              fflush_unlocked(file_) == 0;
    const bool full = ok && MaxSize.load() > 0 && ftello(file_) >= MaxSize.load();
    funlockfile(file_);
    lock.unlock();
    if (full)
        rotateIfFull();
    return ok;
}

std::string TZKLogger::GetFilePath() const {
    return DataFolder();
}

} // namespace zk
