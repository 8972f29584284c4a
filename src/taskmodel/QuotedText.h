#pragma once
// A quoted text in which a doubled quote stands for one quote, as MESSAGE
// reads its text: "He said ""hi"", then left",1 holds the text
// He said "hi", then left and the rest 1. A text without doubled quotes
// reads as PopParameter reads it.

#include <optional>
#include <string>
#include <string_view>

namespace zk {

struct QuotedText {
    std::string value; // the quotes undoubled
    std::string rest;  // what follows the closing quote and its comma
};

// nullopt when text does not start with a quote or the quote is not closed.
std::optional<QuotedText> ReadQuotedText(std::string_view text);

} // namespace zk
