#pragma once
// The task file chooser ("Task File Not Found"): at start-up, when no usable
// task file is known, the user creates a new, empty task file or picks an
// existing one. An empty chosen path means nothing was chosen.

#include <QDialog>
#include <memory>
#include <string>

class QFileDialog;

namespace Ui {
class TfrmGetTaskFile;
}

namespace zk::settings {

class TfrmGetTaskFile final : public QDialog {
public:
    explicit TfrmGetTaskFile(QWidget* parent = nullptr);
    ~TfrmGetTaskFile() override;

    const std::string& chosenPath() const { return chosen_; }

    void comNewClick();
    void comOpenClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmGetTaskFile> ui;
    QFileDialog* opgGet;
    std::string chosen_;
};

} // namespace zk::settings
