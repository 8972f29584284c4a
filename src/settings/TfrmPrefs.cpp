/*
 * Edits the main window's ZKPreferences through the dialog's controls. showEvent copies the stored
 * values into the controls each time the dialog opens, and comOKClick writes them back, saves
 * them, raises PrefsChanged and calls the onSaved callback. The scan time is held by a track bar
 * and an edit that are kept in step. The six logging radio buttons map to kLevels by their group
 * id. Until setPreferences has run, the dialog loads and saves nothing.
 */
#include "settings/TfrmPrefs.h"

#include "common/ProgramFolders.h"
#include "common/ZKPreferences.h"
#include "ui_TfrmPrefs.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpressionValidator>

namespace zk::settings {
namespace {

// "LogThreshold" of each item of "Logging Level", in item order.
constexpr int kLevels[] = {1, 10, 20, 30, 90, 0};

} // namespace

TfrmPrefs::TfrmPrefs(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmPrefs>()), severity_(new QButtonGroup(this)),
      odlBrowse(new QFileDialog(this)) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Button ids are the item positions 0 to 5, the same positions as kLevels, so checking
    // radDebug (id 5) stores a threshold of 0.
    int id = 0;
    for (QRadioButton* item :
         {ui->radAllEvents, ui->radLow, ui->radMedium, ui->radHigh, ui->radCritical, ui->radDebug})
        severity_->addButton(item, id++);
    // Only digits pass, so the edit never holds a sign; a value of 0 still gets through and is
    // caught in edtScanTimeChange.
    ui->edtScanTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    odlBrowse->setObjectName(QStringLiteral("odlBrowse"));
    odlBrowse->setOption(QFileDialog::DontUseNativeDialog);
    odlBrowse->setAcceptMode(QFileDialog::AcceptSave);
    // Browsing only puts a name into an edit and writes no file, so no overwrite question is
    // asked.
    odlBrowse->setOption(QFileDialog::DontConfirmOverwrite);
    odlBrowse->setFileMode(QFileDialog::AnyFile);

    connect(ui->chkLogEvents, &QCheckBox::toggled, this, [this] { chkLogEventsClick(); });
    // Moving the track bar rewrites the edit, while the edit reports through textEdited, which
    // fires only when the user types, so the two never feed each other in a loop.
    connect(ui->tbrScanTime, &QSlider::valueChanged, this,
            [this](int value) { ui->edtScanTime->setText(QString::number(value)); });
    connect(ui->edtScanTime, &QLineEdit::textEdited, this,
            [this](const QString& text) { edtScanTimeChange(text); });
    connect(ui->comBrowse, &QPushButton::clicked, this, [this] { browse(true); });
    connect(ui->comLEBrowse, &QPushButton::clicked, this, [this] { browse(false); });
    connect(ui->comOK, &QPushButton::clicked, this, [this] { comOKClick(); });
    connect(ui->comCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmPrefs::~TfrmPrefs() = default;

void TfrmPrefs::setPreferences(ZKPreferences* prefs, std::function<void()> onSaved) {
    prefs_ = prefs;
    onSaved_ = std::move(onSaved);
}

void TfrmPrefs::showEvent(QShowEvent* event) {
    FormActivate();
    QDialog::showEvent(event);
}

void TfrmPrefs::FormActivate() {
    if (!prefs_)
        return;
    const ZKPreferences& prefs = *prefs_;
    // The track bar set next clamps the value to its own range, and valueChanged rewrites the edit
    // only when that actually changes the bar's value.
    ui->edtScanTime->setText(QString::number(prefs.ScanTime));
    ui->tbrScanTime->setValue(prefs.ScanTime);
    ui->edtTaskfile->setText(QString::fromStdString(prefs.TaskFile));
    ui->chkLogEvents->setChecked(prefs.LogEvents);
    ui->edtLogFilename->setText(QString::fromStdString(prefs.LogFile));
    ui->chkWarnNoZentrik->setChecked(prefs.WarnNoZentrik);
    ui->chkWarnOnShutdown->setChecked(prefs.WarnOnShutdown);
    // Called directly because setChecked emits toggled only on a change, and the log file and
    // severity controls must match the box just set.
    chkLogEventsClick();
    // A stored threshold that matches no entry leaves the radio buttons as they were.
    for (int item = 0; item < 6; ++item)
        if (kLevels[item] == prefs.LogThreshold)
            severity_->button(item)->setChecked(true);
}

void TfrmPrefs::chkLogEventsClick() {
    ui->edtLogFilename->setEnabled(ui->chkLogEvents->isChecked());
    ui->rdgSeverity->setEnabled(ui->chkLogEvents->isChecked());
}

void TfrmPrefs::edtScanTimeChange(const QString& text) {
    if (text.isEmpty())
        return;
    bool fits = false;
    const qlonglong value = text.toLongLong(&fits);
    // A number too long for a qlonglong makes toLongLong fail; it is then treated as 120 below
    // rather than reported as an error.
    if (fits && value < 1) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Invalid Entry"),
                        QStringLiteral("This value must be greater than zero."), QMessageBox::Ok,
                        this);
        box.setObjectName(QStringLiteral("InvalidEntry"));
        box.exec();
        ui->edtScanTime->setFocus();
        return;
    }
    // The track bar keeps the value within its range and writes it back.
    ui->tbrScanTime->setValue(fits ? static_cast<int>(std::min<qlonglong>(value, 120)) : 120);
    // Example: typing 300 sets the bar to 120 and the edit to 120, while typing 45 keeps 45 in
    // both.
    ui->edtScanTime->setText(QString::number(ui->tbrScanTime->value()));
}

