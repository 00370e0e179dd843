#pragma once

#include "app/shell/TransactionGrid.h"

#include <QAbstractTableModel>

#include <vector>

class TMainWindowModel;

// The grid's rows over the window's transaction list. Every cell is worked out
// when it is asked for and nothing is kept, so a million rows cost what the
// visible ones cost. A cell shows the head of a long text only, every
// character of it on one line (DisplayText); the transactions keep theirs.
// The row count follows the window's rowCountChanged.
class TTransactionTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // `window` (not owned) must outlive this model.
    TTransactionTableModel(const TMainWindowModel *window, std::vector<TGridColumnSpec> columns,
                           QObject *parent = nullptr);

    const std::vector<TGridColumnSpec> &Columns() const { return FColumns; }
    void SetRowCount(int count);
    // Every cell is to be asked again (the values changed in place).
    void RepaintAll();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const TMainWindowModel *FWindow; // not owned
    std::vector<TGridColumnSpec> FColumns;
    int FRowCount = 0;
};
