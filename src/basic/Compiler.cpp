/*
 * Compiles parsed modules into one Program of stack bytecode. compileAll runs fixed passes: record
 * types, library constants and host globals, module variables and constants, procedure signatures,
 * the module initialisation function, then every procedure body, so each body sees every
 * declaration of every module. Per-procedure state (locals, labels, loops, With slots, stack
 * depth) is reset in compileProc, and every instruction goes through emitOp, which tracks stack
 * depth for maxStack and fuses typed Long sequences since the last jump target. Errors throw
 * CompileError with the module's file and position.
 */
#include "basic/Compiler.h"

#include "basic/Arrays.h"
#include "basic/Convert.h"
#include "basic/Opcodes.h"

#include <algorithm>
#include <cstdarg>
#include <unordered_map>

namespace basic {

namespace {

// A static type. An array keeps its element type in `base` with isArray set; a Variant is an Empty
// base that is not an array, while an Empty base with isArray is a Variant array. `record` indexes
// prog_.records when base is Record, else -1.
struct TypeDesc {
    VType base = VType::Empty; // Empty: Variant
    int record = -1;
    bool isArray = false;

    bool isVariant() const { return base == VType::Empty && !isArray; }
    bool operator==(const TypeDesc& o) const {
        return base == o.base && record == o.record && isArray == o.isArray;
    }
    bool isNumeric() const {
        return !isArray &&
               (base == VType::Integer || base == VType::Long || base == VType::Single ||
                base == VType::Double || base == VType::Currency);
    }
    bool isLongLike() const { return !isArray && (base == VType::Integer || base == VType::Long); }
    // Scalar of a known type whose values carry exactly that tag.
    bool isTypedScalar() const { return !isArray && base != VType::Empty && base != VType::Record; }
};

TypeDesc scalar(VType t) {
    return TypeDesc{t, -1, false};
}

// The type-declaration character of a name: name$ is String, n% Integer; no character, or any
// other, means Variant.
VType suffixType(char s) {
    switch (s) {
    case '%':
        return VType::Integer;
    case '&':
        return VType::Long;
    case '!':
        return VType::Single;
    case '#':
        return VType::Double;
    case '@':
        return VType::Currency;
    case '$':
        return VType::String;
    default:
        return VType::Empty;
    }
}

// One entry per declaration of a name. Library constants and host globals have module -1 and are
// public. `slot` indexes the program's globals; constants have no slot and carry constValue
// instead.
struct GlobalSym {
    int module = 0;
    bool isPublic = false;
    bool isConst = false;
    TypeDesc type;
    int slot = -1;
    Value constValue;
};

// `function` indexes prog_.functions; `decl` points into modules_, so the module vectors must not
// be resized while compiling.
struct ProcSym {
    int function = -1;
    int module = 0;
    bool isPublic = true;
    ProcDecl* decl = nullptr;
};

// Slot is a frame slot; RefParam a ByRef parameter reached through LOAD_REF and STORE_REF; Global
// a Static local stored in a global slot; Const a folded value with no storage.
struct LocalSym {
    enum class Kind { Slot, RefParam, Global, Const } kind = Kind::Slot;
    int slot = -1; // local slot or global slot for statics
    TypeDesc type;
    Value constValue;
};

// isFor tells For and For Each apart from Do; `exits` holds the operand offsets of Exit jumps,
// patched to the loop's end when it closes.
struct Loop {
    bool isFor;
    std::vector<size_t> exits;
};

// Single use: run and runInScope move prog_ out, so a second call would start from an emptied
// program.
class Compiler {
public:
    Compiler(std::vector<Module>& modules, const BuiltinRegistry& builtins,
             const std::vector<HostGlobal>& hostGlobals)
        : modules_(modules), builtins_(builtins), hostGlobals_(hostGlobals) {}

    Program run() {
        compileAll();
        return std::move(prog_);
    }

    // The program again, plus `snippet` compiled as the last function with the names of
    // function `scope`: its locals become ByRef parameters in slot order, so the snippet
    // reads and writes the variables of a running frame of that procedure.
    Program runInScope(int scope, ProcDecl& snippet) {
        // Set before compileAll, so compileProc copies the locals of that function when it reaches
        // it.
        scope_ = scope;
        compileAll();
        compileSnippet(snippet);
        return std::move(prog_);
    }

private:
    // The order matters: typeFromRef needs every record name, host entries must exist before
    // module declarations can hide them, procedures must be declared before any body calls them,
    // and the init function must exist before declareLocals appends Static storage to it.
    void compileAll() {
        declareTypes();
        declareHostGlobals();
        declareModuleVars();
        declareProcs();
        compileInit();
        for (size_t m = 0; m < modules_.size(); ++m) {
            module_ = int(m);
            for (ProcDecl& p : modules_[m].procs)
                compileProc(p);
        }
    }

    std::vector<Module>& modules_;
    const BuiltinRegistry& builtins_;
    const std::vector<HostGlobal>& hostGlobals_;
    Program prog_;
    // Lower-case name to every declaration of it, across modules and the host; findGlobal picks
    // among them.
    std::unordered_map<std::string, std::vector<GlobalSym>> globals_;
    std::unordered_map<std::string, std::vector<ProcSym>> procs_;
    std::unordered_map<std::string, int> recordByName_;
    // The module being compiled; name lookups prefer its declarations.
    int module_ = 0;

    // Per procedure.
    Function* fn_ = nullptr;
    ProcDecl* proc_ = nullptr;
    std::unordered_map<std::string, LocalSym> locals_;
    // depth_ is the simulated operand-stack depth at the current instruction, and maxDepth_ its
    // peak, which sizes the frame.
    int depth_ = 0;
    int maxDepth_ = 0;
    SourcePos pos_;
    std::vector<Loop> loops_;
    // Label name to code offset; labelRefs_ collects jump operands that name labels and is
    // resolved after the whole body, so forward GoTos work.
    std::unordered_map<std::string, size_t> labels_;
    struct LabelRef {
        size_t at;
        std::string label;
        SourcePos pos;
    };
    std::vector<LabelRef> labelRefs_;
    // The hidden slot and static type of each open With, innermost last; ".name" reads the last
    // one.
    std::vector<std::pair<int, TypeDesc>> withStack_;
    int forDepth_ = 0;

    // Compiling in a procedure's scope (the debugger): the names seen there.
    int scope_ = -1;
    // When compiling in scope: the module and the locals of the scope function, captured as
    // compileProc passes it.
    int scopeModule_ = 0;
    std::unordered_map<std::string, LocalSym> scopeLocals_;

    const Module& mod() const { return modules_[module_]; }
    const std::string& file() const { return modules_[module_].file; }
    // Never returns: a CompileError carries the current module's file.
    [[noreturn]] void fail(SourcePos p, const std::string& msg) {
        throw CompileError(file(), p, msg);
    }

    // ---- emission ----

    size_t here() const { return fn_->code.size(); }
    // The current offset as a jump target: instructions before it can no longer be fused
    // with those after it.
    size_t target() {
        // Clearing recent_ makes the instructions before this offset invisible to fuse, since a
        // jump landing here must find every instruction intact.
        recent_.clear();
        return here();
    }
    // Code and positions grow together, one position per word, so both can be cut back to the same
    // offset.
    void word(int32_t w) {
        fn_->code.push_back(w);
        fn_->positions.push_back(pos_);
    }
    void adjust(int n) {
        depth_ += n;
        if (depth_ > maxDepth_)
            maxDepth_ = depth_;
    }
    // Every instruction goes through emitOp, whatever its operand count.
    size_t emit(Op op) { return emitOp(op, {}); }
    size_t emit(Op op, int32_t a) { return emitOp(op, {a}); }
    size_t emit(Op op, int32_t a, int32_t b) { return emitOp(op, {a, b}); }
    size_t emit(Op op, int32_t a, int32_t b, int32_t c, int32_t d) {
        return emitOp(op, {a, b, c, d});
    }

    struct Emitted {
        size_t at;
        Op op;
    };
    std::vector<Emitted> recent_; // instructions since the last jump target

    size_t emitOp(Op op, std::initializer_list<int32_t> operands) {
        // When fuse succeeds it has already emitted the replacement through emitOp and returns its
        // offset.
        if (size_t at; fuse(op, operands, at))
            return at;
        size_t at = here();
        word(int32_t(op));
        for (int32_t w : operands)
            word(w);
        // VAR marks an opcode whose effect depends on its operands; callers then call adjust
        // themselves, as after NEW_ARRAY, REDIM, CALL or MEMBER_GET.
        int eff = opInfo(op).stackEffect;
        if (eff != VAR)
            adjust(eff);
        recent_.push_back({at, op});
        return at;
    }

    // The i-th instruction back (1: the last one), or null.
    const Emitted* back(size_t i) const {
        // Only instructions since the last jump target are visible, so fusing never reaches across
        // a label or loop top.
        return recent_.size() >= i ? &recent_[recent_.size() - i] : nullptr;
    }
    // Operand k is the word k+1 after the opcode.
    int32_t operandOf(const Emitted& e, int k) const { return fn_->code[e.at + 1 + size_t(k)]; }
    bool isLongConst(const Emitted* e) const {
        return e && (e->op == Op::PUSH_INT || e->op == Op::PUSH_LONG);
    }
    // Removes the last `n` instructions (their stack effect is undone by the caller's
    // replacement, which is emitted with its own effect).
    void dropLast(size_t n) {
        // Each dropped instruction's stack effect is undone and the code is cut at its opcode,
        // which removes its operands too.
        for (size_t k = 0; k < n; ++k) {
            const Emitted& e = recent_.back();
            int eff = opInfo(e.op).stackEffect;
            if (eff != VAR)
                depth_ -= eff;
            fn_->code.resize(e.at);
            fn_->positions.resize(e.at);
            recent_.pop_back();
        }
    }

    // Superinstructions for the common shapes of typed Long code: operands that are locals
    // or constants, and a comparison followed by a conditional jump.
    bool fuse(Op op, std::initializer_list<int32_t> operands, size_t& at) {
        // Drops the last n instructions and emits one superinstruction in their place.
        auto replace = [&](size_t n, Op with, std::initializer_list<int32_t> ops) {
            dropLast(n);
            at = emitOp(with, ops);
            return true;
        };
        const Emitted* b = back(1);
        const Emitted* a = back(2);
        switch (op) {
        case Op::ADD_L:
        case Op::SUB_L:
        case Op::MUL_L:
        case Op::MOD_L: {
            static const Op lk[] = {Op::ADD_LK, Op::SUB_LK, Op::MUL_LK, Op::MOD_LK};
            static const Op ll[] = {Op::ADD_LL, Op::SUB_LL, Op::MUL_LL, Op::Count};
            static const Op k[] = {Op::ADD_K, Op::SUB_K, Op::MUL_K, Op::MOD_K};
            int idx = op == Op::ADD_L ? 0 : op == Op::SUB_L ? 1 : op == Op::MUL_L ? 2 : 3;
            // i + 1 with i a local: LOAD_LOCAL i, PUSH_INT 1, ADD_L becomes ADD_LK i, 1. Two
            // locals become ADD_LL, SUB_LL or MUL_LL; Mod has no two-local form (the Count entry),
            // so a Mod b falls to the checks below. A constant after any other expression becomes
            // ADD_K and its kin.
            if (isLongConst(b) && a && a->op == Op::LOAD_LOCAL)
                return replace(2, lk[idx], {operandOf(*a, 0), operandOf(*b, 0)});
            if (b && a && b->op == Op::LOAD_LOCAL && a->op == Op::LOAD_LOCAL &&
                ll[idx] != Op::Count)
                return replace(2, ll[idx], {operandOf(*a, 0), operandOf(*b, 0)});
            if (isLongConst(b))
                return replace(1, k[idx], {operandOf(*b, 0)});
            return false;
        }
        case Op::STORE_LOCAL:
            // i = i + 5 compiles to ADD_LK i, 5 then STORE_LOCAL i, fused into ADD_TO_LK i, 5;
            // only when the store goes back to the slot that was read.
            if (b && b->op == Op::ADD_LK && operandOf(*b, 0) == *operands.begin())
                return replace(1, Op::ADD_TO_LK, {operandOf(*b, 0), operandOf(*b, 1)});
            return false;
        case Op::JMP_FALSE:
        case Op::JMP_TRUE: {
            // Only a Long comparison directly before the jump is fused; any other condition keeps
            // its plain conditional jump.
            if (!b || b->op < Op::LT_L || b->op > Op::NE_L)
                return false;
            // LT_L .. NE_L in table order.
            static const BinOp conds[] = {BinOp::Lt, BinOp::Le, BinOp::Gt,
                                          BinOp::Ge, BinOp::Eq, BinOp::Ne};
            // Depends on LT_L to NE_L being contiguous in the opcode table and in this order.
            BinOp cond = conds[int(b->op) - int(Op::LT_L)];
            // The condition is stored in JMP_FALSE's sense, so a JMP_TRUE takes the negated
            // comparison and one fused opcode serves both.
            if (op == Op::JMP_TRUE)
                cond = negated(cond);
            int32_t dest = *operands.begin();
            // The comparison is removed first; then a local and a constant just before it become
            // operands of JCMP_LK, otherwise JCMP_L compares the two values on the stack.
            dropLast(1);
            const Emitted* k = back(1);
            const Emitted* l = back(2);
            if (isLongConst(k) && l && l->op == Op::LOAD_LOCAL) {
                int32_t slot = operandOf(*l, 0), value = operandOf(*k, 0);
                dropLast(2);
                at = emitOp(Op::JCMP_LK, {slot, value, int32_t(cond), dest});
                return true;
            }
            at = emitOp(Op::JCMP_L, {int32_t(cond), dest});
            return true;
        }
        default:
            return false;
        }
    }

