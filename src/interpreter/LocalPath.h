#pragma once
// Paths in step lines are plain text: a leading "~/" means the home folder,
// and a last component with "*" or "?" is a pattern over that folder.

#include <filesystem>
#include <string>
#include <vector>

namespace zk {

std::filesystem::path LocalPath(const std::string& text);

bool HasWildcards(const std::filesystem::path& path);

// "*" matches any run of characters, "?" any one; case is significant.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

// The entries that path names: itself when it has no wildcards and exists,
// otherwise the matching entries of its folder, sorted by name.
std::vector<std::filesystem::path> ExpandPattern(const std::filesystem::path& path);

} // namespace zk
