#include "core/model/ParsedAccount.h"

#include "core/model/ParsedTransaction.h"
#include "core/model/Securities.h"
#include "platform/Text.h"

#include <cmath>
#include <unordered_map>

namespace {

// Dates that count for an account's range: 0 is "no date"; NaN never compares.
bool isRangeDate(TDate d)
{
    return d != 0 && !std::isnan(d);
}

} // namespace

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
    // transaction alone (or as it stood, when there was only one), so a range
    // still to be worked out over several is never needed.
    const bool several = FTransactions.Count() > 1;
    if (!several)
        SettleDateRange();
    const TDate firstDate = several ? FTransactions.First()->FDate : 0;
    FEnding = true;
    const std::vector<TParsedTransaction *> &items = FTransactions.FItems;
    for (;;) {
        TParsedTransaction::PrefetchForEnd(
            [&](size_t k) { return k < items.size() ? items[items.size() - 1 - k] : nullptr; });
        TParsedTransaction *T = TakeLast();
        if (!T)
            break;
        delete T;
    }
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

    if (QList<TParsedAccount *> *accounts = ParsedAccountsIfExists()) {
        // Accounts mostly end last-created first (an empty statement right
        // after it was opened, all of them at the end), so search from the back.
        const qsizetype at = accounts->lastIndexOf(this);
        if (at >= 0)
            accounts->removeAt(at);
        // Children must not keep pointing at a destroyed parent.
        if (FIsParent) {
            for (TParsedAccount *account : *accounts)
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

bool TParsedAccount::Unlist(TParsedTransaction *T, bool compact)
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
    if (compact && FTransactions.FHoles > 32 && size_t(FTransactions.FHoles) * 2 > items.size())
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
    TakeOut(T, true);
}

void TParsedAccount::TakeOut(TParsedTransaction *T, bool compact)
{
    if (FEnding)
        return;
    // Taking out the last entry keeps the range as it stands.
    if (FTransactions.Count() == 1)
        SettleDateRange();
    if (T) {
        Unlist(T, compact);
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
    struct TKeyHash {
        rtl::TTextHash Text;
        size_t operator()(const std::pair<QString, QString> &key) const noexcept
        {
            return Text(key.first) * 31 + Text(key.second);
        }
    };
    std::unordered_map<std::pair<QString, QString>, const TSecurity *, TKeyHash> found;
    for (TParsedTransaction *T : FTransactions) {
        if (T->SecurityID().isEmpty())
            continue;
        std::pair<QString, QString> key(T->SecurityType(), T->SecurityID());
        auto it = found.find(key);
        if (it == found.end())
            it = found.emplace(key, SecurityById(*registry, key.first, key.second)).first;
        T->PopulateFromSecurity(it->second);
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
