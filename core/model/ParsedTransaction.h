#pragma once

#include "platform/DateTime.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class TParsedTransaction;
class TParsedAccount;
class TParsedCategory;
class TSecurity;

// ---------------------------------------------------------------------------
// Import callbacks. An empty std::function is an absent callback.
// ---------------------------------------------------------------------------

// A finished top-level transaction; it already sits in its account's list and
// the receiver decides its lifetime.
using TImportItemCallback = std::function<void(TParsedTransaction *T)>;
// A finished QIF category; the receiver owns it.
using TImportCategoryItemCallback = std::function<void(TParsedCategory *C)>;
// A finished memorised payee, delivered as a transaction.
using TImportMemorizedItemCallback = std::function<void(TParsedTransaction *C)>;
// loadmode: 0 start, 1 step, 2 end. Returning false during the scan stops it.
using TLoadCallback = std::function<bool(int loadmode, int progress)>;
using TImportResetCallback = std::function<void()>;

// Account-type codes (one byte).
namespace AccountTypeCode {
constexpr quint8 None = 0;
constexpr quint8 Bank = 1;
constexpr quint8 CreditCard = 2;
constexpr quint8 Cash = 3;
constexpr quint8 Investment = 4;
constexpr quint8 OtherAsset = 5;     // QIF "Oth A"
constexpr quint8 OtherLiability = 6; // QIF "Oth L"
constexpr quint8 CreditLine = 7;
constexpr quint8 Savings = 8;
} // namespace AccountTypeCode

// ---------------------------------------------------------------------------
// TParsedTransactionList: an account's transactions, in the order added.
// Does not own its entries. Removal is O(1) (a hole that later compaction
// closes), so clearing a huge account in any order stays linear.
// Do not add or remove transactions while iterating with begin()/end();
// iterate a ToList() copy (or by index from the back) when you do.
// ---------------------------------------------------------------------------
class TParsedTransactionList
{
public:
    int Count() const { return int(FItems.size()) - FHoles; }
    bool IsEmpty() const { return Count() == 0; }
    // 0-based; nullptr when out of range.
    TParsedTransaction *Items(int index) const;
    TParsedTransaction *operator[](int index) const { return Items(index); }
    TParsedTransaction *First() const;
    TParsedTransaction *Last() const;
    // Position of the first occurrence, -1 when absent.
    int IndexOf(const TParsedTransaction *T) const;
    bool Contains(const TParsedTransaction *T) const;
    QList<TParsedTransaction *> ToList() const;

    class const_iterator
    {
    public:
        using value_type = TParsedTransaction *;
        using difference_type = std::ptrdiff_t;
        using reference = TParsedTransaction *;
        using pointer = void;
        using iterator_category = std::forward_iterator_tag;
        const_iterator() = default;
        TParsedTransaction *operator*() const { return *FPos; }
        const_iterator &operator++()
        {
            ++FPos;
            skip();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator r = *this;
            ++*this;
            return r;
        }
        bool operator==(const const_iterator &o) const { return FPos == o.FPos; }
        bool operator!=(const const_iterator &o) const { return FPos != o.FPos; }

    private:
        friend class TParsedTransactionList;
        using It = std::vector<TParsedTransaction *>::const_iterator;
        const_iterator(It pos, It end) : FPos(pos), FEnd(end) { skip(); }
        void skip()
        {
            while (FPos != FEnd && *FPos == nullptr)
                ++FPos;
        }
        It FPos{};
        It FEnd{};
    };
    // Closes the holes first, so Items() during the loop never moves entries.
    const_iterator begin() const
    {
        if (FHoles > 0)
            Compact();
        return const_iterator(FItems.cbegin(), FItems.cend());
    }
    const_iterator end() const { return const_iterator(FItems.cend(), FItems.cend()); }

private:
    friend class TParsedAccount;
    void Compact() const;

    // nullptr marks a hole left by a removal.
    mutable std::vector<TParsedTransaction *> FItems;
    mutable int FHoles = 0;
    // Every position before this one is a hole (valid until the next compaction).
    mutable size_t FFront = 0;
    TParsedAccount *FOwner = nullptr;
};