    // Ne, and any other operator, maps to Eq.
    static BinOp negated(BinOp c) {
        switch (c) {
        case BinOp::Lt:
            return BinOp::Ge;
        case BinOp::Le:
            return BinOp::Gt;
        case BinOp::Gt:
            return BinOp::Le;
        case BinOp::Ge:
            return BinOp::Lt;
        case BinOp::Eq:
            return BinOp::Ne;
        default:
            return BinOp::Eq;
        }
    }
    // Jump operands hold absolute code offsets.
    void patch(size_t operandAt, size_t target) { fn_->code[operandAt] = int32_t(target); }
    int constant(const Value& v) {
        // No pooling: each call appends, even for a value already in the table.
        prog_.constants.push_back(v);
        return int(prog_.constants.size() - 1);
    }
    // Integer and Long values are inlined in the instruction; anything else goes through the
    // constant table.
    void pushValue(const Value& v) {
        if (v.t == VType::Integer)
            emit(Op::PUSH_INT, v.i);
        else if (v.t == VType::Long)
            emit(Op::PUSH_LONG, v.i);
        else
            emit(Op::PUSH_CONST, constant(v));
    }
    // Emits what turns the top value from static type `from` into `to`; nothing when they already
    // match.
    void convertTo(const TypeDesc& from, const TypeDesc& to) {
        // Arrays and records are values: COPY_VALUE gives the target its own copy, and a Variant
        // source is first checked at run time to hold the right kind.
        if (to.isArray || to.base == VType::Record) {
            if (!(from == to) && !from.isVariant())
                fail(pos_, "Type mismatch");
            // A Variant must hold an array (or record) to go into an array (record) variable.
            if (from.isVariant())
                emit(Op::CONV, int32_t(to.isArray ? VType::Array : VType::Record));
            emit(Op::COPY_VALUE);
            return;
        }
        // A Variant target copies arrays, records and Variants, since a Variant may hold an array
        // or record.
        if (to.base == VType::Empty) {
            if (from.isVariant() || from.isArray || from.base == VType::Record)
                emit(Op::COPY_VALUE);
            return;
        }
        if (from.isArray || from.base == VType::Record)
            fail(pos_, "Type mismatch");
        // An Object target only needs a run-time check, skipped when the source is already typed
        // Object.
        if (to.base == VType::Object) {
            if (from.base != VType::Object)
                emit(Op::CHECK_OBJECT);
            return;
        }
        if (from == to)
            return;
        // A constant just pushed is converted here rather than at run time.
        const Emitted* b = back(1);
        if (b && (b->op == Op::PUSH_INT || b->op == Op::PUSH_LONG || b->op == Op::PUSH_CONST)) {
            Value v = b->op == Op::PUSH_CONST ? prog_.constants[size_t(operandOf(*b, 0))]
                      : b->op == Op::PUSH_INT ? Value::integer(operandOf(*b, 0))
                                              : Value::lng(operandOf(*b, 0));
            try {
                Value c = basic::convertTo(v, to.base);
                dropLast(1);
                pushValue(c);
                return;
            } catch (const RuntimeError&) {
                // Raised at run time, at this statement.
            }
        }
        emit(Op::CONV, int32_t(to.base));
    }

    // ---- types ----

    TypeDesc typeFromRef(const TypeRef& t, char suffix, bool isArray) {
        TypeDesc d;
        d.isArray = isArray;
        if (suffix)
            d.base = suffixType(suffix);
        if (t.name.empty())
            return d;
        static const std::unordered_map<std::string, VType> names = {
            {"integer", VType::Integer}, {"long", VType::Long},         {"single", VType::Single},
            {"double", VType::Double},   {"currency", VType::Currency}, {"string", VType::String},
            {"boolean", VType::Boolean}, {"date", VType::Date},         {"variant", VType::Empty},
            {"object", VType::Object},   {"byte", VType::Integer},      {"longlong", VType::Double},
        };
        auto it = names.find(t.name);
        if (it != names.end()) {
            d.base = it->second;
            return d;
        }
        auto r = recordByName_.find(t.name);
        if (r != recordByName_.end()) {
            d.base = VType::Record;
            d.record = r->second;
            return d;
        }
        // Any other name is a class of the object model: an object reference.
        d.base = VType::Object;
        return d;
    }

    // An array gets a fresh empty ArrayObj with no bounds, an unallocated dynamic array; each call
    // makes a new one, so no two variables share it.
    Value defaultValue(const TypeDesc& t) {
        if (t.isArray) {
            auto* a = new ArrayObj;
            a->elemType = t.base == VType::Record ? VType::Record : t.base;
            a->recordType = t.record;
            return Value::heap(VType::Array, a);
        }
        // A record gets its fields when the procedure creates it, not here.
        if (t.base == VType::Record)
            return Value();
        // defaultOf with record 0: records never reach this line.
        return defaultOf(t.base, 0, prog_);
    }

    // ---- declarations ----

    void declareTypes() {
        // First pass: register every record name before reading fields, so a field may use a type
        // declared later or in another module. Record names are shared by all modules.
        for (size_t m = 0; m < modules_.size(); ++m) {
            module_ = int(m);
            for (TypeDecl& t : modules_[m].types) {
                if (recordByName_.count(t.name))
                    fail(t.pos, "Duplicate declaration in current scope");
                recordByName_[t.name] = int(prog_.records.size());
                prog_.records.push_back(RecordType{t.text, {}, {}, {}, {}});
            }
        }
        for (size_t m = 0; m < modules_.size(); ++m) {
            module_ = int(m);
            for (TypeDecl& t : modules_[m].types) {
                // Second pass: field types resolve now that all names exist.
                RecordType& rt = prog_.records[recordByName_[t.name]];
                for (VarDecl& f : t.fields) {
                    TypeDesc d = typeFromRef(f.type, f.suffix, f.isArray);
                    for (auto& n : rt.fieldNames)
                        if (n == f.name)
                            fail(f.pos, "Duplicate declaration in current scope");
                    // A field may be a dynamic array, sized later with ReDim on the field; fixed
                    // bounds are rejected.
                    if (f.isArray && !f.dims.empty())
                        fail(f.pos, "Fixed-size arrays in types are not supported; use ReDim");
                    rt.fieldNames.push_back(f.name);
                    rt.fieldTypes.push_back(d.base);
                    rt.fieldRecords.push_back(d.record);
                    rt.fieldIsArray.push_back(d.isArray);
                }
            }
        }
        // A type may not contain itself, directly or through other types: its storage would
        // never end. (Arrays of it are fine: they start empty.)
        for (size_t m = 0; m < modules_.size(); ++m) {
            module_ = int(m);
            for (TypeDecl& t : modules_[m].types) {
                std::vector<int> path;
                if (containsRecord(recordByName_[t.name], recordByName_[t.name], path))
                    fail(t.pos, "Circular type definition");
            }
        }
    }

    // Depth-first search through non-array record fields. `path` only measures depth: the cap at
    // the number of records stops a cycle that does not pass through `wanted`. With A holding B, B
    // holding C and C holding B, the search from A stops at the cap and answers false, while the
    // check of B itself reports the cycle.
    bool containsRecord(int outer, int wanted, std::vector<int>& path) {
        if (path.size() > prog_.records.size())
            return false;
        const RecordType& rt = prog_.records[size_t(outer)];
        for (size_t i = 0; i < rt.fieldTypes.size(); ++i) {
            if (rt.fieldTypes[i] != VType::Record || rt.fieldIsArray[i])
                continue;
            int inner = rt.fieldRecords[i];
            if (inner == wanted)
                return true;
            path.push_back(inner);
            bool found = containsRecord(inner, wanted, path);
            path.pop_back();
            if (found)
                return true;
        }
        return false;
    }

    // Names and initial values grow in parallel; the index returned is the global slot.
    int newGlobal(const std::string& name, Value init) {
        prog_.globalNames.push_back(name);
        prog_.globalInit.push_back(std::move(init));
        return int(prog_.globalInit.size() - 1);
    }

    void declareHostGlobals() {
        // Library constants get no slot: their value is folded wherever the name is read.
        for (const auto& [name, value] : builtins_.constants()) {
            GlobalSym g;
            g.module = -1;
            g.isPublic = true;
            g.isConst = true;
            g.type = TypeDesc{};
            g.constValue = value;
            globals_[name].push_back(g);
        }
        for (const HostGlobal& h : hostGlobals_) {
            // Host names are keyed in lower case with dots removed: "CurrentTask." becomes
            // "currenttask".
            std::string lower;
            for (char c : h.name)
                if (c != '.')
                    lower += char(std::tolower(static_cast<unsigned char>(c)));
            GlobalSym g;
            g.module = -1;
            g.isPublic = true;
            // A host value that is an object is typed Object; anything else is a Variant.
            g.type = h.value.t == VType::Object ? scalar(VType::Object) : TypeDesc{};
            g.slot = newGlobal(h.name, h.value);
            globals_[lower].push_back(g);
        }
    }

    // A declaration in the current module wins, Private or Public; otherwise the first Public one,
    // and library and host entries come first because they were declared first. A script can
    // therefore hide a library constant inside its own module.
    const GlobalSym* findGlobal(const std::string& name) const {
        auto it = globals_.find(name);
        if (it == globals_.end())
            return nullptr;
        for (const GlobalSym& g : it->second)
            if (g.module == module_)
                return &g;
        for (const GlobalSym& g : it->second)
            if (g.isPublic)
                return &g;
        return nullptr;
    }

    // Same preference as findGlobal; procedures have no host entries.
    const ProcSym* findProc(const std::string& name) const {
        auto it = procs_.find(name);
        if (it == procs_.end())
            return nullptr;
        for (const ProcSym& p : it->second)
            if (p.module == module_)
                return &p;
        for (const ProcSym& p : it->second)
            if (p.isPublic)
                return &p;
        return nullptr;
    }

    // Only the current module is checked: another module may declare the same name, and module -1
    // entries never clash.
    void checkModuleDuplicate(const std::string& name, SourcePos pos) {
        auto it = globals_.find(name);
        if (it != globals_.end())
            for (const GlobalSym& g : it->second)
                if (g.module == module_)
                    fail(pos, "Duplicate declaration in current scope");
        auto p = procs_.find(name);
        if (p != procs_.end())
            for (const ProcSym& s : p->second)
                if (s.module == module_)
                    fail(pos, "Duplicate declaration in current scope");
    }

    void declareModuleVars() {
        for (size_t m = 0; m < modules_.size(); ++m) {
            module_ = int(m);
            for (ModuleVar& v : modules_[m].vars) {
                checkModuleDuplicate(v.decl.name, v.decl.pos);
                GlobalSym g;
                g.module = module_;
                g.isPublic = v.isPublic;
                g.type = typeFromRef(v.decl.type, v.decl.suffix, v.decl.isArray);
                // A Const is folded now and added to globals_ only afterwards, so it can use only
                // constants already declared in this pass.
                if (v.isConst) {
                    g.isConst = true;
                    pos_ = v.decl.pos;
                    g.constValue = constValueOf(v.decl, g.type);
                } else {
                    // Variables get a slot holding their default; fixed arrays and records get
                    // storage later, in compileInit.
                    g.slot = newGlobal(v.decl.text, defaultValue(g.type));
                }
                globals_[v.decl.name].push_back(g);
            }
        }
    }

    Value constValueOf(VarDecl& d, const TypeDesc& t) {
        // Evaluated first, so an error in the expression is reported before a bad declared type.
        Value v = evalConst(*d.init);
        if (t.isArray || t.base == VType::Record || t.base == VType::Object)
            fail(d.pos, "Constant expression required");
        try {
            // A Variant constant keeps the tag its expression produced.
            return t.base == VType::Empty ? v : basic::convertTo(v, t.base);
        } catch (const RuntimeError& e) {
            fail(d.init->pos, e.what());
        }
    }

