#pragma once
// The words of the language: the reserved words that never name a variable or procedure
// (the parser refuses them as names), and the wider set that editors show as keywords
// (statement words and type names too). One table, so the editor and the parser agree.

#include <span>
#include <string_view>

namespace basic {

struct KeywordInfo {
    std::string_view word; // as written in scripts: "ElseIf"
    bool reserved;         // can never be a name
};

std::span<const KeywordInfo> keywords();

// `lower` in lower case.
bool isReservedWord(std::string_view lower);
bool isKeyword(std::string_view lower);

} // namespace basic
