/*
 * Opens the path with open() so that the 0600 mode and close-on-exec apply, then wraps the
 * descriptor in a stdio stream, closing the descriptor if wrapping fails.
 */
#include "common/PrivateFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace zk {

std::FILE* openPrivateFile(const std::string& path, bool truncate) {
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "a");
    if (!file)
        ::close(fd);
    return file;
}

} // namespace zk