    // Signatures only: every procedure gets its function index, in declaration order across
    // modules, before any body is compiled.
    void declareProcs() {
        for (size_t m = 0; m < modules_.size(); ++m) {
            module_ = int(m);
            for (ProcDecl& p : modules_[m].procs) {
                checkModuleDuplicate(p.name, p.pos);
                Function f;
                f.name = p.text;
                f.file = modules_[m].file;
                f.isFunction = p.isFunction;
                f.isPublic = p.isPublic;
                f.compareText = modules_[m].compareText;
                f.pos = p.pos;
                TypeDesc rt = typeFromRef(p.returnType, p.suffix, false);
                f.returnType = rt.base;
                bool seenOptional = false;
                for (size_t i = 0; i < p.params.size(); ++i) {
                    Param& par = p.params[i];
                    // Parameter rules: no repeated names, ParamArray only last, and after one
                    // Optional every parameter is Optional or the ParamArray.
                    for (size_t j = 0; j < i; ++j)
                        if (p.params[j].name == par.name)
                            fail(par.pos, "Duplicate declaration in current scope");
                    if (par.paramArray && i + 1 != p.params.size())
                        fail(par.pos, "ParamArray must be the last parameter");
                    if (seenOptional && !par.optional && !par.paramArray)
                        fail(par.pos, "Expected: Optional");
                    seenOptional = seenOptional || par.optional;
                    TypeDesc t = typeFromRef(par.type, par.suffix, par.isArray);
                    ParamInfo info;
                    info.name = par.text;
                    info.type = t.base;
                    info.record = t.record;
                    info.byVal = par.byVal;
                    info.optional = par.optional;
                    info.paramArray = par.paramArray;
                    info.isArray = par.isArray;
                    // Arrays and records can only be passed as references.
                    if (par.byVal && (t.isArray || t.base == VType::Record))
                        fail(par.pos, "Arrays and user-defined types can only be passed ByRef");
                    f.params.push_back(info);
                }
                ProcSym s;
                s.function = int(prog_.functions.size());
                s.module = module_;
                s.isPublic = p.isPublic;
                s.decl = &p;
                prog_.functions.push_back(std::move(f));
                procs_[p.name].push_back(s);
            }
        }
    }

    // ---- constant expressions ----

    Value evalConst(const Expr& e) {
        // Folds a constant expression at compile time: literals, parentheses, constant names, and
        // unary and binary operators; anything else is rejected.
        switch (e.kind) {
        case ExprKind::Literal:
            return e.value;
        case ExprKind::Paren:
            return evalConst(*e.base);
        case ExprKind::Name: {
            // Inside a procedure a local Const is used first, and a local variable of that name
            // blocks the global lookup.
            if (fn_) {
                auto it = locals_.find(e.name);
                if (it != locals_.end()) {
                    if (it->second.kind == LocalSym::Kind::Const)
                        return it->second.constValue;
                    fail(e.pos, "Constant expression required");
                }
            }
            const GlobalSym* g = findGlobal(e.name);
            if (g && g->isConst)
                return g->constValue;
            fail(e.pos, "Constant expression required");
        }
        case ExprKind::Unary: {
            Value v = evalConst(*e.base);
            // guarded turns a RuntimeError from the operator into a compile error at the
            // expression.
            return guarded(e.pos, [&] { return e.isNot ? logicalNot(v) : negate(v); });
        }
        case ExprKind::Binary: {
            Value a = evalConst(*e.base), b = evalConst(*e.rhs);
            return guarded(e.pos, [&] { return applyBinary(e.op, a, b); });
        }
        default:
            fail(e.pos, "Constant expression required");
        }
    }

    template <class F> Value guarded(SourcePos p, F f) {
        try {
            return f();
        } catch (const RuntimeError& err) {
            fail(p, err.what());
        }
    }

    // Comparisons honour the module's Option Compare Text.
    Value applyBinary(BinOp op, const Value& a, const Value& b) {
        switch (op) {
        case BinOp::Concat:
            return concat(a, b);
        case BinOp::Eq:
        case BinOp::Ne:
        case BinOp::Lt:
        case BinOp::Le:
        case BinOp::Gt:
        case BinOp::Ge:
        case BinOp::Like:
        case BinOp::Is:
            return compare(op, a, b, mod().compareText);
        case BinOp::And:
        case BinOp::Or:
        case BinOp::Xor:
        case BinOp::Eqv:
        case BinOp::Imp:
            return logical(op, a, b);
        default:
            return arith(op, a, b);
        }
    }

    // ---- module initialisation ----

    // One function that gives module-level fixed arrays and records their storage.
    void compileInit() {
        // One function for all modules; it gives module-level fixed arrays and records their
        // storage, and declareLocals later appends Static storage before its RET.
        prog_.functions.push_back(Function{});
        prog_.initFunction = int(prog_.functions.size() - 1);
        fn_ = &prog_.functions.back();
        fn_->name = "(module init)";
        depth_ = maxDepth_ = 0;
        for (size_t m = 0; m < modules_.size(); ++m) {
            module_ = int(m);
            fn_->file = file();
            for (ModuleVar& v : modules_[m].vars) {
                if (v.isConst)
                    continue;
                const GlobalSym* g = findGlobal(v.decl.name);
                pos_ = v.decl.pos;
                // findGlobal finds this module's own entry, so g is never another module's
                // variable of the same name.
                if (emitStorage(v.decl, g->type))
                    emit(Op::STORE_GLOBAL, g->slot);
            }
        }
        emit(Op::RET);
        // Four words of margin over the peak depth.
        fn_->maxStack = maxDepth_ + 4;
        fn_ = nullptr;
    }

    // Pushes new storage for a fixed array or a record; false when the type needs none.
    bool emitStorage(const VarDecl& d, const TypeDesc& t) {
        // Bounds must be constants; a missing lower bound takes Option Base. Dim a(1 To 3, 5) with
        // Option Base 0 pushes 1, 3, 0, 5 and then NEW_ARRAY 2.
        if (t.isArray && !d.dims.empty()) {
            for (const Dimension& dim : d.dims) {
                Value lo = dim.lower ? evalConst(*dim.lower) : Value::lng(mod().optionBase);
                Value hi = evalConst(*dim.upper);
                pushValue(lo);
                pushValue(hi);
            }
            if (d.dims.size() > 60)
                fail(d.pos, "Too many dimensions");
            // The last operand marks the array fixed-size.
            emit(Op::NEW_ARRAY, int32_t(d.dims.size()), int32_t(t.base), t.record, 1);
            // NEW_ARRAY pops two bounds per dimension and pushes the array: with two dimensions, 1
            // - 4 = -3.
            adjust(1 - 2 * int(d.dims.size()));
            return true;
        }
        if (!t.isArray && t.base == VType::Record) {
            emit(Op::NEW_RECORD, t.record);
            return true;
        }
        return false;
    }

    // ---- procedures ----

    int newSlot(const std::string& name, Value init) {
        fn_->localInit.push_back(std::move(init));
        fn_->localNames.push_back(name);
        // Slots are numbered after the parameters: with two parameters the first local is slot 2.
        return int(fn_->params.size() + fn_->localInit.size() - 1);
    }

    void compileProc(ProcDecl& p) {
        const ProcSym* sym = nullptr;
        // Matched by declaration pointer, since several modules may declare the same name.
        for (const ProcSym& s : procs_[p.name])
            if (s.decl == &p)
                sym = &s;
        fn_ = &prog_.functions[sym->function];
        proc_ = &p;
        locals_.clear();
        labels_.clear();
        labelRefs_.clear();
        loops_.clear();
        withStack_.clear();
        depth_ = maxDepth_ = 0;
        pos_ = p.pos;

        for (size_t i = 0; i < p.params.size(); ++i) {
            const Param& par = p.params[i];
            LocalSym l;
            // Parameter i is slot i; ByVal parameters are plain slots, ByRef ones references.
            l.kind = par.byVal ? LocalSym::Kind::Slot : LocalSym::Kind::RefParam;
            l.slot = int(i);
            l.type = typeFromRef(par.type, par.suffix, par.isArray);
            if (par.paramArray) {
                // A ParamArray is a plain slot holding the Variant array that the caller builds.
                l.kind = LocalSym::Kind::Slot;
                l.type = TypeDesc{VType::Empty, -1, true};
            }
            locals_[par.name] = l;
            fn_->localNames.push_back(par.text);
        }
        if (p.isFunction) {
            TypeDesc rt = typeFromRef(p.returnType, p.suffix, false);
            // The result slot follows the parameters and starts at the return type's default;
            // assignments to the Function's own name store here.
            fn_->resultSlot = newSlot(p.text, defaultValue(rt));
            if (rt.base == VType::Record)
                fail(p.returnType.pos, "Functions returning user-defined types are not supported");
        }
        // Declarations are gathered before any statement, so a name is known everywhere in the
        // body, and storage code for non-static locals comes first in the function.
        declareLocals(p.body, p.allStatic);
        compileBlock(p.body);
        pos_ = p.endPos;
        emit(Op::RET);
        // Labels resolve only after the whole body, so forward GoTo and GoSub work; an unknown
        // label fails here.
        for (const LabelRef& r : labelRefs_) {
            auto it = labels_.find(r.label);
            if (it == labels_.end())
                fail(r.pos, "Label not defined");
            patch(r.at, it->second);
        }
        // The frame holds every slot plus the peak stack depth, with eight words of margin.
        fn_->maxStack = fn_->numSlots() + maxDepth_ + 8;
        // Captured for compileSnippet when this is the function the snippet runs in.
        if (sym->function == scope_) {
            scopeLocals_ = locals_;
            scopeModule_ = module_;
        }
        fn_ = nullptr;
    }

    // The snippet's frame mirrors the scope function's: one ByRef parameter per slot of that
    // function, in slot order and with its names, so every local and parameter keeps its slot
    // index and can be bound to the running frame. Static and Const locals keep their kinds.
    void compileSnippet(ProcDecl& p) {
        const Function* scope = scope_ >= 0 && scope_ < int(prog_.functions.size())
                                    ? &prog_.functions[scope_]
                                    : nullptr;
        std::vector<ParamInfo> params;
        std::vector<std::string> names;
        if (scope) {
            params.resize(size_t(scope->numSlots()));
            names = scope->localNames;
            for (auto& [name, l] : scopeLocals_) {
                if (l.kind != LocalSym::Kind::Slot && l.kind != LocalSym::Kind::RefParam)
                    continue;
                ParamInfo& pi = params[size_t(l.slot)];
                pi.name = names[size_t(l.slot)];
                pi.type = l.type.base;
                pi.isArray = l.type.isArray;
                pi.record = l.type.record;
                // Inside the snippet, former plain slots are reached as references too.
                l.kind = LocalSym::Kind::RefParam;
            }
            module_ = scopeModule_;
        } else {
            scopeLocals_.clear();
            module_ = 0;
        }
        prog_.functions.push_back(Function{});
        fn_ = &prog_.functions.back();
        fn_->name = p.text;
        fn_->file = file();
        fn_->isFunction = p.isFunction;
        fn_->params = std::move(params);
        fn_->localNames = std::move(names);
        fn_->pos = p.pos;
        proc_ = &p;
        locals_ = std::move(scopeLocals_);
        labels_.clear();
        labelRefs_.clear();
        loops_.clear();
        withStack_.clear();
        depth_ = maxDepth_ = 0;
        pos_ = p.pos;
        if (p.isFunction)
            fn_->resultSlot = newSlot(p.text, Value());
        declareLocals(p.body, false);
        compileBlock(p.body);
        pos_ = p.endPos;
        emit(Op::RET);
        for (const LabelRef& r : labelRefs_) {
            auto it = labels_.find(r.label);
            if (it == labels_.end())
                fail(r.pos, "Label not defined");
            patch(r.at, it->second);
        }
        fn_->maxStack = fn_->numSlots() + maxDepth_ + 8;
        fn_ = nullptr;
    }

    // A local may not reuse the procedure's own name.
    void checkLocalDuplicate(const std::string& name, SourcePos pos) {
        if (locals_.count(name) || (proc_ && name == proc_->name))
            fail(pos, "Duplicate declaration in current scope");
    }

    // Declarations hold for the whole procedure, wherever they stand in it.
    void declareLocals(Block& body, bool allStatic) {
        // Walks every nested block (loop bodies, If branches, Else, Case clauses, With), so a Dim
        // anywhere in the procedure counts for all of it.
        for (StmtPtr& s : body) {
            switch (s->kind) {
            case StmtKind::Dim:
            case StmtKind::Static:
                for (VarDecl& d : s->decls) {
                    checkLocalDuplicate(d.name, d.pos);
                    pos_ = d.pos;
                    LocalSym l;
                    l.type = typeFromRef(d.type, d.suffix, d.isArray);
                    if (s->kind == StmtKind::Static || allStatic) {
                        l.kind = LocalSym::Kind::Global;
                        // A Static local is a global named after its procedure, as in "proc.x", so
                        // procedures can have Statics of the same name.
                        l.slot = newGlobal(proc_->text + "." + d.text, defaultValue(l.type));
                        // Static storage is made once, by the module initialisation.
                        Function* saved = fn_;
                        int savedDepth = depth_, savedMax = maxDepth_;
                        fn_ = &prog_.functions[prog_.initFunction];
                        // RET is the last instruction and a single word; code and positions are
                        // both cut so they stay parallel, and RET is emitted again after the
                        // storage.
                        fn_->code.pop_back(); // RET
                        fn_->positions.pop_back();
                        if (emitStorage(d, l.type))
                            emit(Op::STORE_GLOBAL, l.slot);
                        emit(Op::RET);
                        fn_->maxStack = std::max(fn_->maxStack, maxDepth_ + 4);
                        fn_ = saved;
                        depth_ = savedDepth;
                        maxDepth_ = savedMax;
                    } else {
                        // Storage code runs at the start of each call, so every call gets a fresh
                        // fixed array or record.
                        l.slot = newSlot(d.text, defaultValue(l.type));
                        if (emitStorage(d, l.type))
                            emit(Op::STORE_LOCAL, l.slot);
                    }
                    locals_[d.name] = l;
                }
                break;
            case StmtKind::Const:
                for (VarDecl& d : s->decls) {
                    checkLocalDuplicate(d.name, d.pos);
                    LocalSym l;
                    l.kind = LocalSym::Kind::Const;
                    l.type = typeFromRef(d.type, d.suffix, false);
                    // Local constants are folded here and may use earlier local and module
                    // constants.
                    l.constValue = constValueOf(d, l.type);
                    locals_[d.name] = l;
                }
                break;
            default:
                declareLocals(s->body, allStatic);
                for (IfBranch& b : s->branches)
                    declareLocals(b.body, allStatic);
                declareLocals(s->elseBody, allStatic);
                for (CaseClause& c : s->cases)
                    declareLocals(c.body, allStatic);
            }
        }
    }

