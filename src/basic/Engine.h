#pragma once
// The engine as hosts use it: add modules (the script, shared hidden code), compile them into
// one program, run a procedure. Every compile error and every unhandled run-time error goes
// to one callback with its kind, place and call stack.

#include "basic/Builtins.h"
#include "basic/Compiler.h"
#include "basic/Errors.h"
#include "basic/Program.h"
#include "basic/RuntimeServices.h"
#include "basic/Vm.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace basic {

struct Module;

class Engine {
public:
    Engine();
    ~Engine();

    // Built-ins and globals must be in place before compile().
    BuiltinRegistry& builtins() { return builtins_; }
    void addGlobal(std::string name, Value value);
    // What the runtime library reaches outside the engine; must outlive the runs.
    void setServices(RuntimeServices services) { services_ = std::move(services); }
    const RuntimeServices& services() const { return services_; }
    void setErrorCallback(std::function<void(const ErrorReport&)> callback) {
        onError_ = std::move(callback);
    }

    // Parses one module; false (and the callback) on a syntax error.
    bool addModule(std::string file, std::string_view source);
    // Compiles all modules added so far into a fresh program and VM.
    bool compile();
    // Runs a procedure of the compiled program (by default Sub Main).
    bool run(std::string_view procedure = "Main", std::vector<Value> args = {},
             Value* result = nullptr);

    // For the debugger: the program again, plus `snippet` compiled in the scope of function
    // `scopeFunction` (see compileInScope). Throws CompileError.
    Program compileInScope(int scopeFunction, ProcDecl& snippet) {
        return basic::compileInScope(modules_, builtins_, globals_, scopeFunction, snippet);
    }

    const Program* program() const { return program_.get(); }
    BasicVm* vm() { return vm_.get(); }
    const ErrorReport& lastError() const { return lastError_; }

private:
    BuiltinRegistry builtins_;
    std::vector<HostGlobal> globals_;
    RuntimeServices services_;
    std::vector<Module> modules_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<BasicVm> vm_;
    std::function<void(const ErrorReport&)> onError_;
    ErrorReport lastError_;

    void report(const ErrorReport& r);
    void reportCompileError(const CompileError& e);
};

} // namespace basic
