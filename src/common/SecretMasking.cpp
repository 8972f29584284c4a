#include "common/SecretMasking.h"

#include <array>
#include <string_view>

namespace zk {
namespace {

struct SecretCarrier {
    std::string_view prefix; // keyword, ": " and whatever comes before the values
    int passwordIndex;       // 1-based position of the password among the values
};

constexpr std::array<SecretCarrier, 5> kCarriers{{
    {"FTPUPLOAD: ", 3},
    {"FTPDOWNLOAD: ", 3},
    {"FTPLOGIN: ", 3},
    {"POP: ", 3},
    {"OS: Login,", 2},
}};

// Masks the value at `index` of the comma-separated list that starts at
// `pos` and ends at `end`. Values before it are skipped the way the step
// reader splits them: a quoted value ends at its next quote. The password
// itself is masked up to the next quote-comma (else the last quote), so
// that a quote typed into the password does not leave its tail readable.
void maskValue(std::string& text, std::size_t pos, std::size_t end, int index) {
    for (int current = 1; current < index; ++current) {
        std::size_t stop = pos < end && text[pos] == '"' ? text.find('"', pos + 1) : pos;
        stop = text.find(',', stop == std::string::npos ? end : stop);
        if (stop == std::string::npos || stop >= end)
            return;
        pos = stop + 1;
    }
    if (pos >= end)
        return;
    std::size_t first = pos, last;
    if (text[pos] == '"') {
        first = pos + 1;
        last = text.find("\",", first);
        if (last == std::string::npos || last >= end) {
            last = text.rfind('"', end - 1);
            if (last == std::string::npos || last < first)
                last = end;
        }
    } else {
        last = text.find(',', pos);
        if (last == std::string::npos || last > end)
            last = end;
    }
    if (last > first)
        text.replace(first, last - first, kMaskedSecret);
}

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

std::string MaskSecrets(std::string text) {
    for (const auto& carrier : kCarriers) {
        std::size_t at = 0;
        while ((at = text.find(carrier.prefix, at)) != std::string::npos) {
            std::size_t values = at + carrier.prefix.size();
            // "XPOP: " is not a POP line: the keyword must start a word.
            if (at == 0 || !isUpper(text[at - 1])) {
                std::size_t end = text.find_first_of("\r\n", values);
                maskValue(text, values, end == std::string::npos ? text.size() : end,
                          carrier.passwordIndex);
            }
            at = values;
        }
    }
    return text;
}

} // namespace zk
