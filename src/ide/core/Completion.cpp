/*
 * Supplies the editor's completion lists and call tips. completionContextAt splits the text before
 * the caret into the word being typed and, after a dot, the object name before it.
 * memberCompletions and callTip look that object up in a type library, and wordCompletions gathers
 * keywords, built-in names and the source's identifiers. Every list is sorted without regard to
 * case, with duplicates merged.
 */
#include "ide/core/Completion.h"

#include "basic/Engine.h"
#include "basic/Keywords.h"
#include "basic/Lexer.h"
#include "ide/core/ObjectTree.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

namespace zk::ide {

namespace {

bool isWordChar(char c) {
    // Bytes with the high bit set count as word characters, so multibyte UTF-8 letters stay inside
    // a word.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80);
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Sorted without case, each word once (the first spelling wins).
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        return lower(a) < lower(b);
    }
};

// Any type not listed here, Variant included, is shown as Variant.
const char* typeName(om::VarType type) {
    switch (type) {
    case om::VarType::Boolean:
        return "Boolean";
    case om::VarType::Integer:
        return "Integer";
    case om::VarType::Long:
        return "Long";
    case om::VarType::Single:
        return "Single";
    case om::VarType::Double:
        return "Double";
    case om::VarType::Currency:
        return "Currency";
    case om::VarType::Date:
        return "Date";
    case om::VarType::String:
        return "String";
    case om::VarType::Object:
        return "Object";
    default:
        return "Variant";
    }
}

} // namespace

CompletionContext completionContextAt(std::string_view line) {
    CompletionContext context;
    // "x = CurrentTask.Na" gives prefix "Na" and object "CurrentTask". "Foo(" gives an empty
    // prefix and no object, and "a.b.c" gives prefix "c" with no object.
    size_t start = line.size();
    while (start > 0 && isWordChar(line[start - 1]))
        --start;
    context.prefix = std::string(line.substr(start));
    if (start == 0 || line[start - 1] != '.')
        return context;
    size_t objectStart = start - 1;
    while (objectStart > 0 && isWordChar(line[objectStart - 1]))
        --objectStart;
    // "x.CurrentTask." is a member of x, not the attached object.
    if (objectStart > 0 && line[objectStart - 1] == '.')
        return context;
    // A line starting with ".Na" gives an empty object name.
    context.object = std::string(line.substr(objectStart, start - 1 - objectStart));
    return context;
}

std::vector<std::string> memberCompletions(const om::TypeLibraryInfo& library,
                                           std::string_view objectName) {
    const om::InterfaceInfo* info = interfaceOfObject(library, objectName);
    if (!info)
        return {};
    std::set<std::string, NoCase> names;
    for (const om::MemberInfo& m : info->members)
        names.insert(m.name);
    return {names.begin(), names.end()};
}

std::string callTip(const om::TypeLibraryInfo& library, std::string_view objectName,
                    std::string_view member) {
    const om::InterfaceInfo* info = interfaceOfObject(library, objectName);
    if (!info)
        return {};
    const om::MemberInfo* found = nullptr;
    // Members match by name without regard to case. A property getter is preferred, and otherwise
    // the first match is used.
    for (const om::MemberInfo& m : info->members) {
        if (lower(m.name) != lower(member))
            continue;
        // A property shows what reading it gives.
        if (!found || m.kind == om::kInvokePropertyGet)
            found = &m;
    }
    if (!found)
        return {};
    std::string tip = found->name;
    // Parentheses appear for any member with parameters and for every method. "Find(Name As
    // String, [Start As Long]) As Object" is one example, and a property without parameters reads
    // "Count As Long".
    if (!found->params.empty() || found->kind == om::kInvokeMethod) {
        tip += '(';
        for (size_t i = 0; i < found->params.size(); ++i) {
            const om::ParamInfo& p = found->params[i];
            if (i > 0)
                tip += ", ";
            tip += std::string(p.optional ? "[" : "") + p.name + " As " + typeName(p.type) +
                   (p.optional ? "]" : "");
        }
        tip += ')';
    }
    // A Void result adds no "As" part.
    if (found->result != om::VarType::Void)
        tip += std::string(" As ") + typeName(found->result);
    return tip;
}

std::vector<std::string> wordCompletions(std::string_view source) {
    // The built-ins' names as every engine has them, taken once. Only the names
    // are kept: an engine that lived until the program's exit would release its
    // values after the thread's own storage is gone.
    static const std::vector<std::string> builtinNames = [] {
        basic::Engine engine;
        const basic::BuiltinRegistry& builtins = engine.builtins();
        std::vector<std::string> names;
        for (size_t i = 0; i < builtins.size(); ++i) {
            const std::string& name = builtins.at(int(i)).name;
            // Empty names and names starting with '#' are left out.
            if (!name.empty() && name.front() != '#')
                names.push_back(name);
        }
        return names;
    }();
    // Keywords are inserted first, then built-ins, then identifiers. A spelling in the source that
    // differs only in case from a keyword is therefore dropped in favour of the keyword's
    // spelling.
    std::set<std::string, NoCase> words;
    for (const basic::KeywordInfo& k : basic::keywords())
        words.insert(std::string(k.word));
    words.insert(builtinNames.begin(), builtinNames.end());
    for (const basic::TextSpan& span : basic::scanSpans(source))
        if (span.kind == basic::SpanKind::Identifier)
            words.insert(std::string(source.substr(span.offset, span.length)));
    return {words.begin(), words.end()};
}

} // namespace zk::ide
