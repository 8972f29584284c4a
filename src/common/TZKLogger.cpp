#include "common/TZKLogger.h"

#include "common/PrivateFile.h"
#include "taskmodel/Clock.h"
#include "common/ProgramFolders.h"
#include "common/SecretMasking.h"

#include <mutex>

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
        // Appending: every write lands at the end, also when another
        // program writes the same file. Private: the log names the user's
        // tasks, hosts and accounts.
        file_ = openPrivateFile(LogFile);
    }
    enabled_ = file_ != nullptr;
}

bool TZKLogger::LogEvent(const std::string& text, std::int32_t level) {
    if (level < Threshold.load())
        return false;
    std::string line = "(" + formatStandardDateTime(SystemClock().now()) + ") - " + MaskSecrets(text) + "\n";
    std::shared_lock lock(fileMutex_);
    if (!enabled_ || !file_)
        return false;
    // The stream's own lock keeps this thread's write and flush together.
    flockfile(file_);
    bool ok = fwrite_unlocked(line.data(), 1, line.size(), file_) == line.size() &&
              fflush_unlocked(file_) == 0;
    funlockfile(file_);
    return ok;
}

std::string TZKLogger::GetFilePath() const {
    return DataFolder();
}

} // namespace zk
