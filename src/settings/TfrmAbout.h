#pragma once
// The about box: product, version and build, maker.

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAbout;
}

namespace zk::settings {

class TfrmAbout final : public QDialog {
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

private:
    std::unique_ptr<Ui::TfrmAbout> ui;
};

} // namespace zk::settings
