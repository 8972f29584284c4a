/*
 * Shows the about dialog from its generated form, with the product name label made bold and half
 * again as large, and positions it over an owner window. placeOver sizes the dialog to its
 * contents first, centres its frame on the owner's frame, and then pulls it back inside the
 * available area of the owner's screen.
 */
#include "ide/TfrmAboutBox.h"

#include "ui_TfrmAboutBox.h"

#include <QScreen>

namespace zk::ide {

TfrmAboutBox::TfrmAboutBox(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmAboutBox>()) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmAboutBox"));
    QFont title = ui_->lblProductName->font();
    title.setPointSizeF(title.pointSizeF() * 1.5);
    title.setBold(true);
    ui_->lblProductName->setFont(title);
}

TfrmAboutBox::~TfrmAboutBox() = default;

void TfrmAboutBox::placeOver(const QWidget& owner) {
    adjustSize();
    const QRect frame = owner.frameGeometry();
    QRect box(QPoint(), frameGeometry().size());
    box.moveCenter(frame.center());
    constexpr int margin = 15;
    // The edges are checked in the order right, bottom, left, top. For a box larger than the area,
    // the left and top checks therefore win and it sits 15 pixels inside the area's top-left
    // corner. With no screen the centred place is kept as it is.
    if (const QScreen* screen = owner.screen()) {
        const QRect area = screen->availableGeometry();
        if (box.right() > area.right())
            box.moveRight(area.right() - margin);
        if (box.bottom() > area.bottom())
            box.moveBottom(area.bottom() - margin);
        if (box.left() < area.left())
            box.moveLeft(area.left() + margin);
        if (box.top() < area.top())
            box.moveTop(area.top() + margin);
    }
    move(box.topLeft());
}

} // namespace zk::ide
