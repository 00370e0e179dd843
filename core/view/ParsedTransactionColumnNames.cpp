/*
 * Backs the caption lookups with three tables: a pointer array over the registrable captions in
 * TParsedColumn order, a byte per column holding its table position, and a caption-to-attributes
 * list. ParsedColumnCaption reads the pointer array by enum value, FindParsedColumn scans it by
 * text, and RegisterParsedColumn chains the two by storing a new position under the column
 * FindParsedColumn found. The byte array is the only mutable state and is shared by the whole
 * process; Initialize resets it.
 */
#include "core/view/ParsedTransactionColumnNames.h"

#include <array>

namespace {

// Holds the addresses of the constants, not copies, and is built on the first call; entry i must
// be the caption of TParsedColumn value i.
const std::array<const QString *, ParsedColumnCount> &columnCaptions()
{
    static const std::array<const QString *, ParsedColumnCount> captions = {
    &ColRowNo,
    &ColAccountType,
    &ColAccountName,
    &ColAccountNo,
    &ColParentAccName,
    &ColParentAccNo,
    &ColDate,
    &ColSettleDate,
    &ColTradeDate,
    &ColInitiated,
    &ColName,
    &ColNameType,
    &ColMemo,
    &ColDescription,
    &ColEntryNo,
    &ColIsAdjustment,
    &ColBillable,
    &ColAmount,
    &ColWithdrawal,
    &ColDeposit,
    &ColNotes,
    &ColBalance,
    &ColCurrency,
    &ColDocNo,
    &ColUniqueTransID,
    &ColReference,
    &ColDebitCredit,
    &ColBankID,
    &ColCleared,
    &ColAddress,
    &ColCategory,
    &ColClass,
    &ColParentClass,
    &ColReimburse,
    &ColInvestmentAction,
    &ColSecurityName,
    &ColPrice,
    &ColQuantityOfShares,
    &ColCommission,
    &ColInvItem,
    &ColTicker,
    &ColSecurityID,
    &ColSplit1,
    &ColSplit2,
    &ColSplit3,
    &ColSplit4,
    &ColSplit5,
    &ColSplit6,
    &ColSplitCategory1,
    &ColSplitCategory2,
    &ColSplitCategory3,
    &ColSplitCategory4,
    &ColSplitCategory5,
    &ColSplitCategory6};
    return captions;
}

// Already NoParsedColumn for every column at static initialisation, so reads made before
// Initialize report unregistered columns.
std::array<quint8, ParsedColumnCount> columnIndexes = [] {
    std::array<quint8, ParsedColumnCount> a;
    a.fill(NoParsedColumn);
    return a;
}();

// caption is compared by its text; width and rightAlign become the matching
// TParsedColumnAttributes fields.
struct AttributeEntry {
    const QString *caption;
    bool rightAlign;
    qint32 width;
};

// Searched in order; the first equal caption wins.
const AttributeEntry attributeTable[] = {
    {&ColRowNo, true, 5},
    {&ColDate, false, 7},
    {&ColAmount, true, 7},
    {&ColDebit, true, 7},
    {&ColCredit, true, 7},
    {&ColName, false, 11},
    {&ColNameType, false, 11},
    {&ColMemo, false, 12},
    {&ColNotes, false, 12},
    {&ColDescription, false, 12},
    {&ColDocNo, false, 4},
    {&ColBalance, true, 8},
    {&ColUniqueTransID, false, 8},
    {&ColAddress, false, 10},
    {&ColCategory, false, 6},
    {&ColCleared, false, 4},
    {&ColReimburse, false, 4},
    {&ColInvestmentAction, false, 4},
    {&ColSecurityID, false, 4},
    {&ColSecurityName, false, 4},
    {&ColTicker, false, 4},
    {&ColPrice, true, 6},
    {&ColQuantityOfShares, true, 10},
    {&ColCommission, true, 10},
    {&ColInitiated, false, 6},
    {&ColSettleDate, false, 6},
    {&ColTradeDate, false, 6},
    {&ColCurrency, false, 7},
    {&ColBankID, false, 6},
    {&ColDebitCredit, false, 5},
    {&ColAccountName, false, 12},
    {&ColAccountType, false, 12},
    {&ColAccountNo, false, 12},
    {&ColSplit1, true, 10},
    {&ColSplit2, true, 10},
    {&ColSplit3, true, 10},
    {&ColSplit4, true, 10},
    {&ColSplit5, true, 10},
    {&ColSplit6, true, 10},
};

} // namespace

