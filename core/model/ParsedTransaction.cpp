#include "core/model/ParsedTransaction.h"

#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

// ---------------------------------------------------------------------------
// Unit state
// ---------------------------------------------------------------------------

const QString DefaultAccountLabel = QStringLiteral("Default");

namespace {

QList<TParsedAccount *> *gParsedAccounts = nullptr;
TSecurityList *gSecurities = nullptr;

const QString &emptyText()
{
    static const QString empty;
    return empty;
}

bool isPositiveZero(double v)
{
    return v == 0 && !std::signbit(v);
}

// Dates that count for an account's range: 0 is "no date"; NaN never compares.
bool isRangeDate(TDate d)
{
    return d != 0 && !std::isnan(d);
}

QString nameKey(const QString &name)
{
    return rtl::Trim(rtl::UpperCase(name));
}

// Statements repeat the same short texts from record to record (types,
// dates, categories, payees). A table of recently stored texts lets a record
// share an equal text's storage instead of keeping a block of its own; a
// text that does not recur only takes its slot.
class TRecurringTexts
{
public:
    const QString &Shared(const QString &text)
    {
        if (text.isEmpty())
            return text;
        QString &kept = FKept[qHash(text) % FKept.size()];
        if (kept != text)
            kept = text;
        return kept;
    }
    void Clear() { FKept.fill(QString()); }

private:
    std::array<QString, 1024> FKept;
};

TRecurringTexts gRecurringTexts;

const QString &recurring(const QString &text)
{
    return gRecurringTexts.Shared(text);
}

} // namespace

QList<TParsedAccount *> &ParsedAccounts()
{
    if (!gParsedAccounts)
        gParsedAccounts = new QList<TParsedAccount *>();
    return *gParsedAccounts;
}

TSecurityList &Securities()
{
    if (!gSecurities)
        gSecurities = new TSecurityList();
    return *gSecurities;
}

TSecurityList *SecuritiesIfExists()
{
    return gSecurities;
}

namespace ParsedTransactionUnit {

void initialize()
{
    ParsedAccounts();
}

void finalize()
{
    gRecurringTexts.Clear();
    delete gSecurities;
    gSecurities = nullptr;
    if (gParsedAccounts) {
        // Last created first; each one takes its remaining transactions with it
        // and, once they have ended, leaves the list itself.
        while (!gParsedAccounts->isEmpty()) {
            TParsedAccount *account = gParsedAccounts->last();
            delete account;
            if (!gParsedAccounts->isEmpty() && gParsedAccounts->last() == account)
                gParsedAccounts->removeLast();
        }
        delete gParsedAccounts;
        gParsedAccounts = nullptr;
    }
}

} // namespace ParsedTransactionUnit

// ---------------------------------------------------------------------------
// TParsedTransactionList
// ---------------------------------------------------------------------------

TParsedTransaction *TParsedTransactionList::Items(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    if (FHoles > 0)
        Compact();
    return FItems[size_t(index)];
}

TParsedTransaction *TParsedTransactionList::First() const
{
    if (Count() == 0)
        return nullptr;
    // Holes are only added until the next compaction, so the leading run of
    // holes only grows: remember how far it reaches.
    while (FFront < FItems.size() && FItems[FFront] == nullptr)
        ++FFront;
    return FFront < FItems.size() ? FItems[FFront] : nullptr;
}

TParsedTransaction *TParsedTransactionList::Last() const
{
    // Trailing holes are always trimmed.
    return FItems.empty() ? nullptr : FItems.back();
}

bool TParsedTransactionList::Contains(const TParsedTransaction *T) const
{
    // Its own entries know their place; no need to close holes to answer.
    if (T && FOwner && T->FListAccount == FOwner)
        return true;
    return IndexOf(T) >= 0;
}

int TParsedTransactionList::IndexOf(const TParsedTransaction *T) const
{
    if (!T || !FOwner)
        return -1;
    if (T->FListAccount == FOwner) {
        if (FHoles > 0)
            Compact();
        return T->FListIndex;
    }
    if (FOwner->FUnindexed > 0) {
        int pos = 0;
        for (TParsedTransaction *item : FItems) {
            if (!item)
                continue;
            if (item == T)
                return pos;
            ++pos;
        }
    }
    return -1;
}

QList<TParsedTransaction *> TParsedTransactionList::ToList() const
{
    QList<TParsedTransaction *> result;
    result.reserve(Count());
    for (TParsedTransaction *T : *this)
        result.append(T);
    return result;
}

