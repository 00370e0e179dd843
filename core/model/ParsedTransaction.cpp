#include "core/model/ParsedTransaction.h"

#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

// ---------------------------------------------------------------------------
// Unit state
// ---------------------------------------------------------------------------

const QString DefaultAccountLabel = QStringLiteral("Default");

namespace {

QList<TParsedAccount *> *AccountList = nullptr;
TSecurityList *SecurityRegistry = nullptr;

const QString &emptyText()
{
    static const QString empty;
    return empty;
}

bool isPositiveZero(double v)
{
    return v == 0 && !std::signbit(v);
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
        // Readers mostly hand over the copy they took from this table
        // (RecurringText), so an equal text is first looked for by where it is stored:
        // a kept text in the same storage is the same text, in the slot that
        // its hash gives.
        quint16 &slotOf = FSlotByStorage[(reinterpret_cast<quintptr>(text.constData()) >> 4) % FSlotByStorage.size()];
        const QString &known = FKept[slotOf];
        if (known.constData() == text.constData() && known.size() == text.size())
            return known;
        const quint64 hash = HashOf(text);
        slotOf = quint16(hash % Slots);
        QString &kept = FKept[slotOf];
        if (!Holds(slotOf, hash, text)) {
            QString copy = text; // before the slot lets go of anything
            Retire(kept);
            kept = std::move(copy);
            FTag[slotOf] = Tag(hash);
        }
        return kept;
    }
    // As Shared(text.toString()), making the string only when none equal is kept
    // (a QString and its view hash alike, so both find the same slot).
    const QString &Shared(QStringView text)
    {
        if (text.isEmpty())
            return FEmpty;
        const quint64 hash = HashOf(text);
        const size_t slot = hash % Slots;
        QString &kept = FKept[slot];
        if (!Holds(slot, hash, text)) {
            Retire(kept);
            kept = text.toString();
            FTag[slot] = Tag(hash);
        }
        return kept;
    }
    void Clear()
    {
        FKept.fill(QString());
        FTag.fill(0);
        FRetired.fill(QString());
    }

private:
    // Lets go of a text that gives up its slot (leaving the slot null), a few
    // replacements later. Where texts rarely recur, the one let go was kept a
    // while ago and its block has gone cold; letting go of it at once would
    // wait for that block on every miss. Fetched now, it has arrived by the
    // time it is let go of.
    void Retire(QString &text)
    {
        if (const void *block = text.data_ptr().d_ptr())
            __builtin_prefetch(block, 1);
        QString released = std::exchange(FRetired[FNextRetired], std::move(text));
        FNextRetired = (FNextRetired + 1) % FRetired.size();
    }

    static constexpr size_t Slots = 1024;

    // The upper half of a text's hash, which tells most unequal texts in one
    // slot apart without reading the kept one.
    static quint32 Tag(quint64 hash) { return quint32(hash >> 32); }
    bool Holds(size_t slot, quint64 hash, QStringView text) const
    {
        return FTag[slot] == Tag(hash) && FKept[slot] == text;
    }

    // The hash of a text (of a QString and its view alike, so both find the
    // same slot), mixed from four characters at a time: texts here are
    // short, and most are looked up.
    static quint64 HashOf(QStringView text)
    {
        constexpr quint64 Mix = 0x9E3779B97F4A7C15ull;
        const char16_t *c = text.utf16();
        const qsizetype n = text.size();
        quint64 h = quint64(n) * Mix;
        qsizetype i = 0;
        for (; i + 4 <= n; i += 4) {
            quint64 word;
            std::memcpy(&word, c + i, sizeof word);
            h = (h ^ word) * Mix;
            h ^= h >> 32;
        }
        for (; i < n; ++i)
            h = (h ^ c[i]) * Mix;
        h ^= h >> 29;
        return h;
    }

    std::array<QString, Slots> FKept;
    std::array<quint32, Slots> FTag{};
    std::array<QString, 16> FRetired; // let go of in turn (see Retire)
    size_t FNextRetired = 0;
    std::array<quint16, 4096> FSlotByStorage{};
    const QString FEmpty;
};

TRecurringTexts RecurringTexts;

const QString &recurring(const QString &text)
{
    return RecurringTexts.Shared(text);
}

} // namespace

const QString &RecurringText(QStringView text)
{
    return RecurringTexts.Shared(text);
}

QList<TParsedAccount *> *ParsedAccountsIfExists()
{
    return AccountList;
}

QList<TParsedAccount *> &ParsedAccounts()
{
    if (!AccountList)
        AccountList = new QList<TParsedAccount *>();
    return *AccountList;
}

TSecurityList &Securities()
{
    if (!SecurityRegistry)
        SecurityRegistry = new TSecurityList();
    return *SecurityRegistry;
}

TSecurityList *SecuritiesIfExists()
{
    return SecurityRegistry;
}

namespace ParsedTransactionUnit {

void Initialize()
{
    ParsedAccounts();
}

void Finalize()
{
    RecurringTexts.Clear();
    delete SecurityRegistry;
    SecurityRegistry = nullptr;
    if (AccountList) {
        // Last created first; each one takes its remaining transactions with it
        // and, once they have ended, leaves the list itself.
        while (!AccountList->isEmpty()) {
            TParsedAccount *account = AccountList->last();
            delete account;
            if (!AccountList->isEmpty() && AccountList->last() == account)
                AccountList->removeLast();
        }
        delete AccountList;
        AccountList = nullptr;
    }
}

} // namespace ParsedTransactionUnit

