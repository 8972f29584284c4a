#include "service/TfrmReminder.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace zk {
namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 0,
              int h = 0) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (w > 0)
        l->setGeometry(x, y, w, h);
    else {
        l->move(x, y);
        l->adjustSize();
    }
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, 75, 25);
    return b;
}

// The picture beside the title: a bell drawn once.
QPixmap bellPicture() {
    QPixmap picture(66, 49);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 180, 40));
    painter.setPen(QPen(QColor(120, 90, 10), 2));
    painter.drawChord(QRectF(18, 6, 30, 44), 0, 180 * 16);
    painter.drawRect(QRectF(16, 27, 34, 8));
    painter.drawEllipse(QRectF(29, 36, 8, 8));
    return picture;
}

} // namespace

TfrmReminder::TfrmReminder(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReminder"));
    setWindowTitle(QStringLiteral("Zentrik Reminder"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(386, 277);

    QLabel* title = label(this, "lblReminderTitle", QStringLiteral("Reminder"), 4, 8, 83, 22);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPixelSize(19);
    title->setFont(titleFont);
    QLabel* image = label(this, "Image1", QString(), 312, 8, 66, 49);
    image->setPixmap(bellPicture());
    label(this, "Label3", QStringLiteral("You have a reminder scheduled:"), 4, 44);
    auto* bevel1 = new QFrame(this);
    bevel1->setObjectName(QStringLiteral("Bevel1"));
    bevel1->setFrameShape(QFrame::HLine);
    bevel1->setGeometry(1, 64, 381, 2);
    label(this, "lblTimeLabel", QStringLiteral("For Time:"), 4, 80);
    lblTime = label(this, "lblTime", QString(), 60, 80, 89, 13);
    label(this, "lblDateLabel", QStringLiteral("For Date:"), 4, 108);
    lblDate = label(this, "lblDate", QString(), 60, 108, 89, 13);
    QFont bold = lblTime->font();
    bold.setBold(true);
    lblTime->setFont(bold);
    lblDate->setFont(bold);
    auto* bevel2 = new QFrame(this);
    bevel2->setObjectName(QStringLiteral("Bevel2"));
    bevel2->setFrameShape(QFrame::Box);
    bevel2->setGeometry(0, 132, 289, 97);
    lblRemindText = label(this, "lblRemindText", QString(), 4, 136, 281, 89);
    lblRemindText->setAlignment(Qt::AlignCenter);
    lblRemindText->setWordWrap(true);

    QPushButton* comAgain = button(this, "comAgain", QStringLiteral("&Snooze"), 300, 131);
    QPushButton* comOFF = button(this, "comOFF", QStringLiteral("&Off"), 300, 203);
    comOFF->setDefault(true);
    comAgain->setAutoDefault(false);
    connect(comAgain, &QPushButton::clicked, this, &QDialog::accept);
    connect(comOFF, &QPushButton::clicked, this, &QDialog::reject);

    label(this, "Label1", QStringLiteral("Remind me again in:"), 6, 240);
    edtHours = new QLineEdit(QStringLiteral("0"), this);
    edtHours->setObjectName(QStringLiteral("edtHours"));
    edtHours->setGeometry(105, 238, 34, 21);
    label(this, "sdf", QStringLiteral("hours and"), 143, 241);
    edtMinutes = new QLineEdit(QStringLiteral("2"), this);
    edtMinutes->setObjectName(QStringLiteral("edtMinutes"));
    edtMinutes->setGeometry(197, 238, 34, 21);
    label(this, "Label2", QStringLiteral("minutes."), 235, 242);
    edtHours->installEventFilter(this);
    edtMinutes->installEventFilter(this);
}

int TfrmReminder::snoozeMinutes() const {
    return edtHours->text().toInt() * 60 + edtMinutes->text().toInt();
}

// edtHoursKeyPress: only digits are typed; every other character, backspace
// included, is dropped. Enter and Escape still reach the buttons.
bool TfrmReminder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = key->key();
        const bool passes = code == Qt::Key_Return || code == Qt::Key_Enter ||
                            code == Qt::Key_Escape || code == Qt::Key_Tab ||
                            code == Qt::Key_Backtab;
        if (!passes &&
            (code == Qt::Key_Backspace ||
             (!key->text().isEmpty() && !(key->text().size() == 1 && key->text().at(0) >= u'0' &&
                                          key->text().at(0) <= u'9'))))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zk
