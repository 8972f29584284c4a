#pragma once
// The preferences dialog ("General Preferences"): the task file, the
// launcher's scan interval, logging and two warnings. It edits the main
// window's preferences; OK saves them all and raises "PrefsChanged", on
// which the launcher reloads its preferences and its tasks.

#include <QDialog>
#include <functional>
#include <memory>

class QButtonGroup;
class QFileDialog;

namespace Ui {
class TfrmPrefs;
}

namespace zk {
class ZKPreferences;
}

namespace zk::settings {

class TfrmPrefs final : public QDialog {
public:
    explicit TfrmPrefs(QWidget* parent = nullptr);
    ~TfrmPrefs() override;

    // onSaved runs after OK has saved (the main window shows the scan time).
    void setPreferences(ZKPreferences* prefs, std::function<void()> onSaved);

    void comOKClick();

protected:
    // Loads the stored values each time the dialog opens.
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void chkLogEventsClick();
    void edtScanTimeChange(const QString& text);
    void browse(bool taskFile);

    std::unique_ptr<Ui::TfrmPrefs> ui;
    QButtonGroup* severity_;
    QFileDialog* odlBrowse;
    ZKPreferences* prefs_ = nullptr;
    std::function<void()> onSaved_;
};

} // namespace zk::settings
