/*
 * Connects parsing, compiling and running for a host. addModule parses modules one at a time.
 * compile builds one Program from all of them, plus the registered built-ins and host globals, and
 * then a VM over it. run calls a procedure on that VM. Each failure passes through report, which
 * keeps the last error and passes it on to the host's callback.
 */
#include "basic/Engine.h"

#include "basic/Ast.h"
#include "basic/Parser.h"
#include "basic/library/RuntimeLibrary.h"

namespace basic {

Engine::Engine() {
    registerCoreBuiltins(builtins_);
    registerObjectFunctions(builtins_);
    registerStringFunctions(builtins_);
    registerMathFunctions(builtins_);
    registerDateFunctions(builtins_);
    registerTextConstants(builtins_);
    registerFileFunctions(builtins_);
    registerFileSystemFunctions(builtins_);
    registerSystemFunctions(builtins_);
    registerDialogFunctions(builtins_);
    registerStringStatements(builtins_);
}

Engine::~Engine() {
    // The VM refers to the program: it goes first.
    vm_.reset();
    program_.reset();
}

void Engine::addGlobal(std::string name, Value value) {
    globals_.push_back(HostGlobal{std::move(name), std::move(value)});
}

void Engine::report(const ErrorReport& r) {
    lastError_ = r;
    if (onError_)
        onError_(r);
}

void Engine::reportCompileError(const CompileError& e) {
    ErrorReport r;
    r.kind = ErrorReport::Kind::Compile;
    r.message = e.what();
    r.file = e.file;
    r.line = e.pos.line;
    r.column = e.pos.column;
    report(r);
}

bool Engine::addModule(std::string file, std::string_view source) {
    try {
        modules_.push_back(parseModule(source, file));
        return true;
    } catch (const CompileError& e) {
        reportCompileError(e);
        return false;
    }
}

bool Engine::compile() {
    // The old VM is dropped before its program. Both stay empty if compilation fails, so run
    // returns false until a compile succeeds.
    vm_.reset();
    program_.reset();
    try {
        program_ = std::make_unique<Program>(compileProgram(modules_, builtins_, globals_));
    } catch (const CompileError& e) {
        reportCompileError(e);
        return false;
    }
    // services_ is passed by address, so a later setServices changes what this VM sees.
    vm_ = std::make_unique<BasicVm>(*program_, builtins_, &services_);
    return true;
}

bool Engine::run(std::string_view procedure, std::vector<Value> args, Value* result) {
    if (!vm_)
        return false;
    ErrorReport r;
    // The VM fills r only when the run fails, and report receives it then.
    if (vm_->run(procedure, r, std::move(args), result))
        return true;
    report(r);
    return false;
}

} // namespace basic
