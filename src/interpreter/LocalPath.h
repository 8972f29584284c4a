#pragma once
// Paths in step lines are plain text: a leading "~/" means the home folder,
// and a last component with "*" or "?" is a pattern over that folder.

#include <filesystem>
#include <string>
#include <vector>

namespace zk {

std::filesystem::path localPath(const std::string& text);

bool hasWildcards(const std::filesystem::path& path);

// "*" matches any run of characters, "?" any one; case is significant.
bool matchesWildcard(std::string_view name, std::string_view pattern);

// The entries that path names: itself when it has no wildcards and exists,
// otherwise the matching entries of its folder, sorted by name.
std::vector<std::filesystem::path> expandPattern(const std::filesystem::path& path);

} // namespace zk
