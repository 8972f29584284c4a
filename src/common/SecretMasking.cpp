#include "common/SecretMasking.h"

#include "taskmodel/PasswordSteps.h"

#include <string_view>

namespace zk {
namespace {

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
    for (const PasswordCarrier& carrier : passwordCarriers()) {
        for (std::size_t at = 0; (at = text.find(carrier.keyword, at)) != std::string::npos; ++at) {
            // The step reader takes the keyword up to the colon and skips one
            // separator after it, whatever it is (a blank, a tab).
            const std::size_t colon = at + carrier.keyword.size();
            const std::size_t values = colon + 2 + carrier.valuesPrefix.size();
            // "XPOP: " is not a POP line: the keyword must start a word.
            if ((at > 0 && isUpper(text[at - 1])) || colon + 1 >= text.size() ||
                text[colon] != ':' || text[colon + 1] == '\r' || text[colon + 1] == '\n' ||
                text.compare(colon + 2, carrier.valuesPrefix.size(), carrier.valuesPrefix) != 0)
                continue;
            const std::size_t end = text.find_first_of("\r\n", values);
            maskValue(text, values, end == std::string::npos ? text.size() : end,
                      carrier.passwordIndex);
        }
    }
    return text;
}

} // namespace zk
