/*
 * Turns step-line text into paths and expands a wildcard last component into the existing entries
 * it names; localPath is applied first, then expandPattern uses hasWildcards to choose between one
 * existing path and a sorted scan of its folder.
 */
#include "interpreter/LocalPath.h"

#include <algorithm>
#include <cstdlib>

namespace zk {

namespace fs = std::filesystem;

fs::path localPath(const std::string& text) {
    if (text == "~" || text.starts_with("~/")) {
        // Without HOME set the text stays literal; the clamped substr maps "~" to HOME itself and
        // "~/a" to HOME/a.
        if (const char* home = std::getenv("HOME"))
            return fs::path(home) / text.substr(std::min<std::size_t>(2, text.size()));
    }
    return fs::path(text);
}

bool hasWildcards(const fs::path& path) {
    return path.filename().string().find_first_of("*?") != std::string::npos;
}

std::vector<fs::path> expandPattern(const fs::path& path) {
    std::error_code ec;
    if (!hasWildcards(path))
        return fs::exists(fs::symlink_status(path, ec)) ? std::vector<fs::path>{path}
                                                        : std::vector<fs::path>{};
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string pattern = path.filename().string();
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (matchesWildcard(it->path().filename().string(), pattern))
            matches.push_back(path.has_parent_path() ? it->path() : it->path().filename());
    std::sort(matches.begin(), matches.end());
    return matches;
}

} // namespace zk
