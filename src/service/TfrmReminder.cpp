/*
 * Builds the reminder dialog out of nested layouts, using small helpers that make named labels,
 * buttons and digit boxes. Snooze closes the dialog with accept and Off with reject, so whoever
 * runs it can tell the outcome apart and, after a snooze, read snoozeMinutes from the two boxes.
 * Both boxes are watched by the dialog's own eventFilter, which drops keys that would type
 * anything but a digit. The time, date and text labels start empty here and are public.
 */
#include "service/TfrmReminder.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace zk {
namespace {

// Each helper gives the widget an object name, so it can be found later with findChild.
QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* digitsBox(QWidget* parent, const char* name, const QString& text,
                     const QString& accessibleName) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(accessibleName);
    // Room for four digits in whatever font the desktop uses.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    return edit;
}

// The picture beside the title: a bell drawn once.
QPixmap bellPicture() {
    // A 66 by 49 transparent canvas. The chord runs from 0 to 180*16 sixteenths of a degree, which
    // is the upper half of the ellipse (the bell's dome), with a bar below it and a small circle
    // as the clapper.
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

// Laid out rather than placed, so that no label is cut at any font or scale.
TfrmReminder::TfrmReminder(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReminder"));
    setWindowTitle(QStringLiteral("Zentrik Reminder"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    QLabel* title = label(this, "lblReminderTitle", QStringLiteral("Reminder"));
    QFont titleFont = title->font();
    // The title is scaled from whatever size the desktop font has: a 10 point font gives 16
    // points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    title->setFont(titleFont);
    QLabel* image = label(this, "Image1", QString());
    image->setPixmap(bellPicture());
    auto* header = new QHBoxLayout;
    header->addWidget(title);
    header->addStretch();
    header->addWidget(image);

    auto* bevel1 = new QFrame(this);
    bevel1->setObjectName(QStringLiteral("Bevel1"));
    bevel1->setFrameShape(QFrame::HLine);

    lblTime = label(this, "lblTime", QString());
    lblDate = label(this, "lblDate", QString());
    QFont bold = lblTime->font();
    bold.setBold(true);
    lblTime->setFont(bold);
    lblDate->setFont(bold);
    auto* when = new QGridLayout;
    // The gap between the captions and their bold values is two space widths of the bold font.
    when->setHorizontalSpacing(lblTime->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
    when->addWidget(label(this, "lblTimeLabel", QStringLiteral("For Time:")), 0, 0);
    when->addWidget(lblTime, 0, 1);
    when->addWidget(label(this, "lblDateLabel", QStringLiteral("For Date:")), 1, 0);
    when->addWidget(lblDate, 1, 1);
    when->setColumnStretch(1, 1);

    auto* bevel2 = new QFrame(this);
    bevel2->setObjectName(QStringLiteral("Bevel2"));
    bevel2->setFrameShape(QFrame::Box);
    lblRemindText = label(bevel2, "lblRemindText", QString());
    lblRemindText->setAlignment(Qt::AlignCenter);
    lblRemindText->setWordWrap(true);
    lblRemindText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A floor of about 36 average characters by 5 lines, so a short reminder text does not shrink
    // the framed box.
    lblRemindText->setMinimumSize(lblRemindText->fontMetrics().averageCharWidth() * 36,
                                  lblRemindText->fontMetrics().lineSpacing() * 5);
    auto* frameLayout = new QVBoxLayout(bevel2);
    frameLayout->addWidget(lblRemindText);

    QPushButton* comAgain = button(this, "comAgain", QStringLiteral("&Snooze"));
    QPushButton* comOFF = button(this, "comOFF", QStringLiteral("&Off"));
    // Off is the default button, so Enter turns the reminder off. Because Snooze is not
    // auto-default, it never takes over Enter when it has focus.
    comOFF->setDefault(true);
    comAgain->setAutoDefault(false);
    // Accept means snooze and reject means off. Escape also rejects, so it counts as Off.
    connect(comAgain, &QPushButton::clicked, this, &QDialog::accept);
    connect(comOFF, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(comAgain);
    buttons->addStretch();
    buttons->addWidget(comOFF);
    auto* body = new QHBoxLayout;
    body->addWidget(bevel2, 1);
    body->addLayout(buttons);

    // "Remind me again in: [0] hours and [2] minutes."
    edtHours = digitsBox(this, "edtHours", QStringLiteral("0"), QStringLiteral("Hours"));
    edtMinutes = digitsBox(this, "edtMinutes", QStringLiteral("2"), QStringLiteral("Minutes"));
    QLabel* again = label(this, "Label1", QStringLiteral("Remind me again &in:"));
    again->setBuddy(edtHours);
    auto* snooze = new QHBoxLayout;
    snooze->addWidget(again);
    snooze->addWidget(edtHours);
    snooze->addWidget(label(this, "sdf", QStringLiteral("hours and")));
    snooze->addWidget(edtMinutes);
    snooze->addWidget(label(this, "Label2", QStringLiteral("minutes.")));
    snooze->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(label(this, "Label3", QStringLiteral("You have a reminder scheduled:")));
    layout->addWidget(bevel1);
    layout->addLayout(when);
    layout->addLayout(body, 1);
    layout->addLayout(snooze);
    setTabOrder(edtHours, edtMinutes);
    setTabOrder(edtMinutes, comAgain);
    setTabOrder(comAgain, comOFF);
    // The dialog filters the key presses of both digit boxes before they reach them.
    edtHours->installEventFilter(this);
    edtMinutes->installEventFilter(this);
}

int TfrmReminder::snoozeMinutes() const {
    // QString::toInt returns 0 for an empty or non-numeric text, so "1" and "30" give 90, and ""
    // and "5" give 5.
    return edtHours->text().toInt() * 60 + edtMinutes->text().toInt();
}

// edtHoursKeyPress: only digits are typed; every other character, backspace
// included, is dropped. Enter and Escape still reach the buttons.
bool TfrmReminder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = key->key();
        // These keys are never dropped, so dialog keys and focus moves still work from inside a
        // box.
        const bool passes = code == Qt::Key_Return || code == Qt::Key_Enter ||
                            code == Qt::Key_Escape || code == Qt::Key_Tab ||
                            code == Qt::Key_Backtab;
        // Keys with no text, such as the arrows, fall through and keep working. Only backspace and
        // keys that type something other than one digit are swallowed.
        if (!passes &&
            (code == Qt::Key_Backspace ||
             (!key->text().isEmpty() && !(key->text().size() == 1 && key->text().at(0) >= u'0' &&
                                          key->text().at(0) <= u'9'))))
            return true;
    }
    // For everything not swallowed, the base filter decides, and the event normally goes on to the
    // box.
    return QDialog::eventFilter(watched, event);
}

} // namespace zk