void TParsedTransactionList::Compact() const
{
    size_t w = 0;
    for (size_t r = 0; r < FItems.size(); ++r) {
        TParsedTransaction *T = FItems[r];
        if (!T)
            continue;
        FItems[w] = T;
        if (T->FListAccount == FOwner)
            T->FListIndex = int(w);
        ++w;
    }
    FItems.resize(w);
    FHoles = 0;
    FFront = 0;
}

// ---------------------------------------------------------------------------
// TParsedTransaction
// ---------------------------------------------------------------------------

// Values hardly any statement fills.
struct TParsedTransaction::TSeldomFields {
    QString RawClass;
    QString ParentClass;
    QString IIFType;
    QString InvItem;
    QString NameType;
    QString Reference2;
    QString Entry;
    QString Address;
    QString Reimbursed;
    int Id = 0;
    int TransactionType = 0;
    int Category = 0;
    int AlreadyAdded = 0;
};

// The trade details of investment records.
struct TParsedTransaction::TRareFields {
    QString InvestmentAction;
    QString RawInvestmentAction;
    QString SecurityName;
    QString SecurityID;
    QString Ticker;
    QString SecurityType;
    QString OptionSellType;
    QString OptionBuyType;
    double Price = 0;
    double Quantity = 0;
    double Commission = 0;
    double AmountTransferred = 0;
    double Fees = 0;
    double Markup = 0;
    std::unique_ptr<TSeldomFields> Seldom;
};

TParsedTransaction::TRareFields &TParsedTransaction::Rare()
{
    if (!FRare)
        FRare = std::make_unique<TRareFields>();
    return *FRare;
}

TParsedTransaction::TSeldomFields &TParsedTransaction::Seldom()
{
    TRareFields &rare = Rare();
    if (!rare.Seldom)
        rare.Seldom = std::make_unique<TSeldomFields>();
    return *rare.Seldom;
}

const TParsedTransaction::TSeldomFields *TParsedTransaction::SeldomIfExists() const
{
    return FRare ? FRare->Seldom.get() : nullptr;
}

TParsedTransaction::TParsedTransaction() = default;

TParsedTransaction::TParsedTransaction(TParsedAccount *anAccount)
{
    FAccount = anAccount;
    if (anAccount)
        anAccount->AddTransaction(this);
}

TParsedTransaction::TParsedTransaction(const QString &anAccountLabel, const QString &AFileName)
{
    AssignAccount(anAccountLabel, AFileName);
}

TParsedTransaction::~TParsedTransaction()
{
    // The split parts are not owned: they stay in their account.
    if (FAccount) {
        // Cleared first, so the account does not note this one as still naming it.
        TParsedAccount *account = std::exchange(FAccount, nullptr);
        account->RemoveTransaction(this);
        if (!account->FDropped.isEmpty())
            account->FDropped.remove(this);
    }
    DetachFromLists();
}

void TParsedTransaction::DetachFromLists()
{
    // Whatever list still holds this transaction must not keep a dangling entry.
    if (FListAccount)
        FListAccount->Unlist(this);
    if (FMultiListed && gParsedAccounts) {
        for (TParsedAccount *account : *gParsedAccounts)
            if (account && account->FUnindexed > 0)
                account->Unlist(this);
    }
}

void TParsedTransaction::DestroyButKeepAccount()
{
    if (FAccount)
        FAccount->FDropped.remove(this);
    FAccount = nullptr;
    delete this;
}

namespace {
// The first existing account with that label, or a new one named by it so
// that the next request for the label finds it.
TParsedAccount *FindOrCreateAccountByLabel(const QString &label, const QString &fileName)
{
    for (TParsedAccount *account : ParsedAccounts()) {
        if (account && account->AccountLabel() == label)
            return account;
    }
    auto *created = new TParsedAccount(fileName);
    created->SetAccountName(label);
    return created;
}
} // namespace

TParsedAccount *TParsedTransaction::AssignAccount(const QString &anAccountLabel, const QString &AFileName)
{
    TParsedAccount *A = FindOrCreateAccountByLabel(anAccountLabel, AFileName);
    if (A != FAccount) {
        if (FAccount)
            FAccount->RemoveTransaction(this);
        A->AddTransaction(this);
    }
    FTouched = true;
    return A;
}

TParsedAccount *TParsedTransaction::SwitchAccount(TParsedAccount *A)
{
    if (!A)
        return nullptr;
    if (A != FAccount) {
        if (FAccount)
            FAccount->RemoveTransaction(this);
        A->AddTransaction(this);
    }
    FTouched = true;
    return A;
}