    // ---- statements ----

    void compileBlock(Block& b) {
        for (StmtPtr& s : b)
            compileStmt(*s);
    }

    // Each statement start is recorded in fn_->statements and made a jump target, so no
    // instruction is fused across statements.
    void markStatement(SourcePos p) {
        pos_ = p;
        fn_->statements.push_back(uint32_t(target()));
    }

    size_t jumpPlaceholder(Op op) {
        // Returns the operand's offset, which a later patch fills with the destination.
        emit(op, 0);
        return here() - 1;
    }

    void compileStmt(Stmt& s) {
        pos_ = s.pos;
        switch (s.kind) {
        case StmtKind::Dim:
        case StmtKind::Static:
        case StmtKind::Const:
            // Declarations compile to nothing here: declareLocals has already made their storage.
            return;
        case StmtKind::Label:
            if (labels_.count(s.label))
                fail(s.pos, "Duplicate label");
            labels_[s.label] = target();
            // A numeric label such as 100 is also recorded as a line number with its offset.
            if (std::all_of(s.label.begin(), s.label.end(),
                            [](char c) { return c >= '0' && c <= '9'; }))
                fn_->lineNumbers.emplace_back(uint32_t(target()), int32_t(std::stol(s.label)));
            return;
        default:
            break;
        }
        markStatement(s.pos);
        switch (s.kind) {
        case StmtKind::Assign:
            compileAssign(*s.target, *s.expr, false);
            break;
        case StmtKind::Set:
            compileAssign(*s.target, *s.expr, true);
            break;
        case StmtKind::Call:
            compileCallStmt(*s.target);
            break;
        case StmtKind::If:
            compileIf(s);
            break;
        case StmtKind::Select:
            compileSelect(s);
            break;
        case StmtKind::For:
            compileFor(s);
            break;
        case StmtKind::ForEach:
            compileForEach(s);
            break;
        case StmtKind::Do:
            compileDo(s);
            break;
        case StmtKind::While:
            compileWhile(s);
            break;
        case StmtKind::ExitFor:
        case StmtKind::ExitDo: {
            bool wantFor = s.kind == StmtKind::ExitFor;
            // The innermost loop of the wanted kind. While...Wend is not on loops_, so Exit Do
            // inside a While inside a Do leaves the Do.
            for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
                if (it->isFor == wantFor) {
                    it->exits.push_back(jumpPlaceholder(Op::JMP));
                    return;
                }
            }
            fail(s.pos,
                 wantFor ? "Exit For not within For...Next" : "Exit Do not within Do...Loop");
        }
        case StmtKind::ExitSub:
        case StmtKind::ExitFunction:
            // Exit Sub is only allowed in a Sub and Exit Function in a Function; both compile to a
            // plain RET.
            if ((s.kind == StmtKind::ExitFunction) != proc_->isFunction)
                fail(s.pos, s.kind == StmtKind::ExitSub ? "Exit Sub not allowed in Function"
                                                        : "Exit Function not allowed in Sub");
            emit(Op::RET);
            break;
        case StmtKind::GoTo:
            labelRefs_.push_back({jumpPlaceholder(Op::JMP), s.label, s.pos});
            break;
        case StmtKind::GoSub:
            labelRefs_.push_back({jumpPlaceholder(Op::GOSUB), s.label, s.pos});
            break;
        case StmtKind::Return:
            emit(Op::RETURN_SUB);
            break;
        case StmtKind::OnErrorGoTo:
            // ON_ERROR's first operand gives the form: 2 for GoTo label (its second operand is
            // patched to the label), 1 for Resume Next, 0 for GoTo 0, or 3 when the statement's
            // flag is set.
            emit(Op::ON_ERROR, 2, 0);
            labelRefs_.push_back({here() - 1, s.label, s.pos});
            break;
        case StmtKind::OnErrorResumeNext:
            emit(Op::ON_ERROR, 1, 0);
            break;
        case StmtKind::OnErrorGoTo0:
            emit(Op::ON_ERROR, s.flag ? 3 : 0, 0);
            break;
        case StmtKind::Resume:
            // RESUME's first operand: 0 plain Resume, 1 Resume Next, 2 Resume label with the label
            // patched in.
            emit(Op::RESUME, 0, 0);
            break;
        case StmtKind::ResumeNext:
            emit(Op::RESUME, 1, 0);
            break;
        case StmtKind::ResumeLabel:
            emit(Op::RESUME, 2, 0);
            labelRefs_.push_back({here() - 1, s.label, s.pos});
            break;
        case StmtKind::ReDim:
            compileReDim(s);
            break;
        case StmtKind::Erase:
            compileErase(s);
            break;
        case StmtKind::With:
            compileWith(s);
            break;
        case StmtKind::Print:
            compilePrint(s);
            break;
        case StmtKind::End:
            emit(Op::END);
            break;
        case StmtKind::Error:
            compileExpr(*s.expr);
            // Error n raises with one argument; the adjust accounts for the popped number.
            emit(Op::ERR_RAISE, 1);
            adjust(-1);
            break;
        default:
            fail(s.pos, "Syntax error");
        }
    }

    void compileCondition(Expr& e) { compileExpr(e); }

    // If a Then X ElseIf b Then Y Else Z compiles to: a, JMP_FALSE L1, X, JMP end, L1: b,
    // JMP_FALSE L2, Y, JMP end, L2: Z, end. The last branch skips its JMP when there is no Else,
    // since its false jump already lands at the end.
    void compileIf(Stmt& s) {
        std::vector<size_t> ends;
        for (size_t i = 0; i < s.branches.size(); ++i) {
            IfBranch& b = s.branches[i];
            if (i > 0)
                markStatement(b.cond->pos);
            compileCondition(*b.cond);
            size_t skip = jumpPlaceholder(Op::JMP_FALSE);
            compileBlock(b.body);
            bool last = i + 1 == s.branches.size() && s.elseBody.empty();
            if (!last)
                ends.push_back(jumpPlaceholder(Op::JMP));
            patch(skip, target());
        }
        compileBlock(s.elseBody);
        for (size_t e : ends)
            patch(e, target());
    }

    void compileSelect(Stmt& s) {
        TypeDesc t = compileExpr(*s.expr);
        if (t.isArray || t.base == VType::Record)
            fail(s.expr->pos, "Type mismatch");
        // The subject is evaluated once into a fresh hidden slot, so its side effects happen once
        // and nested Selects never share a slot.
        int subject = newSlot("(select)", Value());
        emit(Op::STORE_LOCAL, subject);
        bool text = mod().compareText;
        std::vector<size_t> ends;
        for (CaseClause& c : s.cases) {
            pos_ = c.pos;
            std::vector<size_t> toBody;
            // 0 means no jump to patch: an operand offset is never 0, since it follows an opcode.
            size_t toNext = 0;
            if (!c.items.empty()) {
                // Any matching item jumps to the body. Range checks subject >= a first and skips
                // to the next item when that fails, then jumps to the body when subject <= b.
                for (CaseItem& item : c.items) {
                    switch (item.kind) {
                    case CaseItem::Kind::Value:
                        emit(Op::LOAD_LOCAL, subject);
                        compileExpr(*item.a);
                        pos_ = c.pos;
                        emit(Op::CMP, int32_t(BinOp::Eq), text);
                        toBody.push_back(jumpPlaceholder(Op::JMP_TRUE));
                        break;
                    case CaseItem::Kind::Is:
                        emit(Op::LOAD_LOCAL, subject);
                        compileExpr(*item.a);
                        pos_ = c.pos;
                        emit(Op::CMP, int32_t(item.op), text);
                        toBody.push_back(jumpPlaceholder(Op::JMP_TRUE));
                        break;
                    case CaseItem::Kind::Range: {
                        emit(Op::LOAD_LOCAL, subject);
                        compileExpr(*item.a);
                        pos_ = c.pos;
                        emit(Op::CMP, int32_t(BinOp::Ge), text);
                        size_t skip = jumpPlaceholder(Op::JMP_FALSE);
                        emit(Op::LOAD_LOCAL, subject);
                        compileExpr(*item.b);
                        pos_ = c.pos;
                        emit(Op::CMP, int32_t(BinOp::Le), text);
                        toBody.push_back(jumpPlaceholder(Op::JMP_TRUE));
                        patch(skip, target());
                        break;
                    }
                    }
                }
                // No item matched: go to the next clause. Case Else has no items, so its body
                // always runs when reached.
                toNext = jumpPlaceholder(Op::JMP);
            }
            for (size_t j : toBody)
                patch(j, target());
            compileBlock(c.body);
            // Every body, the last included, ends with a jump past the whole Select.
            ends.push_back(jumpPlaceholder(Op::JMP));
            if (toNext)
                patch(toNext, target());
        }
        for (size_t e : ends)
            patch(e, target());
    }

    // The variable a For or For Each loop counts with.
    struct VarRef {
        LocalSym::Kind kind;
        int slot;
        TypeDesc type;
        // Set when the variable is a Function's own result slot.
        bool isResult = false;
    };

    // Only a plain scalar variable may count a loop; arrays and records are rejected.
    VarRef loopVariable(Expr& target) {
        if (target.kind != ExprKind::Name)
            fail(target.pos, "Invalid For control variable");
        VarRef v{};
        if (!resolveVariable(target, v))
            fail(target.pos, "Variable not defined");
        if (v.type.isArray || v.type.base == VType::Record)
            fail(target.pos, "Invalid For control variable");
        return v;
    }

    void loadVar(const VarRef& v) {
        switch (v.kind) {
        case LocalSym::Kind::Slot:
            emit(Op::LOAD_LOCAL, v.slot);
            break;
        case LocalSym::Kind::RefParam:
            emit(Op::LOAD_REF, v.slot);
            break;
        case LocalSym::Kind::Global:
            emit(Op::LOAD_GLOBAL, v.slot);
            break;
        // Const has no storage: resolveVariable never returns one.
        default:
            break;
        }
    }
    void storeVar(const VarRef& v) {
        switch (v.kind) {
        case LocalSym::Kind::Slot:
            emit(Op::STORE_LOCAL, v.slot);
            break;
        case LocalSym::Kind::RefParam:
            emit(Op::STORE_REF, v.slot);
            break;
        case LocalSym::Kind::Global:
            emit(Op::STORE_GLOBAL, v.slot);
            break;
        default:
            break;
        }
    }

    void compileFor(Stmt& s) {
        VarRef v = loopVariable(*s.target);
        TypeDesc t = v.type;
        // The start is stored before the limit and step are evaluated, and limit and step are
        // evaluated once into hidden slots.
        TypeDesc startT = compileExpr(*s.expr);
        convertTo(startT, t);
        storeVar(v);
        loops_.push_back({true, {}});
        // A plain Long local uses FORPREP_L and FORLOOP_L; the step slot starts at 1, which serves
        // when no Step is written.
        bool fast = v.kind == LocalSym::Kind::Slot && t.base == VType::Long && !t.isArray;
        if (fast) {
            int limit = newSlot("(for limit)", Value::lng(0));
            int step = newSlot("(for step)", Value::lng(1));
            convertTo(compileExpr(*s.to), t);
            emit(Op::STORE_LOCAL, limit);
            if (s.step) {
                convertTo(compileExpr(*s.step), t);
                emit(Op::STORE_LOCAL, step);
            }
            size_t prep = emit(Op::FORPREP_L, v.slot, limit, step, 0);
            size_t body = target();
            compileBlock(s.body);
            markStatement(s.endPos);
            emit(Op::FORLOOP_L, v.slot, limit, step, int32_t(body));
            // prep + 4 is FORPREP_L's fourth operand: the offset past the loop.
            patch(prep + 4, target());
        } else {
            // A Variant counter keeps limit and step as they are; a typed counter gets them
            // converted to its type.
            TypeDesc bound = t.isVariant() ? TypeDesc{} : t;
            int limit = newSlot("(for limit)", Value());
            int step = newSlot("(for step)", Value::integer(1));
            convertTo(compileExpr(*s.to), bound);
            emit(Op::STORE_LOCAL, limit);
            if (s.step) {
                convertTo(compileExpr(*s.step), bound);
                emit(Op::STORE_LOCAL, step);
            }
            size_t top = target();
            loadVar(v);
            emit(Op::LOAD_LOCAL, limit);
            emit(Op::LOAD_LOCAL, step);
            // FOR_CHECK tests the counter against limit and step and leaves a condition for the
            // jump.
            emit(Op::FOR_CHECK);
            size_t exit = jumpPlaceholder(Op::JMP_FALSE);
            compileBlock(s.body);
            markStatement(s.endPos);
            loadVar(v);
            emit(Op::LOAD_LOCAL, step);
            emit(Op::ADD);
            // The sum is converted back so a typed counter keeps its tag: an Integer counter gets
            // ADD then CONV Integer.
            if (!t.isVariant())
                emit(Op::CONV, int32_t(t.base));
            storeVar(v);
            emit(Op::JMP, int32_t(top));
            patch(exit, target());
        }
        // Exit For jumps land after the loop.
        for (size_t e : loops_.back().exits)
            patch(e, target());
        loops_.pop_back();
    }

