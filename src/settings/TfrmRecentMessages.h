#pragma once
// The recent-messages window: the latest status messages the launcher's
// tasks sent, with Clear, Save As and Print. Hiding it keeps its messages.

#include "settings/MessageStore.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QFileDialog;
class QPrinter;

namespace Ui {
class TfrmRecentMessages;
}

namespace zk::settings {

class TfrmRecentMessages final : public QMainWindow {
public:
    explicit TfrmRecentMessages(QWidget* parent = nullptr);
    ~TfrmRecentMessages() override;

    void AddStatusMessage(const QString& text);
    // Called whenever the window is hidden (its close button, "&Close").
    void setOnHidden(std::function<void()> onHidden) { onHidden_ = std::move(onHidden); }

    void itmClearClick();
    void itmSaveAsClick();
    // Asks for the printer (the print dialog; a PDF file is one of its
    // choices) and prints the messages as one job.
    void itmPrintClick();
    // One print job titled "Zentrik Status Messages (date time)".
    void printTo(QPrinter& printer);
    const MessageStore& messages() const { return store_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void showMessages();

    std::unique_ptr<Ui::TfrmRecentMessages> ui;
    MessageStore store_;
    QFileDialog* svdSaveAs;
    std::function<void()> onHidden_;
};

} // namespace zk::settings
