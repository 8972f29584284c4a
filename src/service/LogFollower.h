#pragma once
// Follows a growing log file for the event-log viewer: each call returns the
// complete lines written since the last call. A file that was replaced or
// cut shorter is followed again from its start.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace zk {

class LogFollower {
public:
    // Opens path for reading at its start; isOpen tells whether that worked.
    explicit LogFollower(std::string path);

    bool isOpen() const { return open_; }
    // The complete lines (without their line feed) added since the last call.
    // restarted is set when the file was replaced or shortened, so that the
    // caller may drop what it showed before.
    std::vector<std::string> readNewLines(bool* restarted = nullptr);

private:
    bool reopen();

    std::string path_;
    std::ifstream file_;
    bool open_ = false;
    std::uintmax_t position_ = 0;
    std::uintmax_t fileId_ = 0; // the inode, to notice a replaced file
    std::string partial_;       // a line whose line feed has not been written yet
};

} // namespace zk
