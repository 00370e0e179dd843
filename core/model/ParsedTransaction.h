#pragma once

// The unit's model: a transaction with its account, category, securities and
// the callbacks a reader reports through.
#include "core/model/ImportCallbacks.h"
#include "core/model/ParsedAccount.h"
#include "core/model/ParsedCategory.h"
#include "core/model/Securities.h"
#include "platform/DateTime.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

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
    // The same, with the lookups of a pass over many transactions during
    // which the registry does not change (built over the existing registry).
    void PopulateSecurityByName(TSecurityNameLookup &names);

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
    // No reader fills it, so it is kept apart; the writable reference makes
    // room for it.
    const QString &RawTag() const;
    QString &RawTag();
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

    // Passes over many cold transactions fetch ahead: a transaction's first
    // line, and, once that has arrived, its investment details.
    void PrefetchHead() const { __builtin_prefetch(this); }
    void PrefetchDetails() const;
    // All its lines, and the blocks of the texts it holds (once its lines
    // have arrived), for a pass that reads or writes them.
    void PrefetchLines() const;
    void PrefetchTexts() const;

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
    void DetachFromLists(bool compact);
    // SwitchAccount, with the compaction of the list it leaves as TakeOut's.
    TParsedAccount *SwitchAccount(TParsedAccount *A, bool compact);
    friend void SwitchAccounts(const std::vector<std::unique_ptr<TParsedTransaction>> &list, size_t first,
                               size_t last, TParsedAccount *A);
    // Ending a long run of cold transactions: `ahead(k)` is the transaction k
    // endings on (nullptr: none); what their endings will touch is fetched
    // meanwhile, their own lines first and the texts they hold later.
    template <typename Ahead>
    static void PrefetchForEnd(Ahead ahead)
    {
        constexpr size_t TextsAhead = 4;
        if (const TParsedTransaction *T = ahead(2 * TextsAhead))
            T->PrefetchLines();
        if (const TParsedTransaction *T = ahead(TextsAhead))
            T->PrefetchTexts();
    }
    friend void DestroyTransactions(std::vector<std::unique_ptr<TParsedTransaction>> &list);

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
    // Destroyed as one of a run (DestroyTransactions).
    bool FEndingInRun : 1 = false;
};

// An owning list of transactions, as the main window keeps them.
using TOwnedTransactions = std::vector<std::unique_ptr<TParsedTransaction>>;

// Empties `list`, destroying its transactions from the first to the last with
// the outcome of deleting them one by one in that order; the accounts' lists
// close the holes they leave once, when next read, instead of as they empty.
void DestroyTransactions(TOwnedTransactions &list);

// SwitchAccount(A) for the transactions at positions `first` to `last` - 1 of
// `list`, in that order; the lists they leave close their holes once, when
// next read, instead of as they empty.
void SwitchAccounts(const TOwnedTransactions &list, size_t first, size_t last, TParsedAccount *A);

// The text equal to `text` that the setters of recurring texts (payee, memo,
// type, check number, category, ...) store and share, taken without making a
// string when an equal one is kept; valid until the next call.
const QString &RecurringText(QStringView text);

namespace ParsedTransactionUnit {
void Initialize();
void Finalize();
} // namespace ParsedTransactionUnit
