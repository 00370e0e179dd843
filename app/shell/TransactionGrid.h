#pragma once

#include "core/model/ParsedTransaction.h"

#include <QString>
#include <QStringList>

#include <vector>

// The grid's 26 columns and the text of each cell.

// One grid column as the grid is to show it.
struct TGridColumnSpec {
    QString Caption;
    bool RightAlign = false; // cells aligned to the trailing edge
    int Width = 0;           // logical pixels
};

// Appends the 26 captions to `ColumnNames`, in column order, and stores each
// caption's position in its process-wide column index byte.
void PopulateColumnsAndMappings(QStringList &ColumnNames);

// One column per caption of `ColumnNames`. The attributes record carries over
// from column to column, so a caption without attributes of its own takes
// those of the column before it.
std::vector<TGridColumnSpec> PopulateGridColumns(const QStringList &ColumnNames);

// The text of column `N` for `T`, formatted with the process-wide format
// settings as they are now; empty for a column no registered caption holds.
QString GetTransactionValue(int N, TParsedTransaction *T);
