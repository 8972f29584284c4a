#pragma once
// The object browser: the automation objects, their member groups and members as a tree
// (loaded from "Zentrik.otd"); a member inserts "Object.Member" into the script. A tool
// window that stays on top, created once and only shown or hidden afterwards.

#include "ide/core/ObjectTree.h"

#include <QWidget>
#include <functional>
#include <memory>

class QMenu;
class QTreeWidgetItem;

namespace Ui {
class TfrmBrowser;
}

namespace zk::ide {

class TfrmBrowser final : public QWidget {
public:
    explicit TfrmBrowser(QWidget* parent = nullptr);
    ~TfrmBrowser() override;

    void loadTree(const std::vector<TreeNode>& roots);
    // Inserts the selected node (double-click, Enter, the Insert button); nothing for a node
    // with children.
    void insertSelected();

    std::function<void(const std::string& text)> onInsert;
    // The browser was closed (Escape, the close button).
    std::function<void()> onClosed;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmBrowser> ui_;
    QMenu* pmnuBrowser_;
};

} // namespace zk::ide
