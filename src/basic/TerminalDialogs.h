#pragma once
// MsgBox and InputBox for zkbasic: the prompt goes to standard output; when standard input
// is a terminal the user answers there, otherwise the default answer is taken so that
// scripts run unattended.

#include "basic/RuntimeServices.h"

#include <iosfwd>

namespace basic {

class TerminalDialogs final : public ScriptDialogs {
public:
    // `interactive`: read answers from `in` (a terminal).
    TerminalDialogs(std::istream& in, std::ostream& out, bool interactive)
        : in_(in), out_(out), interactive_(interactive) {}

    int messageBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;

private:
    std::istream& in_;
    std::ostream& out_;
    bool interactive_;
};

} // namespace basic
