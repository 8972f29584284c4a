/*
 * Splits the macro into lines and fills a LauncherMacro from keywords in its first line. Arguments
 * are cut at fixed positions of that line, and PLAYSTEPS takes the rest of the macro as its step
 * lines.
 */
#include "service/LauncherMacro.h"

namespace zk {
namespace {

// A final line feed adds no empty line, and a trailing CR is dropped: "a\r\n\nb\n" gives "a", "",
// "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The text from a 1-based position to the end; empty past the end.
std::string from(const std::string& text, std::size_t position) {
    // Position 0 wraps to the largest size_t and so yields empty text.
    return position - 1 < text.size() ? text.substr(position - 1) : std::string();
}

} // namespace

LauncherMacro parseLauncherMacro(const std::string& macro) {
    const std::vector<std::string> lines = splitLines(macro);
    const std::string first = lines.empty() ? std::string() : lines.front();
    auto has = [&](const char* keyword) { return first.find(keyword) != std::string::npos; };

    LauncherMacro reactions;
    if (has("LAUNCH: "))
        reactions.launch = from(first, 9);
    reactions.update = has("UPDATE");
    if (has("KILL: "))
        reactions.kill = from(first, 7);
    reactions.startProcessing = has("STARTPROCESSING");
    reactions.stopProcessing = has("STOPPROCESSING");
    reactions.killZentrik = has("KILLZENTRIK");
    if (has("PLAYSTEPS: ")) {
        // The whole macro, each line ended by CR LF, from position 12.
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        // With first line "PLAYSTEPS: a" and second line "b", text is "PLAYSTEPS: a\r\nb\r\n", and
        // from position 12 the steps are "a" and "b".
        reactions.playSteps = splitLines(from(text, 12));
    }
    return reactions;
}

} // namespace zk
