/*
 * Fills the about box's product picture and its version line, which joins ZK_VERSION with the Qt
 * version found at run time.
 */
#include "settings/TfrmAbout.h"

#include "settings/SettingsIcons.h"
#include "ui_TfrmAbout.h"

namespace zk::settings {

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAbout>()) {
    ui->setupUi(this);
    // Fixed size, so the dialog keeps its layout's own size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->imgProduct->setPixmap(productIcon().pixmap(QSize(48, 48)));
    ui->lblVersion->setText(QStringLiteral("Version %1, built with Qt %2")
                                .arg(QStringLiteral(ZK_VERSION), QString::fromLatin1(qVersion())));
}

TfrmAbout::~TfrmAbout() = default;

} // namespace zk::settings
