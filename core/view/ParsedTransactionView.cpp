/*
 * Turns a parsed transaction into rows of texts: a general table whose columns are the captions
 * Header registers once, and four fixed layouts that each have their own header. The unit holds
 * three format sets. The setters and Initialize fill the view and output sets. currentFormats is a
 * copy of one of them, chosen by SetFormats or Row, and ColumnValue reads only that copy. The
 * fixed layouts never read currentFormats; they use the output set directly or patterns of their
 * own. Finalize empties the sets and drops both cached lists, so a later Header call builds and
 * registers the captions again.
 */
#include "core/view/ParsedTransactionView.h"

#include "core/model/ParsedTransaction.h"
#include "core/view/ParsedTransactionColumnNames.h"
#include "platform/Patterns.h"
#include "platform/Text.h"

#include <cmath>
#include <memory>

namespace {

// One pattern for each kind of formatted value: Date goes to rtl::FormatDateTime, and Amount,
// Price and Quantity go to rtl::FormatFloat.
struct TFormatSet {
    QString Date;
    QString Amount;
    QString Price;
    QString Quantity;
};

TFormatSet viewFormats;
TFormatSet outputFormats;
// ColumnValue's helpers, and its price and quantity cases, read only this set, so which set a cell
// uses depends on the last SetFormats call.
TFormatSet currentFormats;

// Created on first use; they live until the unit ends.
std::unique_ptr<QStringList> headerList;
std::unique_ptr<QStringList> rightColumnList;

// Each case in ColumnValue is one such test, taken in order, so the first column whose registered
// index equals N decides the cell.
bool holds(TParsedColumn column, int N)
{
    return ParsedColumnIndex(column) == N;
}

QString currentDate(TDate d)
{
    return rtl::FormatDateTime(currentFormats.Date, d);
}

QString currentAmount(double v)
{
    return rtl::FormatFloat(currentFormats.Amount, v);
}

// A flag shows as "yes" or as nothing, never as "no".
QString yesOrEmpty(bool flag)
{
    return flag ? QStringLiteral("yes") : QString();
}

QString outputDate(TDate d)
{
    return rtl::FormatDateTime(outputFormats.Date, d);
}

QString outputAmount(double v)
{
    return rtl::FormatFloat(outputFormats.Amount, v);
}

} // namespace

const QStringList &TParsedTransactionView::Header()
{
    if (!headerList) {
        headerList = std::make_unique<QStringList>();
        // The captions are appended to headerList in this array's order as they are registered, so
        // this order is the order of the header list.
        const QString *captions[] = {
            &ColRowNo, &ColDate, &ColAmount, &ColDeposit, &ColWithdrawal, &ColName, &ColCategory,
            &ColMemo, &ColDocNo, &ColAddress, &ColCleared, &ColReimburse, &ColInvestmentAction,
            &ColSecurityID, &ColSecurityName, &ColTicker, &ColPrice, &ColQuantityOfShares,
            &ColCommission, &ColDebitCredit, &ColAccountName, &ColAccountType, &ColSplit1,
            &ColSplitCategory1, &ColSplit2, &ColSplitCategory2, &ColSplit3, &ColSplitCategory3,
            &ColSplit4, &ColSplitCategory4, &ColSplit5, &ColSplitCategory5, &ColSplit6,
            &ColSplitCategory6,
        };
        for (const QString *caption : captions)
            RegisterParsedColumn(*headerList, *caption);
    }
    return *headerList;
}

int TParsedTransactionView::ColumnCount()
{
    return int(Header().size());
}

