#include "platform/linux/instance/FlockInstanceLock.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {
namespace {

// $XDG_RUNTIME_DIR, or else a folder of our own in /tmp that nobody else
// can have prepared for us (it must be ours, private, and no symbolic link).
std::string runtimeFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return runtime;
    std::string folder = "/tmp/zentrik-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder;
}

} // namespace

FlockInstanceLock::~FlockInstanceLock() {
    release();
}

std::string FlockInstanceLock::lockFilePath(const std::string& name) {
    std::string folder = runtimeFolder();
    if (folder.empty() || name.empty())
        return {};
    std::string file = name;
    for (char& c : file)
        if (c == '/')
            c = '_';
    return folder + "/" + file + ".lock";
}

bool FlockInstanceLock::acquire(const std::string& name) {
    release();
    std::string path = lockFilePath(name);
    if (path.empty())
        return false;
    // Close-on-exec: programs we start must not keep our lock alive.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void FlockInstanceLock::release() {
    if (fd_ >= 0)
        close(fd_); // closing the file frees the lock
    fd_ = -1;
}

} // namespace zk