void TfrmPrefs::browse(bool taskFile) {
    odlBrowse->setNameFilters(taskFile ? QStringList{QStringLiteral("Zentrik Taskfile (*.zkd)"),
                                                     QStringLiteral("All files (*)")}
                                       : QStringList{QStringLiteral("Log File (*.log)"),
                                                     QStringLiteral("All files (*)")});
    odlBrowse->setDefaultSuffix(taskFile ? QStringLiteral("zkd") : QStringLiteral("log"));
    if (odlBrowse->exec() != QDialog::Accepted || odlBrowse->selectedFiles().isEmpty())
        return;
    (taskFile ? ui->edtTaskfile : ui->edtLogFilename)->setText(odlBrowse->selectedFiles().front());
}

void TfrmPrefs::comOKClick() {
    if (!prefs_)
        return;
    ZKPreferences& prefs = *prefs_;
    // With logging on and no log file name, ZENTRIK.LOG in DataFolder() is filled in before
    // anything is compared or saved.
    if (ui->chkLogEvents->isChecked() && ui->edtLogFilename->text().isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Using default log file."),
                        QStringLiteral("No log file has been entered.  Zentrik will default to "
                                       "the previously used log file."),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("DefaultLogFile"));
        box.exec();
        // The writable files live in the data folder, the default log among them.
        ui->edtLogFilename->setText(QString::fromStdString(DataFolder()) +
                                    QStringLiteral("ZENTRIK.LOG"));
    }
    const std::string logFile = ui->edtLogFilename->text().toStdString();
    // Compared with the stored values before they are overwritten below; the message only informs
    // the user, and the new values are saved either way.
    if (ui->chkLogEvents->isChecked() != prefs.LogEvents || logFile != prefs.LogFile) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Log change"),
                        QStringLiteral("Logging changes will take effect next time Zentrik is "
                                       "started."),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("LogChange"));
        box.exec();
    }
    // These six options are set to fixed values on every OK, because no control in this dialog
    // holds them.
    prefs.ShowPrompt = false;
    prefs.AdvanceManual = false;
    prefs.PromptForReminders = false;
    prefs.ShowTips = false;
    prefs.PlaySound = false;
    prefs.SoundToPlay.assign(1,
                             '0'); // "0"; assigning the literal trips a false -Wrestrict of GCC 12
    prefs.ScanTime = ui->tbrScanTime->value();
    prefs.LogEvents = ui->chkLogEvents->isChecked();
    prefs.LogFile = logFile;
    prefs.WarnNoZentrik = ui->chkWarnNoZentrik->isChecked();
    prefs.WarnOnShutdown = ui->chkWarnOnShutdown->isChecked();
    // checkedId is -1 when no radio button is checked, which keeps the stored threshold.
    if (const int item = severity_->checkedId(); item >= 0)
        prefs.LogThreshold = kLevels[item];
    // An empty task file edit keeps the stored task file.
    if (!ui->edtTaskfile->text().isEmpty())
        prefs.TaskFile = ui->edtTaskfile->text().toStdString();
    // Saved before PrefsChanged is raised, so whatever reacts to the flag reads the new values;
    // onSaved runs after both.
    prefs.Save();
    prefs.SetFlag(ZKFlag::PrefsChanged, true);
    if (onSaved_)
        onSaved_();
    accept();
}

} // namespace zk::settings
