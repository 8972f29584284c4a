#pragma once
// The one table of step commands: keyword, parameters in the order written,
// how the handler reads the parameter text, and the step builder's caption.
// The interpreter, the step builder and the automation objects share it.

#include <span>
#include <string_view>

namespace zk {

enum class ParameterKind {
    Quoted, // a text value in double quotes
    Bare,   // a number or flag written as it is
};

enum class ReadMode {
    Pop,           // one PopParameter per parameter, in order
    Whole,         // the whole parameter text
    Strip,         // the whole parameter text without its first and last character
    Own,           // rules of the command's own
    NotDispatched, // never run (remarks)
    None,          // a fixed text that no reader uses
};

struct ParameterInfo {
    std::string_view name;
    ParameterKind kind;
};

struct CommandInfo {
    std::string_view keyword;
    std::span<const ParameterInfo> parameters;
    ReadMode read;
    // The builder offers OS under four captions and ENDLOOP shares "Loop"
    // with BEGINLOOP; every other command has one caption.
    std::span<const std::string_view> captions;
};

// Every command, in the order the builder lists them.
std::span<const CommandInfo> commandCatalogue();

// The command with exactly this keyword (case included), or nullptr.
const CommandInfo* findCommand(std::string_view keyword);

} // namespace zk
