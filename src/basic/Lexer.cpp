/*
 * Turns source text into a token list or, for editors, into coloured byte ranges, using the same
 * scanning code. run() repeatedly skips blanks and line continuations, then lexOne looks at the
 * next character and hands over to one lex helper, which advances pos_ and fills a Token; comments
 * advance pos_ without producing one. tokenize lets any CompileError escape. scanSpans first
 * points spans_ at its vector, so run records one span per step and, on an error, marks the rest
 * of the line Invalid and carries on. A completed token list ends with a Newline followed by End.
 */
#include "basic/Lexer.h"

#include "basic/Convert.h"
#include "basic/Keywords.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace basic {

namespace {

// Any byte with the high bit set counts as a letter, so each byte of a multibyte UTF-8 character
// is taken into a name.
bool isIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || (c & 0x80);
}
bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80);
}
bool isSuffix(char c) {
    return c == '%' || c == '&' || c == '!' || c == '#' || c == '@' || c == '$';
}

class Lexer {
public:
    Lexer(std::string_view src, const std::string& file) : src_(src), file_(file) {}

    std::vector<Token> run() {
        while (true) {
            bool space = skipBlanks();
            if (pos_ >= src_.size())
                break;
            if (!spans_) {
                lexOne(space);
                continue;
            }
            const size_t start = pos_;
            const size_t count = tokens_.size();
            try {
                lexOne(space);
            } catch (const CompileError&) {
                // Highlighting shows what the lexer refuses and goes on with the next line.
                skipToEol();
                // lexOne fails before pushing anything, so no half-made token is left. The Invalid
                // span runs from the failing piece to the end of its line, and the next turn
                // starts on the line break.
                addSpan(start, SpanKind::Invalid);
                continue;
            }
            // No new token means lexOne skipped a ' or Rem comment, so the range becomes a Comment
            // span; line breaks get no span at all.
            if (tokens_.size() == count)
                addSpan(start, SpanKind::Comment);
            else if (tokens_.back().kind != Tok::Newline)
                addSpan(start, spanKindOf(tokens_.back()));
        }
        Token end;
        end.pos = here();
        // The last line ends with a Newline like every other line even when the text has no final
        // line break, and an empty text yields just Newline and End.
        if (tokens_.empty() || tokens_.back().kind != Tok::Newline) {
            Token nl;
            nl.kind = Tok::Newline;
            nl.pos = here();
            tokens_.push_back(nl);
        }
        tokens_.push_back(end);
        return std::move(tokens_);
    }

    // Must come before run; the vector is written through this pointer and must outlive the run.
    void collectSpans(std::vector<TextSpan>& spans) { spans_ = &spans; }

private:
    std::string_view src_;
    // Kept by reference for error messages, so the caller's string must outlive the Lexer.
    const std::string& file_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    int line_ = 1;
    std::vector<Token> tokens_;

