/*
 * Turns parsed transactions into the text of a 26-column grid. One static table ties each column's
 * identifier, its caption and a function that formats that column's cell.
 * PopulateColumnsAndMappings must run first: it registers the captions in table order, so each
 * caption gets its grid position. PopulateGridColumns then turns those captions into header specs,
 * and GetTransactionValue maps a grid position back to a table entry to format one cell. The three
 * number and date patterns are built once, on first use, and shared by every cell.
 */
#include "app/shell/TransactionGrid.h"

#include "core/view/ParsedTransactionColumnNames.h"
#include "platform/Patterns.h"

#include <array>

namespace {

// Logical pixels per unit of a column's width attribute.
constexpr int PixelsPerWidthUnit = 13;

const rtl::TDateTimeFormat &DatePattern()
{
    // A function-local static is built on the first call and reused, so the pattern is parsed once
    // rather than once per painted cell.
    static const rtl::TDateTimeFormat pattern(QStringLiteral("YYYY\"-\"MMM\"-\"DD"));
    return pattern;
}

const rtl::TNumberFormat &MoneyPattern()
{
    static const rtl::TNumberFormat pattern(QStringLiteral(",0.00;-,0.00"));
    return pattern;
}

const rtl::TNumberFormat &SixDecimalPattern()
{
    static const rtl::TNumberFormat pattern(QStringLiteral(",0.000000;-,0.000000"));
    return pattern;
}

QString FormatDate(TDate date)
{
    QString text;
    DatePattern().AppendTo(text, date);
    return text;
}

QString FormatMoney(double value)
{
    QString text;
    MoneyPattern().AppendTo(text, value);
    return text;
}

QString FormatMoneyOrEmpty(double value)
{
    // Only an exact zero leaves the cell blank. Amount and Commission go through FormatMoney
    // directly, so they show a zero in formatted form.
    return value == 0 ? QString() : FormatMoney(value);
}

QString FormatSixDecimals(double value)
{
    QString text;
    SixDecimalPattern().AppendTo(text, value);
    return text;
}

using TCellText = QString (*)(TParsedTransaction *T);

// Caption points at a caption string that outlives the table, and it is read only when the
// captions are registered. Text is a plain function pointer, so the table's capture-free lambdas
// convert to it.
struct TGridColumn {
    TParsedColumn Column;
    const QString *Caption;
    TCellText Text;
};

// The grid's columns in their order.
const std::array<TGridColumn, 26> &GridColumns()
{
    // The order of the entries is the order in which the captions are registered, and so the
    // grid's column order. Split1 to Split4 read split amounts 0 to 3.
    static const std::array<TGridColumn, 26> columns{{
        {TParsedColumn::RowNo, &ColRowNo, [](TParsedTransaction *T) { return QString::number(T->Row()); }},
        {TParsedColumn::Date, &ColDate, [](TParsedTransaction *T) { return FormatDate(T->Date()); }},
        {TParsedColumn::Amount, &ColAmount, [](TParsedTransaction *T) { return FormatMoney(T->Amount()); }},
        {TParsedColumn::Deposit, &ColDeposit, [](TParsedTransaction *T) { return FormatMoneyOrEmpty(T->AmountIn()); }},
        {TParsedColumn::Withdrawal, &ColWithdrawal,
         [](TParsedTransaction *T) { return FormatMoneyOrEmpty(T->AmountOut()); }},
        {TParsedColumn::Name, &ColName, [](TParsedTransaction *T) { return T->Payee(); }},
        {TParsedColumn::Category, &ColCategory, [](TParsedTransaction *T) { return T->RawJustCategory(); }},
        {TParsedColumn::Memo, &ColMemo, [](TParsedTransaction *T) { return T->Memo(); }},
        {TParsedColumn::DocNo, &ColDocNo, [](TParsedTransaction *T) { return T->CheckNum(); }},
        {TParsedColumn::Address, &ColAddress, [](TParsedTransaction *T) { return T->Address(); }},
        {TParsedColumn::Cleared, &ColCleared, [](TParsedTransaction *T) { return T->Cleared(); }},
        {TParsedColumn::Reimburse, &ColReimburse, [](TParsedTransaction *T) { return T->Reimbursed(); }},
        {TParsedColumn::InvestmentAction, &ColInvestmentAction,
         [](TParsedTransaction *T) { return T->InvestmentAction(); }},
        {TParsedColumn::SecurityID, &ColSecurityID, [](TParsedTransaction *T) { return T->SecurityID(); }},
        {TParsedColumn::SecurityName, &ColSecurityName, [](TParsedTransaction *T) { return T->SecurityName(); }},
        {TParsedColumn::Ticker, &ColTicker, [](TParsedTransaction *T) { return T->Ticker(); }},
        {TParsedColumn::Price, &ColPrice, [](TParsedTransaction *T) { return FormatSixDecimals(T->Price()); }},
        {TParsedColumn::QuantityOfShares, &ColQuantityOfShares,
         [](TParsedTransaction *T) { return FormatSixDecimals(T->Quantity()); }},
        {TParsedColumn::Commission, &ColCommission, [](TParsedTransaction *T) { return FormatMoney(T->Commission()); }},
        {TParsedColumn::DebitCredit, &ColDebitCredit, [](TParsedTransaction *T) { return T->TransType(); }},
        {TParsedColumn::AccountName, &ColAccountName, [](TParsedTransaction *T) { return T->AccountName(); }},
        {TParsedColumn::AccountType, &ColAccountType, [](TParsedTransaction *T) { return T->AccountRawType(); }},
        {TParsedColumn::Split1, &ColSplit1, [](TParsedTransaction *T) { return FormatMoney(T->GetSplitAmounts(0)); }},
        {TParsedColumn::Split2, &ColSplit2, [](TParsedTransaction *T) { return FormatMoney(T->GetSplitAmounts(1)); }},
        {TParsedColumn::Split3, &ColSplit3, [](TParsedTransaction *T) { return FormatMoney(T->GetSplitAmounts(2)); }},
        {TParsedColumn::Split4, &ColSplit4, [](TParsedTransaction *T) { return FormatMoney(T->GetSplitAmounts(3)); }},
    }};
    return columns;
}

} // namespace

void PopulateColumnsAndMappings(QStringList &ColumnNames)
{
    for (const TGridColumn &column : GridColumns())
        RegisterParsedColumn(ColumnNames, *column.Caption);
}

std::vector<TGridColumnSpec> PopulateGridColumns(const QStringList &ColumnNames)
{
    std::vector<TGridColumnSpec> specs;
    specs.reserve(size_t(ColumnNames.size()));
    TParsedColumnAttributes attributes; // deliberately not reset between captions
    for (const QString &caption : ColumnNames) {
        GetParsedColumnAttributes(caption, attributes);
        // The width attribute is scaled to logical pixels. For example, a width of 8 gives 8 × 13
        // = 104.
        specs.push_back({caption, attributes.RightAlign, attributes.Width * PixelsPerWidthUnit});
    }
    return specs;
}

QString GetTransactionValue(int N, TParsedTransaction *T)
{
    // A null transaction, such as a row past the end of the list, gives an empty cell, as does a
    // position outside the registered range.
    if (!T || N < 0 || N >= NoParsedColumn)
        return QString();
    // N is a grid position, not an enum value, so it is compared with each column's registered
    // index. This is a linear search over 26 entries for every cell asked for.
    for (const TGridColumn &column : GridColumns()) {
        if (ParsedColumnIndex(column.Column) == N)
            return column.Text(T);
    }
    return QString();
}