// Tries the columns one after another and formats the first one that holds N. T is read only after
// the range check, so an out-of-range N returns the empty text without touching the transaction.
QString TParsedTransactionView::ColumnValue(TParsedTransaction *T, int N)
{
    // 255 is the mark of an unregistered caption, never a column.
    if (N < 0 || N >= NoParsedColumn)
        return QString();

    using C = TParsedColumn;
    if (holds(C::RowNo, N))
        return QString::number(T->Row());
    if (holds(C::Date, N))
        return currentDate(T->Date());
    if (holds(C::EntryNo, N))
        return T->Entry();
    if (holds(C::IsAdjustment, N))
        return yesOrEmpty(T->IsAdjustment());
    if (holds(C::AccountName, N))
        return T->AccountName();
    if (holds(C::AccountNo, N))
        return T->AccountID();
    if (holds(C::AccountType, N))
        return T->AccountRawType();
    if (holds(C::Amount, N))
        return currentAmount(T->Amount());
    // A zero side shows blank rather than 0.00. With the start view set, an AmountOut of 1234.5
    // shows as 1,234.50 and an AmountIn of 0 shows as nothing.
    if (holds(C::Withdrawal, N))
        return T->AmountOut() == 0 ? QString() : currentAmount(T->AmountOut());
    if (holds(C::Deposit, N))
        return T->AmountIn() == 0 ? QString() : currentAmount(T->AmountIn());
    if (holds(C::Memo, N))
        return T->Memo();
    if (holds(C::Description, N))
        return T->Description();
    if (holds(C::Notes, N))
        return T->Notes();
    if (holds(C::Name, N))
        return T->MappedPayee();
    if (holds(C::NameType, N))
        return T->NameType();
    if (holds(C::Billable, N))
        return yesOrEmpty(T->Billable());
    if (holds(C::DocNo, N))
        return T->CheckNum();
    if (holds(C::UniqueTransID, N))
        return T->Reference();
    if (holds(C::Reference, N))
        return T->Reference2();
    if (holds(C::Currency, N))
        return T->Currency();
    if (holds(C::BankID, N))
        return T->BankID();
    if (holds(C::DebitCredit, N))
        return T->TransType();
    if (holds(C::Category, N))
        return T->RawJustCategory();
    if (holds(C::Class, N))
        return T->RawClass();
    if (holds(C::Address, N))
        return T->Address();
    if (holds(C::Cleared, N))
        return T->Cleared();
    if (holds(C::Reimburse, N))
        return T->Reimbursed();
    if (holds(C::InvestmentAction, N))
        return T->InvestmentAction();
    if (holds(C::SecurityID, N))
        return T->SecurityID();
    if (holds(C::SecurityName, N))
        return T->SecurityName();
    if (holds(C::Ticker, N))
        return T->Ticker();
    // Price and quantity use their own patterns from the current set; the start view set gives six
    // decimals, so a price of 2.5 shows as 2.500000.
    if (holds(C::Price, N))
        return rtl::FormatFloat(currentFormats.Price, T->Price());
    if (holds(C::QuantityOfShares, N))
        return rtl::FormatFloat(currentFormats.Quantity, T->Quantity());
    if (holds(C::Commission, N))
        return currentAmount(T->Commission());
    // Index part pairs Split1..Split6 with GetSplitAmounts(0)..(5); the second loop pairs the
    // category columns with GetSplitCategory in the same way.
    const C splitAmounts[] = {C::Split1, C::Split2, C::Split3, C::Split4, C::Split5, C::Split6};
    for (int part = 0; part < 6; ++part) {
        if (holds(splitAmounts[part], N))
            return currentAmount(T->GetSplitAmounts(part));
    }
    const C splitCategories[] = {C::SplitCategory1, C::SplitCategory2, C::SplitCategory3,
                                 C::SplitCategory4, C::SplitCategory5, C::SplitCategory6};
    for (int part = 0; part < 6; ++part) {
        if (holds(splitCategories[part], N))
            return T->GetSplitCategory(part);
    }
    // The columns from here to the end still format when a caption holds their index; the dates
    // use the same date pattern as Date.
    if (holds(C::Balance, N))
        return currentAmount(T->Balance());
    if (holds(C::Initiated, N))
        return currentDate(T->InitiatedDate());
    if (holds(C::SettleDate, N))
        return currentDate(T->SettleDate());
    if (holds(C::TradeDate, N))
        return currentDate(T->TradeDate());
    if (holds(C::ParentAccNo, N))
        return T->ParentAccountID();
    if (holds(C::ParentAccName, N))
        return T->ParentAccountName();
    if (holds(C::ParentClass, N))
        return T->ParentClass();
    if (holds(C::InvItem, N))
        return T->InvItem();
    return QString();
}

