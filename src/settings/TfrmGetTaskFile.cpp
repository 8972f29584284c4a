/*
 * Lets the user create a new task file or pick an existing one, and the path reaches chosenPath
 * only when the chooser is accepted. A single file dialog serves both buttons, and each button
 * sets the accept mode it needs before running it. showEvent empties the path every time the
 * chooser opens, so an earlier choice never carries into a later one.
 */
#include "settings/TfrmGetTaskFile.h"

#include "taskmodel/ZKTaskList.h"
#include "ui_TfrmGetTaskFile.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStyle>

namespace zk::settings {

TfrmGetTaskFile::TfrmGetTaskFile(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmGetTaskFile>()), opgGet(new QFileDialog(this)) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    ui->imgQuestion->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(side, side));
    ui->imgQuestion->setAccessibleName(QStringLiteral("Question"));
    opgGet->setObjectName(QStringLiteral("opgGet"));
    opgGet->setOption(QFileDialog::DontUseNativeDialog);
    // Starts in the mode that opening an existing file needs; comNewClick switches to AnyFile and
    // save mode.
    opgGet->setFileMode(QFileDialog::ExistingFile);
    opgGet->setNameFilters(
        {QStringLiteral("Zentrik Taskfile (*.zkd *.ZKD)"), QStringLiteral("All files (*)")});
    opgGet->setDefaultSuffix(QStringLiteral("zkd"));
    connect(ui->comNew, &QPushButton::clicked, this, [this] { comNewClick(); });
    connect(ui->comOpen, &QPushButton::clicked, this, [this] { comOpenClick(); });
    connect(ui->comCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmGetTaskFile::~TfrmGetTaskFile() = default;

void TfrmGetTaskFile::showEvent(QShowEvent* event) {
    chosen_.clear(); // only a successful Create or Open hands a path back
    QDialog::showEvent(event);
}

// The file dialog asks before an existing file is replaced by the new,
// empty task file.
void TfrmGetTaskFile::comNewClick() {
    // AnyFile in save mode lets the user name a file that does not exist yet.
    opgGet->setFileMode(QFileDialog::AnyFile);
    opgGet->setAcceptMode(QFileDialog::AcceptSave);
    chosen_.clear();
    if (opgGet->exec() == QDialog::Accepted && !opgGet->selectedFiles().isEmpty()) {
        const std::string path = opgGet->selectedFiles().front().toStdString();
        ZKTaskList empty(path);
        // A failed save shows the error and returns with the chooser still open and no path
        // chosen, so the user can try again or cancel.
        if (const auto error = empty.SaveToFile()) {
            QMessageBox::warning(this, QStringLiteral("Create a New Task File"),
                                 QStringLiteral("The task file could not be created: %1")
                                     .arg(QString::fromStdString(error->describe())));
            return;
        }
        chosen_ = path;
    }
    // Cancelling the file dialog rejects the chooser as well.
    if (chosen_.empty())
        reject();
    else
        accept();
}

void TfrmGetTaskFile::comOpenClick() {
    chosen_.clear();
    opgGet->setAcceptMode(QFileDialog::AcceptOpen);
    // Asks again after each file that is not a task file; cancelling the file dialog returns and
    // leaves the chooser open with an empty path.
    for (;;) {
        if (opgGet->exec() != QDialog::Accepted || opgGet->selectedFiles().isEmpty())
            return;
        const std::string path = opgGet->selectedFiles().front().toStdString();
        // Only a path that passes IsTaskFile is kept, and it accepts the chooser.
        if (ZKTaskList::IsTaskFile(path)) {
            chosen_ = path;
            accept();
            return;
        }
        QMessageBox box(QMessageBox::Information, QStringLiteral("Invalid file"),
                        QStringLiteral("This is not a valid Zentrik4 Task File."), QMessageBox::Ok,
                        this);
        box.setObjectName(QStringLiteral("InvalidFile"));
        box.exec();
    }
}

} // namespace zk::settings