// ---------------------------------------------------------------------------
// TParsedTransaction: one imported transaction, or one split part of one.
// Created with new, destroyed with delete (or DestroyButKeepAccount). Whoever
// receives it from an import owns it; destroying it takes it out of its
// account's list. An account destroys the transactions still listed in it.
// ---------------------------------------------------------------------------
class TParsedTransaction
{
public:
    TParsedTransaction();
    // Appends the new transaction to anAccount's list (when not null).
    explicit TParsedTransaction(TParsedAccount *anAccount);
    // Joins (or creates) the account of that label; the result is touched.
    TParsedTransaction(const QString &anAccountLabel, const QString &AFileName);
    virtual ~TParsedTransaction();
    TParsedTransaction(const TParsedTransaction &) = delete;
    TParsedTransaction &operator=(const TParsedTransaction &) = delete;

    // Detaches from the account without taking the transaction out of the
    // account's list, then destroys it (delete this). Take it out first.
    void DestroyButKeepAccount();

    // --- account membership
    TParsedAccount *AssignAccount(const QString &anAccountLabel, const QString &AFileName);
    TParsedAccount *SwitchAccount(TParsedAccount *A);

    // --- split parts (the list does not own its parts)
    QList<TParsedTransaction *> &Split() { return FSplit; }
    int AddSplitTransaction(TParsedTransaction *T);
    double GetSplitAmounts(int part);
    QString GetSplitCategory(int part);

    // --- flags and balance
    void SetTouched() { FTouched = true; }
    void SetNotTouched() { FTouched = false; }
    bool isTouched() const { return FTouched; }
    bool HasCategory() const { return FHasCategory; }
    bool HasMemo() const { return FHasMemo; }
    bool HasAmount() const { return FHasAmount; }
    bool HasCategoryOrMemo() const { return FHasCategory || FHasMemo; }
    void SetBalance(double value);
    double Balance() const { return FBalance; }

    // --- securities registry
    void RegisterSecurityByName();
    void PopulateSecurityById();
    void PopulateSecurityByName();

    // --- text heuristics (defined in TransactionTextHeuristics.cpp)
    void EnhanceMemo();
    int NeedReverse();

    // --- stored properties (every setter marks the transaction touched,
    //     except SetRawInvestmentAction)
    int Row() const { return FRow; }
    void SetRow(int value);
    int Id() const;
    void SetId(int value);
    const QString &RawDate() const { return FRawDate; }
    void SetRawDate(const QString &value);
    TDate Date() const { return FDate; }
    void SetDate(TDate value);
    TDate SettleDate() const { return FSettleDate; }
    void SetSettleDate(TDate value);
    TDate TradeDate() const { return FTradeDate; }
    void SetTradeDate(TDate value);
    TDate InitiatedDate() const { return FInitiatedDate; }
    void SetInitiatedDate(TDate value);
    int TransactionType() const;
    void SetTransactionType(int value);
    double AmountIn() const { return FAmountIn; }
    void SetAmountIn(double value);
    double AmountOut() const { return FAmountOut; }
    void SetAmountOut(double value);
    double Amount() const { return FAmountIn - FAmountOut; }
    void SetAmount(double value);
    int Category() const;
    void SetCategory(int value);
    const QString &RawCategory() const { return FRawCategory; }
    void SetRawCategory(const QString &value);
    const QString &RawClass() const;
    void SetRawClass(const QString &value);
    const QString &ParentClass() const;
    void SetParentClass(const QString &value);
    const QString &IIFType() const;
    void SetIIFType(const QString &value);
    // Always the text the RawCategory setter stored last.
    const QString &RawJustCategory() const { return FRawCategory; }
    // No setter: written directly, without marking the transaction touched.
    const QString &RawTag() const { return FRawTag; }
    QString &RawTag() { return FRawTag; }
    QString ClassTag() const;
    QString Notes() const;
    const QString &InvItem() const;
    void SetInvItem(const QString &value);
    QString Description() const;
    QString DescriptionOriginal() const;
    QString NotesWithoutCategory() const;
    const QString &Payee() const { return FPayee; }
    void SetPayee(const QString &value);
    const QString &MappedPayee() const { return FMappedPayee; }
    void SetMappedPayee(const QString &value);
    const QString &NameType() const;
    void SetNameType(const QString &value);
    const QString &Memo() const { return FMemo; }
    void SetMemo(const QString &value);
    const QString &Reference() const { return FReference; }
    void SetReference(const QString &value);
    const QString &Reference2() const;
    void SetReference2(const QString &value);
    int AlreadyAdded() const;
    void SetAlreadyAdded(int value);
    QString FileName() const;
    const QString &CheckNum() const { return FCheckNum; }
    void SetCheckNum(const QString &value);
    const QString &TransType() const { return FTransType; }
    void SetTransType(const QString &value);
    const QString &OptionSellType() const;
    void SetOptionSellType(const QString &value);
    const QString &OptionBuyType() const;
    void SetOptionBuyType(const QString &value);

