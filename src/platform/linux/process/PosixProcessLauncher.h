#pragma once
// Starts programs with fork and exec, never through a shell. The program is
// detached (a new session, adopted by init), so the launcher never has to
// reap it; a pipe closed on exec tells whether the exec itself worked.
// Documents are opened with xdg-open and printed with lp.

#include "platform/ProcessLauncher.h"

namespace zk {

class PosixProcessLauncher final : public ProcessLauncher {
public:
    bool start(const StartRequest& request, std::string& error, int* processId = nullptr) override;
    bool openDocument(const std::string& path, const std::string& workingFolder,
                      std::string& error) override;
    bool printDocument(const std::string& path, std::string& error) override;
};

} // namespace zk
