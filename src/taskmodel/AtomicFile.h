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

// Keeps the permissions of the file it replaces; a new file gets newFileMode.
// Returns the reason on failure.
std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view contents,
                                               mode_t newFileMode = 0600);

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

} // namespace zk
