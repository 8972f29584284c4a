/*
 * Matches a name against a "*" and "?" pattern in one pass, remembering only the latest star and
 * how much of the name it has taken; a later mismatch lets that star take one more character and
 * retries.
 */
#include "taskmodel/Wildcard.h"

#include <cctype>

namespace zk {

bool matchesWildcard(std::string_view name, std::string_view pattern, bool ignoreCase) {
    auto same = [ignoreCase](char a, char b) {
        return ignoreCase ? std::tolower(static_cast<unsigned char>(a)) ==
                                std::tolower(static_cast<unsigned char>(b))
                          : a == b;
    };
    // Iterative match with backtracking to the last "*".
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Example: name "abcd" with pattern "a*d": 'b' and then 'c' fail against 'd', so the
            // star takes "b" and then "bc", and 'd' matches at n = 3.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the pattern match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace zk