// Copies of all the texts, including the captions outside TParsedColumn, built once on the first
// call; each constant adds its own entry, so the list holds duplicates such as "Name" and "Date".
const QStringList &ParsedColumnCaptions()
{
    static const QStringList captions = {
        ColRowNo,
        ColAccountType,
        ColAccountName,
        ColAccountNo,
        ColParentAccName,
        ColParentAccNo,
        ColDate,
        ColSettleDate,
        ColTradeDate,
        ColSellType,
        ColBuyType,
        ColInitiated,
        ColName,
        ColNameType,
        ColMemo,
        ColDescription,
        ColOriginalDescription,
        ColEntryNo,
        ColIsAdjustment,
        ColBillable,
        ColIn,
        ColOut,
        ColDebit,
        ColCredit,
        ColAmount,
        ColWithdrawal,
        ColDeposit,
        ColNotes,
        ColBalance,
        ColCurrency,
        ColDocNo,
        ColUniqueTransID,
        ColReference,
        ColDebitCredit,
        ColBankID,
        ColBranchID,
        ColFileName,
        ColCleared,
        ColAddress,
        ColCategory,
        ColTags,
        ColClass,
        ColParentClass,
        ColTransType,
        ColReimburse,
        ColInvestmentAction,
        ColSecurityName,
        ColPrice,
        ColQuantityOfShares,
        ColCommission,
        ColTransferred,
        ColFIOrg,
        ColFIID,
        ColIntuBID,
        ColInvItem,
        ColTicker,
        ColSecurityID,
        ColSplit1,
        ColSplit2,
        ColSplit3,
        ColSplit4,
        ColSplit5,
        ColSplit6,
        ColSplitCategory1,
        ColSplitCategory2,
        ColSplitCategory3,
        ColSplitCategory4,
        ColSplitCategory5,
        ColSplitCategory6,
        ColSplit,
        ColSplitIn,
        ColSplitOut,
        ColCatRow,
        ColCatName,
        ColCatDescription,
        ColCatType,
        ColCatBudget,
        ColCatTax,
        ColCatTaxSchedule,
        ColMemRow,
        ColMemDate,
        ColMemSettleDate,
        ColMemTradeDate,
        ColMemType,
        ColMemAmount,
        ColMemSplit,
        ColMemSplitIn,
        ColMemSplitOut,
        ColMemClearedStatus,
        ColMemPayee,
        ColMemMemo,
        ColMemAddress,
        ColMemCategoryOrTransfer,
        ColMemSplitAmount,
        ColAmortFirstPaymentDate,
        ColAmortTotalYears,
        ColAmortPaymentsMade,
        ColAmortPeriodsPerYear,
        ColAmortInterestRate,
        ColAmortCurrentBalance,
        ColAmortOriginalAmount};
    return captions;
}

quint8 ParsedColumnIndex(TParsedColumn column)
{
    // Indexes directly by the enum value with no bounds check, so column must be below
    // TParsedColumn::Count.
    return columnIndexes[size_t(column)];
}

void SetParsedColumnIndex(TParsedColumn column, quint8 position)
{
    columnIndexes[size_t(column)] = position;
}

const QString &ParsedColumnCaption(TParsedColumn column)
{
    // Dereferences the stored pointer, so the reference returned is to the inline constant itself.
    return *columnCaptions()[size_t(column)];
}

bool FindParsedColumn(const QString &caption, TParsedColumn &column)
{
    // Linear scan with exact, case-sensitive comparisons; the first equal text wins, and since the
    // second group repeats texts of the first, FindParsedColumn(ColMemDate) yields
    // TParsedColumn::Date.
    const auto &captions = columnCaptions();
    for (size_t i = 0; i < captions.size(); ++i) {
        if (*captions[i] == caption) {
            // The array index is the enum value by construction.
            column = TParsedColumn(i);
            return true;
        }
    }
    return false;
}

int RegisterParsedColumn(QStringList &captions, const QString &caption)
{
    // Taken before the append, so it is the index the new caption lands at: with three captions
    // already listed, "Date" gets 3 and Date's byte becomes 3.
    const int position = int(captions.size());
    captions.append(caption);
    TParsedColumn column;
    // Positions of 255 and up are not stored, as 255 is the unregistered marker and larger ones
    // would wrap in a byte; the position is still returned and the caption still appended.
    if (position < NoParsedColumn && FindParsedColumn(caption, column))
        SetParsedColumnIndex(column, quint8(position));
    return position;
}

TParsedColumnAttributes ParsedColumnAttributes(qint32 width, bool rightAlign)
{
    TParsedColumnAttributes result;
    result.Width = width;
    result.RightAlign = rightAlign;
    return result;
}

void GetParsedColumnAttributes(const QString &caption, TParsedColumnAttributes &attributes)
{
    // Scanned in table order; ColCatName, being "Name", matches ColName's entry and gets width 11,
    // left aligned.
    for (const AttributeEntry &entry : attributeTable) {
        if (*entry.caption == caption) {
            attributes = ParsedColumnAttributes(entry.width, entry.rightAlign);
            return;
        }
    }
}

namespace ParsedTransactionColumnNamesUnit {

void Initialize()
{
    // Resets only the index bytes; the caption and attribute tables are constant.
    columnIndexes.fill(NoParsedColumn);
}

// Nothing to release: all the tables are static.
void Finalize()
{
}

} // namespace ParsedTransactionColumnNamesUnit
