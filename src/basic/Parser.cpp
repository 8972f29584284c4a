/*
 * Turns the token stream from tokenize into a Module by recursive descent. Module-level items
 * (Option, declarations, Type blocks, Sub and Function) are read at the top level, statements
 * inside procedures are collected into Blocks, and expressions go through one method per
 * precedence level from Imp down to parsePrimary. All parsing state lives in a Parser: the token
 * vector, the cursor p_ (which next never moves past the final token), and counters that cap
 * nesting depth and operators per expression. A syntax error throws CompileError at the current or
 * a given position, which abandons the parse. File, Name, LSet, RSet and Mid statements are
 * rewritten here into assignments and calls of '#' built-ins, and "Next j, i" is handled by
 * editing the token vector in place.
 */
#include "basic/Parser.h"

#include "basic/Keywords.h"
#include "basic/Lexer.h"

#include <initializer_list>

namespace basic {

namespace {

// Words that can never name a variable or procedure.
bool isReserved(const std::string& w) {
    // Callers pass the lower-cased token text.
    return isReservedWord(w);
}

// Nesting deeper than this (parentheses, unary operators, blocks) is refused, so that no
// input can exhaust the parser's or the compiler's stack.
constexpr int maxNesting = 200;
// Operators in one expression, which the compiler and the tree's own clean-up walk
// recursively: a chain of thousands of "+" is refused, not a crash.
constexpr int maxOperators = 1000;

// run starts from the cursor as it stands and does not reset it.
class Parser {
public:
    // file_ keeps a reference to the caller's string, which goes into every CompileError and so
    // must outlive the parser; parseModule's own parameter does.
    Parser(std::vector<Token> tokens, const std::string& file)
        : toks_(std::move(tokens)), file_(file) {}

    // Blank lines and colons between module items are skipped. Each parseModuleItem call consumes
    // one item through its end of statement, and the loop stops at the End token.
    Module run() {
        Module m;
        m.file = file_;
        module_ = &m;
        skipNewlines();
        while (!at(Tok::End)) {
            parseModuleItem(m);
            skipNewlines();
        }
        return m;
    }

private:
    std::vector<Token> toks_;
    const std::string& file_;
    // Index of the current token. next never moves it past the last token, so cur() stays valid at
    // the end of input.
    size_t p_ = 0;
    Module* module_ = nullptr;
    // Set while a procedure body is parsed and cleared after its End Sub or End Function.
    bool inProc_ = false;

    // Number of live Nested guards, taken by blocks, expressions, Not chains and unary chains.
    int depth_ = 0;
    // Holds one nesting level for as long as it lives. The constructor fails past maxNesting, and
    // the destructor gives the level back, including while a CompileError unwinds the stack.
    struct Nested {
        Parser& p;
        explicit Nested(Parser& parser) : p(parser) {
            if (++p.depth_ > maxNesting)
                p.fail("Expression or block nested too deeply");
        }
        ~Nested() { --p.depth_; }
    };

    const Token& cur() const { return toks_[p_]; }
    // Looks n tokens ahead; positions beyond the vector read the last token instead of running off
    // the end.
    const Token& ahead(size_t n) const {
        return toks_[p_ + n < toks_.size() ? p_ + n : toks_.size() - 1];
    }
    bool at(Tok k) const { return cur().kind == k; }
    bool atWord(const char* w) const { return cur().kind == Tok::Ident && cur().lower == w; }
    bool aheadWord(size_t n, const char* w) const {
        return ahead(n).kind == Tok::Ident && ahead(n).lower == w;
    }
    // Returns the current token and steps past it, except on the last token, where the cursor
    // stays put and repeated calls keep returning that token. The reference points into toks_,
    // which parseNext can grow, so callers copy what they need before parsing further.
    const Token& next() {
        const Token& t = toks_[p_];
        if (p_ + 1 < toks_.size())
            ++p_;
        return t;
    }
    bool accept(Tok k) {
        if (!at(k))
            return false;
        next();
        return true;
    }
    bool acceptWord(const char* w) {
        if (!atWord(w))
            return false;
        next();
        return true;
    }
    // Reports at the current token; failAt is for errors that belong to an earlier token, such as
    // a declaration's name.
    [[noreturn]] void fail(const std::string& msg) { throw CompileError(file_, cur().pos, msg); }
    [[noreturn]] void failAt(SourcePos pos, const std::string& msg) {
        throw CompileError(file_, pos, msg);
    }
    void expect(Tok k, const char* what) {
        if (!accept(k))
            fail(std::string("Expected: ") + what);
    }
    void expectWord(const char* w, const char* what) {
        if (!acceptWord(w))
            fail(std::string("Expected: ") + what);
    }
    // Else also ends a statement, so the statements of a single-line If stop in front of its Else.
    bool atEndOfStatement() const {
        return at(Tok::Newline) || at(Tok::Colon) || at(Tok::End) || atWord("else");
    }
    void endOfStatement() {
        if (!atEndOfStatement())
            fail("Expected: end of statement");
    }
    void skipNewlines() {
        while (at(Tok::Newline) || at(Tok::Colon))
            next();
    }
    // Rejects reserved words as names and returns the identifier token, whose fields callers copy
    // at once.
    const Token& expectIdent(const char* what) {
        if (!at(Tok::Ident) || isReserved(cur().lower))
            fail(std::string("Expected: ") + what);
        return next();
    }

    // ---- module level ----

    void parseModuleItem(Module& m) {
        // Option Base accepts only an Integer literal 0 or 1. Because the literal's type is
        // checked as well, a Long literal with the value 1 is refused.
        if (acceptWord("option")) {
            if (acceptWord("explicit")) {
                m.optionExplicit = true;
            } else if (acceptWord("base")) {
                if (!at(Tok::Number) || (cur().value.i != 0 && cur().value.i != 1) ||
                    cur().value.t != VType::Integer)
                    fail("Expected: 0 or 1");
                m.optionBase = next().value.i;
            } else if (acceptWord("compare")) {
                if (acceptWord("text"))
                    m.compareText = true;
                else if (acceptWord("binary"))
                    m.compareText = false;
                else
                    fail("Expected: Binary or Text");
            } else {
                fail("Expected: Base or Compare or Explicit");
            }
            endOfStatement();
            return;
        }
        // Scope defaults to public. Public and Global mark an explicit public scope and Private an
        // explicit private one. Static may follow, but only before Sub or Function.
        bool isPublic = true, explicitScope = false, isPrivate = false;
        if (acceptWord("public") || acceptWord("global")) {
            explicitScope = true;
        } else if (acceptWord("private")) {
            explicitScope = true;
            isPrivate = true;
            isPublic = false;
        }
        bool isStatic = acceptWord("static");
        if (atWord("sub") || atWord("function")) {
            parseProc(m, isPublic, isStatic);
            return;
        }
        if (isStatic)
            fail("Expected: Sub or Function");
        if (acceptWord("type")) {
            parseType(m, isPublic);
            return;
        }
        if (acceptWord("declare"))
            fail("Declare is not supported");
        // "Dim x" and "Private x" are private, while "Public x" and "Public Dim x" are public.
        // "Const c = 1" is private and "Public Const c = 1" is public. A line with none of these
        // words, such as "x = 1", is refused outside a procedure.
        bool isConst = false;
        if (acceptWord("const"))
            isConst = true;
        else if (acceptWord("dim"))
            isPublic = false;
        else if (!explicitScope)
            fail("Invalid outside procedure");
        if (explicitScope && !isPrivate && !isConst)
            isPublic = true;
        if (isConst && !explicitScope)
            isPublic = false;
        // A comma list shares the flags, and each name becomes its own ModuleVar.
        do {
            ModuleVar v;
            v.isPublic = isPublic;
            v.isConst = isConst;
            v.decl = isConst ? parseConstDecl() : parseVarDecl(true);
            m.vars.push_back(std::move(v));
        } while (accept(Tok::Comma));
        endOfStatement();
    }

