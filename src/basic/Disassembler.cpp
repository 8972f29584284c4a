/*
 * Turns compiled bytecode into readable text, one instruction per line. disassembleInstruction
 * prints the pc, the source line, the opcode name and its raw operands. When the first operand is
 * an in-range index, it also adds the name that index points to: a constant, function, global or
 * local. disassembleFunction walks a function by stepping over each opcode's operand count, and
 * disassemble joins the listings of all functions in program order.
 */
#include "basic/Disassembler.h"

#include "basic/Convert.h"
#include "basic/Opcodes.h"

#include <cstdio>

namespace basic {

namespace {

// These opcodes take a slot index into the function's localNames as their first operand, so the
// listing can show the variable's name.
bool namesLocal(Op op) {
    switch (op) {
    case Op::LOAD_LOCAL:
    case Op::STORE_LOCAL:
    case Op::LOAD_REF:
    case Op::STORE_REF:
    case Op::REF_LOCAL:
    case Op::APPEND_LOCAL:
    case Op::APPEND_REF:
    case Op::ARR_GET_L:
    case Op::ARR_SET_L:
    case Op::FORPREP_L:
    case Op::FORLOOP_L:
    case Op::FOREACH_PREP:
    case Op::FOREACH_NEXT:
        return true;
    default:
        return false;
    }
}

std::string constantText(const Value& v) {
    if (v.t == VType::String)
        return "\"" + std::string(v.strView()) + "\"";
    // toStr can throw for values that have no text form, and the type name is shown instead.
    try {
        return toStr(v);
    } catch (...) {
        return typeName(v);
    }
}

} // namespace

std::string disassembleInstruction(const Program& program, const Function& fn, uint32_t pc) {
    if (pc >= fn.code.size())
        return "<end>";
    Op op = Op(fn.code[pc]);
    // Opcodes and operands share one stream, so a word out of range here means pc is not at an
    // instruction start.
    if (int(op) < 0 || op >= Op::Count)
        return "<bad opcode>";
    const OpInfo& info = opInfo(op);
    char head[32];
    std::snprintf(head, sizeof head, "%04u  L%-4d ", pc, fn.positions[pc].line);
    std::string out = head;
    out += info.name;
    // The loop stops at the end of the code, so a cut-off last instruction prints only the
    // operands that exist.
    for (int k = 0; k < info.operands && pc + 1 + k < fn.code.size(); ++k)
        out += " " + std::to_string(fn.code[pc + 1 + k]);
    int32_t a = info.operands > 0 ? fn.code[pc + 1] : 0;
    // Only the first operand is turned into a name; MEMBER_GET and MEMBER_SET name their member
    // through the constant table.
    if (op == Op::PUSH_CONST || op == Op::MEMBER_GET || op == Op::MEMBER_SET) {
        if (size_t(a) < program.constants.size())
            out += "  (" + constantText(program.constants[size_t(a)]) + ")";
    } else if (op == Op::CALL) {
        if (size_t(a) < program.functions.size())
            out += "  (" + program.functions[size_t(a)].name + ")";
    } else if (op == Op::LOAD_GLOBAL || op == Op::STORE_GLOBAL || op == Op::REF_GLOBAL ||
               op == Op::APPEND_GLOBAL) {
        if (size_t(a) < program.globalNames.size())
            out += "  (" + program.globalNames[size_t(a)] + ")";
    } else if (namesLocal(op)) {
        if (size_t(a) < fn.localNames.size())
            out += "  (" + fn.localNames[size_t(a)] + ")";
    }
    return out;
}

std::string disassembleFunction(const Program& program, const Function& fn) {
    std::string out = (fn.isFunction ? "Function " : "Sub ") + fn.name + "  (" +
                      std::to_string(fn.params.size()) + " params, " +
                      std::to_string(fn.numSlots()) + " slots, stack " +
                      std::to_string(fn.maxStack) + ")\n";
    uint32_t pc = 0;
    while (pc < fn.code.size()) {
        out += disassembleInstruction(program, fn, pc) + "\n";
        Op op = Op(fn.code[pc]);
        // An unknown opcode has no known length, so the walk stops there after its "<bad opcode>"
        // line.
        if (int(op) < 0 || op >= Op::Count)
            break;
        // For example, at pc 12 an opcode with one operand moves the walk to pc 14.
        pc += 1 + uint32_t(opInfo(op).operands);
    }
    return out;
}

std::string disassemble(const Program& program) {
    std::string out;
    for (const Function& fn : program.functions)
        out += disassembleFunction(program, fn) + "\n";
    return out;
}

} // namespace basic
