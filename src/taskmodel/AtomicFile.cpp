#include "taskmodel/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {

namespace {

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view contents,
                                               mode_t newFileMode) {
    mode_t mode = newFileMode;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        mode = old.st_mode & 07777;

    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return systemError("cannot create a temporary file beside " + path);
    auto abandon = [&](const std::string& why) {
        const std::string message = systemError(why);
        ::close(fd);
        ::unlink(temp.c_str());
        return message;
    };
    if (::fchmod(fd, mode) != 0)
        return abandon("cannot set the permissions of " + temp);
    if (!writeAll(fd, contents))
        return abandon("cannot write " + temp);
    if (::fsync(fd) != 0)
        return abandon("cannot flush " + temp);
    if (::close(fd) != 0) {
        const std::string message = systemError("cannot close " + temp);
        ::unlink(temp.c_str());
        return message;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string message = systemError("cannot replace " + path);
        ::unlink(temp.c_str());
        return message;
    }
    return std::nullopt;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(contents).str();
}

} // namespace zk
