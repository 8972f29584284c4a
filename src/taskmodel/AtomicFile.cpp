/*
 * Replaces a file whole: it writes a uniquely named temporary file beside the target, sets its
 * mode, writes and flushes it, then renames it over the target. Readers therefore see either the
 * old contents or the new ones. Symbolic links are resolved first, so the file they point to is
 * replaced and the link stays. Each writer holds an exclusive lock on its temporary file. After
 * each successful replace, temporaries of the same target that are unlocked and older than the
 * cutoff are deleted. fileMode and readWholeFile are small wrappers around stat and a binary
 * stream read.
 */
#include "taskmodel/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {

namespace {

namespace fs = std::filesystem;

// A writer's temporary file is ".<name>.part-XXXXXX" beside the file. The
// writer holds an exclusive flock on it until its rename; one that nobody
// holds and that has not changed for a while belongs to a writer that died.
constexpr std::string_view kPartMarker = ".part-";
constexpr auto kAbandonedAfter = std::chrono::seconds(10);

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Loops because write may take fewer bytes than offered: a 10-byte write that returns 4 drops
// those 4 and retries with 6. An EINTR retries; any other error returns false with errno left for
// systemError.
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

// The file that path stands for: links are followed, also to a target that
// does not exist yet.
fs::path resolveLinks(const std::string& path) {
    std::error_code ec;
    // A path that is not a link, or whose status cannot be read, comes back unchanged.
    // weakly_canonical resolves the whole link chain even when the final target is missing; if
    // that fails, the plain path is used.
    if (!fs::is_symlink(fs::symlink_status(path, ec)))
        return path;
    const fs::path target = fs::weakly_canonical(path, ec);
    return ec ? fs::path(path) : target;
}

// For "tasks.txt" this gives ".tasks.txt.part-". mkostemp appends six characters to it, which is
// why removeAbandonedParts accepts only names exactly six longer than the prefix.
std::string partPrefix(const fs::path& target) {
    return "." + target.filename().string() + std::string(kPartMarker);
}

void removeAbandonedParts(const fs::path& target) {
    const std::string prefix = partPrefix(target);
    const auto cutoff = fs::file_time_type::clock::now() - kAbandonedAfter;
    std::error_code ec;
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Skips other names, anything that is not a regular file, files written within the last
        // ten seconds, and any entry whose checks set ec.
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix) ||
            !entry.is_regular_file(ec) || entry.last_write_time(ec) > cutoff || ec)
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // The non-blocking lock succeeds only when no live writer holds its temporary, so only a
        // dead writer's file is unlinked; O_NOFOLLOW keeps a link named like a part from being
        // opened.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(entry.path().c_str());
        ::close(fd);
    }
}

} // namespace

std::optional<mode_t> fileMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // stat follows links; the mask keeps the permission bits plus setuid, setgid and sticky.
    return st.st_mode & 07777;
}

std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view contents,
                                               const AtomicWrite& how) {
    const fs::path target = resolveLinks(path);
    const std::optional<mode_t> old = fileMode(target);
    // An existing 0644 file with keepModeBits 0700 gets 0600; a target that does not exist yet
    // gets newFileMode.
    const mode_t mode = old ? *old & how.keepModeBits : how.newFileMode;

    std::string temp = (target.parent_path() / (partPrefix(target) + "XXXXXX")).string();
    // mkostemp fills in the XXXXXX in place, hence the mutable string; the temporary sits in the
    // target's own folder, so the rename stays on one file system.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return systemError("cannot create a temporary file beside " + target.string());
    ::flock(fd, LOCK_EX); // a fresh file: taken at once, and marks the writer as alive
    // The message is built first, so errno from the failed call is read before unlink and close
    // can change it.
    auto abandon = [&](const std::string& why) {
        const std::string message = systemError(why);
        ::unlink(temp.c_str());
        ::close(fd);
        return message;
    };
    if (::fchmod(fd, mode) != 0)
        return abandon("cannot set the permissions of " + temp);
    if (!writeAll(fd, contents))
        return abandon("cannot write " + temp);
    // Flushing before the rename means the name never points at data still unwritten.
    if (::fsync(fd) != 0)
        return abandon("cannot flush " + temp);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return abandon("cannot replace " + target.string());
    if (::close(fd) != 0)
        return systemError("cannot close " + target.string());
    // Cleanup runs only after a successful replace, and its errors are ignored.
    removeAbandonedParts(target);
    return std::nullopt;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream contents;
    // Only a hard read error (badbit) counts as failure here.
    contents << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(contents).str();
}

} // namespace zk