    void compileForEach(Stmt& s) {
        VarRef v = loopVariable(*s.target);
        TypeDesc ct = compileExpr(*s.expr);
        // Typed scalars other than Object cannot be iterated; Variants and arrays can.
        if (ct.isTypedScalar() && ct.base != VType::Object)
            fail(s.expr->pos, "For Each may only iterate over a collection object or an array");
        int state = newSlot("(for each)", Value());
        // The position slot is the one right after `state`.
        newSlot("(for each position)", Value::lng(0));
        size_t prep = emit(Op::FOREACH_PREP, state, 0);
        loops_.push_back({true, {}});
        size_t top = target();
        // FOREACH_NEXT pushes the next element, hence adjust(1); its operand, like FOREACH_PREP's,
        // is patched to the loop's end.
        size_t next = emit(Op::FOREACH_NEXT, state, 0);
        adjust(1);
        // Elements arrive as Variants and are converted to the loop variable's type.
        convertTo(TypeDesc{}, v.type);
        storeVar(v);
        compileBlock(s.body);
        markStatement(s.endPos);
        emit(Op::JMP, int32_t(top));
        patch(prep + 2, target());
        patch(next + 2, here());
        for (size_t e : loops_.back().exits)
            patch(e, target());
        loops_.pop_back();
    }

    void compileDo(Stmt& s) {
        loops_.push_back({false, {}});
        size_t top = target();
        size_t exit = 0;
        // flag puts the test at the top; Until inverts the jump. Do While c tests before the body
        // with JMP_FALSE out; Loop Until c tests after it with JMP_FALSE back to the top.
        if (s.flag && s.expr) {
            compileCondition(*s.expr);
            exit = jumpPlaceholder(s.until ? Op::JMP_TRUE : Op::JMP_FALSE);
        }
        compileBlock(s.body);
        markStatement(s.endPos);
        if (!s.flag && s.expr) {
            compileCondition(*s.expr);
            emit(s.until ? Op::JMP_FALSE : Op::JMP_TRUE, int32_t(top));
        } else {
            // With no condition the loop is endless and ends only by Exit Do, GoTo, a jump from an
            // error handler or End.
            emit(Op::JMP, int32_t(top));
        }
        if (exit)
            patch(exit, target());
        for (size_t e : loops_.back().exits)
            patch(e, target());
        loops_.pop_back();
    }

    void compileWhile(Stmt& s) {
        // While...Wend is not on loops_: Exit Do inside it targets an enclosing Do.
        size_t top = target();
        compileCondition(*s.expr);
        size_t exit = jumpPlaceholder(Op::JMP_FALSE);
        compileBlock(s.body);
        markStatement(s.endPos);
        emit(Op::JMP, int32_t(top));
        patch(exit, target());
    }

    void compileWith(Stmt& s) {
        TypeDesc t = compileExpr(*s.expr);
        // With accepts records, objects and Variants; arrays and other typed scalars are rejected.
        if (t.isArray || (t.isTypedScalar() && t.base != VType::Object))
            fail(s.expr->pos, "Expected: user-defined type, object or Variant");
        // The expression is evaluated once into a fresh slot that ".name" reads for the whole
        // block.
        int slot = newSlot("(with)", Value());
        emit(Op::STORE_LOCAL, slot);
        withStack_.push_back({slot, t});
        compileBlock(s.body);
        withStack_.pop_back();
        // Release the object at End With.
        pushValue(Value());
        emit(Op::STORE_LOCAL, slot);
    }

    void compilePrint(Stmt& s) {
        // A trailing separator leaves the line open: Print a; b; ends without a newline, while
        // Print a, b writes a tab between the values and ends the line.
        bool open = false;
        for (PrintItem& item : s.items) {
            if (item.expr) {
                TypeDesc t = compileExpr(*item.expr);
                if (t.isArray || t.base == VType::Record)
                    fail(item.expr->pos, "Type mismatch");
                emit(Op::PRINT);
            }
            if (item.sep == ',')
                emit(Op::PRINT_TAB);
            open = item.sep != 0;
        }
        if (!open)
            emit(Op::PRINT_NL);
    }

    void compileReDim(Stmt& s) {
        for (VarDecl& d : s.decls) {
            pos_ = d.pos;
            if (d.target) {
                compileReDimField(d, s.flag);
                continue;
            }
            Expr name(ExprKind::Name, d.pos);
            name.name = d.name;
            name.text = d.text;
            VarRef v{};
            if (!resolveVariable(name, v)) {
                // ReDim declares a dynamic array that was not declared before.
                LocalSym l;
                l.type = typeFromRef(d.type, d.suffix, true);
                l.slot = newSlot(d.text, defaultValue(l.type));
                locals_[d.name] = l;
                v = VarRef{LocalSym::Kind::Slot, l.slot, l.type};
            }
            TypeDesc t = v.type;
            // A ReDim target must be an array or a Variant.
            if (!t.isArray && !t.isVariant())
                fail(d.pos, "Expected: array");
            // An array keeps its element type and may not change it; a Variant takes the type
            // given in As.
            if (!d.type.name.empty()) {
                TypeDesc want = typeFromRef(d.type, 0, true);
                if (t.isArray && !(want.base == t.base && want.record == t.record))
                    fail(d.type.pos, "Can't change data types of array elements");
                if (!t.isArray)
                    t = want;
            }
            // The old value is loaded so REDIM can keep elements with Preserve; REDIM pops it and
            // two bounds per dimension and leaves the new array, which is stored back.
            loadVar(v);
            for (Dimension& dim : d.dims) {
                if (dim.lower)
                    convertTo(compileExpr(*dim.lower), scalar(VType::Long));
                else
                    emit(Op::PUSH_LONG, mod().optionBase);
                convertTo(compileExpr(*dim.upper), scalar(VType::Long));
            }
            emit(Op::REDIM, int32_t(d.dims.size()), int32_t(t.base), t.record, s.flag);
            adjust(-2 * int(d.dims.size()));
            storeVar(v);
        }
    }

    void compileReDimField(VarDecl& d, bool preserve) {
        // Stack: record, record (DUP), then old field array (FIELD_GET), then bounds; REDIM leaves
        // record and new array, and FIELD_SET stores the array into the record.
        TypeDesc bt = compileMemberBase(*d.target);
        if (bt.base != VType::Record || bt.isArray)
            fail(d.pos, "Expected: array");
        int f = fieldIndex(bt.record, d.target->name);
        if (f < 0)
            fail(d.target->pos, "Method or data member not found");
        TypeDesc ft = fieldType(bt.record, f);
        if (!ft.isArray && !ft.isVariant())
            fail(d.pos, "Expected: array");
        emit(Op::DUP);
        emit(Op::FIELD_GET, f);
        for (Dimension& dim : d.dims) {
            if (dim.lower)
                convertTo(compileExpr(*dim.lower), scalar(VType::Long));
            else
                emit(Op::PUSH_LONG, mod().optionBase);
            convertTo(compileExpr(*dim.upper), scalar(VType::Long));
        }
        emit(Op::REDIM, int32_t(d.dims.size()), int32_t(ft.base), ft.record, preserve);
        adjust(-2 * int(d.dims.size()));
        emit(Op::FIELD_SET, f);
    }

    void compileErase(Stmt& s) {
        for (ExprPtr& e : s.exprs) {
            pos_ = e->pos;
            VarRef v{};
            // Only a plain variable holding an array or a Variant may be erased; the value ERASE
            // leaves is stored back into it.
            if (e->kind != ExprKind::Name || !resolveVariable(*e, v) ||
                !(v.type.isArray || v.type.isVariant()))
                fail(e->pos, "Expected: array");
            loadVar(v);
            emit(Op::ERASE);
            storeVar(v);
        }
    }

    // ---- names ----

    // Finds a variable (not a constant or procedure) named by `e`; creates an implicit one
    // when Option Explicit is off.
    bool resolveVariable(const Expr& e, VarRef& out, bool create = true) {
        // Lookup order: locals (constants are not variables), the Function's own name as its
        // result slot, module and public globals, and last a new implicit local.
        auto it = locals_.find(e.name);
        if (it != locals_.end()) {
            if (it->second.kind == LocalSym::Kind::Const)
                return false;
            out = VarRef{it->second.kind, it->second.slot, it->second.type};
            return true;
        }
        if (proc_ && proc_->isFunction && e.name == proc_->name) {
            out = VarRef{LocalSym::Kind::Slot, fn_->resultSlot,
                         TypeDesc{fn_->returnType, -1, false}, true};
            return true;
        }
        if (const GlobalSym* g = findGlobal(e.name)) {
            if (g->isConst)
                return false;
            out = VarRef{LocalSym::Kind::Global, g->slot, g->type};
            return true;
        }
        // Procedures, built-ins and Err are never made into implicit variables.
        if (!create || findProc(e.name) || builtins_.find(e.name) >= 0 || e.name == "err")
            return false;
        if (mod().optionExplicit)
            fail(e.pos, "Variable not defined");
        LocalSym l;
        // An implicit variable takes its suffix's type (n% is Integer, plain n a Variant) and
        // stays declared for the rest of the procedure.
        l.type = scalar(suffixType(e.suffix));
        l.slot = newSlot(e.text, defaultValue(l.type));
        locals_[e.name] = l;
        out = VarRef{LocalSym::Kind::Slot, l.slot, l.type};
        return true;
    }

    const LocalSym* findLocalConst(const std::string& name) {
        auto it = locals_.find(name);
        if (it != locals_.end() && it->second.kind == LocalSym::Kind::Const)
            return &it->second;
        return nullptr;
    }

    // ---- expressions ----

    TypeDesc compileExpr(Expr& e) {
        SourcePos saved = pos_;
        // Positions recorded while the expression compiles point at it; the outer position is
        // restored afterwards.
        pos_ = e.pos;
        TypeDesc t = compileExprInner(e);
        pos_ = saved;
        return t;
    }

    TypeDesc compileExprInner(Expr& e) {
        switch (e.kind) {
        case ExprKind::Literal:
            pushValue(e.value);
            return literalType(e.value);
        case ExprKind::Paren:
            return compileExpr(*e.base);
        case ExprKind::Name:
            return compileName(e);
        case ExprKind::Member:
            return compileMember(e, nullptr);
        case ExprKind::Call:
            return compileCallExpr(e, true);
        case ExprKind::Unary:
            return compileUnary(e);
        case ExprKind::Binary:
            return compileBinary(e);
        case ExprKind::MissingArg:
            fail(e.pos, "Expected: expression");
        }
        fail(e.pos, "Syntax error");
    }

    TypeDesc literalType(const Value& v) {
        // A Null literal has no scalar type of its own and is treated as a Variant.
        if (v.t == VType::Null)
            return TypeDesc{};
        return scalar(v.t);
    }

    TypeDesc compileName(Expr& e) {
        // Order: a local constant, a global constant not hidden by a local of that name, an
        // existing variable, Err alone (Err.Number), a procedure or built-in called without
        // arguments, and last an implicit variable.
        if (const LocalSym* c = findLocalConst(e.name)) {
            pushValue(c->constValue);
            return constType(c->constValue, c->type);
        }
        if (!locals_.count(e.name)) {
            if (const GlobalSym* g = findGlobal(e.name); g && g->isConst) {
                pushValue(g->constValue);
                return constType(g->constValue, g->type);
            }
        }
        VarRef v{};
        if (resolveVariable(e, v, false)) {
            loadVar(v);
            return v.type;
        }
        if (e.name == "err") {
            emit(Op::ERR_GET, 0);
            return scalar(VType::Long);
        }
        if (findProc(e.name) || builtins_.find(e.name) >= 0) {
            std::vector<Arg> none;
            // A bare Function name outside it is a call with no arguments: x = f calls f.
            return compileProcCall(libraryName(e), e.pos, none);
        }
        resolveVariable(e, v, true);
        loadVar(v);
        return v.type;
    }

    TypeDesc constType(const Value& v, const TypeDesc& declared) {
        // A typed constant has its declared type; a Variant one the type of its value.
        if (!declared.isVariant())
            return declared;
        return literalType(v);
    }