// ---------------------------------------------------------------------------
// TParsedTransaction
// ---------------------------------------------------------------------------

// Values hardly any statement fills.
struct TParsedTransaction::TSeldomFields {
    QString RawTag;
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
    // The split parts are not owned: they stay in their account. One of a run
    // of endings leaves its holes in the lists for the next reading to close.
    const bool compact = !FEndingInRun;
    if (FAccount) {
        // Cleared first, so the account does not note this one as still naming it.
        TParsedAccount *account = std::exchange(FAccount, nullptr);
        account->TakeOut(this, compact);
        if (!account->FDropped.isEmpty())
            account->FDropped.remove(this);
    }
    DetachFromLists(compact);
}

void TParsedTransaction::DetachFromLists(bool compact)
{
    // Whatever list still holds this transaction must not keep a dangling entry.
    if (FListAccount)
        FListAccount->Unlist(this, compact);
    if (FMultiListed && AccountList) {
        for (TParsedAccount *account : *AccountList)
            if (account && account->FUnindexed > 0)
                account->Unlist(this, compact);
    }
    FMultiListed = false;
}

void TParsedTransaction::PrefetchLines() const
{
    const char *self = reinterpret_cast<const char *>(this);
    for (size_t offset = 0; offset < sizeof(TParsedTransaction); offset += 64)
        __builtin_prefetch(self + offset, 1);
    __builtin_prefetch(self + sizeof(TParsedTransaction) - 1, 1);
}

void TParsedTransaction::PrefetchTexts() const
{
    // The blocks whose counts go down, or which are freed.
    for (const QString *text : {&FRawDate, &FRawCategory, &FMemo, &FPayee, &FMappedPayee, &FReference,
                                &FCheckNum, &FTransType, &FCleared}) {
        if (const void *block = const_cast<QString *>(text)->data_ptr().d_ptr())
            __builtin_prefetch(block, 1);
    }
    if (FRare)
        __builtin_prefetch(FRare.get(), 1);
}

void TParsedTransaction::PrefetchDetails() const
{
    if (const char *rare = reinterpret_cast<const char *>(FRare.get())) {
        for (size_t offset = 0; offset < sizeof(TRareFields); offset += 64)
            __builtin_prefetch(rare + offset, 1);
    }
}

void DestroyTransactions(TOwnedTransactions &list)
{
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        TParsedTransaction::PrefetchForEnd(
            [&](size_t k) { return i + k < n ? list[i + k].get() : nullptr; });
        if (TParsedTransaction *T = list[i].release()) {
            T->FEndingInRun = true;
            delete T;
        }
    }
    list.clear();
}

void TParsedTransaction::DestroyButKeepAccount()
{
    if (FAccount)
        FAccount->FDropped.remove(this);
    FAccount = nullptr;
    delete this;
}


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
    return SwitchAccount(A, true);
}

TParsedAccount *TParsedTransaction::SwitchAccount(TParsedAccount *A, bool compact)
{
    if (!A)
        return nullptr;
    if (A != FAccount) {
        if (FAccount && !A->FTransactions.Contains(this)) {
            // The usual move. It names no account between leaving one list and
            // joining the other, so the account it leaves need not note it as
            // still naming it; only an older note of that is taken back.
            TParsedAccount *old = std::exchange(FAccount, nullptr);
            old->TakeOut(this, compact);
            if (!old->FDropped.isEmpty())
                old->FDropped.remove(this);
        } else if (FAccount) {
            FAccount->TakeOut(this, compact);
        }
        A->AddTransaction(this);
    }
    FTouched = true;
    return A;
}

void SwitchAccounts(const TOwnedTransactions &list, size_t first, size_t last, TParsedAccount *A)
{
    for (size_t i = first; i < last; ++i) {
        if (i + 8 < last)
            list[i + 8]->PrefetchHead();
        list[i]->SwitchAccount(A, false);
    }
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

const QString &TParsedTransaction::RawTag() const
{
    const TSeldomFields *seldom = SeldomIfExists();
    return seldom ? seldom->RawTag : emptyText();
}

QString &TParsedTransaction::RawTag()
{
    return Seldom().RawTag;
}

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
    return rawClass.isEmpty() ? RawTag() : rawClass;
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
    const QString key = SecurityNameKey(SecurityName());
    if (key.isEmpty())
        return;
    bool added = false;
    TSecurity *security = FindOrAddSecurity(Securities(), key, 1, added);
    if (added) {
        security->TypeID = QStringLiteral("INTERNAL");
        security->Name = SecurityName();
        if (!Ticker().isEmpty())
            security->Ticker = Ticker();
    } else {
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

void TParsedTransaction::PopulateSecurityById()
{
    const TSecurityList *registry = SecuritiesIfExists();
    if (!registry || SecurityID().isEmpty())
        return;
    PopulateFromSecurity(SecurityById(*registry, SecurityType(), SecurityID()));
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
    if (const TSecurityList *registry = SecuritiesIfExists()) {
        TSecurityNameLookup names(*registry);
        PopulateSecurityByName(names);
    }
}

void TParsedTransaction::PopulateSecurityByName(TSecurityNameLookup &names)
{
    if (SecurityName().isEmpty()) {
        if (FRare) {
            FRare->SecurityID.clear();
            FRare->SecurityType.clear();
        }
        return;
    }
    const TSecurity *security = names.Find(SecurityName());
    if (!security)
        return;
    TRareFields &rare = Rare();
    rare.SecurityID = security->ID;
    rare.SecurityType = security->TypeID;
    rare.Ticker = security->Ticker;
}