int TParsedTransaction::AddSplitTransaction(TParsedTransaction *T)
{
    if (!T)
        return -1;
    SetSplitParent(true);
    T->SetSplitPart(true);
    FSplit.append(T);
    return int(FSplit.size()) - 1;
}

double TParsedTransaction::GetSplitAmounts(int part)
{
    const QList<TParsedTransaction *> &parts = FSplit;
    if (part < 0 || part >= parts.size() || !parts[part])
        return 0;
    return parts[part]->SplitAmount();
}

QString TParsedTransaction::GetSplitCategory(int part)
{
    const QList<TParsedTransaction *> &parts = FSplit;
    if (part < 0 || part >= parts.size() || !parts[part])
        return QString();
    return parts[part]->RawCategory();
}

void TParsedTransaction::SetBalance(double value)
{
    FBalance = value;
    FTouched = true;
}

// --- stored properties

#define PT_PLAIN_SETTER(Name, Type)                      \
    void TParsedTransaction::Set##Name(Type value)       \
    {                                                    \
        F##Name = value;                                 \
        FTouched = true;                                 \
    }

PT_PLAIN_SETTER(Row, int)
PT_PLAIN_SETTER(SettleDate, TDate)
PT_PLAIN_SETTER(TradeDate, TDate)
PT_PLAIN_SETTER(InitiatedDate, TDate)
PT_PLAIN_SETTER(Reference, const QString &) // an id of its own in most records
PT_PLAIN_SETTER(IsAdjustment, bool)
PT_PLAIN_SETTER(Billable, bool)
PT_PLAIN_SETTER(SplitPart, bool)
PT_PLAIN_SETTER(SplitParent, bool)
PT_PLAIN_SETTER(SplitAmount, double)

#undef PT_PLAIN_SETTER

// Texts that often recur from record to record.
#define PT_RECURRING_SETTER(Name)                                        \
    void TParsedTransaction::Set##Name(const QString &value)             \
    {                                                                    \
        F##Name = recurring(value);                                      \
        FTouched = true;                                                 \
    }

PT_RECURRING_SETTER(RawDate)
PT_RECURRING_SETTER(MappedPayee)
PT_RECURRING_SETTER(CheckNum)
PT_RECURRING_SETTER(TransType)
PT_RECURRING_SETTER(Cleared)

#undef PT_RECURRING_SETTER

// Rarely filled values: absent equals empty / 0, so an empty write needs no storage.
#define PT_RARE_TEXT(Name)                                               \
    const QString &TParsedTransaction::Name() const                      \
    {                                                                    \
        return FRare ? FRare->Name : emptyText();                        \
    }                                                                    \
    void TParsedTransaction::Set##Name(const QString &value)             \
    {                                                                    \
        if (FRare || !value.isEmpty())                                   \
            Rare().Name = recurring(value);                              \
        FTouched = true;                                                 \
    }

PT_RARE_TEXT(OptionSellType)
PT_RARE_TEXT(OptionBuyType)
PT_RARE_TEXT(InvestmentAction)
PT_RARE_TEXT(SecurityName)
PT_RARE_TEXT(SecurityID)
PT_RARE_TEXT(Ticker)
PT_RARE_TEXT(SecurityType)

#undef PT_RARE_TEXT

#define PT_SELDOM_TEXT(Name)                                             \
    const QString &TParsedTransaction::Name() const                      \
    {                                                                    \
        const TSeldomFields *seldom = SeldomIfExists();                  \
        return seldom ? seldom->Name : emptyText();                      \
    }                                                                    \
    void TParsedTransaction::Set##Name(const QString &value)             \
    {                                                                    \
        if (SeldomIfExists() || !value.isEmpty())                        \
            Seldom().Name = value;                                       \
        FTouched = true;                                                 \
    }

PT_SELDOM_TEXT(RawClass)
PT_SELDOM_TEXT(ParentClass)
PT_SELDOM_TEXT(IIFType)
PT_SELDOM_TEXT(InvItem)
PT_SELDOM_TEXT(NameType)
PT_SELDOM_TEXT(Reference2)
PT_SELDOM_TEXT(Entry)
PT_SELDOM_TEXT(Address)
PT_SELDOM_TEXT(Reimbursed)

#undef PT_SELDOM_TEXT

#define PT_SELDOM_NUMBER(Name)                                           \
    int TParsedTransaction::Name() const                                 \
    {                                                                    \
        const TSeldomFields *seldom = SeldomIfExists();                  \
        return seldom ? seldom->Name : 0;                                \
    }                                                                    \
    void TParsedTransaction::Set##Name(int value)                        \
    {                                                                    \
        if (SeldomIfExists() || value != 0)                              \
            Seldom().Name = value;                                       \
        FTouched = true;                                                 \
    }