    TypeDesc compileUnary(Expr& e) {
        TypeDesc t = compileExpr(*e.base);
        if (t.isArray || t.base == VType::Record)
            fail(e.pos, "Type mismatch");
        // An Object operand stands for its default member's value, known only at run time.
        if (t.base == VType::Object)
            t = TypeDesc{}; // the default member's value, known only at run time
        if (e.isNot) {
            emit(Op::NOT);
            // Not keeps Boolean, Integer and Long types; other operands give a Variant.
            if (t.base == VType::Boolean || t.isLongLike())
                return t;
            return TypeDesc{};
        }
        if (t.base == VType::Long) {
            emit(Op::NEG_L);
            return t;
        }
        emit(Op::NEG);
        if (t.base == VType::Integer || t.base == VType::Single || t.base == VType::Double ||
            t.base == VType::Currency || t.base == VType::Date) {
            // Negating an Integer is converted back so the result keeps the Integer tag.
            if (t.base == VType::Integer)
                emit(Op::CONV, int32_t(VType::Integer));
            return t;
        }
        // -True becomes an Integer, not a Boolean.
        if (t.base == VType::Boolean) {
            emit(Op::CONV, int32_t(VType::Integer));
            return scalar(VType::Integer);
        }
        return TypeDesc{};
    }

    // The static result type of an arithmetic operator on two typed operands.
    VType arithResult(BinOp op, VType a, VType b) {
        // Rank orders the result types; Boolean ranks with Integer and String with Double, and a
        // Variant or any other type gives Empty, meaning unknown until run time.
        auto rank = [](VType t) {
            switch (t) {
            case VType::Boolean:
            case VType::Integer:
                return 0;
            case VType::Long:
                return 1;
            case VType::Single:
                return 2;
            case VType::Double:
                return 3;
            case VType::String:
                return 3;
            case VType::Currency:
                return 4;
            case VType::Date:
                return 5;
            default:
                return -1;
            }
        };
        int ra = rank(a), rb = rank(b);
        if (ra < 0 || rb < 0)
            return VType::Empty;
        switch (op) {
        case BinOp::Pow:
            return VType::Double;
        case BinOp::Div:
            return (a == VType::Single && b == VType::Single) ? VType::Single : VType::Double;
        case BinOp::IntDiv:
        case BinOp::Mod:
            return (ra == 0 && rb == 0) ? VType::Integer : VType::Long;
        default:
            break;
        }
        // Date wins except in multiplication and Date - Date, which give Double: Date + Integer is
        // a Date.
        if (ra == 5 || rb == 5) {
            if (op == BinOp::Mul)
                return VType::Double;
            if (op == BinOp::Sub && ra == 5 && rb == 5)
                return VType::Double;
            return VType::Date;
        }
        // Currency with Single or Double gives Double; with an integer type, Currency.
        if (ra == 4 || rb == 4) {
            int other = ra == 4 ? rb : ra;
            return (other == 2 || other == 3) ? VType::Double : VType::Currency;
        }
        // Long with Single gives Double, since Single cannot hold every Long; otherwise the higher
        // rank wins, so Integer + Single is Single.
        if ((ra == 1 && rb == 2) || (ra == 2 && rb == 1))
            return VType::Double;
        static const VType byRank[] = {VType::Integer, VType::Long, VType::Single, VType::Double};
        return byRank[std::max(ra, rb)];
    }

    TypeDesc compileBinary(Expr& e) {
        // "s = s & x" shape is handled by compileAssign; here the general case.
        TypeDesc a = compileExpr(*e.base);
        TypeDesc b = compileExpr(*e.rhs);
        pos_ = e.pos;
        auto bad = [](const TypeDesc& t) { return t.isArray || t.base == VType::Record; };
        // Is compares object references, so only it may take arrays or records.
        if (e.op != BinOp::Is && (bad(a) || bad(b)))
            fail(e.pos, "Type mismatch");
        // An object operand stands for its default member's value, known only at run time.
        if (e.op != BinOp::Is) {
            if (a.base == VType::Object)
                a = TypeDesc{};
            if (b.base == VType::Object)
                b = TypeDesc{};
        }
        bool text = mod().compareText;
        switch (e.op) {
        case BinOp::Concat:
            emit(Op::CONCAT);
            // Concatenation of typed operands is a String; with a Variant operand the result may
            // be Null, so it stays a Variant.
            return (a.isVariant() || b.isVariant()) ? TypeDesc{} : scalar(VType::String);
        case BinOp::Is:
            emit(Op::CMP, int32_t(BinOp::Is), 0);
            return scalar(VType::Boolean);
        case BinOp::Eq:
        case BinOp::Ne:
        case BinOp::Lt:
        case BinOp::Le:
        case BinOp::Gt:
        case BinOp::Ge: {
            // Both integer types: typed Long comparisons. The table indexes by operator, so
            // BinOp's Eq to Ge must run contiguously in this order.
            if (a.isLongLike() && b.isLongLike()) {
                static const Op ops[] = {Op::EQ_L, Op::NE_L, Op::LT_L,
                                         Op::LE_L, Op::GT_L, Op::GE_L};
                emit(ops[int(e.op) - int(BinOp::Eq)]);
                return scalar(VType::Boolean);
            }
            if (isFloatMix(a, b)) {
                toDoubles(a, b);
                static const Op ops[] = {Op::EQ_D, Op::NE_D, Op::LT_D,
                                         Op::LE_D, Op::GT_D, Op::GE_D};
                emit(ops[int(e.op) - int(BinOp::Eq)]);
                return scalar(VType::Boolean);
            }
            // Any other pair compares at run time, honouring Option Compare Text.
            emit(Op::CMP, int32_t(e.op), text);
            return (a.isVariant() || b.isVariant()) ? TypeDesc{} : scalar(VType::Boolean);
        }
        case BinOp::Like:
            emit(Op::CMP, int32_t(BinOp::Like), text);
            return (a.isVariant() || b.isVariant()) ? TypeDesc{} : scalar(VType::Boolean);
        case BinOp::And:
        case BinOp::Or:
        case BinOp::Xor:
        case BinOp::Eqv:
        case BinOp::Imp: {
            // Logical operators on typed operands give Boolean for two Booleans, otherwise Integer
            // or Long, converted so the value carries that tag.
            static const Op ops[] = {Op::AND, Op::OR, Op::XOR, Op::EQV, Op::IMP};
            emit(ops[int(e.op) - int(BinOp::And)]);
            if (a.isVariant() || b.isVariant())
                return TypeDesc{};
            if (a.base == VType::Boolean && b.base == VType::Boolean)
                return scalar(VType::Boolean);
            VType r = (a.base == VType::Integer || a.base == VType::Boolean) &&
                              (b.base == VType::Integer || b.base == VType::Boolean)
                          ? VType::Integer
                          : VType::Long;
            emit(Op::CONV, int32_t(r));
            return scalar(r);
        }
        default:
            break;
        }
        // Arithmetic.
        if ((a.base == VType::Long && b.isLongLike()) ||
            (a.isLongLike() && b.base == VType::Long)) {
            switch (e.op) {
            case BinOp::Add:
                emit(Op::ADD_L);
                return scalar(VType::Long);
            case BinOp::Sub:
                emit(Op::SUB_L);
                return scalar(VType::Long);
            case BinOp::Mul:
                emit(Op::MUL_L);
                return scalar(VType::Long);
            case BinOp::Mod:
                emit(Op::MOD_L);
                return scalar(VType::Long);
            case BinOp::IntDiv:
                emit(Op::IDIV_L);
                return scalar(VType::Long);
            default:
                break;
            }
        }
        // Double opcodes apply when the mix includes a Double, or for / between operands of
        // Integer, Long, Single or Double, provided the static result is Double: Long / Long uses
        // DIV_D, Single / Single does not.
        bool dbl =
            (isFloatMix(a, b) || (e.op == BinOp::Div && isFloatMix(scalar(VType::Double), a) &&
                                  isFloatMix(scalar(VType::Double), b))) &&
            arithResult(e.op, a.base, b.base) == VType::Double;
        if (dbl && (e.op == BinOp::Add || e.op == BinOp::Sub || e.op == BinOp::Mul ||
                    e.op == BinOp::Div)) {
            toDoubles(a, b);
            static const Op ops[] = {Op::ADD_D, Op::SUB_D, Op::MUL_D, Op::DIV_D};
            // Indexed by the operator, so BinOp's Add, Sub, Mul and Div must be its first four
            // members in this order.
            emit(ops[int(e.op)]);
            return scalar(VType::Double);
        }
        // Same indexing over Add to Pow.
        static const Op generic[] = {Op::ADD,  Op::SUB, Op::MUL, Op::DIV,
                                     Op::IDIV, Op::MOD, Op::POW};
        emit(generic[int(e.op)]);
        if (a.isVariant() || b.isVariant())
            return TypeDesc{};
        // String + String concatenates.
        if (e.op == BinOp::Add && a.base == VType::String && b.base == VType::String)
            return scalar(VType::String);
        // A String operand counts as Double for the result type; the CONV gives the result its
        // static tag.
        VType r = arithResult(e.op, a.base == VType::String ? VType::Double : a.base,
                              b.base == VType::String ? VType::Double : b.base);
        if (r == VType::Empty)
            return TypeDesc{};
        emit(Op::CONV, int32_t(r));
        return scalar(r);
    }

    // Both numeric, at least one Double, none Currency or Date: Double opcodes apply.
    bool isFloatMix(const TypeDesc& a, const TypeDesc& b) {
        auto ok = [](const TypeDesc& t) {
            return !t.isArray && (t.base == VType::Integer || t.base == VType::Long ||
                                  t.base == VType::Double || t.base == VType::Single);
        };
        return ok(a) && ok(b) && (a.base == VType::Double || b.base == VType::Double);
    }
    // The Double opcodes read Integer and Long operands as they are; Single needs converting.
    void toDoubles(const TypeDesc& a, const TypeDesc& b) {
        // The left operand lies under the right one, hence TO_DBL2 for it and a plain CONV for the
        // top of the stack.
        if (a.base == VType::Single)
            emit(Op::TO_DBL2);
        if (b.base == VType::Single)
            emit(Op::CONV, int32_t(VType::Double));
    }

    // Record field lookup; -1 when the record has no such field.
    int fieldIndex(int record, const std::string& name) {
        // Field names are stored in lower case, as member names are; linear search.
        const RecordType& rt = prog_.records[record];
        for (size_t i = 0; i < rt.fieldNames.size(); ++i)
            if (rt.fieldNames[i] == name)
                return int(i);
        return -1;
    }
    TypeDesc fieldType(int record, int field) {
        const RecordType& rt = prog_.records[record];
        return TypeDesc{rt.fieldTypes[field], rt.fieldRecords[field], rt.fieldIsArray[field]};
    }

    // Pushes the base of a member access; returns its type.
    TypeDesc compileMemberBase(Expr& e) {
        // A base-less ".name" reads the innermost With's slot; outside any With it is an error.
        if (!e.base) {
            if (withStack_.empty())
                fail(e.pos, "Invalid or unqualified reference");
            emit(Op::LOAD_LOCAL, withStack_.back().first);
            return withStack_.back().second;
        }
        return compileExpr(*e.base);
    }

    bool isErrObject(const Expr& e) {
        // Err is the built-in object only when no local or global variable hides the name.
        return e.base && e.base->kind == ExprKind::Name && e.base->name == "err" &&
               !locals_.count("err") && !findGlobal("err");
    }

    // base.name, optionally with arguments (`args` non-null: a call or an indexed property).
    TypeDesc compileMember(Expr& e, std::vector<Arg>* args) {
        if (isErrObject(e)) {
            int field = e.name == "number"        ? 0
                        : e.name == "description" ? 1
                        : e.name == "source"      ? 2
                                                  : -1;
            // Number, Description and Source read the error state without arguments; Number is a
            // Long, the others Strings.
            if (field >= 0 && (!args || args->empty())) {
                emit(Op::ERR_GET, field);
                return field == 0 ? scalar(VType::Long) : scalar(VType::String);
            }
            if (e.name == "raise") {
                compileErrRaise(e, args);
                // Raise and Clear push Empty so the member expression still leaves one value,
                // which a Call statement pops.
                pushValue(Value());
                return TypeDesc{};
            }
            if (e.name == "clear" && (!args || args->empty())) {
                emit(Op::ERR_CLEAR);
                pushValue(Value());
                return TypeDesc{};
            }
            fail(e.pos, "Method or data member not found");
        }
        TypeDesc bt = compileMemberBase(e);
        pos_ = e.pos;
        if (bt.base == VType::Record && !bt.isArray) {
            int f = fieldIndex(bt.record, e.name);
            if (f < 0)
                fail(e.pos, "Method or data member not found");
            emit(Op::FIELD_GET, f);
            TypeDesc ft = fieldType(bt.record, f);
            // A record field with arguments must be an array or Variant, and is then indexed.
            if (args) {
                if (!ft.isArray && !ft.isVariant())
                    fail(e.pos, "Expected: array");
                return compileIndexArgs(*args, ft, e.pos);
            }
            return ft;
        }
        // Member access needs an object or Variant base; arrays and other typed scalars are
        // rejected.
        if (bt.isArray || (bt.isTypedScalar() && bt.base != VType::Object))
            fail(e.pos, "Invalid qualifier");
        int argc = 0;
        if (args)
            argc = compileValueArgs(*args);
        // The member name is passed as written, as a string constant; the result is a Variant.
        emit(Op::MEMBER_GET, constant(Value::str(e.text)), argc);
        adjust(-argc);
        return TypeDesc{};
    }