    // Parses the rest of "Type Name" through "End Type", one field declaration per line. Reaching
    // the end of input first fails with "Expected: End Type".
    void parseType(Module& m, bool isPublic) {
        TypeDecl t;
        const Token& name = expectIdent("identifier");
        t.name = name.lower;
        t.text = name.text;
        t.pos = name.pos;
        t.isPublic = isPublic;
        endOfStatement();
        skipNewlines();
        while (!atWord("end")) {
            if (at(Tok::End))
                fail("Expected: End Type");
            t.fields.push_back(parseVarDecl(true));
            endOfStatement();
            skipNewlines();
        }
        // Consumes the word End, the only word that stops the loop; the next word must be Type.
        next();
        expectWord("type", "Type");
        endOfStatement();
        m.types.push_back(std::move(t));
    }

    // Without an As clause, the returned TypeRef has an empty name, which callers read as no
    // declared type. A qualified name such as Lib.Class is recorded as "object", and the length of
    // "String * n" is consumed and dropped.
    TypeRef parseAsType() {
        TypeRef t;
        if (!acceptWord("as"))
            return t;
        if (acceptWord("new"))
            fail("New is not supported; use CreateObject");
        t.pos = cur().pos;
        if (!at(Tok::Ident))
            fail("Expected: type name");
        t.name = cur().lower;
        t.text = cur().text;
        next();
        // Qualified names (Library.Class) name object types.
        while (accept(Tok::Dot)) {
            if (!at(Tok::Ident))
                fail("Expected: identifier");
            next();
            t.name = "object";
        }
        if (t.name == "string" && accept(Tok::Star)) {
            // Fixed-length strings are treated as ordinary strings.
            if (!at(Tok::Number))
                fail("Expected: length");
            next();
        }
        return t;
    }

    // Parses "[WithEvents] name[(bounds)] [As type]", and WithEvents is accepted and ignored.
    // Empty parentheses make an array with no dimensions, and each dimension is either "upper" or
    // "lower To upper". A type suffix together with As, as in "s$ As String", is a syntax error
    // reported at the As type.
    VarDecl parseVarDecl(bool allowBounds) {
        VarDecl d;
        acceptWord("withevents");
        const Token& name = expectIdent("identifier");
        d.name = name.lower;
        d.text = name.text;
        d.suffix = name.suffix;
        d.pos = name.pos;
        if (accept(Tok::LParen)) {
            d.isArray = true;
            if (!at(Tok::RParen)) {
                if (!allowBounds)
                    fail("Expected: )");
                do {
                    Dimension dim;
                    ExprPtr first = parseExpr();
                    if (acceptWord("to")) {
                        dim.lower = std::move(first);
                        dim.upper = parseExpr();
                    } else {
                        dim.upper = std::move(first);
                    }
                    d.dims.push_back(std::move(dim));
                } while (accept(Tok::Comma));
            }
            expect(Tok::RParen, ")");
        }
        d.type = parseAsType();
        if (d.suffix && !d.type.name.empty())
            failAt(d.type.pos, "Syntax error");
        return d;
    }

    // A constant takes an optional As type and requires "= expression"; no array parentheses are
    // parsed.
    VarDecl parseConstDecl() {
        VarDecl d;
        const Token& name = expectIdent("identifier");
        d.name = name.lower;
        d.text = name.text;
        d.suffix = name.suffix;
        d.pos = name.pos;
        d.type = parseAsType();
        expect(Tok::Eq, "=");
        d.init = parseExpr();
        return d;
    }

    // Starts on the Sub or Function word. "As T()" on a Function clears the return type name, so
    // the function returns a Variant. The body stops at End Sub or End Function, whichever comes
    // first, because atBlockEnd stops at both; if it is the wrong one, it fails here. endPos
    // records the End token.
    void parseProc(Module& m, bool isPublic, bool isStatic) {
        ProcDecl proc;
        proc.isFunction = atWord("function");
        next();
        proc.isPublic = isPublic;
        proc.allStatic = isStatic;
        const Token& name = expectIdent("identifier");
        proc.name = name.lower;
        proc.text = name.text;
        proc.suffix = name.suffix;
        proc.pos = name.pos;
        if (accept(Tok::LParen)) {
            if (!at(Tok::RParen)) {
                do {
                    proc.params.push_back(parseParam());
                } while (accept(Tok::Comma));
            }
            expect(Tok::RParen, ")");
        }
        if (proc.isFunction) {
            proc.returnType = parseAsType();
            if (accept(Tok::LParen)) {
                expect(Tok::RParen, ")");
                proc.returnType.name = ""; // functions returning arrays return Variants
            }
        }
        endOfStatement();
        inProc_ = true;
        proc.body = parseBlock({proc.isFunction ? "function" : "sub"});
        proc.endPos = cur().pos;
        expectWord("end", proc.isFunction ? "End Function" : "End Sub");
        if (!acceptWord(proc.isFunction ? "function" : "sub"))
            fail(proc.isFunction ? "Expected: End Function" : "Expected: End Sub");
        inProc_ = false;
        endOfStatement();
        m.procs.push_back(std::move(proc));
    }

    // The order is Optional, ByVal or ByRef, ParamArray, name, "()", As type, then "= default".
    // ParamArray cannot follow Optional and needs "()", and a default is accepted only on an
    // Optional parameter.
    Param parseParam() {
        Param p;
        p.optional = acceptWord("optional");
        if (acceptWord("byval"))
            p.byVal = true;
        else
            acceptWord("byref");
        if (!p.optional && acceptWord("paramarray"))
            p.paramArray = true;
        const Token& name = expectIdent("identifier");
        p.name = name.lower;
        p.text = name.text;
        p.suffix = name.suffix;
        p.pos = name.pos;
        if (accept(Tok::LParen)) {
            expect(Tok::RParen, ")");
            p.isArray = true;
        }
        if (p.paramArray && !p.isArray)
            failAt(p.pos, "Expected: array");
        p.type = parseAsType();
        if (accept(Tok::Eq)) {
            if (!p.optional)
                fail("Expected: end of statement");
            p.defaultValue = parseExpr();
        }
        return p;
    }

    // ---- statements ----

    bool atBlockEnd(std::initializer_list<const char*> enders) const {
        if (at(Tok::End))
            return true;
        if (!at(Tok::Ident))
            return false;
        const std::string& w = cur().lower;
        for (const char* e : enders) {
            std::string_view ev(e);
            if (ev == "sub" || ev == "function" || ev == "if" || ev == "select" || ev == "with" ||
                ev == "type") {
                if (w == "end" && aheadWord(1, e))
                    return true;
            } else if (w == ev) {
                return true;
            }
        }
        // "End Sub"/"End Function" always close the procedure, whatever block is open.
        if (w == "end" && (aheadWord(1, "sub") || aheadWord(1, "function")))
            return true;
        return false;
    }