QStringList TParsedTransactionView::Row(TParsedTransaction *T, bool output)
{
    QStringList row;
    // Builds a new list through the refilling form, so both forms give the same cells.
    Row(T, output, row);
    return row;
}

QStringList &TParsedTransactionView::Row(TParsedTransaction *T, bool output, QStringList &existingRow)
{
    // Clearing first lets a caller reuse one list for many transactions; reserve sizes it for
    // every cell at once.
    existingRow.clear();
    // ColumnCount builds and registers the header on first use, so the captions exist before any
    // cell is looked up.
    const int count = ColumnCount();
    // The set chosen here stays current after Row returns, so a later ColumnValue call keeps
    // formatting with it.
    SetFormats(output);
    existingRow.reserve(count);
    for (int column = 0; column < count; ++column)
        existingRow.append(ColumnValue(T, column));
    return existingRow;
}

const QStringList &TParsedTransactionView::RightColumns()
{
    if (!rightColumnList) {
        // Built on the first call only; later calls return the same list.
        rightColumnList = std::make_unique<QStringList>(QStringList{
            ColRowNo, ColDebit, ColCredit, ColAmount, ColPrice, ColQuantityOfShares, ColCommission,
            ColWithdrawal, ColDeposit, ColBalance, ColSplit1, ColSplit2, ColSplit3, ColSplit4,
            ColSplit5, ColSplit6});
    }
    return *rightColumnList;
}

void TParsedTransactionView::SetViewDateFormat(const QString &s)
{
    viewFormats.Date = s;
}

void TParsedTransactionView::SetViewAmountFormat(const QString &s)
{
    viewFormats.Amount = s;
}

void TParsedTransactionView::SetViewPriceFormat(const QString &s)
{
    viewFormats.Price = s;
}

void TParsedTransactionView::SetViewQuantityFormat(const QString &s)
{
    viewFormats.Quantity = s;
}

void TParsedTransactionView::SetOutputDateFormat(const QString &s)
{
    outputFormats.Date = s;
}

void TParsedTransactionView::SetOutputAmountFormat(const QString &s)
{
    outputFormats.Amount = s;
}

void TParsedTransactionView::SetOutputPriceFormat(const QString &s)
{
    outputFormats.Price = s;
}

void TParsedTransactionView::SetOutputQuantityFormat(const QString &s)
{
    outputFormats.Quantity = s;
}

void TParsedTransactionView::SetFormats(bool output)
{
    // Copies the whole set, so a later setter call changes nothing here until SetFormats runs
    // again.
    currentFormats = output ? outputFormats : viewFormats;
}

// --- fixed layouts -------------------------------------------------------

QStringList TParsedTransactionView::MintHeader()
{
    return {QStringLiteral("Date"),     QStringLiteral("Description"),  QStringLiteral("Original Description"),
            QStringLiteral("Amount"),   QStringLiteral("Transaction Type"), QStringLiteral("Category"),
            QStringLiteral("Account Name"), QStringLiteral("Labels"),   QStringLiteral("Notes")};
}

