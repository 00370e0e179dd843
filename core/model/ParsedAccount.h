#pragma once

#include "core/model/ParsedTransactionList.h"
#include "platform/DateTime.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class TParsedTransaction;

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
    // Without `compact` the holes wait for the next reading of the list.
    bool Unlist(TParsedTransaction *T, bool compact = true);
    // RemoveTransaction, with Unlist's `compact`.
    void TakeOut(TParsedTransaction *T, bool compact);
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
// The list when it exists, else nullptr (never creates it).
QList<TParsedAccount *> *ParsedAccountsIfExists();

// The first existing account with that label, or a new one named by it so
// that the next request for the label finds it.
TParsedAccount *FindOrCreateAccountByLabel(const QString &label, const QString &fileName);

// The default label of an account with neither name, id nor type text.
extern const QString DefaultAccountLabel;