    // Omitted arguments become Missing; named arguments are rejected outside user procedures and
    // Err.Raise.
    int compileValueArgs(std::vector<Arg>& args) {
        for (Arg& a : args) {
            if (!a.name.empty())
                fail(a.expr->pos, "Named arguments are not supported here");
            if (a.expr->kind == ExprKind::MissingArg)
                pushValue(Value::missing());
            else
                compileExpr(*a.expr);
        }
        return int(args.size());
    }

    void compileErrRaise(Expr& e, std::vector<Arg>* args) {
        // Err.Raise takes one to three arguments, and the number is required.
        if (!args || args->empty() || args->size() > 3)
            fail(e.pos, "Argument not optional");
        // Err.Raise number, source, description: named arguments allowed.
        std::vector<Expr*> slots(3, nullptr);
        // Arguments fill the slots number, source, description; a named one picks its slot, and 9
        // marks an unknown name.
        size_t positional = 0;
        for (Arg& a : *args) {
            size_t idx = positional++;
            if (!a.name.empty()) {
                idx = a.name == "number"        ? 0
                      : a.name == "source"      ? 1
                      : a.name == "description" ? 2
                                                : 9;
                if (idx == 9)
                    fail(a.expr->pos, "Named argument not found");
            }
            if (a.expr->kind != ExprKind::MissingArg)
                slots[idx] = a.expr.get();
        }
        if (!slots[0])
            fail(e.pos, "Argument not optional");
        // Only as many values as the last given slot are pushed, gaps as Missing: Err.Raise 5, ,
        // "x" pushes 5, Missing, "x" and raises with 3.
        int n = slots[2] ? 3 : slots[1] ? 2 : 1;
        for (int i = 0; i < n; ++i) {
            if (slots[i])
                compileExpr(*slots[i]);
            else
                pushValue(Value::missing());
        }
        emit(Op::ERR_RAISE, n);
        adjust(-n);
    }

    // Indexing an array value already on the stack.
    TypeDesc compileIndexArgs(std::vector<Arg>& args, const TypeDesc& arrayType, SourcePos pos) {
        // Indexes of a known array become Long; a Variant's stay as they are.
        compileIndexes(args, pos, arrayType.isArray);
        pos_ = pos;
        emit(Op::INDEX_GET, int32_t(args.size()));
        adjust(-int(args.size()));
        if (arrayType.isArray)
            return TypeDesc{arrayType.base, arrayType.record, false};
        return TypeDesc{};
    }

    // name(args) or obj.member(args) in an expression (`wantValue`) or as a statement.
    TypeDesc compileCallExpr(Expr& e, bool wantValue) {
        Expr& callee = *e.base;
        // obj.member(args) is a method call or indexed property.
        if (callee.kind == ExprKind::Member)
            return compileMember(callee, &e.args);
        // f(1)(2) or v(0)(1): the first part is evaluated and its value indexed.
        if (callee.kind == ExprKind::Call || callee.kind == ExprKind::Paren) {
            // f(1)(2) or v(0)(1): index the value the first part gives.
            TypeDesc t = compileExpr(callee);
            if (!t.isArray && !t.isVariant())
                fail(e.pos, "Expected: array");
            return compileIndexArgs(e.args, t, e.pos);
        }
        if (callee.kind != ExprKind::Name)
            fail(e.pos, "Expected: procedure or array");
        if (callee.name == "#typeof")
            return compileTypeOf(e);
        // Arrays and Variants holding arrays are indexed.
        auto local = locals_.find(callee.name);
        bool isVar = false;
        VarRef v{};
        // Inside Function f, f(x) is a recursive call, not an index into the result slot, because
        // the result slot is not in locals_ and the own name skips the global lookup.
        if (local != locals_.end() && local->second.kind != LocalSym::Kind::Const) {
            isVar = true;
            v = VarRef{local->second.kind, local->second.slot, local->second.type};
        } else if (local == locals_.end() && !(proc_->isFunction && callee.name == proc_->name)) {
            if (const GlobalSym* g = findGlobal(callee.name); g && !g->isConst) {
                isVar = true;
                v = VarRef{LocalSym::Kind::Global, g->slot, g->type};
            }
        }
        if (isVar) {
            if (!v.type.isArray && !v.type.isVariant() && v.type.base != VType::Object)
                fail(e.pos, "Expected: array");
            // obj(args) on an Object variable reads its default member, named by an empty string.
            if (v.type.base == VType::Object && !v.type.isArray) {
                // obj(args): the object's default member.
                loadVar(v);
                int argc = compileValueArgs(e.args);
                emit(Op::MEMBER_GET, constant(Value::str("")), argc);
                adjust(-argc);
                return TypeDesc{};
            }
            // One plain index into a local array uses ARR_GET_L, which reads the array straight
            // from its slot.
            if (v.kind == LocalSym::Kind::Slot && e.args.size() == 1 && v.type.isArray &&
                e.args[0].name.empty() && e.args[0].expr->kind != ExprKind::MissingArg) {
                TypeDesc it = compileExpr(*e.args[0].expr);
                if (!it.isLongLike())
                    convertTo(it, scalar(VType::Long));
                pos_ = e.pos;
                emit(Op::ARR_GET_L, v.slot);
                return TypeDesc{v.type.base, v.type.record, false};
            }
            loadVar(v);
            return compileIndexArgs(e.args, v.type, e.pos);
        }
        (void)wantValue;
        return compileProcCall(libraryName(callee), e.pos, e.args);
    }

    // Left$(...) and Date$ call the String form of a library function when there is one.
    std::string libraryName(const Expr& e) const {
        // Left$(s, 2) calls "left$" when the library has it and no user procedure is named left.
        if (e.suffix == '$' && !findProc(e.name) && builtins_.find(e.name + "$") >= 0)
            return e.name + "$";
        return e.name;
    }

    // The statements that read into a variable (Input #) pass its declared type to the
    // library: pushes the VType as an Integer (Empty for a Variant).
    TypeDesc compileTypeOf(Expr& e) {
        if (e.args.size() != 1)
            fail(e.pos, "Syntax error");
        // The expression is compiled and run, then its value dropped, leaving the static type tag
        // as an Integer.
        TypeDesc t = compileExpr(*e.args[0].expr);
        if (t.isArray || t.base == VType::Record || t.base == VType::Object)
            fail(e.args[0].expr->pos, "Type mismatch");
        emit(Op::POP);
        pushValue(Value::integer(int32_t(t.base)));
        return scalar(VType::Integer);
    }

    // Calls a user procedure or a built-in; pushes its value (Empty for a Sub).
    TypeDesc compileProcCall(const std::string& name, SourcePos pos, std::vector<Arg>& args) {
        // User procedures come before built-ins of the same name.
        if (const ProcSym* p = findProc(name)) {
            Function& f = prog_.functions[p->function];
            compileUserArgs(f, *p->decl, args, pos);
            pos_ = pos;
            // All parameters are always pushed, missing optional ones filled in, so the argument
            // count is the parameter count.
            int argc = int(f.params.size());
            emit(Op::CALL, p->function, argc);
            adjust(-argc + (f.isFunction ? 1 : 0));
            if (!f.isFunction) {
                // A Sub leaves Empty, so every call expression leaves exactly one value.
                pushValue(Value());
                return TypeDesc{};
            }
            return scalar(f.returnType);
        }
        int b = builtins_.find(name);
        if (b >= 0) {
            const Builtin& bi = builtins_.at(b);
            int argc = compileValueArgs(args);
            // Built-in argument counts are checked here, against minArgs and maxArgs.
            if (argc < bi.minArgs || (bi.maxArgs >= 0 && argc > bi.maxArgs))
                fail(pos, "Wrong number of arguments or invalid property assignment");
            pos_ = pos;
            emit(Op::CALL_BUILTIN, b, argc);
            adjust(1 - argc);
            return scalar(bi.returnType);
        }
        fail(pos, "Sub or Function not defined");
    }

    void compileUserArgs(const Function& f, ProcDecl& decl, std::vector<Arg>& args, SourcePos pos) {
        // Binds arguments to parameters and pushes one value per parameter. For Sub s(a, Optional
        // b = 2, ParamArray r()) called as s 1, 3, 4, 5: a = 1, b = 3, and 4 and 5 are packed by
        // the Array built-in into r; called as s 1 alone, b gets 2 and r an empty array.
        size_t n = f.params.size();
        std::vector<Expr*> bound(n, nullptr);
        std::vector<Expr*> rest; // ParamArray
        bool hasParamArray = n > 0 && f.params.back().paramArray;
        size_t positional = 0;
        bool sawNamed = false;
        for (Arg& a : args) {
            if (!a.name.empty()) {
                sawNamed = true;
                size_t i = 0;
                while (i < n && decl.params[i].name != a.name)
                    ++i;
                if (i == n || f.params[i].paramArray)
                    fail(a.expr->pos, "Named argument not found");
                if (bound[i])
                    fail(a.expr->pos, "Named argument already specified");
                bound[i] = a.expr.get();
                continue;
            }
            // Once a named argument appears, no positional one may follow.
            if (sawNamed)
                fail(a.expr->pos, "Expected: named parameter");
            if (hasParamArray && positional >= n - 1) {
                rest.push_back(a.expr.get());
            } else {
                if (positional >= n)
                    fail(pos, "Wrong number of arguments or invalid property assignment");
                bound[positional] = a.expr.get();
            }
            ++positional;
        }
        for (size_t i = 0; i < n; ++i) {
            const ParamInfo& pi = f.params[i];
            TypeDesc pt{pi.type, pi.record, pi.isArray};
            if (pi.paramArray) {
                for (Expr* r : rest) {
                    if (r->kind == ExprKind::MissingArg)
                        pushValue(Value::missing());
                    else
                        convertTo(compileExpr(*r), TypeDesc{});
                }
                // The ParamArray is built at the call site with the Array built-in, one Variant
                // element per extra argument.
                int arrayFn = builtins_.find("array");
                emit(Op::CALL_BUILTIN, arrayFn, int32_t(rest.size()));
                adjust(1 - int(rest.size()));
                continue;
            }
            Expr* a = bound[i];
            // An omitted optional parameter gets its default constant converted to the parameter's
            // type; without a default, Missing for a Variant and the type's default otherwise.
            if (!a || a->kind == ExprKind::MissingArg) {
                if (!pi.optional)
                    fail(pos, "Argument not optional");
                Param& par = decl.params[i];
                if (par.defaultValue) {
                    SourcePos saved = pos_;
                    Value dv = evalConstIn(decl, *par.defaultValue);
                    pos_ = saved;
                    pushValue(pt.isVariant() ? dv : guarded(par.pos, [&] {
                        return basic::convertTo(dv, pt.base);
                    }));
                } else if (pt.isVariant()) {
                    pushValue(Value::missing());
                } else {
                    pushValue(defaultValue(pt));
                }
                continue;
            }
            if (pi.byVal) {
                convertTo(compileExpr(*a), pt);
                continue;
            }
            compileByRefArg(*a, pt);
        }
    }

    Value evalConstIn(ProcDecl& decl, Expr& e) {
        // Defaults are constant expressions of the callee's module scope.
        (void)decl;
        // The caller's locals are moved aside and fn_ cleared, so evalConst looks only at
        // module-level constants; both are restored on every exit, a thrown compile error
        // included.
        auto savedLocals = std::move(locals_);
        locals_.clear();
        Function* savedFn = fn_;
        fn_ = nullptr;
        Value v;
        try {
            v = evalConst(e);
        } catch (...) {
            fn_ = savedFn;
            locals_ = std::move(savedLocals);
            throw;
        }
        fn_ = savedFn;
        locals_ = std::move(savedLocals);
        return v;
    }