    // --- account-level values (empty / 0 without an account)
    QString AccountName() const;
    QString AccountID() const; // the account's combined id (GetAccountID)
    QString BankID() const;
    QString BranchID() const;
    QString AccountRawType() const;
    quint8 AccountType() const;
    QString Currency() const;
    QString IntuBID() const;
    QString FinancialOrganization() const;
    QString FinancialOrganizationID() const;
    double AccountBalance() const;
    TParsedAccount *Account() const { return FAccount; }
    TParsedAccount *GetAccount() const { return FAccount; }
    // Of the account's parent account; empty without one.
    QString ParentAccountType() const;
    QString ParentAccountName() const;
    QString ParentAccountID() const;

    const QString &Entry() const;
    void SetEntry(const QString &value);
    bool IsAdjustment() const { return FIsAdjustment; }
    void SetIsAdjustment(bool value);
    bool Billable() const { return FBillable; }
    void SetBillable(bool value);
    const QString &Address() const;
    void SetAddress(const QString &value);
    const QString &Cleared() const { return FCleared; }
    void SetCleared(const QString &value);
    const QString &Reimbursed() const;
    void SetReimbursed(const QString &value);
    const QString &InvestmentAction() const;
    void SetInvestmentAction(const QString &value);
    const QString &RawInvestmentAction() const;
    void SetRawInvestmentAction(const QString &value); // does not mark touched
    const QString &SecurityName() const;
    void SetSecurityName(const QString &value);
    const QString &SecurityID() const;
    void SetSecurityID(const QString &value);
    const QString &Ticker() const;
    void SetTicker(const QString &value);
    const QString &SecurityType() const;
    void SetSecurityType(const QString &value);
    double Price() const;
    void SetPrice(double value);
    double Quantity() const;
    void SetQuantity(double value);
    double Commission() const;
    void SetCommission(double value);
    double AmountTransferred() const;
    void SetAmountTransferred(double value);
    bool SplitPart() const { return FSplitPart; }
    void SetSplitPart(bool value);
    bool SplitParent() const { return FSplitParent; }
    void SetSplitParent(bool value);
    double SplitAmount() const;
    void SetSplitAmount(double value);
    double Fees() const;
    void SetFees(double value);
    double Markup() const;
    void SetMarkup(double value);

private:
    friend class TParsedAccount;
    friend class TParsedTransactionList;
    struct TRareFields;
    struct TSeldomFields;
    TRareFields &Rare();
    // Copies the name and ticker of `security` (nullptr: nothing).
    void PopulateFromSecurity(const TSecurity *security);
    TSeldomFields &Seldom();
    const TSeldomFields *SeldomIfExists() const;
    void DetachFromLists();

    // Values that most statements never fill live apart, created on the first
    // write of a non-empty value: the trade details of investment records in
    // one block, and within it the values hardly any reader fills.
    std::unique_ptr<TRareFields> FRare;
    QList<TParsedTransaction *> FSplit; // does not own its parts

    TParsedAccount *FAccount = nullptr; // not owned
    // Where this transaction sits in an account's list (kept by the account).
    TParsedAccount *FListAccount = nullptr;
    int FListIndex = -1;

    int FRow = 0;

    TDate FDate = 0;
    TDate FSettleDate = 0;
    TDate FTradeDate = 0;
    TDate FInitiatedDate = 0;
    double FAmountIn = 0;
    double FAmountOut = 0;
    double FBalance = 0;
    double FSplitAmount = 0;

    QString FRawDate;
    QString FRawCategory;
    QString FRawTag;
    QString FMemo;
    QString FPayee;
    QString FMappedPayee;
    QString FReference;
    QString FCheckNum;
    QString FTransType;
    QString FCleared;

    // One bit each: every transaction carries them.
    bool FTouched : 1 = false;
    bool FSplitPart : 1 = false;
    bool FSplitParent : 1 = false;
    bool FIsAdjustment : 1 = false;
    bool FBillable : 1 = false;
    bool FHasCategory : 1 = false;
    bool FHasMemo : 1 = false;
    bool FHasAmount : 1 = false;
    // Listed in a second account's list too (AddTransaction without removal).
    bool FMultiListed : 1 = false;
};

