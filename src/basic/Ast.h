#pragma once
// The syntax tree the parser builds and the compiler walks. Names are kept in lower case
// (`name`) for lookup and as written (`text`) for messages.

#include "basic/Errors.h"
#include "basic/Operators.h"
#include "basic/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace basic {

struct Expr;
struct Stmt;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

enum class ExprKind : uint8_t {
    Literal,
    Name,       // a variable, constant, procedure or object name
    Member,     // base.name; base is null inside With for ".name"
    Call,       // base(args): procedure call or array index, told apart by the compiler
    Paren,      // (base): a parenthesised expression, passed by value
    Unary,      // -base or Not base
    Binary,     // base op rhs
    MissingArg, // an argument left out: f(1, , 3)
};

struct Arg {
    ExprPtr expr;
    std::string name; // named argument, lower case; empty when positional
};

struct Expr {
    ExprKind kind;
    SourcePos pos;
    Value value;
    std::string name;
    std::string text;
    char suffix = 0;
    BinOp op = BinOp::Add;
    bool isNot = false; // Unary: Not rather than negation
    ExprPtr base;
    ExprPtr rhs;
    std::vector<Arg> args;

    Expr(ExprKind k, SourcePos p) : kind(k), pos(p) {}
};

// "As Type": an empty name means Variant.
struct TypeRef {
    std::string name;
    std::string text;
    SourcePos pos;
};

struct Dimension {
    ExprPtr lower; // null: the Option Base
    ExprPtr upper;
};

struct VarDecl {
    std::string name;
    std::string text;
    char suffix = 0;
    SourcePos pos;
    bool isArray = false;
    std::vector<Dimension> dims; // empty with isArray: dynamic array
    TypeRef type;
    ExprPtr init;   // Const value
    ExprPtr target; // ReDim of a record field: the field (a Member expression)
};

enum class StmtKind : uint8_t {
    Assign,
    Set,
    Call,
    If,
    Select,
    For,
    ForEach,
    Do,
    While,
    ExitFor,
    ExitDo,
    ExitSub,
    ExitFunction,
    GoTo,
    GoSub,
    Return,
    Label,
    OnErrorGoTo,
    OnErrorResumeNext,
    OnErrorGoTo0,
    Resume,
    ResumeNext,
    ResumeLabel,
    Dim,
    Static,
    ReDim,
    Const,
    With,
    Print,
    Erase,
    End,
    Error,
};

struct IfBranch {
    ExprPtr cond;
    Block body;
};

struct CaseItem {
    enum class Kind : uint8_t { Value, Range, Is } kind = Kind::Value;
    BinOp op = BinOp::Eq;
    ExprPtr a, b;
};

struct CaseClause {
    std::vector<CaseItem> items; // empty: Case Else
    Block body;
    SourcePos pos;
};

struct PrintItem {
    ExprPtr expr; // may be null for a bare separator
    char sep = 0; // ';', ',' or 0 after the item
};

struct Stmt {
    StmtKind kind;
    SourcePos pos;
    ExprPtr target; // Assign/Set/Call/For/ForEach/Error: the variable or callee
    ExprPtr expr;   // the value; If/Do/While condition; Select subject; For start
    ExprPtr to, step;
    std::string label;
    bool flag = false; // Do: condition at the top; ReDim: Preserve; Print: Debug.Print
    bool until = false;
    Block body;
    std::vector<IfBranch> branches;
    Block elseBody;
    std::vector<CaseClause> cases;
    std::vector<VarDecl> decls; // Dim, Static, Const, ReDim
    std::vector<PrintItem> items;
    std::vector<ExprPtr> exprs; // Erase targets
    std::string loopVar;        // Next var name, checked against the For
    SourcePos endPos;           // the Next, Loop or Wend that closes a loop

    Stmt(StmtKind k, SourcePos p) : kind(k), pos(p) {}
};

struct Param {
    std::string name;
    std::string text;
    char suffix = 0;
    SourcePos pos;
    bool byVal = false;
    bool optional = false;
    bool paramArray = false;
    bool isArray = false;
    TypeRef type;
    ExprPtr defaultValue;
};

struct ProcDecl {
    std::string name;
    std::string text;
    char suffix = 0;
    SourcePos pos;
    SourcePos endPos;
    bool isFunction = false;
    bool isPublic = true;
    bool allStatic = false;
    std::vector<Param> params;
    TypeRef returnType;
    Block body;
};

struct TypeDecl {
    std::string name;
    std::string text;
    SourcePos pos;
    bool isPublic = true;
    std::vector<VarDecl> fields;
};

struct ModuleVar {
    VarDecl decl;
    bool isPublic = false;
    bool isConst = false;
};

struct Module {
    std::string file;
    bool optionExplicit = false;
    int optionBase = 0;
    bool compareText = false;
    std::vector<ModuleVar> vars; // module-level Dim/Private/Public/Global/Const in order
    std::vector<TypeDecl> types;
    std::vector<ProcDecl> procs;
};

} // namespace basic