    // A variable, array element or record field is passed as a reference; anything else
    // (expressions, constants, parenthesised arguments) as a copy.
    void compileByRefArg(Expr& a, const TypeDesc& pt) {
        auto compatible = [&](const TypeDesc& vt) {
            if (pt.isVariant())
                return !vt.isArray || true;
            return vt == pt || (pt.isArray && vt.isVariant());
        };
        if (a.kind == ExprKind::Name && !findLocalConst(a.name)) {
            VarRef v{};
            bool isConst =
                !locals_.count(a.name) && findGlobal(a.name) && findGlobal(a.name)->isConst;
            if (!isConst && resolveVariable(a, v, false)) {
                if (!compatible(v.type)) {
                    if (pt.isArray || v.type.isArray || pt.base == VType::Record)
                        fail(a.pos, "ByRef argument type mismatch");
                    fail(a.pos, "ByRef argument type mismatch");
                }
                // REF_LOCAL and REF_GLOBAL carry the variable's declared kind: Array, Record or
                // its scalar tag.
                int declared = v.type.isArray                 ? int(VType::Array)
                               : v.type.base == VType::Record ? int(VType::Record)
                                                              : int(v.type.base);
                pos_ = a.pos;
                if (v.kind == LocalSym::Kind::Global)
                    emit(Op::REF_GLOBAL, v.slot, declared);
                else
                    emit(Op::REF_LOCAL, v.slot, declared);
                return;
            }
        }
        if (a.kind == ExprKind::Call && a.base->kind == ExprKind::Name) {
            auto local = locals_.find(a.base->name);
            VarRef v{};
            bool isArrayVar = false;
            if (local != locals_.end() && local->second.kind != LocalSym::Kind::Const) {
                v = VarRef{local->second.kind, local->second.slot, local->second.type};
                isArrayVar = v.type.isArray;
            } else if (local == locals_.end()) {
                if (const GlobalSym* g = findGlobal(a.base->name);
                    g && !g->isConst && g->type.isArray) {
                    v = VarRef{LocalSym::Kind::Global, g->slot, g->type};
                    isArrayVar = true;
                }
            }
            if (isArrayVar) {
                TypeDesc et{v.type.base, v.type.record, false};
                if (!compatible(et))
                    fail(a.pos, "ByRef argument type mismatch");
                loadVar(v);
                // Element references need plain positional indexes, each converted to Long.
                for (Arg& ix : a.args) {
                    if (!ix.name.empty() || ix.expr->kind == ExprKind::MissingArg)
                        fail(a.pos, "Syntax error");
                    convertTo(compileExpr(*ix.expr), scalar(VType::Long));
                }
                pos_ = a.pos;
                emit(Op::REF_ELEM, int32_t(a.args.size()));
                adjust(-int(a.args.size()));
                return;
            }
        }
        if (a.kind == ExprKind::Member && !isErrObject(a)) {
            // A record field: reference it when the base is a record.
            size_t mark = here();
            int markDepth = depth_;
            TypeDesc bt = compileMemberBase(a);
            if (bt.base == VType::Record && !bt.isArray) {
                int f = fieldIndex(bt.record, a.name);
                if (f < 0)
                    fail(a.pos, "Method or data member not found");
                if (!compatible(fieldType(bt.record, f)))
                    fail(a.pos, "ByRef argument type mismatch");
                pos_ = a.pos;
                emit(Op::REF_FIELD, f);
                return;
            }
            // Not a record: discard and pass the value.
            while (!recent_.empty() && recent_.back().at >= mark)
                recent_.pop_back();
            fn_->code.resize(mark);
            fn_->positions.resize(mark);
            depth_ = markDepth;
        }
        TypeDesc t = compileExpr(a);
        // An array or record parameter accepts a copy only of the same type or from a Variant.
        if (pt.isArray || pt.base == VType::Record) {
            if (!(t == pt) && !t.isVariant())
                fail(a.pos, "ByRef argument type mismatch");
            return;
        }
        convertTo(t, pt);
    }

    void compileCallStmt(Expr& target) {
        if (target.kind == ExprKind::Name) {
            // A bare name as a statement must be a procedure or built-in; the value every call
            // leaves is popped.
            if (findProc(target.name) || builtins_.find(target.name) >= 0) {
                std::vector<Arg> none;
                compileProcCall(target.name, target.pos, none);
                emit(Op::POP);
                return;
            }
            fail(target.pos, "Sub or Function not defined");
        }
        if (target.kind == ExprKind::Member) {
            compileMember(target, nullptr);
            emit(Op::POP);
            return;
        }
        if (target.kind == ExprKind::Call) {
            // A name with arguments that is neither procedure nor built-in must be an existing
            // variable, as in obj(1) on an object.
            if (target.base->kind == ExprKind::Name && !findProc(target.base->name) &&
                builtins_.find(target.base->name) < 0) {
                VarRef v{};
                if (!resolveVariable(*target.base, v, false))
                    fail(target.pos, "Sub or Function not defined");
            }
            compileCallExpr(target, false);
            emit(Op::POP);
            return;
        }
        fail(target.pos, "Expected: procedure");
    }

    // ---- assignment ----

    // Let (no Set) of an object into a Variant stores the object's default value, as it
    // does into a typed variable; only expressions that may yield an object are checked.
    void letValue(const Expr& value, const TypeDesc& valueType, const TypeDesc& target,
                  bool isSet) {
        // Only a Variant target assigned without Set needs this, and only expressions that might
        // yield an object: literals, negations and arithmetic cannot.
        if (isSet || !target.isVariant())
            return;
        if (value.kind == ExprKind::Literal || value.kind == ExprKind::Unary ||
            (value.kind == ExprKind::Binary && value.op != BinOp::Is))
            return;
        if (valueType.isVariant() || (valueType.base == VType::Object && !valueType.isArray))
            emit(Op::LET_VALUE);
    }

    // obj(args) = value on an object variable: the default member's property put.
    void compileDefaultMemberSet(const VarRef& v, Expr& target, Expr& value, bool isSet) {
        // Stack: object, arguments, value; MEMBER_SET pops all of them, hence -2 - argc.
        loadVar(v);
        int argc = compileValueArgs(target.args);
        TypeDesc t = compileExpr(value);
        if (isSet)
            emit(Op::CHECK_OBJECT);
        letValue(value, t, TypeDesc{}, isSet);
        pos_ = target.pos;
        emit(Op::MEMBER_SET, constant(Value::str("")), argc);
        adjust(-2 - argc);
    }

    void compileAssign(Expr& target, Expr& value, bool isSet) {
        switch (target.kind) {
        case ExprKind::Name: {
            // Constants cannot be assigned, local ones or global ones not hidden by a local.
            if (findLocalConst(target.name) ||
                (!locals_.count(target.name) && findGlobal(target.name) &&
                 findGlobal(target.name)->isConst))
                fail(target.pos, "Assignment to constant not permitted");
            VarRef v{};
            if (!resolveVariable(target, v, true)) {
                if (findProc(target.name))
                    fail(target.pos, "Function call on left-hand side of assignment must return "
                                     "Variant or Object");
                fail(target.pos, "Variable not defined");
            }
            // obj = x without Set writes the object's default member.
            if (!isSet && v.type.base == VType::Object && !v.type.isArray) {
                // obj = x without Set assigns the object's default member.
                compileDefaultMemberSet(v, target, value, isSet);
                return;
            }
            // s = s & x appends in place.
            if (!isSet && value.kind == ExprKind::Binary && value.op == BinOp::Concat &&
                value.base->kind == ExprKind::Name && value.base->name == target.name &&
                (v.type.base == VType::String || v.type.isVariant()) && !v.type.isArray) {
                TypeDesc rt = compileExpr(*value.rhs);
                if (rt.isArray || rt.base == VType::Record || rt.base == VType::Object)
                    fail(value.rhs->pos, "Type mismatch");
                pos_ = value.pos;
                emit(v.kind == LocalSym::Kind::Global ? Op::APPEND_GLOBAL
                     : v.kind == LocalSym::Kind::Slot ? Op::APPEND_LOCAL
                                                      : Op::APPEND_REF,
                     v.slot);
                return;
            }
            // General path: value, object check for Set, default value for Let into a Variant,
            // conversion to the variable's type, store.
            TypeDesc t = compileExpr(value);
            pos_ = target.pos;
            if (isSet)
                emit(Op::CHECK_OBJECT);
            letValue(value, t, v.type, isSet);
            convertTo(t, v.type);
            storeVar(v);
            return;
        }
        case ExprKind::Call: {
            Expr& callee = *target.base;
            if (callee.kind == ExprKind::Name) {
                VarRef v{};
                if (!resolveVariable(callee, v, false))
                    fail(target.pos, findProc(callee.name)
                                         ? "Function call on left-hand side of assignment must "
                                           "return Variant or Object"
                                         : "Variable not defined");
                if (v.type.base == VType::Object && !v.type.isArray) {
                    compileDefaultMemberSet(v, target, value, isSet);
                    return;
                }
                if (!v.type.isArray && !v.type.isVariant())
                    fail(target.pos, "Expected: array");
                TypeDesc et =
                    v.type.isArray ? TypeDesc{v.type.base, v.type.record, false} : TypeDesc{};
                // One plain index into a local array: ARR_SET_L writes straight into the slot's
                // array.
                if (v.kind == LocalSym::Kind::Slot && v.type.isArray && target.args.size() == 1 &&
                    target.args[0].name.empty() &&
                    target.args[0].expr->kind != ExprKind::MissingArg) {
                    TypeDesc it = compileExpr(*target.args[0].expr);
                    if (!it.isLongLike())
                        convertTo(it, scalar(VType::Long));
                    TypeDesc t = compileExpr(value);
                    if (isSet)
                        emit(Op::CHECK_OBJECT);
                    letValue(value, t, et, isSet);
                    convertTo(t, et);
                    pos_ = target.pos;
                    emit(Op::ARR_SET_L, v.slot);
                    return;
                }
                // Stack: array, indexes, value; INDEX_SET pops them all and writes the element
                // into the array value on the stack.
                loadVar(v);
                compileIndexes(target.args, target.pos, v.type.isArray);
                TypeDesc t = compileExpr(value);
                if (isSet)
                    emit(Op::CHECK_OBJECT);
                letValue(value, t, et, isSet);
                convertTo(t, et);
                pos_ = target.pos;
                emit(Op::INDEX_SET, int32_t(target.args.size()));
                adjust(-2 - int(target.args.size()));
                return;
            }
            // r.field(i) = v on a record writes into the field's array; on an object it is a
            // property put with arguments.
            if (callee.kind == ExprKind::Member) {
                TypeDesc bt = compileMemberBase(callee);
                if (bt.base == VType::Record && !bt.isArray) {
                    int f = fieldIndex(bt.record, callee.name);
                    if (f < 0)
                        fail(callee.pos, "Method or data member not found");
                    emit(Op::FIELD_GET, f);
                    TypeDesc ft = fieldType(bt.record, f);
                    if (!ft.isArray && !ft.isVariant())
                        fail(target.pos, "Expected: array");
                    compileIndexes(target.args, target.pos);
                    TypeDesc t = compileExpr(value);
                    TypeDesc et = ft.isArray ? TypeDesc{ft.base, ft.record, false} : TypeDesc{};
                    letValue(value, t, et, isSet);
                    convertTo(t, et);
                    pos_ = target.pos;
                    emit(Op::INDEX_SET, int32_t(target.args.size()));
                    adjust(-2 - int(target.args.size()));
                    return;
                }
                int argc = compileValueArgs(target.args);
                TypeDesc t = compileExpr(value);
                if (isSet)
                    emit(Op::CHECK_OBJECT);
                letValue(value, t, TypeDesc{}, isSet);
                convertTo(t, TypeDesc{});
                pos_ = callee.pos;
                emit(Op::MEMBER_SET, constant(Value::str(callee.text)), argc);
                adjust(-2 - argc);
                return;
            }
            fail(target.pos, "Syntax error");
        }
        case ExprKind::Member: {
            // Err's properties can only be read.
            if (isErrObject(target))
                fail(target.pos, "Err properties are read-only; use Err.Raise");
            TypeDesc bt = compileMemberBase(target);
            if (bt.base == VType::Record && !bt.isArray) {
                int f = fieldIndex(bt.record, target.name);
                if (f < 0)
                    fail(target.pos, "Method or data member not found");
                TypeDesc ft = fieldType(bt.record, f);
                TypeDesc t = compileExpr(value);
                if (isSet)
                    emit(Op::CHECK_OBJECT);
                letValue(value, t, ft, isSet);
                convertTo(t, ft);
                pos_ = target.pos;
                emit(Op::FIELD_SET, f);
                return;
            }
            if (bt.isArray || (bt.isTypedScalar() && bt.base != VType::Object))
                fail(target.pos, "Invalid qualifier");
            TypeDesc t = compileExpr(value);
            if (isSet)
                emit(Op::CHECK_OBJECT);
            letValue(value, t, TypeDesc{}, isSet);
            convertTo(t, TypeDesc{});
            pos_ = target.pos;
            // A member assignment without arguments: object and value popped.
            emit(Op::MEMBER_SET, constant(Value::str(target.text)), 0);
            adjust(-2);
            return;
        }
        default:
            fail(target.pos, "Syntax error");
        }
    }

    // Array indexes become Long; a Variant's indexes stay as they are, since the Variant may
    // hold an object whose default member takes keys (the VM converts them for arrays).
    void compileIndexes(std::vector<Arg>& args, SourcePos pos, bool toLong = true) {
        // Named and omitted arguments are not allowed as indexes.
        for (Arg& a : args) {
            if (!a.name.empty() || a.expr->kind == ExprKind::MissingArg)
                fail(pos, "Syntax error");
            TypeDesc t = compileExpr(*a.expr);
            if (toLong && !t.isLongLike())
                convertTo(t, scalar(VType::Long));
        }
    }
};

} // namespace

// A fresh Compiler per call; `modules` is taken by reference because the compiler keeps pointers
// to its declarations while compiling.
Program compileProgram(std::vector<Module>& modules, const BuiltinRegistry& builtins,
                       const std::vector<HostGlobal>& hostGlobals) {
    return Compiler(modules, builtins, hostGlobals).run();
}

// The whole program compiled again, with the snippet as its last function; `scopeFunction` is an
// index into the program's functions.
Program compileInScope(std::vector<Module>& modules, const BuiltinRegistry& builtins,
                       const std::vector<HostGlobal>& hostGlobals, int scopeFunction,
                       ProcDecl& snippet) {
    return Compiler(modules, builtins, hostGlobals).runInScope(scopeFunction, snippet);
}

} // namespace basic