    // Reads statements until a closer from enders and leaves the closer unread for the caller,
    // taking one Nested level per block. Labels are recognised only at the start of a line. A
    // Newline sets lineStart, while a colon keeps whatever it was, so in "x = 1: lbl:" lbl is not
    // a label.
    Block parseBlock(std::initializer_list<const char*> enders) {
        Nested guard(*this);
        Block b;
        bool lineStart = true;
        while (true) {
            while (at(Tok::Newline) || at(Tok::Colon)) {
                lineStart = at(Tok::Newline) || lineStart;
                if (at(Tok::Newline))
                    lineStart = true;
                next();
            }
            if (atBlockEnd(enders))
                return b;
            if (lineStart) {
                // Labels: "name:" or a line number at the start of a line.
                if (at(Tok::Ident) && ahead(1).kind == Tok::Colon && !isReserved(cur().lower)) {
                    auto s = std::make_unique<Stmt>(StmtKind::Label, cur().pos);
                    s->label = next().lower;
                    next();
                    b.push_back(std::move(s));
                    lineStart = false;
                    continue;
                }
                // Any number at the start of a line is a line-number label and may be followed by
                // a colon, as in "100 Print x".
                if (at(Tok::Number)) {
                    auto s = std::make_unique<Stmt>(StmtKind::Label, cur().pos);
                    s->label = lineNumberLabel(next());
                    accept(Tok::Colon);
                    b.push_back(std::move(s));
                    lineStart = false;
                    continue;
                }
            }
            lineStart = false;
            parseStatement(b);
            // Every statement must end at a Newline, a colon, Else or the end of input, which
            // rejects trailing tokens such as "x = 1 2".
            if (!atEndOfStatement())
                fail("Expected: end of statement");
        }
    }

    // Only Integer or Long literals can be line numbers. The label is their decimal text, so "100"
    // as a label and "GoTo 100" meet at "100".
    std::string lineNumberLabel(const Token& t) {
        if (t.value.t != VType::Integer && t.value.t != VType::Long)
            failAt(t.pos, "Syntax error");
        return std::to_string(t.value.i);
    }

    std::string parseLabelRef() {
        if (at(Tok::Number))
            return lineNumberLabel(next());
        return expectIdent("label").lower;
    }

    // Dispatches on the first word. A leading dot is a member of the With object and goes straight
    // to assignment or call. Library statements are tried first, so Open, Print # and the like
    // take priority over an ordinary call.
    void parseStatement(Block& out) {
        SourcePos pos = cur().pos;
        if (!at(Tok::Ident) && !at(Tok::Dot))
            fail("Syntax error");
        if (at(Tok::Dot)) {
            parseAssignOrCall(out, pos);
            return;
        }
        const std::string w = cur().lower;
        auto make = [&](StmtKind k) { return std::make_unique<Stmt>(k, pos); };
        if (parseLibraryStatement(out, pos, w))
            return;
        // Inside a procedure only Dim and Static declare variables; Public, Private, Global and a
        // nested Sub or Function are refused.
        if (w == "dim" || w == "static" || w == "private" || w == "public" || w == "global") {
            if (w != "dim" && w != "static")
                fail("Invalid inside procedure");
            next();
            if (atWord("sub") || atWord("function"))
                fail("Invalid inside procedure");
            auto s = make(w == "static" ? StmtKind::Static : StmtKind::Dim);
            do {
                s->decls.push_back(parseVarDecl(true));
            } while (accept(Tok::Comma));
            out.push_back(std::move(s));
            return;
        }
        if (w == "const") {
            next();
            auto s = make(StmtKind::Const);
            do {
                s->decls.push_back(parseConstDecl());
            } while (accept(Tok::Comma));
            out.push_back(std::move(s));
            return;
        }
        // Each ReDim target is either a plain name read by parseVarDecl or a member path such as
        // "rec.Field(bounds)" or ".Field(bounds)". A path must end on a member followed by "(",
        // and its bounds are read directly so they are not taken as call arguments.
        if (w == "redim") {
            next();
            auto s = make(StmtKind::ReDim);
            s->flag = acceptWord("preserve");
            do {
                VarDecl d;
                if (ahead(1).kind == Tok::Dot || at(Tok::Dot)) {
                    // ReDim rec.Field(bounds)
                    d.pos = cur().pos;
                    ExprPtr target = parsePrimary();
                    while (accept(Tok::Dot)) {
                        const Token& m = expectIdent("identifier");
                        auto mem = std::make_unique<Expr>(ExprKind::Member, m.pos);
                        mem->name = m.lower;
                        mem->text = m.text;
                        mem->base = std::move(target);
                        target = std::move(mem);
                    }
                    if (target->kind != ExprKind::Member || !at(Tok::LParen))
                        fail("Expected: (");
                    d.name = target->name;
                    d.text = target->text;
                    d.target = std::move(target);
                    next();
                    d.isArray = true;
                    do {
                        Dimension dim;
                        ExprPtr first = parseExpr();
                        if (acceptWord("to")) {
                            dim.lower = std::move(first);
                            dim.upper = parseExpr();
                        } else {
                            dim.upper = std::move(first);
                        }
                        d.dims.push_back(std::move(dim));
                    } while (accept(Tok::Comma));
                    expect(Tok::RParen, ")");
                } else {
                    d = parseVarDecl(true);
                }
                // ReDim needs at least one dimension, so "ReDim a()" fails.
                if (!d.isArray || d.dims.empty())
                    failAt(d.pos, "Expected: (");
                s->decls.push_back(std::move(d));
            } while (accept(Tok::Comma));
            out.push_back(std::move(s));
            return;
        }
        if (w == "if") {
            parseIf(out, pos);
            return;
        }
        if (w == "select") {
            parseSelect(out, pos);
            return;
        }
        if (w == "for") {
            next();
            if (acceptWord("each"))
                parseForEach(out, pos);
            else
                parseFor(out, pos);
            return;
        }
        if (w == "do") {
            next();
            auto s = make(StmtKind::Do);
            // The While or Until condition goes either after Do, which sets flag, or after Loop.
            // Giving both is a syntax error, and giving neither leaves expr unset.
            if (atWord("while") || atWord("until")) {
                s->flag = true;
                s->until = next().lower == "until";
                s->expr = parseExpr();
            }
            endOfStatement();
            s->body = parseBlock({"loop"});
            s->endPos = cur().pos;
            expectWord("loop", "Loop");
            if (atWord("while") || atWord("until")) {
                if (s->flag)
                    fail("Syntax error");
                s->until = next().lower == "until";
                s->expr = parseExpr();
            }
            out.push_back(std::move(s));
            return;
        }
        if (w == "while") {
            next();
            auto s = make(StmtKind::While);
            s->expr = parseExpr();
            endOfStatement();
            s->body = parseBlock({"wend"});
            s->endPos = cur().pos;
            expectWord("wend", "Wend");
            out.push_back(std::move(s));
            return;
        }
        if (w == "with") {
            next();
            auto s = make(StmtKind::With);
            s->expr = parseExpr();
            endOfStatement();
            s->body = parseBlock({"with"});
            expectWord("end", "End With");
            expectWord("with", "End With");
            out.push_back(std::move(s));
            return;
        }
        if (w == "exit") {
            next();
            StmtKind k;
            if (acceptWord("for"))
                k = StmtKind::ExitFor;
            else if (acceptWord("do"))
                k = StmtKind::ExitDo;
            else if (acceptWord("sub"))
                k = StmtKind::ExitSub;
            else if (acceptWord("function"))
                k = StmtKind::ExitFunction;
            else
                fail("Expected: Do or For or Sub or Function");
            out.push_back(make(k));
            return;
        }
        if (w == "goto" || w == "gosub") {
            next();
            auto s = make(w == "goto" ? StmtKind::GoTo : StmtKind::GoSub);
            s->label = parseLabelRef();
            out.push_back(std::move(s));
            return;
        }
        if (w == "return") {
            next();
            out.push_back(make(StmtKind::Return));
            return;
        }
        // "On Local Error" is read as "On Error". "GoTo 0" needs an Integer literal 0, and "GoTo
        // -1" becomes OnErrorGoTo0 with flag set. Any other target is a label or a line number.
        if (w == "on") {
            next();
            if (acceptWord("local")) {
            }
            expectWord("error", "Error");
            if (acceptWord("resume")) {
                expectWord("next", "Next");
                out.push_back(make(StmtKind::OnErrorResumeNext));
            } else {
                expectWord("goto", "GoTo");
                if (at(Tok::Number) && cur().value.t == VType::Integer && cur().value.i == 0) {
                    next();
                    out.push_back(make(StmtKind::OnErrorGoTo0));
                } else if (at(Tok::Minus)) {
                    // "On Error GoTo -1" clears the current error, as Err.Clear does.
                    next();
                    if (!at(Tok::Number) || cur().value.i != 1)
                        fail("Syntax error");
                    next();
                    auto s = make(StmtKind::OnErrorGoTo0);
                    s->flag = true;
                    out.push_back(std::move(s));
                } else {
                    auto s = make(StmtKind::OnErrorGoTo);
                    s->label = parseLabelRef();
                    out.push_back(std::move(s));
                }
            }
            return;
        }
        // The accepted forms are "Resume", "Resume 0", "Resume Next" and "Resume label"; "Resume
        // 0" builds the same statement as a bare Resume.
        if (w == "resume") {
            next();
            if (acceptWord("next")) {
                out.push_back(make(StmtKind::ResumeNext));
            } else if (atEndOfStatement()) {
                out.push_back(make(StmtKind::Resume));
            } else if (at(Tok::Number) && cur().value.i == 0) {
                next();
                out.push_back(make(StmtKind::Resume));
            } else {
                auto s = make(StmtKind::ResumeLabel);
                s->label = parseLabelRef();
                out.push_back(std::move(s));
            }
            return;
        }
        if (w == "erase") {
            next();
            auto s = make(StmtKind::Erase);
            do {
                s->exprs.push_back(parseExpr());
            } while (accept(Tok::Comma));
            out.push_back(std::move(s));
            return;
        }
        // A bare End is the End statement. End followed by If, Select, With, Sub, Function or Type
        // reaching here means that no such block is open.
        if (w == "end") {
            next();
            if (atWord("if") || atWord("select") || atWord("with") || atWord("sub") ||
                atWord("function") || atWord("type"))
                fail("End " + cur().text + " without block");
            out.push_back(make(StmtKind::End));
            return;
        }
        if (w == "error") {
            next();
            auto s = make(StmtKind::Error);
            s->expr = parseExpr();
            out.push_back(std::move(s));
            return;
        }
        if (w == "print") {
            next();
            parsePrint(out, pos, false);
            return;
        }
        // Debug.Print is three tokens and becomes a Print statement with flag set.
        if (w == "debug" && ahead(1).kind == Tok::Dot && aheadWord(2, "print")) {
            next();
            next();
            next();
            parsePrint(out, pos, true);
            return;
        }
        // Call and Set read their target with parsePostfix(false), so a parenthesis after the name
        // always starts an argument list, even after a blank.
        if (w == "call") {
            next();
            auto s = make(StmtKind::Call);
            s->target = parsePostfix(false);
            out.push_back(std::move(s));
            return;
        }
        if (w == "set") {
            next();
            auto s = make(StmtKind::Set);
            s->target = parsePostfix(false);
            expect(Tok::Eq, "=");
            s->expr = parseExpr();
            out.push_back(std::move(s));
            return;
        }
        // Let is skipped, but w still holds "let", which is why the reserved-word check below lets
        // it through.
        if (w == "let")
            next();
        // A closer reaching here has no open block, since parseBlock would otherwise have stopped
        // in front of it.
        if (w == "next" || w == "loop" || w == "wend" || w == "else" || w == "elseif" ||
            w == "case")
            fail(cur().text + " without " +
                 (w == "next"   ? "For"
                  : w == "loop" ? "Do"
                  : w == "wend" ? "While"
                  : w == "case" ? "Select Case"
                                : "If"));
        // Other reserved words cannot start an assignment or call, but Me can, as in "Me.x = 1".
        if (isReserved(w) && w != "let" && w != "me")
            fail("Syntax error");
        parseAssignOrCall(out, pos);
    }

