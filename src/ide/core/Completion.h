#pragma once
// What the editor offers while the user types: after "CurrentTask.", "Zentrik." or "Action."
// the object's members from the automation library's type information, with a call tip
// showing a member's parameters; elsewhere the language's keywords and built-in functions and
// the script's own names.

#include "platform/ObjectModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk::ide {

struct CompletionContext {
    std::string object; // "CurrentTask" when the caret follows "CurrentTask." (maybe with
                        // part of a member name); empty for a plain word
    std::string prefix; // the part of the word already typed
};

// From the text of the caret's line up to the caret.
CompletionContext completionContextAt(std::string_view lineBeforeCaret);

// The members of the object attached under that name, each once, sorted without case; empty
// for an unknown object.
std::vector<std::string> memberCompletions(const om::TypeLibraryInfo& library,
                                           std::string_view objectName);

// "AddStep(Line As String) As Long": the member's parameters (optional ones in brackets) and
// its result; empty when the object has no such member.
std::string callTip(const om::TypeLibraryInfo& library, std::string_view objectName,
                    std::string_view member);

// Keywords, the engine's built-in functions and the identifiers of `source`, each once, sorted
// without case.
std::vector<std::string> wordCompletions(std::string_view source);

} // namespace zk::ide
