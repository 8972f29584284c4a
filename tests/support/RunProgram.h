#pragma once
// Runs one of the built programs as a user would and reads what it prints.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace zk::testing {

struct ProgramRun {
    int exitCode;       // -1 when the program did not exit normally
    std::string output; // standard output and standard error
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// program: a name in the build's bin folder, such as "zkctl".
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args) {
    std::string command = shellQuote(std::string(ZK_BIN_DIR) + "/" + program);
    for (const std::string& arg : args)
        command += " " + shellQuote(arg);
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline ProgramRun zkctl(const std::vector<std::string>& args) { return runProgram("zkctl", args); }

} // namespace zk::testing
