/*
 * Runs the object browser window: a tree of text nodes filled from parsed nodes, a toolbar, a
 * context menu and the keys that act on the tree. Double-click, Enter in the tree and the Insert
 * action all go through insertSelected. It builds the path of item texts from the root down to the
 * current item and hands the result of insertionText to onInsert. Escape closes the window,
 * closeEvent reports every close through onClosed, and F1 triggers the help action.
 */
#include "ide/TfrmBrowser.h"

#include "ide/HelpPages.h"
#include "ui_TfrmBrowser.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

namespace zk::ide {

namespace {

// The desktop theme's icon is preferred; the style's standard pixmap is used when the theme has
// none of that name.
QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback, const QStyle* style) {
    return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
}

// Recursive: a null parent puts items at the tree's top level, and each node's children go under
// the item just made, in their given order.
void addNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<TreeNode>& nodes) {
    for (const TreeNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, QString::fromStdString(node.text));
        addNodes(item, tree, node.children);
    }
}

} // namespace

TfrmBrowser::TfrmBrowser(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TfrmBrowser>()), pmnuBrowser_(new QMenu(this)) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmBrowser"));
    const QStyle* s = style();
    ui_->tbInsert->setIcon(themeIcon("insert-text", QStyle::SP_ArrowRight, s));
    ui_->tbExpand->setIcon(themeIcon("go-down", QStyle::SP_ArrowDown, s));
    ui_->tbCollapse->setIcon(themeIcon("go-up", QStyle::SP_ArrowUp, s));
    ui_->tbHelp->setIcon(themeIcon("help-contents", QStyle::SP_DialogHelpButton, s));
    // Small icons: the four buttons fit the browser's narrow default width.
    const int icon = s->pixelMetric(QStyle::PM_SmallIconSize);
    ui_->barToolbar->setIconSize(QSize(icon, icon));
    // Each toolbar button gets its action's tooltip as its accessible name.
    for (QAction* a : {ui_->tbInsert, ui_->tbExpand, ui_->tbCollapse, ui_->tbHelp})
        ui_->barToolbar->widgetForAction(a)->setAccessibleName(a->toolTip());

    pmnuBrowser_->setObjectName(QStringLiteral("pmnuBrowser"));
    pmnuBrowser_->addAction(ui_->itmExpandAll);
    pmnuBrowser_->addAction(ui_->itmCollapseAll);

    QTreeWidget* tree = ui_->treeObjects;
    connect(ui_->tbInsert, &QAction::triggered, this, [this] { insertSelected(); });
    connect(ui_->tbExpand, &QAction::triggered, tree, &QTreeWidget::expandAll);
    connect(ui_->itmExpandAll, &QAction::triggered, tree, &QTreeWidget::expandAll);
    connect(ui_->tbCollapse, &QAction::triggered, tree, &QTreeWidget::collapseAll);
    connect(ui_->itmCollapseAll, &QAction::triggered, tree, &QTreeWidget::collapseAll);
    connect(ui_->tbHelp, &QAction::triggered, this, [] {
        openHelp(QString::fromLatin1(kScriptingPage), QString::fromLatin1(kScriptingTopic));
    });
    connect(tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { insertSelected(); });
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
        pmnuBrowser_->popup(tree->viewport()->mapToGlobal(at));
    });
    // The filter lets Enter on the tree insert the selection rather than go to the tree's own key
    // handling; see eventFilter.
    tree->installEventFilter(this);
}

TfrmBrowser::~TfrmBrowser() = default;

void TfrmBrowser::loadTree(const std::vector<TreeNode>& roots) {
    ui_->treeObjects->clear();
    addNodes(nullptr, ui_->treeObjects, roots);
}

void TfrmBrowser::insertSelected() {
    QTreeWidgetItem* item = ui_->treeObjects->currentItem();
    if (!item)
        return;
    std::vector<std::string> path;
    // The walk goes up the parent chain, inserting at the front, so the path runs from the root
    // down. An item C under B under A gives {"A", "B", "C"}.
    for (QTreeWidgetItem* at = item; at; at = at->parent())
        path.insert(path.begin(), at->text(0).toStdString());
    // Whether the item has children is passed to insertionText. An empty result, or an unset
    // onInsert, inserts nothing.
    const std::string text = insertionText(path, item->childCount() > 0);
    if (!text.empty() && onInsert)
        onInsert(text);
}

void TfrmBrowser::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        ui_->tbHelp->trigger();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TfrmBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->treeObjects && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Return and Enter on the tree are consumed here. Other keys and other watched
        // objects go on to the default handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            insertSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmBrowser::closeEvent(QCloseEvent* event) {
    // The base handling runs first, and onClosed is then called on every close event that reaches
    // this handler.
    QWidget::closeEvent(event);
    if (onClosed)
        onClosed();
}

} // namespace zk::ide