PT_SELDOM_NUMBER(Id)
PT_SELDOM_NUMBER(TransactionType)
PT_SELDOM_NUMBER(Category)
PT_SELDOM_NUMBER(AlreadyAdded)

#undef PT_SELDOM_NUMBER

#define PT_RARE_NUMBER(Name, Getter)                                     \
    double TParsedTransaction::Getter() const                            \
    {                                                                    \
        return FRare ? FRare->Name : 0.0;                                \
    }                                                                    \
    void TParsedTransaction::Set##Name(double value)                     \
    {                                                                    \
        if (FRare || !isPositiveZero(value))                             \
            Rare().Name = value;                                         \
        FTouched = true;                                                 \
    }

PT_RARE_NUMBER(Quantity, Quantity)
PT_RARE_NUMBER(Commission, Commission)
PT_RARE_NUMBER(AmountTransferred, AmountTransferred)
PT_RARE_NUMBER(Fees, Fees)
PT_RARE_NUMBER(Markup, Markup)

#undef PT_RARE_NUMBER

const QString &TParsedTransaction::RawInvestmentAction() const
{
    return FRare ? FRare->RawInvestmentAction : emptyText();
}

void TParsedTransaction::SetRawInvestmentAction(const QString &value)
{
    // Kept for reference only: writing it does not count as filling the record.
    if (FRare || !value.isEmpty())
        Rare().RawInvestmentAction = recurring(value);
}

void TParsedTransaction::SetDate(TDate value)
{
    const TDate old = FDate;
    FDate = value;
    FTouched = true;
    if (FListAccount)
        FListAccount->DateChanged(old);
    if (FInitiatedDate == 0)
        FInitiatedDate = value;
    if (FAccount)
        FAccount->UpdateMinMaxDateForTransaction(this);
}

void TParsedTransaction::SetAmountIn(double value)
{
    FAmountIn = value;
    FHasAmount = true;
    FTouched = true;
}

void TParsedTransaction::SetAmountOut(double value)
{
    FAmountOut = value;
    FHasAmount = true;
    FTouched = true;
}

void TParsedTransaction::SetAmount(double value)
{
    if (value > 0) {
        FAmountIn = value;
        FAmountOut = 0;
    } else {
        // Zero lands on the withdrawal side as a negative zero.
        FAmountIn = 0;
        FAmountOut = -value;
    }
    FHasAmount = true;
    FTouched = true;
}

void TParsedTransaction::SetRawCategory(const QString &value)
{
    FRawCategory = recurring(value);
    FHasCategory = true;
    FTouched = true;
}

void TParsedTransaction::SetPayee(const QString &value)
{
    FPayee = recurring(value);
    FMappedPayee = FPayee;
    FTouched = true;
}

void TParsedTransaction::SetMemo(const QString &value)
{
    FMemo = recurring(value);
    FHasMemo = true;
    FTouched = true;
}

void TParsedTransaction::SetPrice(double value)
{
    if (FRare || !isPositiveZero(value))
        Rare().Price = value;
    FTouched = true;
}

double TParsedTransaction::Price() const
{
    const double stored = FRare ? FRare->Price : 0.0;
    const double quantity = Quantity();
    const double amount = Amount();
    if (stored == 0 && quantity != 0 && amount != 0) {
        const double perShare = (std::fabs(amount) - std::fabs(Commission())) / std::fabs(quantity);
        // Four decimals, an exact half to the even neighbour.
        return std::nearbyint(perShare * 10000) / 10000;
    }
    return stored;
}

double TParsedTransaction::SplitAmount() const
{
    if (FSplitParent)
        return 0;
    if (FSplitPart)
        return FSplitAmount;
    return Amount();
}

// --- computed texts

QString TParsedTransaction::ClassTag() const
{
    const QString &rawClass = RawClass();
    return rawClass.isEmpty() ? FRawTag : rawClass;
}

QString TParsedTransaction::Notes() const
{
    return rtl::Trim(FMemo + QLatin1Char(' ') + Reference2());
}

QString TParsedTransaction::Description() const
{
    return FPayee.isEmpty() ? FMemo : FPayee;
}

QString TParsedTransaction::DescriptionOriginal() const
{
    return Description();
}

QString TParsedTransaction::NotesWithoutCategory() const
{
    if (!FPayee.isEmpty() && !FMemo.isEmpty())
        return FPayee + QStringLiteral(": ") + FMemo;
    return FPayee.isEmpty() ? FMemo : FPayee;
}

