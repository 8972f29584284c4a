#pragma once
// The recent status messages: one line each, oldest first, at most 51 — a
// line beyond that pushes the oldest out. They live only in memory.

#include <deque>
#include <string>

namespace zk::settings {

class MessageStore {
public:
    static constexpr std::size_t kMaxLines = 51;

    void add(std::string line);
    void clear() { lines_.clear(); }
    const std::deque<std::string>& lines() const { return lines_; }
    // The lines as plain text, each ended by a line feed; empty for no lines.
    std::string text() const;

private:
    std::deque<std::string> lines_;
};

} // namespace zk::settings
