#include "interpreter/LocalPath.h"

#include <algorithm>
#include <cstdlib>

namespace zk {

namespace fs = std::filesystem;

fs::path localPath(const std::string& text) {
    if (text == "~" || text.starts_with("~/")) {
        if (const char* home = std::getenv("HOME"))
            return fs::path(home) / text.substr(std::min<std::size_t>(2, text.size()));
    }
    return fs::path(text);
}

bool hasWildcards(const fs::path& path) {
    return path.filename().string().find_first_of("*?") != std::string::npos;
}

bool matchesWildcard(std::string_view name, std::string_view pattern) {
    // Iterative match with backtracking to the last "*".
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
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