// --- account-level values

QString TParsedTransaction::FileName() const { return FAccount ? FAccount->FileName() : QString(); }
QString TParsedTransaction::AccountName() const { return FAccount ? FAccount->AccountName() : QString(); }
QString TParsedTransaction::AccountID() const { return FAccount ? FAccount->GetAccountID() : QString(); }
QString TParsedTransaction::BankID() const { return FAccount ? FAccount->BankID() : QString(); }
QString TParsedTransaction::BranchID() const { return FAccount ? FAccount->BranchID() : QString(); }
QString TParsedTransaction::AccountRawType() const { return FAccount ? FAccount->AccountRawType() : QString(); }
quint8 TParsedTransaction::AccountType() const { return FAccount ? FAccount->AccountType() : quint8(0); }
QString TParsedTransaction::Currency() const { return FAccount ? FAccount->Currency() : QString(); }
QString TParsedTransaction::IntuBID() const { return FAccount ? FAccount->IntuBID() : QString(); }
QString TParsedTransaction::FinancialOrganization() const
{
    return FAccount ? FAccount->FinancialOrganization() : QString();
}
QString TParsedTransaction::FinancialOrganizationID() const
{
    return FAccount ? FAccount->FinancialOrganizationID() : QString();
}
double TParsedTransaction::AccountBalance() const { return FAccount ? FAccount->Balance() : 0.0; }

QString TParsedTransaction::ParentAccountType() const
{
    const TParsedAccount *parent = FAccount ? FAccount->ParentAccount() : nullptr;
    return parent ? parent->AccountRawType() : QString();
}

QString TParsedTransaction::ParentAccountName() const
{
    const TParsedAccount *parent = FAccount ? FAccount->ParentAccount() : nullptr;
    return parent ? parent->AccountName() : QString();
}

QString TParsedTransaction::ParentAccountID() const
{
    const TParsedAccount *parent = FAccount ? FAccount->ParentAccount() : nullptr;
    return parent ? parent->AccountID() : QString();
}

// --- securities

void TParsedTransaction::RegisterSecurityByName()
{
    const QString key = nameKey(SecurityName());
    if (key.isEmpty())
        return;
    TSecurityList &registry = Securities();
    const int index = registry.IndexOf(key);
    TSecurity *security = nullptr;
    if (index < 0) {
        security = new TSecurity();
        security->ID = QString::number(registry.Count() + 1);
        security->TypeID = QStringLiteral("INTERNAL");
        security->Name = SecurityName();
        if (!Ticker().isEmpty())
            security->Ticker = Ticker();
        registry.AddObject(key, security);
    } else {
        security = registry.Objects(index);
        if (!security)
            return;
        if (!Ticker().isEmpty())
            security->Ticker = Ticker();
        else
            SetTicker(security->Ticker);
    }
    SetSecurityID(security->ID);
    SetSecurityType(security->TypeID);
}

namespace {

const TSecurity *securityById(const TSecurityList &registry, const QString &type, const QString &id)
{
    const int index = registry.IndexOf(type + QLatin1Char(':') + id);
    return index >= 0 ? registry.Objects(index) : nullptr;
}

} // namespace

void TParsedTransaction::PopulateSecurityById()
{
    const TSecurityList *registry = SecuritiesIfExists();
    if (!registry || SecurityID().isEmpty())
        return;
    PopulateFromSecurity(securityById(*registry, SecurityType(), SecurityID()));
}

void TParsedTransaction::PopulateFromSecurity(const TSecurity *security)
{
    if (!security)
        return;
    // Filled in place: completing a record from the registry is not an edit.
    if (FRare || !security->Name.isEmpty())
        Rare().SecurityName = security->Name;
    if (FRare || !security->Ticker.isEmpty())
        Rare().Ticker = security->Ticker;
}

void TParsedTransaction::PopulateSecurityByName()
{
    const TSecurityList *registry = SecuritiesIfExists();
    if (!registry)
        return;
    if (SecurityName().isEmpty()) {
        if (FRare) {
            FRare->SecurityID.clear();
            FRare->SecurityType.clear();
        }
        return;
    }
    const int index = registry->IndexOf(nameKey(SecurityName()));
    const TSecurity *security = index >= 0 ? registry->Objects(index) : nullptr;
    if (!security)
        return;
    TRareFields &rare = Rare();
    rare.SecurityID = security->ID;
    rare.SecurityType = security->TypeID;
    rare.Ticker = security->Ticker;
}