// ---------------------------------------------------------------------------
// TParsedAccount: one account of an imported statement. Created with new; it
// joins ParsedAccounts and leaves it when deleted. Deleting it destroys the
// transactions still in its list. The unit's end destroys all that remain.
// ---------------------------------------------------------------------------
class TParsedAccount
{
public:
    // Called with the account when it is destroyed.
    using TNotifyEvent = std::function<void(TParsedAccount *Sender)>;

    explicit TParsedAccount(const QString &AFileName);
    virtual ~TParsedAccount();
    TParsedAccount(const TParsedAccount &) = delete;
    TParsedAccount &operator=(const TParsedAccount &) = delete;

    // --- properties
    const QString &AccountID() const { return FAccountID; }
    void SetAccountID(const QString &value) { FAccountID = value; }
    const QString &SubAccountID() const { return FSubAccountID; }
    void SetSubAccountID(const QString &value) { FSubAccountID = value; }
    const QString &BankID() const { return FBankID; }
    void SetBankID(const QString &value) { FBankID = value; }
    const QString &BranchID() const { return FBranchID; }
    void SetBranchID(const QString &value) { FBranchID = value; }
    const QString &AccountName() const { return FAccountName; }
    void SetAccountName(const QString &value) { FAccountName = value; }
    const QString &AccountRawType() const { return FAccountRawType; }
    void SetAccountRawType(const QString &value) { FAccountRawType = value; }
    quint8 AccountType() const { return FAccountType; }
    void SetAccountType(quint8 value) { FAccountType = value; }
    const QString &Currency() const { return FCurrency; }
    void SetCurrency(const QString &value) { FCurrency = value; }
    const QString &RawBalance() const { return FRawBalance; }
    void SetRawBalance(const QString &value) { FRawBalance = value; }
    double Balance() const { return FBalance; }
    void SetBalance(double value) { FBalance = value; }
    const TParsedTransactionList &Transactions() const { return FTransactions; }
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &value) { FFileName = value; }
    const QString &IntuBID() const { return FIntuBID; }
    void SetIntuBID(const QString &value) { FIntuBID = value; }
    const QString &FinancialOrganization() const { return FFinancialOrganization; }
    void SetFinancialOrganization(const QString &value) { FFinancialOrganization = value; }
    const QString &FinancialOrganizationID() const { return FFinancialOrganizationID; }
    void SetFinancialOrganizationID(const QString &value) { FFinancialOrganizationID = value; }
    TDate MinDate() const
    {
        SettleDateRange();
        return FMinDate;
    }
    TDate MaxDate() const
    {
        SettleDateRange();
        return FMaxDate;
    }
    const QString &TargetAccountRawType() const { return FTargetAccountRawType; }
    void SetTargetAccountRawType(const QString &value) { FTargetAccountRawType = value; }
    const QString &TargetAccountID() const { return FTargetAccountID; }
    void SetTargetAccountID(const QString &value) { FTargetAccountID = value; }
    const QString &TargetAccountName() const { return FTargetAccountName; }
    void SetTargetAccountName(const QString &value) { FTargetAccountName = value; }
    const QString &ListID() const { return FListID; }
    TParsedAccount *ParentAccount() const { return FParentAccount; }

    // --- transactions
    void AddTransaction(TParsedTransaction *T);
    void RemoveTransaction(TParsedTransaction *T);
    void UpdateMinMaxDateForTransaction(TParsedTransaction *T);
    void RefreshMinMaxDate();
    bool HasTransactions() const { return !FTransactions.IsEmpty(); }

    // --- labels, ids, types
    QString AccountLabel() const;
    static QString GetAccountLabel(const QString &AName, const QString &AId, const QString &ARawType);
    QString GetAccountID() const;
    QString FinalAccountType() const;
    static quint8 GetAccountType(const QString &s);
    QString QBJAccountName() const;

    void ApplyBalance(bool FromBeginning, bool Backwards);
    void PopulateSecurities();
    TParsedAccount *AssignParentAccount(const QString &anAccountLabel, const QString &AFileName);
    void AddViewNotify(const TNotifyEvent &NotifyProc);

