/*
 * Shows the event log in a resizable dialog whose place and open state round-trip through the
 * preferences.
 */
#include "service/TfrmEventLog.h"

#include "common/ZKPreferences.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

namespace zk {
namespace {

// At this size the resize formulas give the button 198,201 and the memo 273×185, the same
// placement the constructor sets.
constexpr int kMinWidth = 297;
constexpr int kMinHeight = 261;

} // namespace

TfrmEventLog::TfrmEventLog(ZKPreferences& preferences, QWidget* parent)
    : QDialog(parent), preferences_(preferences), memLog_(new QPlainTextEdit(this)),
      comClose_(new QPushButton(QStringLiteral("&Close"), this)) {
    setObjectName(QStringLiteral("frmEventLog"));
    setWindowTitle(QStringLiteral("Event Log"));
    resize(289, 234);
    memLog_->setObjectName(QStringLiteral("memLog"));
    memLog_->setReadOnly(true);
    memLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog_->setGeometry(8, 8, 273, 185);
    comClose_->setObjectName(QStringLiteral("comClose"));
    comClose_->setGeometry(198, 201, 75, 25);
    comClose_->setDefault(true);
    connect(comClose_, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmEventLog::FormCreate() {
    setGeometry(preferences_.ErrorLogLeft, preferences_.ErrorLogTop, preferences_.ErrorLogWidth,
                preferences_.ErrorLogHeight);
    // Placement comes from the preferences, so the constructor's size only holds until this call.
    setVisible(preferences_.ErrorLogOpen);
}

void TfrmEventLog::appendLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        memLog_->appendPlainText(QString::fromStdString(line));
}

void TfrmEventLog::clearLog() {
    memLog_->clear();
}

// Below its smallest size the window snaps back; above it the memo and the
// button follow the window's edges.
void TfrmEventLog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    // Enlarging and returning triggers a new resize event, and that one lays out the children.
    if (w < kMinWidth || h < kMinHeight) {
        resize(std::max(w, kMinWidth), std::max(h, kMinHeight));
        return;
    }
    comClose_->move(w - 99, h - 60);
    memLog_->resize(w - 24, h - 76);
}

void TfrmEventLog::storePlacement(bool open) {
    // Loaded afresh so that settings written by others since are kept when the whole set is saved
    // again.
    preferences_.Load();
    const QRect place = geometry();
    preferences_.ErrorLogTop = place.top();
    preferences_.ErrorLogLeft = place.left();
    preferences_.ErrorLogWidth = place.width();
    preferences_.ErrorLogHeight = place.height();
    preferences_.ErrorLogOpen = open;
    preferences_.Save();
}

void TfrmEventLog::closeEvent(QCloseEvent* event) {
    // A close by the user records the log as not open; quitting from the tray menu stores it as
    // open instead.
    storePlacement(false);
    QDialog::closeEvent(event);
}

} // namespace zk
