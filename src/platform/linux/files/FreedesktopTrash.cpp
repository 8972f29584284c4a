/*
 * Moves a path into a trash folder. moveToTrash() claims a free name by exclusively creating its
 * .trashinfo file in info/, writes the original path and deletion time into it, and then renames
 * the item into files/ under that same name, copying and removing it when the rename crosses file
 * systems. When a later step fails, the info file is deleted again, so no record is left without
 * its item.
 */
#include "platform/linux/files/FreedesktopTrash.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zk {
namespace {

namespace fs = std::filesystem;

// A set but empty XDG_DATA_HOME is treated as unset.
std::string defaultTrashFolder() {
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome)
        return std::string(dataHome) + "/Trash";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/Trash";
}

// Path= is a URL-style path: bytes outside the unreserved set are %-escaped.
std::string escapePath(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // Reading bytes as unsigned char keeps high bytes positive for isalnum and for the nibble
    // lookup. For example, a space (0x20) becomes "%20" and the byte 0xE9 becomes "%E9".
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-_.~", c))
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Local wall-clock time to the second, in the form YYYY-MM-DDThh:mm:ss, with no zone.
std::string deletionDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &local);
    return buffer;
}

// write() may take only part of the text, so the loop goes on from where it stopped. EINTR retries
// the write, and a zero or negative count otherwise fails.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

FreedesktopTrash::FreedesktopTrash(std::string trashFolder)
    : folder_(trashFolder.empty() ? defaultTrashFolder() : std::move(trashFolder)) {}

bool FreedesktopTrash::moveToTrash(const std::string& path, std::string& error) {
    std::error_code ec;
    // lexically_normal removes "." and ".." without touching the disk, so Path= records a clean
    // absolute path.
    const fs::path item = fs::absolute(path, ec).lexically_normal();
    // symlink_status counts a dangling symbolic link as existing, and such a link is trashed
    // itself rather than its target.
    if (ec || !fs::exists(fs::symlink_status(item, ec))) {
        error = "\"" + path + "\" does not exist";
        return false;
    }
    const fs::path files = fs::path(folder_) / "files";
    const fs::path info = fs::path(folder_) / "info";
    fs::create_directories(files, ec);
    fs::create_directories(info, ec);
    if (ec) {
        error = "cannot create the trash folder " + folder_ + ": " + ec.message();
        return false;
    }
    ::chmod(folder_.c_str(), 0700);

    // The info file is created first and exclusively: it claims the name.
    const std::string base = item.filename().string();
    std::string name;
    int fd = -1;
    // The names tried are base, base.2, base.3 and so on up to base.9999. With O_EXCL a taken name
    // fails with EEXIST and the next is tried, while any other errno stops at once.
    for (int n = 1; fd < 0 && n < 10'000; ++n) {
        name = n == 1 ? base : base + "." + std::to_string(n);
        fd = ::open((info / (name + ".trashinfo")).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0600);
        if (fd < 0 && errno != EEXIST) {
            error = "cannot write to the trash: " + std::string(std::strerror(errno));
            return false;
        }
    }
    if (fd < 0) {
        error = "the trash holds too many items named " + base;
        return false;
    }
    const std::string record = "[Trash Info]\nPath=" + escapePath(item.string()) +
                               "\nDeletionDate=" + deletionDate() + "\n";
    const bool written = writeAll(fd, record);
    ::close(fd);
    const fs::path infoFile = info / (name + ".trashinfo");
    if (!written) {
        fs::remove(infoFile, ec);
        error = "cannot write to the trash";
        return false;
    }

    const fs::path target = files / name;
    // A rename within one file system moves the whole tree in one step. Only EXDEV leads to the
    // copy: copy_symlinks keeps links as links, and recursive covers folders.
    fs::rename(item, target, ec);
    if (ec == std::errc::cross_device_link) {
        ec.clear();
        fs::copy(item, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (!ec)
            fs::remove_all(item, ec);
    }
    // On failure the info file is removed, so the claimed name is free again.
    if (ec) {
        error = "cannot move \"" + path + "\" to the trash: " + ec.message();
        std::error_code ignored;
        fs::remove(infoFile, ignored);
        return false;
    }
    return true;
}

} // namespace zk
