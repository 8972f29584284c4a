/*
 * Keeps an open stream, the byte offset read so far and the file's inode. Each readNewLines stats
 * the path and reopens from the start when the inode changed or the size fell below that offset.
 * It then reads the new bytes and hands back only lines completed by a line feed, holding the rest
 * in partial_.
 */
#include "service/LogFollower.h"

#include <sys/stat.h>

namespace zk {
namespace {

bool statFile(const std::string& path, std::uintmax_t& size, std::uintmax_t& id) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    size = static_cast<std::uintmax_t>(info.st_size);
    id = static_cast<std::uintmax_t>(info.st_ino);
    return true;
}

} // namespace

LogFollower::LogFollower(std::string path) : path_(std::move(path)) {
    open_ = reopen();
}

bool LogFollower::reopen() {
    file_.close();
    file_.clear();
    file_.open(path_, std::ios::binary);
    position_ = 0;
    partial_.clear();
    std::uintmax_t size = 0;
    if (!file_.is_open() || !statFile(path_, size, fileId_))
        return false;
    return true;
}

std::vector<std::string> LogFollower::readNewLines(bool* restarted) {
    std::vector<std::string> lines;
    if (restarted)
        *restarted = false;
    if (!open_)
        return lines;
    std::uintmax_t size = 0, id = 0;
    if (!statFile(path_, size, id))
        return lines;
    // A new inode means the file was replaced; a size below position_ means it was cut, so reading
    // restarts at offset 0.
    if (id != fileId_ || size < position_) {
        if (!reopen())
            return lines;
        if (restarted)
            *restarted = true;
    }
    if (size == position_)
        return lines;
    std::string chunk(static_cast<std::size_t>(size - position_), '\0');
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(position_));
    file_.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // gcount trims the chunk when fewer bytes were read than stat reported, so position_ counts
    // only bytes actually read.
    chunk.resize(static_cast<std::size_t>(file_.gcount()));
    position_ += chunk.size();
    partial_ += chunk;
    std::size_t start = 0;
    for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(partial_.substr(start, end - start));
    // Example: partial_ "ab\ncd" yields "ab" and keeps "cd" for the next call; a CR before the
    // line feed stays in the line.
    partial_.erase(0, start);
    return lines;
}

} // namespace zk