    // ---- statements of the runtime library ----
    //
    // File statements, Name, LSet, RSet and the Mid statement are lowered to calls of the
    // library's internal built-ins, whose names start with '#' so that no script can name
    // them: "Input #1, a" becomes "a = #finput(1, #typeof(a))".

    ExprPtr nameExpr(const char* name, SourcePos pos) {
        auto e = std::make_unique<Expr>(ExprKind::Name, pos);
        e->name = name;
        e->text = name;
        return e;
    }
    ExprPtr literalExpr(Value v, SourcePos pos) {
        auto e = std::make_unique<Expr>(ExprKind::Literal, pos);
        e->value = std::move(v);
        return e;
    }
    // Placeholder for an omitted argument or file position.
    ExprPtr missingExpr(SourcePos pos) { return std::make_unique<Expr>(ExprKind::MissingArg, pos); }
    // Builds name(args...) with every argument positional.
    ExprPtr libraryCall(const char* name, SourcePos pos, std::vector<ExprPtr> args) {
        auto call = std::make_unique<Expr>(ExprKind::Call, pos);
        call->base = nameExpr(name, pos);
        for (ExprPtr& a : args)
            call->args.push_back(Arg{std::move(a), {}});
        return call;
    }
    void addLibraryCall(Block& out, const char* name, SourcePos pos, std::vector<ExprPtr> args) {
        auto s = std::make_unique<Stmt>(StmtKind::Call, pos);
        s->target = libraryCall(name, pos, std::move(args));
        out.push_back(std::move(s));
    }
    void addAssign(Block& out, ExprPtr target, ExprPtr value, SourcePos pos) {
        auto s = std::make_unique<Stmt>(StmtKind::Assign, pos);
        s->target = std::move(target);
        s->expr = std::move(value);
        out.push_back(std::move(s));
    }
    // Copies an expression tree deeply: kind, position, value, names, suffix, op, isNot, base, rhs
    // and args. The rewritten statements need it because they use the same variable twice, as the
    // assignment target and as an argument.
    static ExprPtr cloneExpr(const Expr& e) {
        auto c = std::make_unique<Expr>(e.kind, e.pos);
        c->value = e.value;
        c->name = e.name;
        c->text = e.text;
        c->suffix = e.suffix;
        c->op = e.op;
        c->isNot = e.isNot;
        if (e.base)
            c->base = cloneExpr(*e.base);
        if (e.rhs)
            c->rhs = cloneExpr(*e.rhs);
        for (const Arg& a : e.args)
            c->args.push_back(Arg{cloneExpr(*a.expr), a.name});
        return c;
    }
    // A variable that a statement stores into: a name, element or field.
    ExprPtr parseTargetVariable() {
        SourcePos p = cur().pos;
        ExprPtr e = parsePostfix(false);
        if (e->kind != ExprKind::Name && e->kind != ExprKind::Call && e->kind != ExprKind::Member)
            failAt(p, "Expected: variable");
        return e;
    }
    // The '#' before a file number is optional unless hashRequired, as in Open and Close.
    ExprPtr parseFileNumber(bool hashRequired) {
        if (!accept(Tok::Hash) && hashRequired)
            fail("Expected: #");
        return parseExpr();
    }
    // Print # and Write # items: value, separator code (0 none, 1 ';', 2 ',') pairs.
    void parseOutputItems(std::vector<ExprPtr>& args) {
        while (!atEndOfStatement()) {
            args.push_back(at(Tok::Semicolon) || at(Tok::Comma) ? missingExpr(cur().pos)
                                                                : parseExpr());
            int sep = accept(Tok::Semicolon) ? 1 : accept(Tok::Comma) ? 2 : 0;
            if (sep == 0 && !atEndOfStatement())
                sep = 1; // "Print #1, a b" joins like ";"
            args.push_back(literalExpr(Value::integer(sep), cur().pos));
        }
    }
    // True when the word "As" follows in this statement (Name old As new).
    bool statementHasAs() const {
        for (size_t i = p_ + 1; i < toks_.size(); ++i) {
            const Token& t = toks_[i];
            if (t.kind == Tok::Newline || t.kind == Tok::Colon || t.kind == Tok::End ||
                (t.kind == Tok::Ident && t.lower == "else"))
                return false;
            if (t.kind == Tok::Ident && t.lower == "as")
                return true;
        }
        return false;
    }

