#pragma once
// The compiled form of a script: procedures with their bytecode, the global table and the
// constants. Produced by the compiler, run by the VM, printed by the disassembler.

#include "basic/Errors.h"
#include "basic/Value.h"

#include <string>
#include <utility>
#include <vector>

namespace basic {

struct ParamInfo {
    std::string name;
    VType type = VType::Empty;
    bool byVal = false;
    bool optional = false;
    bool paramArray = false;
    bool isArray = false;
    int record = -1;
};

struct Function {
    std::string name; // as written
    std::string file;
    bool isFunction = false;
    bool isPublic = true;
    VType returnType = VType::Empty;
    int resultSlot = -1;
    std::vector<ParamInfo> params;
    std::vector<Value> localInit;        // initial values of the slots after the parameters
    std::vector<std::string> localNames; // every slot, for messages and the debugger
    std::vector<int32_t> code;
    std::vector<SourcePos> positions; // one per code word
    std::vector<uint32_t> statements; // offsets of statement starts, ascending
    // Numeric line labels (for Erl): code offset and number, ascending.
    std::vector<std::pair<uint32_t, int32_t>> lineNumbers;
    int maxStack = 0;                 // locals plus the deepest expression
    bool compareText = false; // Option Compare Text in its module: the library's default compare
    SourcePos pos;

    int numSlots() const { return int(params.size() + localInit.size()); }
};

struct RecordType {
    std::string name;
    std::vector<std::string> fieldNames; // lower case
    std::vector<VType> fieldTypes;
    std::vector<int> fieldRecords; // nested record type or -1
    std::vector<bool> fieldIsArray;
};

struct Program {
    std::vector<Function> functions;
    std::vector<Value> constants;
    std::vector<std::string> globalNames;
    std::vector<Value> globalInit;
    std::vector<RecordType> records;
    int initFunction = -1; // sets up module-level arrays and records before Main
};

} // namespace basic