    // One token (or comment) at pos_, after the blanks.
    void lexOne(bool space) {
        Token t;
        t.pos = here();
        t.spaceBefore = space;
        char c = src_[pos_];
        // A CRLF pair advances two bytes but counts as one line break, and a lone CR ends a line
        // too.
        if (c == '\n' || c == '\r') {
            if (c == '\r' && peek(1) == '\n')
                ++pos_;
            ++pos_;
            newLine();
            t.kind = Tok::Newline;
            push(std::move(t));
            return;
        }
        if (c == '\'') {
            skipToEol();
            return;
        }
        if (isIdentStart(c)) {
            lexIdent(t);
            // Only the whole word starts a comment, in any case: "REM note" does, "Remark" is the
            // identifier remark, and "Rem$" keeps its suffix and stays a name.
            if (t.lower == "rem" && !t.suffix) {
                skipToEol();
                return;
            }
            push(std::move(t));
            return;
        }
        // A dot starts a number only where no operand comes before it. In "x = .5" it gives 0.5,
        // but in "a.5" the dot follows an identifier and becomes a Dot token.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1))) && !afterOperand())) {
            lexNumber(t);
            push(std::move(t));
            return;
        }
        if (c == '"') {
            lexString(t);
            push(std::move(t));
            return;
        }
        // The third character is checked with isxdigit for both bases, so "&O9" enters lexRadix
        // and stops there with Syntax error on the 9. With "&Hz", & is left to become the Amp
        // operator.
        if (c == '&' && (peek(1) == 'H' || peek(1) == 'h' || peek(1) == 'O' || peek(1) == 'o') &&
            std::isxdigit(static_cast<unsigned char>(peek(2)))) {
            lexRadix(t);
            push(std::move(t));
            return;
        }
        // When no closing # is found on the line, or the text between fails parseDate, # becomes a
        // Hash token, as in "Print #1, x".
        if (c == '#' && tryDate(t)) {
            push(std::move(t));
            return;
        }
        lexOperator(t);
        push(std::move(t));
    }

    std::vector<TextSpan>* spans_ = nullptr;

    void addSpan(size_t start, SpanKind kind) {
        spans_->push_back(TextSpan{uint32_t(start), uint32_t(pos_ - start), kind});
    }
    // Reserved and non-reserved words alike colour as Keyword; run never asks about a Newline
    // token.
    static SpanKind spanKindOf(const Token& t) {
        switch (t.kind) {
        case Tok::Ident:
            return isKeyword(t.lower) ? SpanKind::Keyword : SpanKind::Identifier;
        case Tok::Number:
            return SpanKind::Number;
        case Tok::String:
            return SpanKind::String;
        case Tok::Date:
            return SpanKind::Date;
        default:
            return SpanKind::Operator;
        }
    }

    // Lookahead past the end yields '\0', which none of the callers' character tests match, so
    // they need no bounds checks of their own.
    char peek(size_t n) const { return pos_ + n < src_.size() ? src_[pos_ + n] : '\0'; }
    SourcePos here() const { return {line_, int(pos_ - lineStart_) + 1}; }
    void newLine() {
        ++line_;
        lineStart_ = pos_;
    }
    [[noreturn]] void fail(SourcePos p, const std::string& msg) {
        throw CompileError(file_, p, msg);
    }
    void push(Token t) { tokens_.push_back(std::move(t)); }
    bool afterOperand() const {
        if (tokens_.empty())
            return false;
        Tok k = tokens_.back().kind;
        return k == Tok::Ident || k == Tok::RParen;
    }

    // Skips blanks and line continuations; tells whether anything was skipped.
    bool skipBlanks() {
        bool any = false;
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                ++pos_;
                any = true;
            } else if (c == '_' && any) {
                size_t p = pos_ + 1;
                while (p < src_.size() && (src_[p] == ' ' || src_[p] == '\t'))
                    ++p;
                if (p < src_.size() && src_[p] == '\r')
                    ++p;
                if (p < src_.size() && src_[p] == '\n') {
                    pos_ = p + 1;
                    newLine();
                } else if (p >= src_.size()) {
                    pos_ = p;
                } else {
                    break;
                }
            } else {
                break;
            }
        }
        return any;
    }

    // Stops before the line break so that the next turn still produces the Newline token for it.
    void skipToEol() {
        // A comment also ends at a line continuation, as in the classic dialect.
        while (pos_ < src_.size() && src_[pos_] != '\n' && src_[pos_] != '\r')
            ++pos_;
    }

    void lexIdent(Token& t) {
        size_t start = pos_;
        while (pos_ < src_.size() && isIdentChar(src_[pos_]))
            ++pos_;
        t.kind = Tok::Ident;
        t.text = std::string(src_.substr(start, pos_ - start));
        for (char ch : t.text)
            t.lower += char(std::tolower(static_cast<unsigned char>(ch)));
        // The suffix is taken only when no name character follows and it is not the first of "&&".
        // "n%" gets %, while in "a&b" the & is left to become Amp.
        if (isSuffix(peek(0)) && !isIdentChar(peek(1)) && !(peek(0) == '&' && peek(1) == '&')) {
            // "a & b" keeps its blank; "a&" right after the name is the Long suffix.
            t.suffix = src_[pos_++];
        }
    }

    void lexNumber(Token& t) {
        size_t start = pos_;
        t.kind = Tok::Number;
        bool isFloat = false;
        while (std::isdigit(static_cast<unsigned char>(peek(0))))
            ++pos_;
        if (peek(0) == '.' && !isIdentStart(peek(1))) {
            isFloat = true;
            ++pos_;
            while (std::isdigit(static_cast<unsigned char>(peek(0))))
                ++pos_;
        }
        std::string text(src_.substr(start, pos_ - start));
        char e = peek(0);
        // An exponent marked e, E, d or D is taken only with digits after it, optionally signed,
        // and is written as e so strtod can read it: "1D3" becomes "1e3", the Double 1000.
        if ((e == 'e' || e == 'E' || e == 'd' || e == 'D') &&
            (std::isdigit(static_cast<unsigned char>(peek(1))) ||
             ((peek(1) == '+' || peek(1) == '-') &&
              std::isdigit(static_cast<unsigned char>(peek(2)))))) {
            isFloat = true;
            text += 'e';
            ++pos_;
            if (peek(0) == '+' || peek(0) == '-')
                text += src_[pos_++];
            while (std::isdigit(static_cast<unsigned char>(peek(0))))
                text += src_[pos_++];
        }
        double d = std::strtod(text.c_str(), nullptr);
        char suffix = 0;
        if (isSuffix(peek(0)) && peek(0) != '$' && !isIdentChar(peek(1)))
            suffix = src_[pos_++];
        if (!std::isfinite(d))
            fail(t.pos, "Overflow");
        try {
            switch (suffix) {
            case '%':
                t.value = Value::integer(roundToInteger(d));
                break;
            case '&':
                t.value = Value::lng(roundToLong(d));
                break;
            case '!':
                t.value = Value::single(float(d));
                break;
            case '#':
                t.value = Value::dbl(d);
                break;
            case '@': {
                // From the digits as written: a Double would lose the last ones.
                int64_t scaled = 0;
                if (parseCurrency(text, scaled) != CurrencyText::Ok)
                    fail(t.pos, "Overflow");
                t.value = Value::currency(scaled);
                break;
            }
            default:
                // Without a suffix the digits choose the type: "10" is Integer, "40000" Long,
                // "3000000000" Double. Any fraction or exponent makes a Double, so "1.0" and "1e2"
                // are Double.
                if (isFloat || d > 2147483647.0)
                    t.value = Value::dbl(d);
                else if (d <= 32767)
                    t.value = Value::integer(int32_t(d));
                else
                    t.value = Value::lng(int32_t(d));
            }
        } catch (const RuntimeError&) {
            // Any RuntimeError raised while converting to the suffix's type is reported as
            // Overflow at the literal's position.
            fail(t.pos, "Overflow");
        }
    }

    void lexRadix(Token& t) {
        int base = (peek(1) == 'H' || peek(1) == 'h') ? 16 : 8;
        pos_ += 2;
        uint64_t n = 0;
        while (std::isxdigit(static_cast<unsigned char>(peek(0)))) {
            char ch = char(std::tolower(static_cast<unsigned char>(src_[pos_])));
            int d = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : ch - 'a' + 10;
            if (d >= base)
                fail(here(), "Syntax error");
            n = n * base + d;
            if (n > 0xFFFFFFFFull)
                fail(t.pos, "Overflow");
            ++pos_;
        }
        t.kind = Tok::Number;
        char suffix = 0;
        if ((peek(0) == '&' || peek(0) == '%') && !isIdentChar(peek(1)))
            suffix = src_[pos_++];
        // Bits are reinterpreted, not range-checked: "&HFFFF" is the Integer -1, "&H8000" the
        // Integer -32768, "&H10000" a Long, and "&HFFFFFFFF" the Long -1. "&H10000%" fails with
        // Overflow.
        if (suffix == '&' || (suffix != '%' && n > 0xFFFF))
            t.value = Value::lng(int32_t(uint32_t(n)));
        else if (n <= 0xFFFF)
            t.value = Value::integer(int16_t(uint16_t(n)));
        else
            fail(t.pos, "Overflow");
    }

    void lexString(Token& t) {
        ++pos_;
        t.kind = Tok::String;
        while (true) {
            if (pos_ >= src_.size() || src_[pos_] == '\n' || src_[pos_] == '\r')
                fail(t.pos, "Expected: \"");
            if (src_[pos_] == '"') {
                // A doubled quote stands for one quote inside the string: the source "a""b" gives
                // a"b.
                if (peek(1) == '"') {
                    t.text += '"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            t.text += src_[pos_++];
        }
        t.value = Value::str(t.text);
    }

    bool tryDate(Token& t) {
        size_t end = pos_ + 1;
        while (end < src_.size() && src_[end] != '#' && src_[end] != '\n' && src_[end] != '\r')
            ++end;
        if (end >= src_.size() || src_[end] != '#' || end == pos_ + 1)
            return false;
        auto d = parseDate(src_.substr(pos_ + 1, end - pos_ - 1));
        if (!d)
            return false;
        t.kind = Tok::Date;
        t.value = Value::date(*d);
        pos_ = end + 1;
        return true;
    }

    void lexOperator(Token& t) {
        // Each operator is one or two characters; the two-character forms are :=, <>, <= and >=,
        // so "=<" gives Eq then Lt.
        char c = src_[pos_++];
        switch (c) {
        case '+':
            t.kind = Tok::Plus;
            break;
        case '-':
            t.kind = Tok::Minus;
            break;
        case '*':
            t.kind = Tok::Star;
            break;
        case '/':
            t.kind = Tok::Slash;
            break;
        case '\\':
            t.kind = Tok::Backslash;
            break;
        case '^':
            t.kind = Tok::Caret;
            break;
        case '&':
            t.kind = Tok::Amp;
            break;
        case '(':
            t.kind = Tok::LParen;
            break;
        case ')':
            t.kind = Tok::RParen;
            break;
        case ',':
            t.kind = Tok::Comma;
            break;
        case '.':
            t.kind = Tok::Dot;
            break;
        case ';':
            t.kind = Tok::Semicolon;
            break;
        case '#':
            t.kind = Tok::Hash;
            break;
        case '=':
            t.kind = Tok::Eq;
            break;
        case ':':
            if (peek(0) == '=') {
                ++pos_;
                t.kind = Tok::Assign;
            } else {
                t.kind = Tok::Colon;
            }
            break;
        case '<':
            if (peek(0) == '>')
                ++pos_, t.kind = Tok::Ne;
            else if (peek(0) == '=')
                ++pos_, t.kind = Tok::Le;
            else
                t.kind = Tok::Lt;
            break;
        case '>':
            if (peek(0) == '=')
                ++pos_, t.kind = Tok::Ge;
            else
                t.kind = Tok::Gt;
            break;
        default:
            // Any other character, such as ? or a lone _, ends the step with a CompileError at its
            // position.
            fail(t.pos, "Invalid character");
        }
    }
};

} // namespace

std::vector<Token> tokenize(std::string_view source, const std::string& file) {
    return Lexer(source, file).run();
}

std::vector<TextSpan> scanSpans(std::string_view source) {
    // Static so the Lexer's reference stays valid. In span mode every CompileError is caught
    // inside run, so no message names this file.
    static const std::string file;
    std::vector<TextSpan> spans;
    Lexer lexer(source, file);
    lexer.collectSpans(spans);
    lexer.run();
    return spans;
}

} // namespace basic
