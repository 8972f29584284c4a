#pragma once
// Files that other programs read are replaced whole: the new contents go to
// a temporary file in the same folder, which is flushed to disk and renamed
// over the old file. A crash at any moment leaves the old or the new file,
// never a half-written one.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zk {

struct AtomicWrite {
    mode_t newFileMode = 0600; // the mode of a file that does not exist yet
    // The bits of the old file's mode that the new file keeps: 0700 makes a
    // file private (owner only) however it was shared before.
    mode_t keepModeBits = 07777;
};

// Replaces path with contents. A path that is a symbolic link is written
// through the link: the file it points to is replaced and the link stays.
// The temporary files of writers that died before their rename are removed.
// Returns the reason on failure.
std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view contents,
                                               const AtomicWrite& how = {});

// The mode bits (07777) of the file that path names, following links;
// nullopt when it does not exist.
std::optional<mode_t> fileMode(const std::string& path);

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

} // namespace zk