// ---------------------------------------------------------------------------
// TParsedAccount
// ---------------------------------------------------------------------------

TParsedAccount::TParsedAccount(const QString &AFileName)
    : FFileName(AFileName)
{
    FTransactions.FOwner = this;
    QList<TParsedAccount *> &accounts = ParsedAccounts();
    accounts.append(this);
    FListID = QStringLiteral("A") + QString::number(accounts.size()) + QLatin1Char('-')
              + QString::number(rtl::GetTickCount());
}

TParsedAccount::~TParsedAccount()
{
    // Each entry leaves the list before it is destroyed, so a transaction that
    // names another account (or none) can neither stall this loop nor be
    // destroyed twice.
    // Removing them one by one from the back leaves the range over the first
    // transaction alone (or as it stood, when there was only one).
    SettleDateRange();
    const bool several = FTransactions.Count() > 1;
    const TDate firstDate = several ? FTransactions.First()->FDate : 0;
    FEnding = true;
    while (TParsedTransaction *T = TakeLast())
        delete T;
    // Taken out of the list by a caller but still naming this account: they
    // must not keep pointing at it.
    for (TParsedTransaction *T : std::as_const(FDropped))
        if (T->FAccount == this)
            T->FAccount = nullptr;
    FDropped.clear();
    if (several) {
        FMinDate = 0;
        FMaxDate = 0;
        FoldDate(firstDate);
    }
    FRangePending = false;

    if (gParsedAccounts) {
        // Accounts mostly end last-created first (an empty statement right
        // after it was opened, all of them at the end), so search from the back.
        const qsizetype at = gParsedAccounts->lastIndexOf(this);
        if (at >= 0)
            gParsedAccounts->removeAt(at);
        // Children must not keep pointing at a destroyed parent.
        if (FIsParent) {
            for (TParsedAccount *account : *gParsedAccounts)
                if (account && account->FParentAccount == this)
                    account->FParentAccount = nullptr;
        }
    }

    const std::vector<TNotifyEvent> notifiers = std::move(FNotifiers);
    FNotifiers.clear();
    for (const TNotifyEvent &notify : notifiers)
        if (notify)
            notify(this);
}

// --- list bookkeeping

void TParsedAccount::Append(TParsedTransaction *T)
{
    if (T->FListAccount && T->FListAccount != this) {
        // Still listed there; that list now finds it by searching, and no
        // longer hears of its date changes, so its range must be settled.
        TParsedAccount *other = T->FListAccount;
        other->SettleDateRange();
        ++other->FUnindexed;
        T->FMultiListed = true;
    }
    T->FListAccount = this;
    T->FListIndex = int(FTransactions.FItems.size());
    FTransactions.FItems.push_back(T);
}

bool TParsedAccount::Unlist(TParsedTransaction *T)
{
    std::vector<TParsedTransaction *> &items = FTransactions.FItems;
    if (T->FListAccount == this) {
        if (FTransactions.FHoles > 0 && (T->FListIndex < 0 || size_t(T->FListIndex) >= items.size()
                                         || items[size_t(T->FListIndex)] != T))
            FTransactions.Compact();
        items[size_t(T->FListIndex)] = nullptr;
        T->FListAccount = nullptr;
        T->FListIndex = -1;
    } else if (FUnindexed > 0) {
        auto it = std::find(items.begin(), items.end(), T);
        if (it == items.end())
            return false;
        *it = nullptr;
        --FUnindexed;
    } else {
        return false;
    }
    ++FTransactions.FHoles;
    while (!items.empty() && items.back() == nullptr) {
        items.pop_back();
        --FTransactions.FHoles;
    }
    if (FTransactions.FHoles > 32 && size_t(FTransactions.FHoles) * 2 > items.size())
        FTransactions.Compact();
    if (FTransactions.FFront > items.size())
        FTransactions.FFront = items.size();
    return true;
}

TParsedTransaction *TParsedAccount::TakeLast()
{
    std::vector<TParsedTransaction *> &items = FTransactions.FItems;
    if (items.empty())
        return nullptr;
    TParsedTransaction *T = items.back();
    items.pop_back();
    if (T->FListAccount == this) {
        T->FListAccount = nullptr;
        T->FListIndex = -1;
    } else {
        --FUnindexed;
    }
    while (!items.empty() && items.back() == nullptr) {
        items.pop_back();
        --FTransactions.FHoles;
    }
    if (FTransactions.FFront > items.size())
        FTransactions.FFront = items.size();
    return T;
}

