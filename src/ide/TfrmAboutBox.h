#pragma once
// The about box: the product name, its version and an OK button.

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAboutBox;
}

namespace zk::ide {

class TfrmAboutBox final : public QDialog {
public:
    explicit TfrmAboutBox(QWidget* parent = nullptr);
    ~TfrmAboutBox() override;

    // Centred on `owner`, moved to 15 pixels from the screen's edge where it would leave it.
    void placeOver(const QWidget& owner);

private:
    std::unique_ptr<Ui::TfrmAboutBox> ui_;
};

} // namespace zk::ide
