/*
 * Defines the virtual machine's instruction set once, as the X-macro BASIC_OPCODES, and derives
 * from it both the Op enumeration and a per-opcode description table. Both expansions here define
 * X to pick the fields they need, expand the list and then undefine X. The enum and the table
 * therefore list the entries in the same order, and an opcode's number is its index into the
 * table. opInfo gives an opcode's name, operand count, stack effect and description from that
 * table, which is built on the first call.
 */
#pragma once
// The one opcode table. Each entry: name, number of operands, stack effect (net values
// pushed; VAR when the operands decide), and what it does. The enum, the disassembler's
// names and operand counts come from this list.
//
// Operand words follow the opcode in the code array. Slots are frame-relative locals,
// globals index the program's global table, jumps are absolute code offsets. Conditions of
// the JCMP ops are BinOp values (Eq .. Ge). Jumps, loops and calls count a step for the
// host's budget and stop request; statement starts are kept in a table beside the code.

#include <cstdint>

namespace basic {

// Marks a stack effect that no single number gives, because the operands or the path taken decide
// it. REF_ELEM with a = 2 pops the array and two indexes and pushes one reference, net -2.
// NEW_ARRAY with a = 2 pops two bound pairs and pushes one array, net -3. FOREACH_NEXT pushes an
// element on one path and nothing when it jumps. Code that adds up stack effects has to check for
// this value, since adding 99 would give a wrong depth.
constexpr int VAR = 99;

// clang-format off
#define BASIC_OPCODES(X)                                                                        \
    X(PUSH_CONST, 1, 1, "push constants[a]")                                                    \
    X(PUSH_INT, 1, 1, "push Integer a")                                                         \
    X(PUSH_LONG, 1, 1, "push Long a")                                                           \
    X(POP, 0, -1, "drop the top value")                                                         \
    X(DUP, 0, 1, "push a copy of the top value")                                                \
    X(LOAD_LOCAL, 1, 1, "push local[a]")                                                        \
    X(STORE_LOCAL, 1, -1, "local[a] := pop")                                                    \
    X(LOAD_GLOBAL, 1, 1, "push global[a]")                                                      \
    X(STORE_GLOBAL, 1, -1, "global[a] := pop")                                                  \
    X(LOAD_REF, 1, 1, "push the variable local[a] refers to (or local[a] itself)")              \
    X(STORE_REF, 1, -1, "store pop into the variable local[a] refers to, converted")            \
    X(REF_LOCAL, 2, 1, "push a reference to local[a] (declared type b), or the one it holds")   \
    X(REF_GLOBAL, 2, 1, "push a reference to global[a] (declared type b)")                      \
    X(REF_ELEM, 1, VAR, "pop array and a indexes, push a reference to the element")             \
    X(REF_FIELD, 1, 0, "pop record, push a reference to its field a")                           \
    X(APPEND_LOCAL, 1, -1, "local[a] := local[a] & pop, in place when unshared")                \
    X(APPEND_GLOBAL, 1, -1, "global[a] := global[a] & pop, in place when unshared")             \
    X(APPEND_REF, 1, -1, "the variable local[a] refers to := itself & pop")                     \
    X(CONV, 1, 0, "convert the top value to type a (VType)")                                    \
    X(TO_DBL2, 0, 0, "convert the value below the top to Double")                               \
    X(COPY_VALUE, 0, 0, "copy an array or record on top unless it is unshared")                 \
    X(CHECK_OBJECT, 0, 0, "raise Object required unless the top value is an object")            \
    X(LET_VALUE, 0, 0, "replace an object on top by the value of its default member")            \
    X(ADD, 0, -1, "a + b on Variants")                                                          \
    X(SUB, 0, -1, "a - b on Variants")                                                          \
    X(MUL, 0, -1, "a * b on Variants")                                                          \
    X(DIV, 0, -1, "a / b on Variants")                                                          \
    X(IDIV, 0, -1, "a \\ b on Variants")                                                        \
    X(MOD, 0, -1, "a Mod b on Variants")                                                        \
    X(POW, 0, -1, "a ^ b")                                                                      \
    X(CONCAT, 0, -1, "a & b")                                                                   \
    X(NEG, 0, 0, "-a on Variants")                                                              \
    X(NOT, 0, 0, "Not a")                                                                       \
    X(AND, 0, -1, "a And b")                                                                    \
    X(OR, 0, -1, "a Or b")                                                                      \
    X(XOR, 0, -1, "a Xor b")                                                                    \
    X(EQV, 0, -1, "a Eqv b")                                                                    \
    X(IMP, 0, -1, "a Imp b")                                                                    \
    X(CMP, 2, -1, "compare with operator a (BinOp); b = 1 ignores case")                        \
    X(ADD_L, 0, -1, "Long a + b, Overflow checked")                                             \
    X(SUB_L, 0, -1, "Long a - b, Overflow checked")                                             \
    X(MUL_L, 0, -1, "Long a * b, Overflow checked")                                             \
    X(MOD_L, 0, -1, "Long a Mod b")                                                             \
    X(IDIV_L, 0, -1, "Long a \\ b")                                                             \
    X(NEG_L, 0, 0, "Long -a")                                                                   \
    X(LT_L, 0, -1, "Long a < b")                                                                \
    X(LE_L, 0, -1, "Long a <= b")                                                               \
    X(GT_L, 0, -1, "Long a > b")                                                                \
    X(GE_L, 0, -1, "Long a >= b")                                                               \
    X(EQ_L, 0, -1, "Long a = b")                                                                \
    X(NE_L, 0, -1, "Long a <> b")                                                               \
    X(ADD_LK, 2, 1, "push Long local[a] + b")                                                   \
    X(SUB_LK, 2, 1, "push Long local[a] - b")                                                   \
    X(MUL_LK, 2, 1, "push Long local[a] * b")                                                   \
    X(MOD_LK, 2, 1, "push Long local[a] Mod b")                                                 \
    X(ADD_LL, 2, 1, "push Long local[a] + local[b]")                                            \
    X(SUB_LL, 2, 1, "push Long local[a] - local[b]")                                            \
    X(MUL_LL, 2, 1, "push Long local[a] * local[b]")                                            \
    X(ADD_K, 1, 0, "Long top + a")                                                              \
    X(SUB_K, 1, 0, "Long top - a")                                                              \
    X(MUL_K, 1, 0, "Long top * a")                                                              \
    X(MOD_K, 1, 0, "Long top Mod a")                                                            \
    X(ADD_TO_LK, 2, 0, "Long local[a] += b")                                                    \
    X(JCMP_L, 2, -2, "pop Long a, b; jump to operand 2 unless a <cond operand 1> b")            \
    X(JCMP_LK, 4, 0, "jump to d unless Long local[a] <cond c> b")                               \
    X(ADD_D, 0, -1, "Double a + b (operands Integer, Long or Double)")                          \
    X(SUB_D, 0, -1, "Double a - b (operands Integer, Long or Double)")                          \
    X(MUL_D, 0, -1, "Double a * b (operands Integer, Long or Double)")                          \
    X(DIV_D, 0, -1, "Double a / b, Division by zero checked (operands Integer, Long or Double)") \
    X(LT_D, 0, -1, "Double a < b (operands Integer, Long or Double)")                           \
    X(LE_D, 0, -1, "Double a <= b")                                                             \
    X(GT_D, 0, -1, "Double a > b")                                                              \
    X(GE_D, 0, -1, "Double a >= b")                                                             \
    X(EQ_D, 0, -1, "Double a = b")                                                              \
    X(NE_D, 0, -1, "Double a <> b")                                                             \
    X(JMP, 1, 0, "jump to a")                                                                   \
    X(JMP_FALSE, 1, -1, "pop; jump to a when False (Null counts as False)")                     \
    X(JMP_TRUE, 1, -1, "pop; jump to a when True")                                              \
    X(FORPREP_L, 4, 0, "Long For: skip to d unless local[a] is within local[b] by step local[c]") \
    X(FORLOOP_L, 4, 0, "Long Next: local[a] += local[c]; jump to d while within local[b]")      \
    X(FOR_CHECK, 0, -2, "pop counter, limit, step; push whether the loop goes on")              \
    X(FOREACH_PREP, 2, -1, "pop collection into local[a] (position in local[a+1]); empty: jump b") \
    X(FOREACH_NEXT, 2, VAR, "push the next element of local[a], or jump to b when done")        \
    X(CALL, 2, VAR, "call procedure a with b arguments")                                        \
    X(CALL_BUILTIN, 2, VAR, "call built-in function a with b arguments")                        \
    X(RET, 0, 0, "return from the procedure")                                                   \
    X(INDEX_GET, 1, VAR, "pop array and a indexes, push the element")                           \
    X(INDEX_SET, 1, VAR, "pop array, a indexes and a value; store the element")                 \
    X(ARR_GET_L, 1, 0, "replace the index on top by element of the 1-D array local[a]")         \
    X(ARR_SET_L, 1, -2, "pop index and value; store into the 1-D array local[a]")               \
    X(FIELD_GET, 1, 0, "replace the record on top by its field a")                              \
    X(FIELD_SET, 1, -2, "pop record and value; store field a")                                  \
    X(NEW_ARRAY, 4, VAR, "pop a (lower, upper) pairs; push an array of type b, record c, fixed d") \
    X(NEW_RECORD, 1, 1, "push a new record of type a")                                          \
    X(REDIM, 4, VAR, "pop old array and a bound pairs; push new array (b type, c record, d Preserve)") \
    X(ERASE, 0, 0, "replace the array on top by its erased form")                               \
    X(MEMBER_GET, 2, VAR, "pop object and b arguments; push member constants[a] of it")         \
    X(MEMBER_SET, 2, VAR, "pop object, b arguments and a value; assign member constants[a]")    \
    X(ON_ERROR, 2, 0, "set the error handler: a = 0 none, 1 Resume Next, 2 GoTo b, 3 clear")   \
    X(RESUME, 2, 0, "leave the handler: a = 0 retry, 1 next statement, 2 go to b")             \
    X(ERR_GET, 1, 1, "push Err field a: 0 Number, 1 Description, 2 Source")                     \
    X(ERR_RAISE, 1, VAR, "pop a arguments (number, source, description) and raise")             \
    X(ERR_CLEAR, 0, 0, "clear Err")                                                             \
    X(GOSUB, 1, 0, "push the return address and jump to a")                                    \
    X(RETURN_SUB, 0, 0, "return to the last GoSub")                                             \
    X(PRINT, 0, -1, "pop and print a value as Print does")                                      \
    X(PRINT_TAB, 0, 0, "move the output to the next 14-column zone")                            \
    X(PRINT_NL, 0, 0, "end the output line")                                                    \
    X(END, 0, 0, "end the program")
// clang-format on

enum class Op : int32_t {
// Each entry expands to its name and a comma, so the enumerators take the values 0, 1, 2 and
// onward in table order: PUSH_CONST is 0, PUSH_INT 1. Inserting or moving an entry renumbers every
// later opcode. Count, placed after the expansion, equals the number of opcodes.
#define X(name, operands, effect, doc) name,
    BASIC_OPCODES(X)
#undef X
        Count
};

// One row of the description table, built from an entry's four macro arguments. The operand count
// fixes an instruction's length in the code array as the opcode word plus its operands. A JCMP_LK
// at offset 10 takes offsets 10 to 14, so the next instruction starts at 15, and a RET there is
// followed by an instruction at 16.
struct OpInfo {
    // The enumerator's name made into a string by #name, for example "JCMP_LK".
    const char* name;
    // Ranges from 0 to 4 in the table. The descriptions call the operands a, b, c and d in order;
    // for FORPREP_L, a is the counter local, b the limit, c the step and d the jump target.
    int operands;
    // Values pushed minus values popped. ADD pops two and pushes one, giving -1. ADD_LK reads a
    // local and pushes the sum, giving +1. JCMP_L pops both operands, giving -2. FOR_CHECK pops
    // three and pushes one, also -2. FIELD_GET replaces the record on top, giving 0. When no fixed
    // number holds, the value is VAR.
    int stackEffect;
    // The one-line description, in which a, b, c and d name the operands in order, and constants,
    // local and global name the tables they index.
    const char* doc;
};

// Finds an opcode's row by using its number as the index, with no range check. op must be below
// Op::Count; Op::Count itself would index one past the last row.
inline const OpInfo& opInfo(Op op) {
    // Built by the same macro expansion as the enum, so row i describes the enumerator with value
    // i. Its size comes from the initializers, so it has Count rows. As a function-local static it
    // is initialized once, on the first call, and C++ makes that initialization thread-safe.
    static const OpInfo table[] = {
#define X(name, operands, effect, doc) {#name, operands, effect, doc},
        BASIC_OPCODES(X)
#undef X
    };
    // For example, opInfo(Op::PUSH_INT) reads row 1, giving the name "PUSH_INT", 1 operand and
    // stack effect 1.
    return table[int(op)];
}

} // namespace basic