// --- date range
//
// A removal leaves the range to be worked out over what remains. That pass
// waits until the range is read, so emptying an account costs nothing for it.
// Meanwhile FMinDate and FMaxDate gather the dates that widened the range
// since (those of added transactions, and the former dates of listed ones),
// which the pass then widens by the listed dates: the same result as working
// it out at once, since widening does not depend on the order.

void TParsedAccount::FoldDate(TDate d) const
{
    if (!isRangeDate(d))
        return;
    if (FMinDate == 0 || d < FMinDate)
        FMinDate = d;
    if (d > FMaxDate)
        FMaxDate = d;
}

void TParsedAccount::FoldListedDates() const
{
    for (TParsedTransaction *T : FTransactions)
        FoldDate(T->FDate);
    FRangePending = false;
}

void TParsedAccount::DateChanged(TDate oldDate)
{
    // The pending pass will see the new date only; the range had the old one.
    if (FRangePending)
        FoldDate(oldDate);
}

void TParsedAccount::UpdateMinMaxDateForTransaction(TParsedTransaction *T)
{
    if (T)
        FoldDate(T->FDate);
}

void TParsedAccount::RefreshMinMaxDate()
{
    FMinDate = 0;
    FMaxDate = 0;
    FoldListedDates();
}

// --- transactions

void TParsedAccount::AddTransaction(TParsedTransaction *T)
{
    if (!T || FTransactions.Contains(T))
        return;
    if (T->FAccount)
        T->FAccount->FDropped.remove(T);
    Append(T);
    T->FAccount = this;
    UpdateMinMaxDateForTransaction(T);
}

void TParsedAccount::RemoveTransaction(TParsedTransaction *T)
{
    if (FEnding)
        return;
    // Taking out the last entry keeps the range as it stands.
    if (FTransactions.Count() == 1)
        SettleDateRange();
    if (T) {
        Unlist(T);
        // The caller replaces or drops T's account; until then this account
        // must know of T, so that its end does not leave T pointing at it.
        if (T->FAccount == this)
            FDropped.insert(T);
    }
    // Whether or not T was listed, the range is worked out anew over what remains.
    if (!HasTransactions())
        return;
    if (FUnindexed > 0) {
        RefreshMinMaxDate();
        return;
    }
    FMinDate = 0;
    FMaxDate = 0;
    FRangePending = true;
}

// --- labels, ids, types

QString TParsedAccount::AccountLabel() const
{
    return GetAccountLabel(FAccountName, FAccountID, FAccountRawType);
}

QString TParsedAccount::GetAccountLabel(const QString &AName, const QString &AId, const QString &ARawType)
{
    if (!AName.isEmpty() && !AId.isEmpty())
        return AName + QLatin1Char(':') + AId;
    if (!AId.isEmpty())
        return AId;
    if (!AName.isEmpty())
        return AName;
    if (!ARawType.isEmpty())
        return ARawType;
    return DefaultAccountLabel;
}

QString TParsedAccount::GetAccountID() const
{
    if (FAccountID.isEmpty())
        return FSubAccountID;
    if (!FSubAccountID.isEmpty() && FSubAccountID != FAccountID)
        return FAccountID + QLatin1Char('-') + FSubAccountID;
    return FAccountID;
}

QString TParsedAccount::FinalAccountType() const
{
    return FTargetAccountRawType.isEmpty() ? FAccountRawType : FTargetAccountRawType;
}

quint8 TParsedAccount::GetAccountType(const QString &s)
{
    struct Group {
        std::initializer_list<const char16_t *> words;
        quint8 code;
    };
    // Order matters: the first group with a word in the text wins.
    static const Group groups[] = {
        {{u"DEBIT", u"BANK", u"CREDITUNION", u"CHECKING", u"CHEQUING"}, AccountTypeCode::Bank},
        {{u"CASH"}, AccountTypeCode::Cash},
        {{u"CREDITLINE"}, AccountTypeCode::CreditLine},
        {{u"SAVING"}, AccountTypeCode::Savings},
        {{u"INVESTMENT", u"INVST"}, AccountTypeCode::Investment},
        {{u"VISA", u"MASTER", u"AMERICAN EXPRESS", u"CREDITCARD", u"CREDIT CARD", u"CCARD"},
         AccountTypeCode::CreditCard},
    };
    const QString upper = rtl::UpperCase(s);
    for (const Group &group : groups)
        for (const char16_t *word : group.words)
            if (upper.contains(QString::fromUtf16(word), Qt::CaseSensitive))
                return group.code;
    return AccountTypeCode::None;
}

