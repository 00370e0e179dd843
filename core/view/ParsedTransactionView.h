#pragma once

#include <QString>
#include <QStringList>

class TParsedTransaction;

// Transactions laid out as tables of texts: a general view of 34 columns and
// four fixed layouts for outside services. No instances; all state belongs
// to the unit. Two format sets exist: the view set (grouped numbers, month
// names) for reading on screen and the output set (plain numbers, numeric
// dates) for files; SetFormats picks the current one.
class TParsedTransactionView
{
public:
    TParsedTransactionView() = delete;

    // The view's 34 captions. The first call registers them as columns
    // (positions 0 to 33 in their index bytes); later calls return the same
    // list and register nothing. The list belongs to the unit.
    static const QStringList &Header();
    // Number of captions in the header (builds it when needed).
    static int ColumnCount();
    // Text of column N for T in the current formats; the empty text when no
    // caption holds N (or N cannot be a column position at all).
    static QString ColumnValue(TParsedTransaction *T, int N);
    // Switches the current formats to the output (or view) set, then returns
    // T's cells in header order; the second form refills existingRow.
    static QStringList Row(TParsedTransaction *T, bool output);
    static QStringList &Row(TParsedTransaction *T, bool output, QStringList &existingRow);
    // Captions of the columns aligned to the right. The list belongs to the unit.
    static const QStringList &RightColumns();

    // Store one format; the current formats change only with SetFormats.
    static void SetViewDateFormat(const QString &s);
    static void SetViewAmountFormat(const QString &s);
    static void SetViewPriceFormat(const QString &s);
    static void SetViewQuantityFormat(const QString &s);
    static void SetOutputDateFormat(const QString &s);
    static void SetOutputAmountFormat(const QString &s);
    static void SetOutputPriceFormat(const QString &s);
    static void SetOutputQuantityFormat(const QString &s);
    static void SetFormats(bool output);

    // Fixed layouts; every call returns a new list.
    static QStringList MintHeader();
    static QStringList MintRow(TParsedTransaction *T);
    static QStringList POSHHeader();
    static QStringList POSHRow(TParsedTransaction *T);
    static QStringList QBHeader();
    static QStringList QBRow(TParsedTransaction *T);
    static QStringList XeroHeader();
    static QStringList XeroRow(TParsedTransaction *T);
};

namespace ParsedTransactionViewUnit {
// The start formats; the current formats become the view set.
void Initialize();
// Releases the formats and the header and right-column lists.
void Finalize();
} // namespace ParsedTransactionViewUnit
