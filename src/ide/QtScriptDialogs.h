#pragma once
// MsgBox and InputBox of the scripts the IDE runs: asked on the script's thread, shown on the
// UI thread as modal boxes over the main window, while the script thread waits for the answer.

#include "basic/RuntimeServices.h"

class QWidget;

namespace zk::ide {

class QtScriptDialogs final : public basic::ScriptDialogs {
public:
    explicit QtScriptDialogs(QWidget* owner) : owner_(owner) {}

    int messageBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;

private:
    QWidget* owner_;
};

} // namespace zk::ide
