#pragma once
// The event-log viewer: the log file from its start, then each new line soon
// after it is written (the launcher's poll feeds it). Its place on the
// screen and whether it was open are kept in the preferences.

#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace zk {

class ZKPreferences;

class TfrmEventLog final : public QDialog {
public:
    explicit TfrmEventLog(ZKPreferences& preferences, QWidget* parent = nullptr);

    // Places the window as last stored and shows it when it was open.
    void FormCreate();
    void appendLines(const std::vector<std::string>& lines);
    void clearLog();
    // Writes the window's place into the preferences (loaded afresh) with
    // open as "ErrorLogOpen", and saves them.
    void storePlacement(bool open);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ZKPreferences& preferences_;
    QPlainTextEdit* memLog_;
    QPushButton* comClose_;
};

} // namespace zk
