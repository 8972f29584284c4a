/*
 * Keeps the status messages in a MessageStore and shows them in a text view; AddStatusMessage
 * stores one message and redraws the whole text scrolled to its end. Clear asks before emptying
 * the store, and Save As writes the stored text to a chosen file. Print copies the shown text into
 * a hidden edit, which is printed as one document. The callback set by setOnHidden runs on every
 * hide the program itself makes, not on one from the window system.
 */
#include "settings/TfrmRecentMessages.h"

#include "taskmodel/Clock.h"
#include "ui_TfrmRecentMessages.h"

#include <QFile>
#include <QFileDialog>
#include <QHideEvent>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

namespace zk::settings {

TfrmRecentMessages::TfrmRecentMessages(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmRecentMessages>()),
      svdSaveAs(new QFileDialog(this)) {
    ui->setupUi(this);
    // This second edit only carries the text to the printer and is never shown.
    ui->edtForPrinting->hide();
    // Focus given to the window goes on to the messages.
    setFocusProxy(ui->memMessages);
    svdSaveAs->setObjectName(QStringLiteral("svdSaveAs"));
    svdSaveAs->setOption(QFileDialog::DontUseNativeDialog);
    svdSaveAs->setAcceptMode(QFileDialog::AcceptSave);
    svdSaveAs->setNameFilters(
        {QStringLiteral("Log Files (*.log)"), QStringLiteral("All files (*)")});
    svdSaveAs->setDefaultSuffix(QStringLiteral("log"));
    connect(ui->itmClear, &QAction::triggered, this, [this] { itmClearClick(); });
    connect(ui->itmSaveAs, &QAction::triggered, this, [this] { itmSaveAsClick(); });
    connect(ui->itmPrint, &QAction::triggered, this, [this] { itmPrintClick(); });
    connect(ui->itmClose, &QAction::triggered, this, [this] { hide(); });
}

TfrmRecentMessages::~TfrmRecentMessages() = default;

void TfrmRecentMessages::AddStatusMessage(const QString& text) {
    store_.add(text.toStdString());
    showMessages();
}

void TfrmRecentMessages::showMessages() {
    std::string text = store_.text();
    // The store's last character is dropped for display only; Save As writes the text exactly as
    // stored.
    if (!text.empty())
        text.pop_back();
    ui->memMessages->setPlainText(QString::fromStdString(text));
    // Scrolled to the end so the latest message is in view.
    ui->memMessages->verticalScrollBar()->setValue(ui->memMessages->verticalScrollBar()->maximum());
}

void TfrmRecentMessages::itmClearClick() {
    QMessageBox question(QMessageBox::Question, QStringLiteral("Clear Messages?"),
                         QStringLiteral("Clear all recent status messages?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QStringLiteral("ClearQuestion"));
    // No is the default button, so pressing Enter keeps the messages.
    question.setDefaultButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes)
        return;
    store_.clear();
    showMessages();
}

void TfrmRecentMessages::itmSaveAsClick() {
    if (svdSaveAs->exec() != QDialog::Accepted || svdSaveAs->selectedFiles().isEmpty())
        return;
    const QString path = svdSaveAs->selectedFiles().front();
    QFile file(path);
    const QByteArray text = QByteArray::fromStdString(store_.text());
    // A failed open and a short write both end in the same warning, which gives the path and
    // QFile's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        QMessageBox::warning(this, QStringLiteral("Save As"),
                             QStringLiteral("The messages could not be written to %1: %2")
                                 .arg(path, file.errorString()));
}

void TfrmRecentMessages::itmPrintClick() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

void TfrmRecentMessages::printTo(QPrinter& printer) {
    // Copies the displayed text, so the printout matches what is on screen rather than the raw
    // store.
    ui->edtForPrinting->setPlainText(ui->memMessages->toPlainText());
    printer.setDocName(
        QStringLiteral("Zentrik Status Messages (%1)")
            .arg(QString::fromStdString(formatStandardDateTime(SystemClock().now()))));
    ui->edtForPrinting->print(&printer);
}

void TfrmRecentMessages::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    if (!event->spontaneous() && onHidden_) // not when minimised
        onHidden_();
}

} // namespace zk::settings