    // Put #n, position, value: the value's declared type says how it is stored.
    void addPut(Block& out, SourcePos pos, std::vector<ExprPtr> args, ExprPtr value) {
        std::vector<ExprPtr> typeArg;
        typeArg.push_back(cloneExpr(*value));
        args.push_back(std::move(value));
        args.push_back(libraryCall("#typeof", pos, std::move(typeArg)));
        addLibraryCall(out, "#fput", pos, std::move(args));
    }
    // Get #n, position, var: the variable's value and declared type follow.
    ExprPtr getCall(SourcePos pos, std::vector<ExprPtr> args, const Expr& var) {
        args.push_back(cloneExpr(var));
        std::vector<ExprPtr> typeArg;
        typeArg.push_back(cloneExpr(var));
        args.push_back(libraryCall("#typeof", pos, std::move(typeArg)));
        return libraryCall("#fget", pos, std::move(args));
    }

    // Returns false when w does not start one of these statements. The checks on the following
    // token keep the same words usable as ordinary names, as in "open = 1" or "close.x".
    bool parseLibraryStatement(Block& out, SourcePos pos, const std::string& w) {
        bool hashNext = ahead(1).kind == Tok::Hash;
        // "Open path For mode [Access ...] [Shared | Lock ...] As [#]n [Len = size]" becomes
        // #fopen(path, mode, access, n[, size]), with mode 0 for Input, 1 Output, 2 Append, 3
        // Binary and 4 Random.
        if (w == "open" && ahead(1).kind != Tok::Eq && ahead(1).kind != Tok::Dot) {
            next();
            std::vector<ExprPtr> args;
            args.push_back(parseExpr());
            expectWord("for", "For");
            static const char* modes[] = {"input", "output", "append", "binary", "random"};
            int mode = -1;
            for (int i = 0; i < 5; ++i)
                if (atWord(modes[i]))
                    mode = i;
            if (mode < 0)
                fail("Expected: Input or Output or Append or Binary or Random");
            next();
            int access = 0; // 1 Read, 2 Write, 3 Read Write
            if (acceptWord("access")) {
                if (acceptWord("read"))
                    access = acceptWord("write") ? 3 : 1;
                else if (acceptWord("write"))
                    access = 2;
                else
                    fail("Expected: Read or Write");
            }
            // Lock clauses are accepted; another program's locks are not enforced.
            if (!acceptWord("shared") && acceptWord("lock")) {
                if (acceptWord("read"))
                    acceptWord("write");
                else
                    expectWord("write", "Read or Write");
            }
            expectWord("as", "As");
            args.push_back(literalExpr(Value::integer(mode), pos));
            args.push_back(literalExpr(Value::integer(access), pos));
            args.push_back(parseFileNumber(false));
            if (acceptWord("len")) {
                expect(Tok::Eq, "=");
                args.push_back(parseExpr());
            }
            addLibraryCall(out, "#fopen", pos, std::move(args));
            return true;
        }
        // Close is rewritten only when followed by '#', a number, an identifier or the end of the
        // statement. A bare Close passes #fclose no arguments.
        if (w == "close" && (hashNext || ahead(1).kind == Tok::Number ||
                             ahead(1).kind == Tok::Newline || ahead(1).kind == Tok::Colon ||
                             ahead(1).kind == Tok::End || ahead(1).kind == Tok::Ident)) {
            next();
            std::vector<ExprPtr> args;
            if (!atEndOfStatement()) {
                do {
                    args.push_back(parseFileNumber(false));
                } while (accept(Tok::Comma));
            }
            addLibraryCall(out, "#fclose", pos, std::move(args));
            return true;
        }
        // The items are optional, so "Print #1" alone passes only the file number.
        if ((w == "print" || w == "write") && hashNext) {
            next();
            std::vector<ExprPtr> args;
            args.push_back(parseFileNumber(true));
            if (accept(Tok::Comma) || accept(Tok::Semicolon))
                parseOutputItems(args);
            addLibraryCall(out, w == "print" ? "#fprint" : "#fwrite", pos, std::move(args));
            return true;
        }
        // "Input #1, a, b" becomes one assignment per variable, a = #finput(1, #typeof(a)) then b
        // = #finput(1, #typeof(b)), with the file number cloned for each. Line Input takes one
        // variable and no type argument.
        if ((w == "input" && hashNext) || (w == "line" && aheadWord(1, "input"))) {
            bool line = w == "line";
            next();
            if (line)
                next();
            ExprPtr number = parseFileNumber(true);
            expect(Tok::Comma, ",");
            do {
                ExprPtr var = parseTargetVariable();
                std::vector<ExprPtr> args;
                args.push_back(cloneExpr(*number));
                if (!line) {
                    std::vector<ExprPtr> typeArg;
                    typeArg.push_back(cloneExpr(*var));
                    args.push_back(libraryCall("#typeof", var->pos, std::move(typeArg)));
                }
                ExprPtr value = libraryCall(line ? "#flineinput" : "#finput", pos, std::move(args));
                addAssign(out, std::move(var), std::move(value), pos);
            } while (!line && accept(Tok::Comma));
            return true;
        }
        // "Get #1, pos, x" passes the position, and "Get #1, , x" passes a missing one. With only
        // "Get #1, x", the second expression is the variable and the position is missing.
        if ((w == "get" || w == "put") && hashNext) {
            next();
            std::vector<ExprPtr> args;
            args.push_back(parseFileNumber(true));
            expect(Tok::Comma, ",");
            args.push_back(at(Tok::Comma) ? missingExpr(cur().pos) : parseExpr());
            if (accept(Tok::Comma)) {
                ExprPtr var = w == "put" ? parseExpr() : parseTargetVariable();
                if (w == "put") {
                    addPut(out, pos, std::move(args), std::move(var));
                    return true;
                }
                ExprPtr call = getCall(pos, std::move(args), *var);
                addAssign(out, std::move(var), std::move(call), pos);
                return true;
            }
            // "Get #1, x": no position, the variable came second.
            ExprPtr var = std::move(args.back());
            // That variable was read with parseExpr, not parseTargetVariable, because it was first
            // parsed as a position.
            args.back() = missingExpr(pos);
            if (w == "put") {
                addPut(out, pos, std::move(args), std::move(var));
                return true;
            }
            ExprPtr call = getCall(pos, std::move(args), *var);
            addAssign(out, std::move(var), std::move(call), pos);
            return true;
        }
        // "Seek #n, position" becomes #fseek(n, position).
        if (w == "seek" && hashNext) {
            next();
            std::vector<ExprPtr> args;
            args.push_back(parseFileNumber(true));
            expect(Tok::Comma, ",");
            args.push_back(parseExpr());
            addLibraryCall(out, "#fseek", pos, std::move(args));
            return true;
        }
        if (w == "name" && ahead(1).kind != Tok::Eq && statementHasAs()) {
            next();
            std::vector<ExprPtr> args;
            args.push_back(parseExpr());
            expectWord("as", "As");
            args.push_back(parseExpr());
            addLibraryCall(out, "#fname", pos, std::move(args));
            return true;
        }
        // LSet and RSet become v = #lset(v, value) or v = #rset(v, value), and are rewritten only
        // when a name follows.
        if ((w == "lset" || w == "rset") && ahead(1).kind == Tok::Ident) {
            next();
            ExprPtr var = parseTargetVariable();
            expect(Tok::Eq, "=");
            std::vector<ExprPtr> args;
            args.push_back(cloneExpr(*var));
            args.push_back(parseExpr());
            addAssign(out, std::move(var),
                      libraryCall(w == "lset" ? "#lset" : "#rset", pos, std::move(args)), pos);
            return true;
        }
        // Tries the Mid statement. If the closing parenthesis is not followed by '=', the cursor
        // is put back and false is returned, so the same tokens are parsed again as a call of the
        // Mid function. "Mid(s, 2) = t" becomes s = #midset(s, 2, missing, t).
        if (w == "mid" && ahead(1).kind == Tok::LParen) {
            size_t start = p_;
            next();
            next();
            std::vector<Arg> margs;
            parseArgList(margs, true);
            if (!accept(Tok::RParen) || !at(Tok::Eq)) {
                p_ = start; // Mid(...) called as a function
                return false;
            }
            next();
            // There must be two or three arguments, and the first must be positional.
            if (margs.size() < 2 || margs.size() > 3 || !margs[0].name.empty())
                failAt(pos, "Wrong number of arguments or invalid property assignment");
            ExprPtr var = std::move(margs[0].expr);
            std::vector<ExprPtr> args;
            args.push_back(cloneExpr(*var));
            args.push_back(std::move(margs[1].expr));
            args.push_back(margs.size() == 3 ? std::move(margs[2].expr) : missingExpr(pos));
            args.push_back(parseExpr());
            addAssign(out, std::move(var), libraryCall("#midset", pos, std::move(args)), pos);
            return true;
        }
        return false;
    }

