/*
 * Keeps status lines in a deque: add drops the front once kMaxLines is reached, and text joins the
 * lines with line feeds.
 */
#include "settings/MessageStore.h"

namespace zk::settings {

void MessageStore::add(std::string line) {
    if (lines_.size() >= kMaxLines)
        lines_.pop_front();
    lines_.push_back(std::move(line));
}

std::string MessageStore::text() const {
    std::string all;
    for (const std::string& line : lines_)
        all += line + '\n';
    return all;
}

} // namespace zk::settings