QString TParsedAccount::QBJAccountName() const
{
    QString result;
    if (!FAccountName.isEmpty() && !FAccountID.isEmpty())
        result = FAccountName + QLatin1Char('#') + FAccountID;
    else if (!FAccountName.isEmpty())
        result = FAccountName;
    else
        result = FAccountID;
    return rtl::UpperCase(result);
}

void TParsedAccount::ApplyBalance(bool FromBeginning, bool Backwards)
{
    double converted = 0;
    if (rtl::TryStrToFloat(FRawBalance, converted))
        FBalance = converted;
    double running = FBalance;

    auto visit = [&](TParsedTransaction *T) {
        T->SetBalance(running);
        if (FromBeginning == !Backwards) {
            running = running + T->AmountIn();
            running = running - T->AmountOut();
        } else {
            running = running - T->AmountIn();
            running = running + T->AmountOut();
        }
    };
    const std::vector<TParsedTransaction *> &items = FTransactions.FItems;
    if (FromBeginning) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i])
                visit(items[i]);
    } else {
        for (size_t i = items.size(); i-- > 0;)
            if (items[i])
                visit(items[i]);
    }
}

void TParsedAccount::PopulateSecurities()
{
    const TSecurityList *registry = SecuritiesIfExists();
    if (!registry)
        return;
    // As PopulateSecurityById for each transaction. Many transactions name the
    // same few securities, so each type and id is looked up once per pass; the
    // registry does not change meanwhile.
    QHash<std::pair<QString, QString>, const TSecurity *> found;
    for (TParsedTransaction *T : FTransactions) {
        if (!T->FRare || T->FRare->SecurityID.isEmpty())
            continue;
        std::pair<QString, QString> key(T->FRare->SecurityType, T->FRare->SecurityID);
        auto it = found.constFind(key);
        if (it == found.constEnd())
            it = found.insert(key, securityById(*registry, key.first, key.second));
        T->PopulateFromSecurity(it.value());
    }
}

TParsedAccount *TParsedAccount::AssignParentAccount(const QString &anAccountLabel, const QString &AFileName)
{
    TParsedAccount *P = FindOrCreateAccountByLabel(anAccountLabel, AFileName);
    if (P != FParentAccount)
        FParentAccount = P;
    P->FIsParent = true;
    return P;
}

void TParsedAccount::AddViewNotify(const TNotifyEvent &NotifyProc)
{
    FNotifiers.push_back(NotifyProc);
}

// ---------------------------------------------------------------------------
// TParsedCategory
// ---------------------------------------------------------------------------

TParsedCategory::TParsedCategory()
    : FCategoryType(QStringLiteral("E"))
{
}

// ---------------------------------------------------------------------------
// Securities registry
// ---------------------------------------------------------------------------

TSecurityList::~TSecurityList()
{
    qDeleteAll(FObjects);
}

int TSecurityList::IndexOf(const QString &key) const
{
    return FIndex.value(key.toCaseFolded(), -1);
}

int TSecurityList::AddObject(const QString &key, TSecurity *sec)
{
    const int index = int(FKeys.size());
    FKeys.append(key);
    FObjects.append(sec);
    const QString folded = key.toCaseFolded();
    if (!FIndex.contains(folded))
        FIndex.insert(folded, index);
    return index;
}

void RegisterSecurityLookup(const QString &AId, const QString &AIdType, const QString &AName, const QString &ATicker)
{
    const QString idType = AIdType.isEmpty() ? QStringLiteral("INTERNAL") : AIdType;
    const QString key = rtl::UpperCase(idType) + QLatin1Char(':') + AId;
    TSecurityList &registry = Securities();
    const int index = registry.IndexOf(key);
    TSecurity *security = nullptr;
    if (index < 0) {
        security = new TSecurity();
        security->ID = QString::number(registry.Count());
        security->TypeID = idType;
        registry.AddObject(key, security);
    } else {
        security = registry.Objects(index);
        if (!security)
            return;
    }
    security->Name = AName;
    security->Ticker = ATicker;
}

void RegisterSecurityLookup(const QString &AName, const QString &ATicker, const QString &ASecurityType)
{
    const QString key = nameKey(AName);
    TSecurityList &registry = Securities();
    const int index = registry.IndexOf(key);
    TSecurity *security = nullptr;
    if (index < 0) {
        security = new TSecurity();
        security->ID = QString::number(registry.Count() + 1);
        registry.AddObject(key, security);
    } else {
        security = registry.Objects(index);
        if (!security)
            return;
    }
    security->Name = AName;
    if (!ATicker.isEmpty())
        security->Ticker = ATicker;
    security->TypeID = ASecurityType;
}
