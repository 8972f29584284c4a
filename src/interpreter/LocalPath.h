#pragma once
// Paths in step lines are plain text: a leading "~/" means the home folder,
// and a last component with "*" or "?" is a pattern over that folder.

#include "taskmodel/Wildcard.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zk {

std::filesystem::path localPath(const std::string& text);

bool hasWildcards(const std::filesystem::path& path);

// The entries that path names: itself when it has no wildcards and exists,
// otherwise the matching entries of its folder, sorted by name.
std::vector<std::filesystem::path> expandPattern(const std::filesystem::path& path);

} // namespace zk