QStringList TParsedTransactionView::MintRow(TParsedTransaction *T)
{
    // The payee falls back from the trimmed mapped payee to the trimmed memo, then to the raw
    // category as it stands, untrimmed. The same text fills both the Description and Original
    // Description cells.
    QString payee = rtl::Trim(T->MappedPayee());
    if (payee.isEmpty())
        payee = rtl::Trim(T->Memo());
    if (payee.isEmpty() && !T->RawCategory().isEmpty())
        payee = T->RawCategory();
    // The amount cell holds the absolute value and the type cell holds the sign. With the start
    // output set, -12.5 gives 12.50 and debit, 12.5 gives credit, and 0 gives debit.
    const double amount = T->Amount();
    return {rtl::FormatDateTime(QStringLiteral("m/dd/yyyy"), T->Date()),
            payee,
            payee,
            outputAmount(std::fabs(amount)),
            amount > 0 ? QStringLiteral("credit") : QStringLiteral("debit"),
            T->RawJustCategory(),
            T->AccountName(),
            T->RawClass(),
            T->Notes()};
}

QStringList TParsedTransactionView::POSHHeader()
{
    return {QStringLiteral("tran_date"), QStringLiteral("tran_amount"), QStringLiteral("description")};
}

QStringList TParsedTransactionView::POSHRow(TParsedTransaction *T)
{
    // Fixed date and amount patterns, so this row looks the same whatever the sets hold; the
    // description cell is the notes.
    return {rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), T->Date()),
            rtl::FormatFloat(QStringLiteral("0.00;-0.00"), T->Amount()),
            T->Notes()};
}

QStringList TParsedTransactionView::QBHeader()
{
    return {QStringLiteral("Date"), QStringLiteral("Description"), QStringLiteral("Amount")};
}

QStringList TParsedTransactionView::QBRow(TParsedTransaction *T)
{
    // Reads the output set directly, so SetFormats has no effect on this layout.
    return {outputDate(T->Date()), T->Notes(), outputAmount(T->Amount())};
}

QStringList TParsedTransactionView::XeroHeader()
{
    return {QStringLiteral("Date"),        QStringLiteral("Amount"),    QStringLiteral("Payee"),
            QStringLiteral("Description"), QStringLiteral("Reference"), QStringLiteral("Check Number")};
}

QStringList TParsedTransactionView::XeroRow(TParsedTransaction *T)
{
    // The payee cell is the mapped payee, and the description cell is the memo rather than the
    // notes.
    return {outputDate(T->Date()), outputAmount(T->Amount()), T->MappedPayee(),
            T->Memo(),             T->Reference2(),           T->CheckNum()};
}

namespace ParsedTransactionViewUnit {

// Until this runs, every pattern in the three sets is an empty text, so it belongs before the
// first row is formatted.
void Initialize()
{
    // The view date pattern ends in a lone quote that opens an empty literal.
    TParsedTransactionView::SetViewDateFormat(QStringLiteral("YYYY\"-\"MMM\"-\"DD\""));
    TParsedTransactionView::SetViewAmountFormat(QStringLiteral(",0.00;-,0.00"));
    TParsedTransactionView::SetViewPriceFormat(QStringLiteral(",0.000000;-,0.000000"));
    TParsedTransactionView::SetViewQuantityFormat(QStringLiteral(",0.000000;-,0.000000"));
    TParsedTransactionView::SetOutputDateFormat(QStringLiteral("MM\"/\"DD\"/\"YYYY"));
    TParsedTransactionView::SetOutputAmountFormat(QStringLiteral("0.00;-0.00"));
    TParsedTransactionView::SetOutputPriceFormat(QStringLiteral("0.000000;-0.000000"));
    TParsedTransactionView::SetOutputQuantityFormat(QStringLiteral("0.000000;-0.000000"));
    // Leaves the view set current, so ColumnValue calls made before any Row call format for the
    // screen.
    TParsedTransactionView::SetFormats(false);
}

void Finalize()
{
    // Resets the sets to empty patterns; the cached lists go too, and the next Header or
    // RightColumns call rebuilds them.
    viewFormats = {};
    outputFormats = {};
    currentFormats = {};
    headerList.reset();
    rightColumnList.reset();
}

} // namespace ParsedTransactionViewUnit