    // Reads the target with statementTarget set. With "=" it is an assignment; otherwise it is a
    // call, and any further tokens are arguments without parentheses, as in "Foo 1, 2". A target
    // that already has parentheses cannot take more arguments, so "Foo(1) 2" fails.
    void parseAssignOrCall(Block& out, SourcePos pos) {
        ExprPtr target = parsePostfix(true);
        if (accept(Tok::Eq)) {
            auto s = std::make_unique<Stmt>(StmtKind::Assign, pos);
            s->target = std::move(target);
            s->expr = parseExpr();
            out.push_back(std::move(s));
            return;
        }
        auto s = std::make_unique<Stmt>(StmtKind::Call, pos);
        if (!atEndOfStatement()) {
            // "Name arg1, arg2": arguments without parentheses.
            if (target->kind == ExprKind::Call)
                fail("Expected: end of statement");
            auto call = std::make_unique<Expr>(ExprKind::Call, target->pos);
            call->base = std::move(target);
            parseArgList(call->args, false);
            target = std::move(call);
        }
        s->target = std::move(target);
        out.push_back(std::move(s));
    }

    // Each item holds an optional expression (absent in "Print ;") and the separator after it:
    // ';', ',' or none at the end of the statement.
    void parsePrint(Block& out, SourcePos pos, bool debug) {
        auto s = std::make_unique<Stmt>(StmtKind::Print, pos);
        s->flag = debug;
        while (!atEndOfStatement()) {
            PrintItem item;
            if (!at(Tok::Semicolon) && !at(Tok::Comma))
                item.expr = parseExpr();
            if (accept(Tok::Semicolon))
                item.sep = ';';
            else if (accept(Tok::Comma))
                item.sep = ',';
            else if (!atEndOfStatement())
                item.sep = ';'; // "Print a b" joins like ";"
            s->items.push_back(std::move(item));
        }
        out.push_back(std::move(s));
    }

    // When anything but a Newline or the end of input follows Then, the If is single-line:
    // statements up to Else, then statements up to the end of the line. Otherwise it is a block If
    // with ElseIf and Else branches, closed by End If.
    void parseIf(Block& out, SourcePos pos) {
        next();
        auto s = std::make_unique<Stmt>(StmtKind::If, pos);
        IfBranch first;
        first.cond = parseExpr();
        expectWord("then", "Then");
        if (!at(Tok::Newline) && !at(Tok::End)) {
            // Single-line If: statements up to Else or the end of the line.
            first.body = parseLineStatements();
            s->branches.push_back(std::move(first));
            if (acceptWord("else"))
                s->elseBody = parseLineStatements();
            if (!at(Tok::Newline) && !at(Tok::End))
                fail("Expected: end of statement");
            out.push_back(std::move(s));
            return;
        }
        first.body = parseBlock({"elseif", "else", "if"});
        s->branches.push_back(std::move(first));
        while (true) {
            if (acceptWord("elseif")) {
                IfBranch b;
                b.cond = parseExpr();
                expectWord("then", "Then");
                b.body = parseBlock({"elseif", "else", "if"});
                s->branches.push_back(std::move(b));
            } else if (acceptWord("else")) {
                // After Else only End If may follow, so a further Else or ElseIf fails here.
                s->elseBody = parseBlock({"if"});
                if (atWord("else") || atWord("elseif"))
                    fail(cur().text + " without If");
            } else {
                break;
            }
        }
        if (!(atWord("end") && aheadWord(1, "if")))
            fail("Block If without End If");
        next();
        next();
        out.push_back(std::move(s));
    }

    // A number directly after Then or Else is a GoTo to that line number. Otherwise statements are
    // read while colons separate them, and a colon followed by the end of the line or by Else ends
    // the list.
    Block parseLineStatements() {
        Block b;
        if (at(Tok::Number)) {
            auto g = std::make_unique<Stmt>(StmtKind::GoTo, cur().pos);
            g->label = lineNumberLabel(next());
            b.push_back(std::move(g));
            return b;
        }
        while (true) {
            parseStatement(b);
            if (accept(Tok::Colon)) {
                if (at(Tok::Newline) || atWord("else"))
                    break;
                continue;
            }
            break;
        }
        return b;
    }

