#pragma once
// Error numbers and texts of the language, the exception that carries a run-time error
// through the VM, and the report that reaches the host.

#include <stdexcept>
#include <string>
#include <vector>

namespace basic {

namespace err {
constexpr int ReturnWithoutGoSub = 3;
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int ArrayLocked = 10;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int OutOfStringSpace = 14;
constexpr int ResumeWithoutError = 20;
constexpr int OutOfStackSpace = 28;
constexpr int SubNotDefined = 35;
constexpr int ObjectNotSet = 91;
constexpr int ForNotInitialized = 92;
constexpr int InvalidUseOfNull = 94;
constexpr int ObjectRequired = 424;
constexpr int CantCreateObject = 429;
constexpr int FileOrClassNotFound = 432;
constexpr int RemoteServerUnavailable = 462;
constexpr int NoSuchMember = 438;
constexpr int ArgumentNotOptional = 449;
constexpr int WrongArgumentCount = 450;
constexpr int Stopped = 1000;
} // namespace err

// The standard text of an error number ("Application-defined or object-defined error" when
// the language has none).
std::string errorText(int number);

// Thrown by the VM and by built-in functions; the VM turns it into Err or a report.
struct RuntimeError : std::runtime_error {
    int number;
    std::string source;
    explicit RuntimeError(int n, std::string description = {}, std::string src = {})
        : std::runtime_error(description.empty() ? errorText(n) : description), number(n),
          source(std::move(src)) {}
};

[[noreturn]] inline void raise(int number) {
    throw RuntimeError(number);
}

struct SourcePos {
    int line = 0;
    int column = 0;
};

// Thrown by the lexer, parser and compiler; the first one ends the compilation.
struct CompileError : std::runtime_error {
    std::string file;
    SourcePos pos;
    CompileError(std::string f, SourcePos p, const std::string& text)
        : std::runtime_error(text), file(std::move(f)), pos(p) {}
};

struct StackEntry {
    std::string procedure;
    std::string file;
    int line = 0;
};

// What the host's error callback receives.
struct ErrorReport {
    enum class Kind { Compile, Runtime };
    Kind kind = Kind::Runtime;
    int number = 0; // 0 for compile errors
    std::string message;
    std::string file;
    int line = 0;
    int column = 0;
    std::vector<StackEntry> callStack; // innermost first; empty for compile errors

    // "file:line:col: Run-time error 'n': text" or "file:line:col: Compile error: text".
    std::string format() const;
};

} // namespace basic
