#pragma once
// The MESSAGE and REMINDER boxes for interpreter threads, and the MsgBox and
// InputBox boxes of their scripts. Each box is made
// and shown on the main thread without a modal loop; the calling thread
// waits for its own box only, so the launcher and other tasks go on and
// several boxes can be open at once. When the launcher ends, closeAll
// answers every open box ("OK", "Off") so that no thread waits forever.

#include "basic/RuntimeServices.h"
#include "platform/UserDialogs.h"

#include <QObject>
#include <functional>
#include <map>

class QWidget;

namespace zk {

class MainThreadInvoker;

class QtUserDialogs final : public QObject, public UserDialogs, public basic::ScriptDialogs {
public:
    explicit QtUserDialogs(MainThreadInvoker& mainThread);
    ~QtUserDialogs() override;

    void showMessage(const std::string& taskName, const std::string& text, bool bringToFront,
                     std::stop_token stop) override;
    ReminderAnswer showReminder(const ReminderRequest& request, std::stop_token stop) override;
    // MsgBox: the buttons, icon and default button of its Buttons argument;
    // closed by the launcher's end it answers as Escape would.
    int messageBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;

    // Main thread: closes every open box as if dismissed.
    void closeAll();

private:
    // Shows box on the main thread and waits until finish has been called
    // from its finished signal (or closeAll): true. When stop fires first,
    // the box is closed and the result is false.
    bool showAndWait(const std::function<QWidget*(std::function<void()> finish)>& make,
                     std::stop_token stop);

    MainThreadInvoker& mainThread_;
    std::map<QWidget*, std::function<void()>> open_; // box → its finish, main thread only
};

} // namespace zk
