#pragma once
// Turns source text into tokens. Keywords are not separate kinds: they are identifiers whose
// lower-case text the parser compares, because a member name after "." may be any word.

#include "basic/Errors.h"
#include "basic/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace basic {

enum class Tok : uint8_t {
    End,
    Newline,
    Colon,
    Ident,
    Number, // value holds an Integer, Long, Single, Double or Currency
    String,
    Date,
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Amp,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    Comma,
    Dot,
    Semicolon,
    Assign, // Assign is ":="
    Hash,
};

struct Token {
    Tok kind = Tok::End;
    SourcePos pos;
    bool spaceBefore = false;
    char suffix = 0;   // type suffix of an identifier: % & ! # @ $
    std::string text;  // identifier as written, or string contents
    std::string lower; // identifier in lower case
    Value value;       // literal value
};

// Throws CompileError on a malformed literal or stray character.
std::vector<Token> tokenize(std::string_view source, const std::string& file);

// What editors colour: each piece of the text as the lexer reads it, comments included, in
// byte offsets. A piece the lexer refuses is Invalid up to the end of its line; scanning goes
// on after it. No token spans lines, so any run of whole lines can be scanned on its own.
enum class SpanKind : uint8_t {
    Identifier,
    Keyword,
    Number,
    String,
    Date,
    Comment,
    Operator,
    Invalid
};
struct TextSpan {
    uint32_t offset = 0;
    uint32_t length = 0;
    SpanKind kind = SpanKind::Identifier;
};
std::vector<TextSpan> scanSpans(std::string_view source);

} // namespace basic
