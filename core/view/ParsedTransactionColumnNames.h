/*
 * Caption texts of transaction table columns, a registrable subset of them named by TParsedColumn,
 * and the lookups built on them. Each inline constant has one object in the whole program, so the
 * addresses kept by the caption pointer array point at the same strings every unit uses.
 * RegisterParsedColumn ties a caption to the position a table put it at, in one byte per column
 * that ParsedColumnIndex reads back. FindParsedColumn and GetParsedColumnAttributes go from
 * caption text to column or display attributes by exact text comparison, so equal texts in the two
 * groups resolve alike.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Captions of the columns under which transactions are shown in tables.
// Several texts occur twice; each occurrence is a caption of its own.
inline const QString ColRowNo = QStringLiteral("Row #");
// Registrable as TParsedColumn::AccountType, with attributes of width 12, left aligned; Account
// Name and Account # get the same.
inline const QString ColAccountType = QStringLiteral("Account Type");
inline const QString ColAccountName = QStringLiteral("Account Name");
inline const QString ColAccountNo = QStringLiteral("Account #");
inline const QString ColParentAccName = QStringLiteral("Parent Acc. Name");
inline const QString ColParentAccNo = QStringLiteral("Parent Acc. #");
// Same text as ColMemDate, so a column titled with either gets Date's attributes: width 7, left
// aligned.
inline const QString ColDate = QStringLiteral("Date");
inline const QString ColSettleDate = QStringLiteral("Settle Date");
inline const QString ColTradeDate = QStringLiteral("Trade Date");
// Sell Type and Buy Type are listed only by ParsedColumnCaptions: they have no TParsedColumn, so
// registering them records no index, and they have no attributes.
inline const QString ColSellType = QStringLiteral("Sell Type");
inline const QString ColBuyType = QStringLiteral("Buy Type");
inline const QString ColInitiated = QStringLiteral("Initiated");
inline const QString ColName = QStringLiteral("Name");
inline const QString ColNameType = QStringLiteral("Name Type");
inline const QString ColMemo = QStringLiteral("Memo");
inline const QString ColDescription = QStringLiteral("Description");
inline const QString ColOriginalDescription = QStringLiteral("Original Description");
inline const QString ColEntryNo = QStringLiteral("Entry No.");
inline const QString ColIsAdjustment = QStringLiteral("Is adjustment?");
inline const QString ColBillable = QStringLiteral("Billable?");
// In, Out, Debit and Credit have no TParsedColumn either; Debit and Credit still get attributes
// (width 7, right aligned) because attribute lookup goes by text alone.
inline const QString ColIn = QStringLiteral("In");
inline const QString ColOut = QStringLiteral("Out");
inline const QString ColDebit = QStringLiteral("Debit");
inline const QString ColCredit = QStringLiteral("Credit");
inline const QString ColAmount = QStringLiteral("Amount");
inline const QString ColWithdrawal = QStringLiteral("Withdrawal");
inline const QString ColDeposit = QStringLiteral("Deposit");
inline const QString ColNotes = QStringLiteral("Notes");
inline const QString ColBalance = QStringLiteral("Balance");
inline const QString ColCurrency = QStringLiteral("Currency");
inline const QString ColDocNo = QStringLiteral("Doc #");
inline const QString ColUniqueTransID = QStringLiteral("Unique Trans. ID");
inline const QString ColReference = QStringLiteral("Reference");
// Upper case; comparisons are case-sensitive, so a caption written "Debit/Credit" finds neither
// this column nor its attributes (width 5).
inline const QString ColDebitCredit = QStringLiteral("DEBIT/CREDIT");
inline const QString ColBankID = QStringLiteral("Bank ID");
inline const QString ColBranchID = QStringLiteral("Branch ID");
inline const QString ColFileName = QStringLiteral("FileName");
inline const QString ColCleared = QStringLiteral("Cleared");
inline const QString ColAddress = QStringLiteral("Address");
inline const QString ColCategory = QStringLiteral("Category");
inline const QString ColTags = QStringLiteral("Tags");
inline const QString ColClass = QStringLiteral("Class");
inline const QString ColParentClass = QStringLiteral("Parent Class");
inline const QString ColTransType = QStringLiteral("TransType");
inline const QString ColReimburse = QStringLiteral("Reimburse");
inline const QString ColInvestmentAction = QStringLiteral("Investment Action");
inline const QString ColSecurityName = QStringLiteral("Security Name");
inline const QString ColPrice = QStringLiteral("Price");
inline const QString ColQuantityOfShares = QStringLiteral("Quantity of Shares");
inline const QString ColCommission = QStringLiteral("Commission");
inline const QString ColTransferred = QStringLiteral("Transferred");
// FI_ORG, FI_ID, Intu_BID, Transferred, Branch ID, FileName, Tags, TransType and Original
// Description have neither a column nor attributes, so GetParsedColumnAttributes leaves the record
// untouched for them.
inline const QString ColFIOrg = QStringLiteral("FI_ORG");
inline const QString ColFIID = QStringLiteral("FI_ID");
inline const QString ColIntuBID = QStringLiteral("Intu_BID");
// Registrable but without attributes, as are Parent Acc. Name, Entry No., Withdrawal, Deposit,
// Reference, Class and the split categories.
inline const QString ColInvItem = QStringLiteral("Inv.Item");
inline const QString ColTicker = QStringLiteral("Ticker");
inline const QString ColSecurityID = QStringLiteral("Security ID");
// Split 1 to Split 6 are amounts: right aligned, width 10.
inline const QString ColSplit1 = QStringLiteral("Split 1");
inline const QString ColSplit2 = QStringLiteral("Split 2");
inline const QString ColSplit3 = QStringLiteral("Split 3");
inline const QString ColSplit4 = QStringLiteral("Split 4");
inline const QString ColSplit5 = QStringLiteral("Split 5");
inline const QString ColSplit6 = QStringLiteral("Split 6");
inline const QString ColSplitCategory1 = QStringLiteral("Split Category 1");
inline const QString ColSplitCategory2 = QStringLiteral("Split Category 2");
inline const QString ColSplitCategory3 = QStringLiteral("Split Category 3");
inline const QString ColSplitCategory4 = QStringLiteral("Split Category 4");
inline const QString ColSplitCategory5 = QStringLiteral("Split Category 5");
inline const QString ColSplitCategory6 = QStringLiteral("Split Category 6");

// Second group: category fields, memorised payments and their amortisation.
inline const QString ColSplit = QStringLiteral("Split");
inline const QString ColSplitIn = QStringLiteral("Split In");
inline const QString ColSplitOut = QStringLiteral("Split Out");
// ColCatRow and ColMemRow equal each other but not "Row #", so neither finds a column or
// attributes.
inline const QString ColCatRow = QStringLiteral("Row");
// Equal to ColName: FindParsedColumn returns TParsedColumn::Name for it, and registering a
// category table's Name column overwrites the byte a transaction table's Name column set.
inline const QString ColCatName = QStringLiteral("Name");
inline const QString ColCatDescription = QStringLiteral("Description");
inline const QString ColCatType = QStringLiteral("Type");
inline const QString ColCatBudget = QStringLiteral("Budget");
inline const QString ColCatTax = QStringLiteral("Tax");
inline const QString ColCatTaxSchedule = QStringLiteral("Tax Schedule");
inline const QString ColMemRow = QStringLiteral("Row");
inline const QString ColMemDate = QStringLiteral("Date");
inline const QString ColMemSettleDate = QStringLiteral("Settle Date");
inline const QString ColMemTradeDate = QStringLiteral("Trade Date");
inline const QString ColMemType = QStringLiteral("Type");
// Same text as ColAmount, hence right aligned with width 7.
inline const QString ColMemAmount = QStringLiteral("Amount");
inline const QString ColMemSplit = QStringLiteral("Split");
inline const QString ColMemSplitIn = QStringLiteral("Split In");
inline const QString ColMemSplitOut = QStringLiteral("Split Out");
inline const QString ColMemClearedStatus = QStringLiteral("Cleared status");
inline const QString ColMemPayee = QStringLiteral("Payee");
inline const QString ColMemMemo = QStringLiteral("Memo");
inline const QString ColMemAddress = QStringLiteral("Address");
inline const QString ColMemCategoryOrTransfer = QStringLiteral("Category or Transfer/Class");
inline const QString ColMemSplitAmount = QStringLiteral("Dollar amount of split");
// The amortisation captions appear only in ParsedColumnCaptions, with no column and no attributes.
inline const QString ColAmortFirstPaymentDate = QStringLiteral("Amortization: First payment date");
inline const QString ColAmortTotalYears = QStringLiteral("Amortization: Total years for loan");
inline const QString ColAmortPaymentsMade = QStringLiteral("Amortization: Number of payments already made");
inline const QString ColAmortPeriodsPerYear = QStringLiteral("Amortization: Number of periods per year");
inline const QString ColAmortInterestRate = QStringLiteral("Amortization: Interest rate");
inline const QString ColAmortCurrentBalance = QStringLiteral("Amortization: Current loan balance");
inline const QString ColAmortOriginalAmount = QStringLiteral("Amortization: Original loan amount");

// All 101 captions, in declaration order.
const QStringList &ParsedColumnCaptions();

// The captions that can be registered as a column of a table. Each has one
// process-wide index byte: the column position a table gave it, or
// NoParsedColumn. A later registration overwrites an earlier one.
enum class TParsedColumn : quint8 {
    // Values run from 0 and must keep the order of the caption pointer array that
    // ParsedColumnCaption indexes and FindParsedColumn converts back into this type.
    RowNo,
    AccountType,
    AccountName,
    AccountNo,
    ParentAccName,
    ParentAccNo,
    Date,
    SettleDate,
    TradeDate,
    Initiated,
    Name,
    NameType,
    Memo,
    Description,
    EntryNo,
    IsAdjustment,
    Billable,
    Amount,
    Withdrawal,
    Deposit,
    Notes,
    Balance,
    Currency,
    DocNo,
    UniqueTransID,
    Reference,
    DebitCredit,
    BankID,
    Cleared,
    Address,
    Category,
    Class,
    ParentClass,
    Reimburse,
    InvestmentAction,
    SecurityName,
    Price,
    QuantityOfShares,
    Commission,
    InvItem,
    Ticker,
    SecurityID,
    Split1,
    Split2,
    Split3,
    Split4,
    Split5,
    Split6,
    SplitCategory1,
    SplitCategory2,
    SplitCategory3,
    SplitCategory4,
    SplitCategory5,
    SplitCategory6,
    // Not a column: its value, 54, is the number of values before it and sizes the caption and
    // index arrays.
    Count
};
constexpr int ParsedColumnCount = int(TParsedColumn::Count);
// Marks an unregistered column and caps what RegisterParsedColumn stores: positions 0 to 254 fit,
// while 255 would read as none.
constexpr quint8 NoParsedColumn = 255;

// NoParsedColumn when the column was never registered since static initialisation or the last
// Initialize.
quint8 ParsedColumnIndex(TParsedColumn column);
// Stores any byte without a check; writing NoParsedColumn unregisters the column.
void SetParsedColumnIndex(TParsedColumn column, quint8 position);
const QString &ParsedColumnCaption(TParsedColumn column);
// The column of a caption (its first occurrence, compared exactly); false
// when the caption has no index byte.
bool FindParsedColumn(const QString &caption, TParsedColumn &column);
// Appends the caption to a table's caption list and stores the position it
// got in the caption's index byte; returns that position. A byte cannot hold
// positions above 254, so a caption appended beyond them stays unregistered.
int RegisterParsedColumn(QStringList &captions, const QString &caption);

// Defaults are left aligned with width 0, and they are kept when the caption has no attributes.
struct TParsedColumnAttributes {
    bool RightAlign = false; // numbers: aligned to the trailing edge
    qint32 Width = 0;        // in units of 13 pixels
};

// Only packs the two values; no lookup is made.
TParsedColumnAttributes ParsedColumnAttributes(qint32 width, bool rightAlign);
// Overwrites the record with the caption's attributes (exact, case-sensitive
// match); a caption without attributes leaves the record as it was.
void GetParsedColumnAttributes(const QString &caption, TParsedColumnAttributes &attributes);

namespace ParsedTransactionColumnNamesUnit {
// Every index byte back to NoParsedColumn.
void Initialize();
// Does nothing; the index bytes keep their values.
void Finalize();
} // namespace ParsedTransactionColumnNamesUnit
