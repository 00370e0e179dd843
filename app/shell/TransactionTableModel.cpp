/*
 * Serves the transaction grid to Qt views without storing any cell. Each DisplayRole request
 * formats one cell through GetTransactionValue, for the row's transaction fetched from the window
 * model. The construction wires the window's rowCountChanged signal to SetRowCount and its
 * valuesChanged signal to RepaintAll, so views learn of growth, shrinkage and in-place changes.
 * Alignment and header text come from the column specs fixed at construction.
 */
#include "app/shell/TransactionTableModel.h"

#include "app/shell/DisplayText.h"
#include "app/shell/MainWindowModel.h"

TTransactionTableModel::TTransactionTableModel(const TMainWindowModel *window, std::vector<TGridColumnSpec> columns,
                                               QObject *parent)
    : QAbstractTableModel(parent)
    , FWindow(window)
    , FColumns(std::move(columns))
{
    connect(window, &TMainWindowModel::rowCountChanged, this, &TTransactionTableModel::SetRowCount);
    connect(window, &TMainWindowModel::valuesChanged, this, &TTransactionTableModel::RepaintAll);
}

void TTransactionTableModel::SetRowCount(int count)
{
    // A negative count is treated as zero.
    count = std::max(count, 0);
    if (count == FRowCount)
        return;
    // Growth is reported as an insertion of the new rows only. For example, going from 10 rows to
    // 15 inserts rows 10 to 14, so views keep what they already show. Shrinking resets the whole
    // model instead.
    if (count > FRowCount) {
        beginInsertRows(QModelIndex(), FRowCount, count - 1);
        // The count changes between begin and end, as Qt's insert and reset protocol requires.
        FRowCount = count;
        endInsertRows();
    } else {
        beginResetModel();
        FRowCount = count;
        endResetModel();
    }
}

void TTransactionTableModel::RepaintAll()
{
    // With no rows or no columns there is no valid corner index. Otherwise the whole table is
    // marked changed in one signal, for example (0,0) to (99,25) for 100 rows.
    if (FRowCount > 0 && !FColumns.empty())
        emit dataChanged(index(0, 0), index(FRowCount - 1, columnCount() - 1));
}

int TTransactionTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FRowCount;
}

int TTransactionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TTransactionTableModel::data(const QModelIndex &index, int role) const
{
    // This rejects indexes from another model, positions out of range and child indexes.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // Rows beyond the list cannot be asked for while the count follows it;
        // the transaction lookup answers nullptr for them anyway. A cell shows
        // the head of a long text only, so a paint never lays out all of it,
        // and every character of it on the cell's one line.
        return BoundedDisplayText(GetTransactionValue(index.column(), FWindow->Transaction(index.row())));
    case Qt::TextAlignmentRole:
        // Leading and trailing follow the layout direction, so in a right-to-left layout
        // right-aligned numbers sit at the left edge.
        return QVariant::fromValue(Qt::Alignment(
            (FColumns[size_t(index.column())].RightAlign ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter));
    default:
        return QVariant();
    }
}

QVariant TTransactionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class defaults.
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= FColumns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return FColumns[size_t(section)].Caption;
    return QVariant();
}

Qt::ItemFlags TTransactionTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