    // Only blank lines may separate Select Case from the first Case; anything else there fails as
    // a missing End Select. Case Else must come last, so a Case after it fails.
    void parseSelect(Block& out, SourcePos pos) {
        next();
        expectWord("case", "Case");
        auto s = std::make_unique<Stmt>(StmtKind::Select, pos);
        s->expr = parseExpr();
        endOfStatement();
        skipNewlines();
        bool sawElse = false;
        while (atWord("case")) {
            CaseClause c;
            c.pos = cur().pos;
            next();
            if (acceptWord("else")) {
                sawElse = true;
            } else {
                if (sawElse)
                    fail("Case without Select Case");
                do {
                    CaseItem item;
                    // "Case Is > 5" takes a comparison operator and an operand read by
                    // parseConcat, so the operand stops before any comparison or logical operator.
                    // "Case 1 To 5" is a range, and other items are single values.
                    if (acceptWord("is")) {
                        item.kind = CaseItem::Kind::Is;
                        switch (cur().kind) {
                        case Tok::Eq:
                            item.op = BinOp::Eq;
                            break;
                        case Tok::Ne:
                            item.op = BinOp::Ne;
                            break;
                        case Tok::Lt:
                            item.op = BinOp::Lt;
                            break;
                        case Tok::Le:
                            item.op = BinOp::Le;
                            break;
                        case Tok::Gt:
                            item.op = BinOp::Gt;
                            break;
                        case Tok::Ge:
                            item.op = BinOp::Ge;
                            break;
                        default:
                            fail("Expected: comparison operator");
                        }
                        next();
                        item.a = parseConcat();
                    } else {
                        item.a = parseExpr();
                        if (acceptWord("to")) {
                            item.kind = CaseItem::Kind::Range;
                            item.b = parseExpr();
                        }
                    }
                    c.items.push_back(std::move(item));
                } while (accept(Tok::Comma));
            }
            // Each clause body runs to the next Case or to End Select.
            c.body = parseBlock({"case", "select"});
            s->cases.push_back(std::move(c));
        }
        if (!(atWord("end") && aheadWord(1, "select")))
            fail("Expected: End Select");
        next();
        next();
        out.push_back(std::move(s));
    }

    // Reads "For target = start To end [Step step]", then parseNext checks and consumes the
    // closing Next.
    void parseFor(Block& out, SourcePos pos) {
        auto s = std::make_unique<Stmt>(StmtKind::For, pos);
        s->target = parsePostfix(false);
        expect(Tok::Eq, "=");
        s->expr = parseExpr();
        expectWord("to", "To");
        s->to = parseExpr();
        if (acceptWord("step"))
            s->step = parseExpr();
        endOfStatement();
        s->body = parseBlock({"next"});
        parseNext(*s, out);
    }

    void parseForEach(Block& out, SourcePos pos) {
        auto s = std::make_unique<Stmt>(StmtKind::ForEach, pos);
        s->target = parsePostfix(false);
        expectWord("in", "In");
        s->expr = parseExpr();
        endOfStatement();
        s->body = parseBlock({"next"});
        parseNext(*s, out);
    }

    // "Next j, i" closes several loops: the comma becomes ": Next" so that the enclosing
    // For finds its own Next.
    void parseNext(Stmt& s, Block& out) {
        if (!atWord("next"))
            fail("For without Next");
        SourcePos nextPos = cur().pos;
        next();
        // An identifier other than Else after Next names the loop variable. A comma after it is
        // turned into a colon and a Next token is inserted, so "Next j, i" reads as "Next j: Next
        // i" and the outer For finds its own Next.
        if (at(Tok::Ident) && !atWord("else")) {
            s.loopVar = next().lower;
            if (at(Tok::Comma)) {
                toks_[p_].kind = Tok::Colon;
                Token n;
                n.kind = Tok::Ident;
                n.text = "Next";
                n.lower = "next";
                n.pos = toks_[p_].pos;
                toks_.insert(toks_.begin() + p_ + 1, std::move(n));
            }
        }
        // The name after Next is checked against the loop variable only when the For target is a
        // simple name; member and element targets are not checked.
        if (!s.loopVar.empty() && s.target->kind == ExprKind::Name && s.loopVar != s.target->name)
            failAt(nextPos, "Invalid Next control variable reference");
        s.endPos = nextPos;
        // Moves the statement's contents into a new node. The caller's node is left moved-from and
        // is discarded when its pointer goes out of scope.
        out.push_back(std::make_unique<Stmt>(std::move(s)));
    }

    // ---- expressions ----

    int operators_ = 0; // binary operators in the outermost expression being read
    // Depth of nested parseExpr calls, so only the outermost call resets operators_. Operators
    // inside parentheses and arguments count toward the same total.
    int expressionDepth_ = 0;

    // Every binary node counts toward maxOperators, so the 1001st operator in one outermost
    // expression fails.
    ExprPtr binary(ExprPtr lhs, BinOp op, ExprPtr rhs, SourcePos pos) {
        if (++operators_ > maxOperators)
            failAt(pos, "Expression too complex");
        auto e = std::make_unique<Expr>(ExprKind::Binary, pos);
        e->op = op;
        e->base = std::move(lhs);
        e->rhs = std::move(rhs);
        return e;
    }

    // The Nested guard bounds recursion through parentheses and arguments. Leave lowers
    // expressionDepth_ again even when a CompileError propagates.
    ExprPtr parseExpr() {
        Nested guard(*this);
        if (expressionDepth_ == 0)
            operators_ = 0;
        ++expressionDepth_;
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{expressionDepth_};
        return parseImp();
    }

