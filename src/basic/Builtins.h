#pragma once
// The table of built-in functions that scripts call by name. The compiler resolves names
// against it at compile time; the runtime library registers its functions here, and so can
// any host before a script is compiled.

#include "basic/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace basic {

class BasicVm;

// Arguments arrive in order, left-out optional arguments as Missing values.
using BuiltinFn = std::function<Value(BasicVm& vm, Value* args, int argc)>;

struct Builtin {
    std::string name;
    int minArgs = 0;
    int maxArgs = 0;                 // -1: any number
    VType returnType = VType::Empty; // Empty: returns a Variant
    BuiltinFn fn;
};

class BuiltinRegistry {
public:
    // A later registration of the same name replaces the earlier one.
    void add(std::string name, int minArgs, int maxArgs, VType returnType, BuiltinFn fn);
    int find(std::string_view lowerName) const;
    const Builtin& at(int index) const { return builtins_[index]; }
    size_t size() const { return builtins_.size(); }

    // A named constant of the library (vbCrLf, vbOKCancel...): scripts read it like a Public
    // Const and may declare their own of the same name, which then hides it.
    void addConstant(std::string name, Value value);
    const std::vector<std::pair<std::string, Value>>& constants() const { return constants_; }

private:
    std::vector<Builtin> builtins_;
    std::unordered_map<std::string, int> byName_;
    std::vector<std::pair<std::string, Value>> constants_; // lower-case names
};

// The conversion and core functions that belong to the language itself.
void registerCoreBuiltins(BuiltinRegistry& registry);

} // namespace basic
