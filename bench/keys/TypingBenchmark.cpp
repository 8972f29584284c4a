// Types a 10,000-character text into the recording client, once with the SEND step's
// sender and once with xdotool, and reports characters per second and the characters lost
// or changed (the edit distance between what was meant and what the client saw).

// clang-format off
#include <benchmark/benchmark.h>
// clang-format on

#include "interpreter/keys/ZKKeystrokeSender.h"
#include "platform/linux/x11/X11DesktopWindows.h"
#include "platform/linux/x11/X11Keyboard.h"
#include "platform/x11/X11TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace zk;

constexpr std::size_t textLength = 10000;

// A fixed seed gives the same text on every run, so both senders type identical input. On average
// one character in 50 comes from the non-ASCII pool.
std::u32string benchmarkText() {
    const std::u32string common =
        U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:!?'\"-_/()+*=<>@#$%&";
    const std::u32string rare = U"éüßäöñøå€½çÉÜ";
    std::mt19937 random(20261213);
    std::u32string text;
    while (text.size() < textLength) {
        const bool nonAscii = random() % 50 == 0; // about 2 %
        const auto& pool = nonAscii ? rare : common;
        text += pool[random() % pool.size()];
    }
    return text;
}

// Encodes one, two or three bytes per character, so it covers code points below 0x10000, which is
// all the text holds. For example, é (0xE9) becomes 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
std::string utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The same text in the keystroke notation: its special characters in braces.
std::string notation(const std::u32string& text) {
    std::u32string out;
    for (char32_t c : text) {
        // Each of these characters is wrapped alone, so "(" becomes "{(}". The common pool holds
        // several of them: ( ) + %.
        if (std::u32string_view(U"+^%~(){}").find(c) != std::u32string_view::npos)
            out += U"{" + std::u32string(1, c) + U"}";
        else
            out += c;
    }
    return utf8(out);
}

// Levenshtein distance using a single row. Before an entry is overwritten, diagonal holds the
// previous row's value one column to the left. Example: "abc" against "abd" gives 1, and against
// the empty string gives 3.
std::size_t editDistance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The lead byte gives the count of continuation bytes, and the mask strips its prefix bits. For
// 0xC3 0xA9: extra is 1, c starts at 0x03, then (0x03 << 6) | 0x29 = 0xE9. A sequence cut off at
// the end yields what was read.
std::u32string decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += extra + 1;
    }
    return out;
}

// Runs type() with the recorder focused; reports the rate and the damage.
template <typename Typing> void typeIntoRecorder(benchmark::State& state, Typing type) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display: run under scripts/test-env");
        return;
    }
    const std::u32string text = benchmarkText();
    for (auto _ : state) {
        // A fresh recorder window each iteration, brought to the front before typing, so every key
        // goes to it.
        KeyRecorder recorder("Zentrik typing benchmark");
        X11DesktopWindows windows({}, std::chrono::seconds(10));
        if (!recorder.started() || !windows.bringToForeground(recorder.window())) {
            state.SkipWithError("the recording client did not come up");
            return;
        }
        // The clock runs until collect() returns, so delivery to the client counts in the rate;
        // collect waits five minutes at most.
        const auto start = std::chrono::steady_clock::now();
        type(text);
        const std::u32string seen =
            decode(KeyRecorder::render(recorder.collect(std::chrono::minutes(5))));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // Needed because the benchmarks use manual time.
        state.SetIterationTime(elapsed.count());
        state.counters["chars_per_second"] = static_cast<double>(text.size()) / elapsed.count();
        state.counters["lost_or_changed"] = static_cast<double>(editDistance(text, seen));
    }
}

void BM_SendStep(benchmark::State& state) {
    // Outlives the measurement: its spare keys are given back some seconds after typing.
    X11Keyboard keyboard;
    typeIntoRecorder(state, [&keyboard](const std::u32string& text) {
        // The parser returns the text before the first comma with its quotes removed and keeps the
        // remainder. For "0,\"0\",abc" the first call gives 0 and the second gives 0, leaving abc.
        // Without a comma, find gives npos and npos + 1 wraps to 0, so rest keeps its whole text.
        ZKKeystrokeSender sender(keyboard, [](std::string& rest) {
            // The two leading values, as the step line's PopParameter takes them off.
            const auto comma = rest.find(',');
            std::string value = rest.substr(0, comma);
            rest = rest.substr(comma + 1);
            if (value.size() >= 2 && value.front() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        });
        // The two leading values are followed by the text in keystroke notation.
        sender.RunSendStep("0,\"0\"," + notation(text), "Benchmark", nullptr);
    });
}

void BM_XdotoolType(benchmark::State& state) {
    typeIntoRecorder(state, [](const std::u32string& text) {
        // Zero delay between keys. The "--" stops a text that starts with a dash from being read
        // as an option.
        ChildProcess xdotool({"xdotool", "type", "--delay", "0", "--", utf8(text)});
        xdotool.wait(std::chrono::minutes(5));
    });
}

} // namespace

// Each sender types the text once. The time is the one set by typeIntoRecorder.
BENCHMARK(BM_SendStep)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XdotoolType)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