    // Precedence runs from Imp, the loosest, through Eqv, Xor, Or, And, Not, comparisons, &, + and
    // -, Mod, \, * and /, and unary minus, down to ^. Each level loops, so operators of one level
    // group left to right: a - b - c is (a - b) - c.
    ExprPtr parseImp() {
        ExprPtr e = parseEqv();
        while (atWord("imp")) {
            SourcePos pos = next().pos;
            e = binary(std::move(e), BinOp::Imp, parseEqv(), pos);
        }
        return e;
    }
    ExprPtr parseEqv() {
        ExprPtr e = parseXor();
        while (atWord("eqv")) {
            SourcePos pos = next().pos;
            e = binary(std::move(e), BinOp::Eqv, parseXor(), pos);
        }
        return e;
    }
    ExprPtr parseXor() {
        ExprPtr e = parseOr();
        while (atWord("xor")) {
            SourcePos pos = next().pos;
            e = binary(std::move(e), BinOp::Xor, parseOr(), pos);
        }
        return e;
    }
    ExprPtr parseOr() {
        ExprPtr e = parseAnd();
        while (atWord("or")) {
            SourcePos pos = next().pos;
            e = binary(std::move(e), BinOp::Or, parseAnd(), pos);
        }
        return e;
    }
    ExprPtr parseAnd() {
        ExprPtr e = parseNot();
        while (atWord("and")) {
            SourcePos pos = next().pos;
            e = binary(std::move(e), BinOp::And, parseNot(), pos);
        }
        return e;
    }
    // Not applies to a whole comparison, so Not a = b is Not (a = b). Repeated Nots recurse, and
    // each takes a Nested level.
    ExprPtr parseNot() {
        Nested guard(*this);
        if (atWord("not")) {
            SourcePos pos = next().pos;
            auto e = std::make_unique<Expr>(ExprKind::Unary, pos);
            e->isNot = true;
            e->base = parseNot();
            return e;
        }
        return parseCompare();
    }
    // Comparisons, Like and Is share one level and chain, so a < b < c compares the result of a <
    // b with c.
    ExprPtr parseCompare() {
        ExprPtr e = parseConcat();
        while (true) {
            BinOp op;
            switch (cur().kind) {
            case Tok::Eq:
                op = BinOp::Eq;
                break;
            case Tok::Ne:
                op = BinOp::Ne;
                break;
            case Tok::Lt:
                op = BinOp::Lt;
                break;
            case Tok::Le:
                op = BinOp::Le;
                break;
            case Tok::Gt:
                op = BinOp::Gt;
                break;
            case Tok::Ge:
                op = BinOp::Ge;
                break;
            case Tok::Ident:
                if (cur().lower == "like") {
                    op = BinOp::Like;
                    break;
                }
                if (cur().lower == "is") {
                    op = BinOp::Is;
                    break;
                }
                return e;
            default:
                return e;
            }
            SourcePos pos = next().pos;
            e = binary(std::move(e), op, parseConcat(), pos);
        }
    }
    ExprPtr parseConcat() {
        ExprPtr e = parseAdditive();
        while (at(Tok::Amp)) {
            SourcePos pos = next().pos;
            e = binary(std::move(e), BinOp::Concat, parseAdditive(), pos);
        }
        return e;
    }
    ExprPtr parseAdditive() {
        ExprPtr e = parseMod();
        while (at(Tok::Plus) || at(Tok::Minus)) {
            BinOp op = at(Tok::Plus) ? BinOp::Add : BinOp::Sub;
            SourcePos pos = next().pos;
            e = binary(std::move(e), op, parseMod(), pos);
        }
        return e;
    }
    ExprPtr parseMod() {
        ExprPtr e = parseIntDiv();
        while (atWord("mod")) {
            SourcePos pos = next().pos;
            e = binary(std::move(e), BinOp::Mod, parseIntDiv(), pos);
        }
        return e;
    }
    ExprPtr parseIntDiv() {
        ExprPtr e = parseMul();
        while (at(Tok::Backslash)) {
            SourcePos pos = next().pos;
            e = binary(std::move(e), BinOp::IntDiv, parseMul(), pos);
        }
        return e;
    }
    ExprPtr parseMul() {
        ExprPtr e = parseUnary();
        while (at(Tok::Star) || at(Tok::Slash)) {
            BinOp op = at(Tok::Star) ? BinOp::Mul : BinOp::Div;
            SourcePos pos = next().pos;
            e = binary(std::move(e), op, parseUnary(), pos);
        }
        return e;
    }
    // Unary minus sits between * and ^: -a * b is (-a) * b, while -2 ^ 2 is -(2 ^ 2) = -4. A unary
    // plus is dropped.
    ExprPtr parseUnary() {
        Nested guard(*this);
        if (at(Tok::Minus)) {
            SourcePos pos = next().pos;
            auto e = std::make_unique<Expr>(ExprKind::Unary, pos);
            e->base = parseUnary();
            return e;
        }
        if (accept(Tok::Plus))
            return parseUnary();
        return parsePow();
    }
    // ^ groups left to right, so 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
    ExprPtr parsePow() {
        ExprPtr e = parsePostfix(false);
        while (at(Tok::Caret)) {
            SourcePos pos = next().pos;
            e = binary(std::move(e), BinOp::Pow, parsePowOperand(), pos);
        }
        return e;
    }
    // The exponent may carry its own sign, so 2 ^ -1 parses, and a Not here reads a whole Not
    // expression.
    ExprPtr parsePowOperand() {
        Nested guard(*this);
        if (at(Tok::Minus)) {
            SourcePos pos = next().pos;
            auto e = std::make_unique<Expr>(ExprKind::Unary, pos);
            e->base = parsePowOperand();
            return e;
        }
        if (accept(Tok::Plus))
            return parsePowOperand();
        if (atWord("not"))
            return parseNot();
        return parsePostfix(false);
    }

    // An empty slot becomes MissingArg: f(, 2) gives missing and 2, and f(1, ) gives 1 and
    // missing. "name := value" makes a named argument, and a ByVal prefix or a '#' before a file
    // number is skipped.
    void parseArgList(std::vector<Arg>& args, bool parens) {
        auto atArgEnd = [&] { return parens ? at(Tok::RParen) : atEndOfStatement(); };
        if (atArgEnd())
            return;
        while (true) {
            Arg a;
            if (at(Tok::Comma) || atArgEnd()) {
                a.expr = std::make_unique<Expr>(ExprKind::MissingArg, cur().pos);
            } else {
                if (at(Tok::Ident) && ahead(1).kind == Tok::Assign) {
                    a.name = next().lower;
                    next();
                }
                acceptWord("byval");
                accept(Tok::Hash); // a file number: Input(n, #1)
                a.expr = parseExpr();
            }
            args.push_back(std::move(a));
            if (!accept(Tok::Comma))
                break;
        }
    }

    // A name with its member accesses and argument lists.
    ExprPtr parsePostfix(bool statementTarget) {
        ExprPtr e = parsePrimary();
        while (true) {
            if (at(Tok::LParen) && (e->kind == ExprKind::Name || e->kind == ExprKind::Member ||
                                    e->kind == ExprKind::Call)) {
                // "Foo (a), b": a blank before the first parenthesis of a call statement
                // starts the argument list instead.
                if (statementTarget && cur().spaceBefore && e->kind != ExprKind::Call)
                    return e;
                next();
                auto call = std::make_unique<Expr>(ExprKind::Call, e->pos);
                call->base = std::move(e);
                parseArgList(call->args, true);
                expect(Tok::RParen, ")");
                e = std::move(call);
                continue;
            }
            if (at(Tok::Dot) && e->kind != ExprKind::Literal) {
                next();
                if (!at(Tok::Ident))
                    fail("Expected: identifier");
                const Token& m = next();
                auto mem = std::make_unique<Expr>(ExprKind::Member, m.pos);
                mem->name = m.lower;
                mem->text = m.text;
                mem->suffix = m.suffix;
                mem->base = std::move(e);
                e = std::move(mem);
                continue;
            }
            return e;
        }
    }

    // A parenthesised expression keeps a Paren node, and a leading dot gives a member of the With
    // object with no base. True, False, Empty, Null and Nothing become literals, and Not in an
    // operand position, as in 2 * Not b, reads a whole Not expression.
    ExprPtr parsePrimary() {
        const Token& t = cur();
        SourcePos pos = t.pos;
        switch (t.kind) {
        case Tok::Number:
        case Tok::String:
        case Tok::Date: {
            auto e = std::make_unique<Expr>(ExprKind::Literal, pos);
            e->value = next().value;
            return e;
        }
        case Tok::LParen: {
            next();
            auto e = std::make_unique<Expr>(ExprKind::Paren, pos);
            e->base = parseExpr();
            expect(Tok::RParen, ")");
            return e;
        }
        case Tok::Dot: {
            next();
            if (!at(Tok::Ident))
                fail("Expected: identifier");
            const Token& m = next();
            auto e = std::make_unique<Expr>(ExprKind::Member, m.pos);
            e->name = m.lower;
            e->text = m.text;
            e->suffix = m.suffix;
            return e;
        }
        case Tok::Ident: {
            const std::string& w = t.lower;
            auto literal = [&](Value v) {
                next();
                auto e = std::make_unique<Expr>(ExprKind::Literal, pos);
                e->value = std::move(v);
                return e;
            };
            if (w == "true")
                return literal(Value::boolean(true));
            if (w == "false")
                return literal(Value::boolean(false));
            if (w == "empty")
                return literal(Value());
            if (w == "null")
                return literal(Value::null());
            if (w == "nothing")
                return literal(Value::nothing());
            if (w == "not") {
                return parseNot();
            }
            if (w == "new")
                fail("New is not supported; use CreateObject");
            // Me and Error are reserved but may be used as names here.
            if (isReserved(w) && w != "me" && w != "error")
                fail("Expected: expression");
            next();
            auto e = std::make_unique<Expr>(ExprKind::Name, pos);
            e->name = t.lower;
            e->text = t.text;
            e->suffix = t.suffix;
            return e;
        }
        default:
            fail("Expected: expression");
        }
    }
};

} // namespace

// Tokenizes the source and parses the tokens; a syntax error reaches the caller as CompileError.
Module parseModule(std::string_view source, const std::string& file) {
    return Parser(tokenize(source, file), file).run();
}

} // namespace basic