private:
    friend class TParsedTransaction;
    friend class TParsedTransactionList;
    void Append(TParsedTransaction *T);
    // Takes the entry out of the list; false when T is not listed here.
    bool Unlist(TParsedTransaction *T);
    TParsedTransaction *TakeLast();
    void DateChanged(TDate oldDate);
    void FoldDate(TDate d) const;
    void SettleDateRange() const
    {
        if (FRangePending)
            FoldListedDates();
    }
    void FoldListedDates() const;

    // While FRangePending is set, the range is these values widened by the
    // dates of every listed transaction; it is worked out when it is read.
    mutable TDate FMinDate = 0;
    mutable TDate FMaxDate = 0;
    QString FAccountName;
    QString FBankID;
    QString FBranchID;
    QString FAccountID;
    QString FSubAccountID;
    QString FAccountRawType;
    quint8 FAccountType = 0;
    QString FCurrency;
    QString FRawBalance;
    double FBalance = 0;
    TParsedTransactionList FTransactions;
    QString FFileName;
    QString FIntuBID;
    QString FFinancialOrganization;
    QString FFinancialOrganizationID;
    QString FTargetAccountName;
    QString FTargetAccountID;
    QString FTargetAccountRawType;
    std::vector<TNotifyEvent> FNotifiers;
    QString FListID;
    TParsedAccount *FParentAccount = nullptr; // not owned
    // Some account has named this one its parent (so its end must clear that).
    bool FIsParent = false;
    // A removal left the range to be worked out over the remaining entries.
    // Only set while every entry is indexed here, so that each date change of
    // a listed transaction reaches this account.
    mutable bool FRangePending = false;

    // Entries listed here whose position is kept by another account's list.
    int FUnindexed = 0;
    // The destructor is taking out and destroying the listed transactions.
    bool FEnding = false;
    // Transactions that still name this account after RemoveTransaction.
    QSet<TParsedTransaction *> FDropped;
};

// The process-wide list of existing accounts, in creation order; it does not
// own them.
QList<TParsedAccount *> &ParsedAccounts();

// The default label of an account with neither name, id nor type text.
extern const QString DefaultAccountLabel;

// ---------------------------------------------------------------------------
// TParsedCategory: one QIF category.
// ---------------------------------------------------------------------------
class TParsedCategory
{
public:
    TParsedCategory();

    int Row() const { return FRow; }
    void SetRow(int value) { FRow = value; }
    const QString &Name() const { return FName; }
    void SetName(const QString &value) { FName = value; }
    const QString &Description() const { return FDescription; }
    void SetDescription(const QString &value) { FDescription = value; }
    const QString &CategoryType() const { return FCategoryType; }
    void SetCategoryType(const QString &value) { FCategoryType = value; }
    double Budget() const { return FBudget; }
    void SetBudget(double value) { FBudget = value; }
    bool Tax() const { return FTax; }
    void SetTax(bool value) { FTax = value; }
    const QString &TaxSchedule() const { return FTaxSchedue; }
    void SetTaxSchedule(const QString &value) { FTaxSchedue = value; }

private:
    QString FName;
    QString FDescription;
    QString FCategoryType;
    bool FTax = false;
    double FBudget = 0;
    QString FTaxSchedule;
    QString FTaxSchedue;
    int FRow = 0;
};

// ---------------------------------------------------------------------------
// Securities registry.
// ---------------------------------------------------------------------------
class TSecurity
{
public:
    QString ID;
    QString TypeID;
    QString Name;
    QString Ticker;
};

// Keys with their securities, in registration order. Owns the securities.
// Key lookup ignores case.
class TSecurityList
{
public:
    TSecurityList() = default;
    ~TSecurityList();
    TSecurityList(const TSecurityList &) = delete;
    TSecurityList &operator=(const TSecurityList &) = delete;

    int Count() const { return int(FKeys.size()); }
    const QString &Strings(int index) const { return FKeys.at(index); }
    TSecurity *Objects(int index) const { return FObjects.at(index); }
    // First entry with that key (case ignored); -1 when absent.
    int IndexOf(const QString &key) const;
    // Appends an entry, taking ownership of sec; returns its position.
    int AddObject(const QString &key, TSecurity *sec);

private:
    QList<QString> FKeys;
    QList<TSecurity *> FObjects;
    QHash<QString, int> FIndex; // case-folded key -> first position
};

// The registry, created on the first call.
TSecurityList &Securities();
// The registry when it exists, else nullptr (never creates it).
TSecurityList *SecuritiesIfExists();

// Id form.
void RegisterSecurityLookup(const QString &AId, const QString &AIdType, const QString &AName, const QString &ATicker);
// Name form.
void RegisterSecurityLookup(const QString &AName, const QString &ATicker, const QString &ASecurityType);

namespace ParsedTransactionUnit {
void initialize();
void finalize();
} // namespace ParsedTransactionUnit
