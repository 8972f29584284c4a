/*
 * Starts programs detached from this process by a double fork. The first child starts a new
 * session, forks the real child and exits at once. The parent reaps it and learns the outcome
 * through a close-on-exec pipe. The pipe carries the grandchild's pid and then, only when chdir or
 * exec failed, a stage and errno pair; end of file after the pid means exec succeeded.
 */
#include "platform/linux/process/PosixProcessLauncher.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zk {
namespace {

// Retries after EINTR; end of file or an error before size bytes have arrived returns false, which
// is how the parent sees a closed pipe.
bool readAll(int fd, void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool PosixProcessLauncher::start(const StartRequest& request, std::string& error, int* processId) {
    if (request.program.empty()) {
        error = "no program named";
        return false;
    }
    // Everything the child needs is prepared before fork: after it, in a
    // threaded program, only async-signal-safe calls are allowed.
    std::vector<std::string> argvStrings{request.program};
    argvStrings.insert(argvStrings.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (std::string& s : argvStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const char* folder = request.workingFolder.empty() ? nullptr : request.workingFolder.c_str();

    int pipeFds[2];
    // With O_CLOEXEC the grandchild's write end closes on a successful exec, so end of file right
    // after the pid means the program is running.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        error = std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        // The first child only detaches the grandchild and leaves at once.
        ::close(pipeFds[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        // The first child reports the grandchild's pid, or -1 when that fork failed, then exits;
        // -1 makes the parent report that no process started.
        if (grandchild != 0) {
            (void)!::write(pipeFds[1], &grandchild, sizeof grandchild);
            ::_exit(grandchild < 0 ? 1 : 0);
        }
        int failure[2] = {0, 0}; // which stage failed, and errno
        if (folder && ::chdir(folder) != 0) {
            failure[0] = 1;
        } else {
            ::execvp(argv[0], argv.data());
            failure[0] = 2;
        }
        failure[1] = errno;
        (void)!::write(pipeFds[1], failure, sizeof failure);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    int status = 0;
    // Reaping the first child here leaves no zombie, and the grandchild is no longer this
    // process's child.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t started = -1;
    int failure[2];
    const bool forked = readAll(pipeFds[0], &started, sizeof started) && started > 0;
    const bool failed = forked && readAll(pipeFds[0], failure, sizeof failure);
    ::close(pipeFds[0]);
    if (!forked) {
        error = "cannot start a process";
        return false;
    }
    if (failed) {
        error = (failure[0] == 1 ? "cannot change to the folder \"" + request.workingFolder + "\": "
                                 : "cannot run \"" + request.program + "\": ") +
                std::strerror(failure[1]);
        return false;
    }
    if (processId)
        *processId = started;
    return true;
}

bool PosixProcessLauncher::openDocument(const std::string& path, const std::string& workingFolder,
                                        std::string& error) {
    return start({"xdg-open", {path}, workingFolder, WindowState::Normal}, error);
}

// "--" keeps lp from reading a path that begins with '-' as an option.
bool PosixProcessLauncher::printDocument(const std::string& path, std::string& error) {
    return start({"lp", {"--", path}, {}, WindowState::Hidden}, error);
}

} // namespace zk
