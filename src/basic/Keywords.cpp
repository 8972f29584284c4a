/*
 * Keeps one constant table of the language's words, each marked reserved or not, and answers
 * lookups on it. keywords() hands out the table itself, spelled and ordered as written.
 * isReservedWord and isKeyword instead look a word up in a hash map that byLowerCase builds from
 * the same table on its first call. The map's keys are lower case and the raw spelling is never
 * tried, so callers of the two lookups must lower-case the word themselves.
 */
#include "basic/Keywords.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <unordered_map>

namespace basic {

namespace {

// The element type and count are deduced from the initializers, so an added entry needs nothing
// else. Lookups ignore order but not spelling: each word is keyed by its lower-case form, and if
// two entries lower-cased to the same key, emplace would keep only the first one's flag.
constexpr std::array kKeywords = {
    // Reserved: these can never name a variable or a procedure.
    KeywordInfo{"And", true},
    KeywordInfo{"As", true},
    KeywordInfo{"ByRef", true},
    KeywordInfo{"ByVal", true},
    KeywordInfo{"Call", true},
    KeywordInfo{"Case", true},
    KeywordInfo{"Const", true},
    KeywordInfo{"Dim", true},
    KeywordInfo{"Do", true},
    KeywordInfo{"Each", true},
    KeywordInfo{"Else", true},
    KeywordInfo{"ElseIf", true},
    KeywordInfo{"End", true},
    KeywordInfo{"Eqv", true},
    KeywordInfo{"Erase", true},
    KeywordInfo{"Exit", true},
    KeywordInfo{"False", true},
    KeywordInfo{"For", true},
    KeywordInfo{"Function", true},
    KeywordInfo{"Global", true},
    KeywordInfo{"GoSub", true},
    KeywordInfo{"GoTo", true},
    KeywordInfo{"If", true},
    KeywordInfo{"Imp", true},
    KeywordInfo{"In", true},
    KeywordInfo{"Is", true},
    KeywordInfo{"Like", true},
    KeywordInfo{"Loop", true},
    KeywordInfo{"Me", true},
    KeywordInfo{"Mod", true},
    KeywordInfo{"New", true},
    KeywordInfo{"Next", true},
    KeywordInfo{"Not", true},
    KeywordInfo{"Nothing", true},
    KeywordInfo{"Null", true},
    KeywordInfo{"On", true},
    KeywordInfo{"Option", true},
    KeywordInfo{"Optional", true},
    KeywordInfo{"Or", true},
    KeywordInfo{"ParamArray", true},
    KeywordInfo{"Preserve", true},
    KeywordInfo{"Private", true},
    KeywordInfo{"Public", true},
    KeywordInfo{"ReDim", true},
    KeywordInfo{"Resume", true},
    KeywordInfo{"Return", true},
    KeywordInfo{"Select", true},
    KeywordInfo{"Set", true},
    KeywordInfo{"Static", true},
    KeywordInfo{"Step", true},
    KeywordInfo{"Sub", true},
    KeywordInfo{"Then", true},
    KeywordInfo{"To", true},
    KeywordInfo{"True", true},
    KeywordInfo{"Type", true},
    KeywordInfo{"Until", true},
    KeywordInfo{"Wend", true},
    KeywordInfo{"While", true},
    KeywordInfo{"With", true},
    KeywordInfo{"Xor", true},
    KeywordInfo{"Empty", true},
    KeywordInfo{"Let", true},
    KeywordInfo{"Print", true},
    KeywordInfo{"Error", true},
    // Statement words and type names: keywords where they stand, names elsewhere.
    KeywordInfo{"Access", false},
    KeywordInfo{"Append", false},
    KeywordInfo{"Base", false},
    KeywordInfo{"Binary", false},
    KeywordInfo{"Boolean", false},
    KeywordInfo{"Byte", false},
    KeywordInfo{"Close", false},
    KeywordInfo{"Compare", false},
    KeywordInfo{"Currency", false},
    KeywordInfo{"Date", false},
    KeywordInfo{"Debug", false},
    KeywordInfo{"Declare", false},
    KeywordInfo{"Double", false},
    KeywordInfo{"Explicit", false},
    KeywordInfo{"Get", false},
    KeywordInfo{"Input", false},
    KeywordInfo{"Integer", false},
    KeywordInfo{"Line", false},
    KeywordInfo{"Lock", false},
    KeywordInfo{"Long", false},
    KeywordInfo{"LSet", false},
    KeywordInfo{"Name", false},
    KeywordInfo{"Object", false},
    KeywordInfo{"Open", false},
    KeywordInfo{"Output", false},
    KeywordInfo{"Put", false},
    KeywordInfo{"Random", false},
    KeywordInfo{"Read", false},
    KeywordInfo{"Rem", false},
    KeywordInfo{"RSet", false},
    KeywordInfo{"Seek", false},
    KeywordInfo{"Shared", false},
    KeywordInfo{"Single", false},
    KeywordInfo{"Stop", false},
    KeywordInfo{"String", false},
    KeywordInfo{"Text", false},
    KeywordInfo{"Variant", false},
    KeywordInfo{"Write", false},
};

const std::unordered_map<std::string, bool>& byLowerCase() {
    // A function-local static initialized by an immediately invoked lambda is built once, on first
    // use. C++ makes that initialization thread-safe when several threads make the first call
    // together.
    static const std::unordered_map<std::string, bool> table = [] {
        std::unordered_map<std::string, bool> t;
        for (const KeywordInfo& k : kKeywords) {
            std::string lower(k.word);
            // The cast to unsigned char keeps std::tolower defined for every byte; "ElseIf"
            // becomes the key "elseif".
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            t.emplace(std::move(lower), k.reserved);
        }
        return t;
    }();
    return table;
}

} // namespace

std::span<const KeywordInfo> keywords() {
    return kKeywords;
}

// Returns false both for unknown words and for keywords that are not reserved: "integer" gives
// false here but true from isKeyword. The view is copied into a std::string because the map is
// keyed by std::string.
bool isReservedWord(std::string_view lower) {
    const auto& table = byLowerCase();
    auto it = table.find(std::string(lower));
    return it != table.end() && it->second;
}

bool isKeyword(std::string_view lower) {
    return byLowerCase().contains(std::string(lower));
}

} // namespace basic
