/*
 * Adapts TaskRows to a Qt table model: rowCount, data and headerData read the rows the model owns,
 * and setData passes an edited name through the rename handler before writing it back. Callers
 * that change rows() wrap the change in beginChange and endChange, which reset the whole model,
 * while rowTextChanged repaints a single row after an in-place edit.
 */
#include "settings/TaskTableModel.h"

#include "settings/SettingsIcons.h"

namespace zk::settings {

// The icons are listed in RowIcon's declaration order, so data can index icons_ directly by the
// enum's value.
TaskTableModel::TaskTableModel(QObject* parent)
    : QAbstractTableModel(parent), icons_{rowIcon(RowIcon::None), rowIcon(RowIcon::Scheduled),
                                          rowIcon(RowIcon::Hotkey),
                                          rowIcon(RowIcon::ScheduledAndHotkey)} {}

void TaskTableModel::rowTextChanged(int row) {
    // Covers every column of the row, from 0 to kColumns - 1.
    emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

int TaskTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.size();
}

int TaskTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant TaskTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const TaskViewRow& row = rows_.at(index.row());
    if (role == Qt::DecorationRole && index.column() == 0)
        return icons_[static_cast<std::size_t>(row.icon)];
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    const TaskRow& cells = row.cells;
    // The entries follow the column order of the captions in headerData, so column 2 shows
    // nextTime and column 5 shows status.
    const std::string* texts[] = {&cells.name,     &cells.hotkey,    &cells.nextTime,
                                  &cells.nextDate, &cells.frequency, &cells.status};
    return QString::fromStdString(*texts[index.column()]);
}

QVariant TaskTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return {};
    static const char* const captions[] = {"Task Name", "Hotkey",    "Next Time",
                                           "Next Date", "Frequency", "Status"};
    return QString::fromLatin1(captions[section]);
}

Qt::ItemFlags TaskTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TaskTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0 || !onRename_)
        return false;
    const std::string name = value.toString().toStdString();
    // An unchanged name, or one the handler refuses, returns false and leaves the row as it was,
    // so a refused name is never written.
    if (name == rows_.at(index.row()).cells.name || !onRename_(index.row(), name))
        return false;
    rows_.setName(index.row(), name);
    rowTextChanged(index.row());
    return true;
}

} // namespace zk::settings
