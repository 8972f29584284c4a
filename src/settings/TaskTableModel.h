#pragma once
// The task list's rows as a Qt table model: six columns, the row icons,
// the task name editable in place. The rows themselves (refresh, order)
// are TaskRows; the model only shows them and forwards an edit of a name.

#include "settings/TaskRows.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <array>
#include <functional>

namespace zk::settings {

class TaskTableModel final : public QAbstractTableModel {
public:
    // Decides an edited name: true when the row may show it.
    using RenameHandler = std::function<bool(int row, const std::string& newName)>;

    explicit TaskTableModel(QObject* parent = nullptr);

    TaskRows& rows() { return rows_; }
    const TaskRows& rows() const { return rows_; }
    // Call around every change of rows().
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }
    void rowTextChanged(int row);
    void setRenameHandler(RenameHandler handler) { onRename_ = std::move(handler); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    static constexpr int kColumns = 6;

private:
    TaskRows rows_;
    RenameHandler onRename_;
    std::array<QIcon, 4> icons_;
};

} // namespace zk::settings
