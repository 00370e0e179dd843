#include "core/model/ParsedTransaction.h"

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Records the order in which transactions are destroyed.
class RecordingTransaction : public TParsedTransaction
{
public:
    RecordingTransaction(TParsedAccount *account, int tag, std::vector<int> *log)
        : TParsedTransaction(account), FTag(tag), FLog(log)
    {
    }
    ~RecordingTransaction() override { FLog->push_back(FTag); }

private:
    int FTag;
    std::vector<int> *FLog;
};

class ParsedAccountTest : public testing::Test
{
protected:
    void TearDown() override
    {
        rtl::SetTickCounter({});
        rtl::FormatSettings().DecimalSeparator = FSavedSeparator;
    }
    QChar FSavedSeparator = rtl::FormatSettings().DecimalSeparator;
};

TParsedTransaction *addDated(TParsedAccount *account, TDate d)
{
    auto *t = new TParsedTransaction(account);
    t->SetDate(d);
    return t;
}

// The range exactly as a fresh pass over the list defines it.
std::pair<TDate, TDate> literalRange(const TParsedAccount *account)
{
    TDate mn = 0, mx = 0;
    for (TParsedTransaction *t : account->Transactions()) {
        const TDate d = t->Date();
        if (d == 0)
            continue;
        if (mn == 0 || d < mn)
            mn = d;
        if (d > mx)
            mx = d;
    }
    return {mn, mx};
}

} // namespace

TEST_F(ParsedAccountTest, ListIdCountsAccountsAndAddsTheTickCounter)
{
    quint32 tick = 1234;
    rtl::SetTickCounter([&tick] { return tick; });
    auto *first = new TParsedAccount(QStringLiteral("f"));
    EXPECT_EQ(first->ListID(), QStringLiteral("A1-1234"));
    EXPECT_EQ(first->FileName(), QStringLiteral("f"));
    EXPECT_EQ(ParsedAccounts(), QList<TParsedAccount *>{first});
    delete first;
    EXPECT_TRUE(ParsedAccounts().isEmpty());

    tick = 4294967295u; // unsigned, all 32 bits
    auto *again = new TParsedAccount(QString());
    EXPECT_EQ(again->ListID(), QStringLiteral("A1-4294967295"));
    new TParsedAccount(QString());
    auto *third = new TParsedAccount(QString());
    EXPECT_TRUE(third->ListID().startsWith(QStringLiteral("A3-")));
}

TEST_F(ParsedAccountTest, LabelsIdsAndNames)
{
    struct Case {
        const char *name, *id, *subId, *rawType, *targetType;
        const char *label, *combinedId, *qbjName, *finalType;
    };
    const Case cases[] = {
        {"Checking", "1234", "", "", "", "Checking:1234", "1234", "CHECKING#1234", ""},
        {"", "1234", "99", "", "", "1234", "1234-99", "1234", ""},
        {"", "1234", "1234", "", "", "1234", "1234", "1234", ""},
        {"", "", "99", "Bank", "", "Bank", "99", "", "Bank"},
        {"", "", "", "", "", "Default", "", "", ""},
        {"Visa", "", "", "Credit Card", "", "Visa", "", "VISA", "Credit Card"},
        {"Visa", "", "", "Credit Card", "CCard", "Visa", "", "VISA", "CCard"},
        {"caf\u00e9", "a1", "", "", "", "caf\u00e9:a1", "a1", "CAF\u00e9#A1", ""}, // ASCII-only upper case
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TParsedAccount account{QString()};
        account.SetAccountName(QString::fromUtf8(c.name));
        account.SetAccountID(QString::fromUtf8(c.id));
        account.SetSubAccountID(QString::fromUtf8(c.subId));
        account.SetAccountRawType(QString::fromUtf8(c.rawType));
        account.SetTargetAccountRawType(QString::fromUtf8(c.targetType));
        EXPECT_EQ(account.AccountLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(account.GetAccountID(), QString::fromUtf8(c.combinedId));
        EXPECT_EQ(account.QBJAccountName(), QString::fromUtf8(c.qbjName));
        EXPECT_EQ(account.FinalAccountType(), QString::fromUtf8(c.finalType));
    }
}

TEST_F(ParsedAccountTest, GetAccountTypeTriesKeywordGroupsInOrder)
{
    struct Case {
        const char *text;
        int code;
    };
    const Case cases[] = {
        {"Checking", 1},          {"Debit Card", 1},     {"Credit Card", 2},       {"Mastercard", 2},
        {"Cash Management", 3},   {"CREDITLINE", 7},     {"Savings", 8},           {"Credit Union Savings", 8},
        {"CreditUnion Savings", 1}, {"Invst", 4},        {"MONEYMRKT", 0},         {"Oth A", 0},
        {"", 0},                  {"american express", 2}, {"Chequing", 1},        {"investment", 4},
        {"CCard", 2},             {"Visa cash back", 3}, {"\u00e9bank", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TParsedAccount::GetAccountType(QString::fromUtf8(c.text)), c.code);
    }
}

TEST_F(ParsedAccountTest, TransactionListAndDateRange)
{
    auto *account = new TParsedAccount(QString());
    const TDate jan3 = rtl::EncodeDate(2024, 1, 3), jan5 = rtl::EncodeDate(2024, 1, 5),
                jan10 = rtl::EncodeDate(2024, 1, 10);

    TParsedTransaction *undated = addDated(account, 0);
    EXPECT_EQ(account->MinDate(), 0);
    EXPECT_EQ(account->MaxDate(), 0);
    TParsedTransaction *t5 = addDated(account, jan5);
    TParsedTransaction *t3 = addDated(account, jan3);
    TParsedTransaction *t10 = addDated(account, jan10);
    addDated(account, 0);
    EXPECT_EQ(account->MinDate(), jan3);
    EXPECT_EQ(account->MaxDate(), jan10);
    delete addDated(account, std::nan("")); // not a date: neither added nor kept
    EXPECT_EQ(account->MinDate(), jan3);
    EXPECT_EQ(account->MaxDate(), jan10);

    account->AddTransaction(t5); // already listed: once only
    EXPECT_EQ(account->Transactions().Count(), 5);
    EXPECT_EQ(account->Transactions().IndexOf(t3), 2);

    // Removing one of several recomputes over the rest, with their current dates.
    t5->SetDate(rtl::EncodeDate(2024, 1, 1));
    EXPECT_EQ(account->MinDate(), rtl::EncodeDate(2024, 1, 1)); // a new date only widens
    EXPECT_EQ(account->MaxDate(), jan10);
    delete t10;
    EXPECT_EQ(account->MinDate(), rtl::EncodeDate(2024, 1, 1));
    EXPECT_EQ(account->MaxDate(), jan3);

    // Removing the last one keeps the range it had.
    delete undated;
    delete t5;
    EXPECT_EQ(account->MinDate(), jan3);
    EXPECT_EQ(account->MaxDate(), jan3);
    TParsedTransaction *undated2 = account->Transactions().Last();
    account->RemoveTransaction(undated2);
    EXPECT_EQ(account->MinDate(), jan3);
    EXPECT_EQ(undated2->Account(), account); // the caller replaces or drops it
    delete undated2;
    delete t3;
    EXPECT_FALSE(account->HasTransactions());
    EXPECT_EQ(account->MinDate(), jan3);
    EXPECT_EQ(account->MaxDate(), jan3);
}

TEST_F(ParsedAccountTest, ApplyBalanceInFourDirections)
{
    rtl::FormatSettings().DecimalSeparator = u'.';
    struct Case {
        bool fromBeginning, backwards;
        const char *rawBalance;
        double storedBalance;
        std::vector<double> amounts; // list order
        std::vector<double> expected;
        double accountBalance;
    };
    const Case cases[] = {
        // closing balance, oldest first: the balance after each
        {false, false, "1000.00", 0, {100, -50, 25}, {1025, 975, 1000}, 1000},
        // closing balance, newest first: the balance after each
        {true, true, "1000.00", 0, {25, -50, 100}, {1000, 975, 1025}, 1000},
        // opening balance, oldest first: the balance before each
        {true, false, "1000.00", 0, {100, -50, 25}, {1000, 1100, 1050}, 1000},
        {false, true, "1000.00", 0, {100, -50, 25}, {975, 1025, 1000}, 1000},
        // unreadable text: starts from the stored balance, which stays
        {true, false, "", 0, {10, -5}, {0, 10}, 0},
        {true, false, "1,000.00", 200, {10}, {200}, 200},
        {true, false, "12", 200, {}, {}, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromBeginning << c.backwards << " " << c.rawBalance);
        TParsedAccount account{QString()};
        account.SetRawBalance(QString::fromUtf8(c.rawBalance));
        account.SetBalance(c.storedBalance);
        std::vector<TParsedTransaction *> list;
        for (double a : c.amounts) {
            auto *t = new TParsedTransaction(&account);
            t->SetAmount(a);
            t->SetNotTouched();
            list.push_back(t);
        }
        account.ApplyBalance(c.fromBeginning, c.backwards);
        EXPECT_EQ(account.Balance(), c.accountBalance);
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_DOUBLE_EQ(list[i]->Balance(), c.expected[i]) << "item " << i;
            EXPECT_TRUE(list[i]->isTouched());
        }
    }
}

TEST_F(ParsedAccountTest, DestroyTakesTransactionsLastFirstThenNotifies)
{
    std::vector<int> log;
    auto *account = new TParsedAccount(QString());
    auto *other = new TParsedAccount(QString());
    for (int i = 1; i <= 3; ++i)
        new RecordingTransaction(account, i, &log);

    std::vector<TParsedAccount *> senders;
    size_t destroyedBeforeNotify = 0;
    bool listedWhenNotified = true;
    account->AddViewNotify([&](TParsedAccount *sender) {
        senders.push_back(sender);
        destroyedBeforeNotify = log.size();
        listedWhenNotified = ParsedAccounts().contains(sender);
    });
    account->AddViewNotify([&](TParsedAccount *sender) { senders.push_back(sender); });

    delete account;
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(senders, (std::vector<TParsedAccount *>{account, account}));
    EXPECT_EQ(destroyedBeforeNotify, 3u);
    EXPECT_FALSE(listedWhenNotified);
    EXPECT_EQ(ParsedAccounts(), QList<TParsedAccount *>{other});
}

TEST_F(ParsedAccountTest, UnitEndFreesAccountsLastCreatedFirst)
{
    std::vector<int> log;
    auto *first = new TParsedAccount(QString());
    auto *second = new TParsedAccount(QString());
    new RecordingTransaction(first, 1, &log);
    auto *part = new RecordingTransaction(second, 2, &log);
    auto *parent = new RecordingTransaction(second, 3, &log);
    parent->AddSplitTransaction(part);
    std::vector<TParsedAccount *> order;
    first->AddViewNotify([&](TParsedAccount *s) { order.push_back(s); });
    second->AddViewNotify([&](TParsedAccount *s) { order.push_back(s); });
    RegisterSecurityLookup(QStringLiteral("1"), QStringLiteral("CUSIP"), QStringLiteral("N"), QString());

    ParsedTransactionUnit::Finalize();
    EXPECT_EQ(order, (std::vector<TParsedAccount *>{second, first}));
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(SecuritiesIfExists(), nullptr);

    ParsedTransactionUnit::Initialize();
    EXPECT_TRUE(ParsedAccounts().isEmpty());
    EXPECT_EQ(SecuritiesIfExists(), nullptr);
}

TEST_F(ParsedAccountTest, DestroyingAccountWhoseTransactionNamesAnotherAccount)
{
    std::vector<int> log;
    auto *a = new TParsedAccount(QString());
    auto *b = new TParsedAccount(QString());
    auto *shared = new RecordingTransaction(a, 1, &log);
    new RecordingTransaction(a, 2, &log);
    auto *inB = new RecordingTransaction(b, 3, &log);
    // Joins b without leaving a: listed in both, names b.
    b->AddTransaction(shared);
    EXPECT_EQ(shared->Account(), b);
    EXPECT_TRUE(a->Transactions().Contains(shared));
    EXPECT_EQ(b->Transactions().ToList(), (QList<TParsedTransaction *>{inB, shared}));

    delete a; // must end, destroying each of its entries once
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    EXPECT_EQ(b->Transactions().ToList(), QList<TParsedTransaction *>{inB});
    delete b;
    EXPECT_EQ(log, (std::vector<int>{2, 1, 3}));

    // The other way round: destroyed through the account it names, it must
    // also leave the first list.
    auto *c = new TParsedAccount(QString());
    auto *d = new TParsedAccount(QString());
    auto *t = new TParsedTransaction(c);
    auto *stays = new TParsedTransaction(c);
    d->AddTransaction(t);
    c->AddTransaction(t); // still listed in c: no second entry
    EXPECT_EQ(c->Transactions().Count(), 2);
    delete t;
    EXPECT_EQ(c->Transactions().ToList(), QList<TParsedTransaction *>{stays});
    EXPECT_FALSE(d->HasTransactions());
}

TEST_F(ParsedAccountTest, AssignParentAccountFindsOrCreatesByLabel)
{
    auto *child = new TParsedAccount(QStringLiteral("c"));
    child->SetAccountName(QStringLiteral("Child"));
    EXPECT_EQ(child->AssignParentAccount(QStringLiteral("Child"), QString()), child); // itself included

    const int before = ParsedAccounts().size();
    TParsedAccount *parent = child->AssignParentAccount(QStringLiteral("Broker"), QStringLiteral("p.ofx"));
    EXPECT_EQ(child->ParentAccount(), parent);
    EXPECT_EQ(parent->FileName(), QStringLiteral("p.ofx"));
    EXPECT_EQ(child->AssignParentAccount(QStringLiteral("Broker"), QString()), parent);
    EXPECT_EQ(ParsedAccounts().size(), before + 1);

    auto *t = new TParsedTransaction(child);
    delete parent; // a destroyed parent is no longer referred to
    EXPECT_EQ(child->ParentAccount(), nullptr);
    EXPECT_TRUE(t->ParentAccountName().isEmpty());
}

TEST_F(ParsedAccountTest, ParsedCategoryDefaults)
{
    TParsedCategory c;
    EXPECT_EQ(c.CategoryType(), QStringLiteral("E"));
    EXPECT_FALSE(c.Tax());
    EXPECT_EQ(c.Budget(), 0);
    EXPECT_EQ(c.Row(), 0);
    c.SetTaxSchedule(QStringLiteral("Schedule C"));
    EXPECT_EQ(c.TaxSchedule(), QStringLiteral("Schedule C"));
}

// Large lists: every removal order keeps the list order and the range exact.
TEST_F(ParsedAccountTest, LargeListsStayExactInEveryRemovalOrder)
{
    constexpr int n = 100000;
    enum Order { FirstToLast, LastToFirst, Shuffled };
    for (Order order : {FirstToLast, LastToFirst, Shuffled}) {
        SCOPED_TRACE(int(order));
        auto *account = new TParsedAccount(QString());
        std::vector<TParsedTransaction *> items;
        items.reserve(n);
        for (int i = 0; i < n; ++i) {
            // Dates go up and down, with gaps of "no date".
            const TDate d = i % 7 == 0 ? 0 : 40000 + double((i * 7919) % 5003);
            items.push_back(addDated(account, d));
        }
        std::vector<TParsedTransaction *> removal = items;
        if (order == LastToFirst)
            std::reverse(removal.begin(), removal.end());
        if (order == Shuffled)
            std::shuffle(removal.begin(), removal.end(), std::mt19937(7));

        std::vector<bool> alive(n, true);
        std::unordered_map<TParsedTransaction *, int> position;
        for (int i = 0; i < n; ++i)
            position[items[i]] = i;
        for (int k = 0; k < n; ++k) {
            alive[position[removal[k]]] = false;
            delete removal[k];
            if (k % 9973 == 0 || k == n - 2) {
                std::vector<TParsedTransaction *> expected;
                for (int i = 0; i < n; ++i)
                    if (alive[i])
                        expected.push_back(items[i]);
                const TParsedTransactionList &list = account->Transactions();
                ASSERT_EQ(list.Count(), int(expected.size()));
                EXPECT_EQ(list.First(), expected.front());
                EXPECT_EQ(list.Last(), expected.back());
                EXPECT_EQ(list.Items(list.Count() / 2), expected[expected.size() / 2]);
                EXPECT_EQ(list.IndexOf(expected.back()), int(expected.size()) - 1);
                std::vector<TParsedTransaction *> iterated(list.begin(), list.end());
                EXPECT_EQ(iterated, expected);
                const auto range = literalRange(account);
                EXPECT_EQ(account->MinDate(), range.first);
                EXPECT_EQ(account->MaxDate(), range.second);
            }
        }
        EXPECT_FALSE(account->HasTransactions());
        delete account;
    }
}

TEST_F(ParsedAccountTest, LargeMergeKeepsOrderAndRange)
{
    constexpr int n = 100000;
    auto *target = new TParsedAccount(QString());
    auto *source = new TParsedAccount(QString());
    std::vector<TParsedTransaction *> moved;
    addDated(target, 45000);
    for (int i = 0; i < n; ++i)
        moved.push_back(addDated(source, 44000 + (i % 1000)));
    for (TParsedTransaction *t : moved)
        t->SwitchAccount(target);
    EXPECT_FALSE(source->HasTransactions());
    EXPECT_EQ(source->MinDate(), 44999); // the last one left behind
    EXPECT_EQ(target->Transactions().Count(), n + 1);
    EXPECT_EQ(target->Transactions().Items(1), moved.front());
    EXPECT_EQ(target->Transactions().Last(), moved.back());
    EXPECT_EQ(target->MinDate(), 44000);
    EXPECT_EQ(target->MaxDate(), 45000);
    // The unit's end clears the rest.
}

// Between a removal and the next reading of the range, later changes still
// count as they would have at once.
TEST_F(ParsedAccountTest, RangeAfterRemovalKeepsLaterChanges)
{
    auto *account = new TParsedAccount(QString());
    TParsedTransaction *t5 = addDated(account, 45005);
    TParsedTransaction *t3 = addDated(account, 45003);
    TParsedTransaction *t10 = addDated(account, 45010);
    delete t10;              // over the rest: 45003 to 45005
    t5->SetDate(45001);      // widens; the former date still counts
    EXPECT_EQ(account->MinDate(), 45001);
    EXPECT_EQ(account->MaxDate(), 45005);

    delete t3;               // over the rest: t5 only
    TParsedTransaction *t20 = addDated(account, 45020);
    EXPECT_EQ(account->MinDate(), 45001);
    EXPECT_EQ(account->MaxDate(), 45020);

    // Removals without reading in between, the last one included.
    TParsedTransaction *t7 = addDated(account, 45007);
    delete t5;
    delete t20;
    delete t7;
    EXPECT_FALSE(account->HasTransactions());
    EXPECT_EQ(account->MinDate(), 45007);
    EXPECT_EQ(account->MaxDate(), 45007);
    delete account;
}

TEST_F(ParsedAccountTest, RangeAfterRemovalWhenAnEntryJoinsAnotherList)
{
    auto *a = new TParsedAccount(QString());
    auto *b = new TParsedAccount(QString());
    TParsedTransaction *t3 = addDated(a, 45003);
    TParsedTransaction *t7 = addDated(a, 45007);
    addDated(a, 45005);
    delete t3;               // over the rest: 45005 to 45007
    b->AddTransaction(t7);   // listed in both; it now names b
    t7->SetDate(45020);      // changes b's range, not a's
    EXPECT_EQ(a->MinDate(), 45005);
    EXPECT_EQ(a->MaxDate(), 45007);
    EXPECT_EQ(b->MaxDate(), 45020);
    delete b;                // destroys t7, which leaves a's list too
    EXPECT_EQ(a->Transactions().Count(), 1);
    delete a;
}

TEST_F(ParsedAccountTest, RemovingAnUnlistedTransactionStillRecomputesTheRange)
{
    // Taking out a transaction that is not listed still works the range out
    // anew over the listed ones.
    auto *a = new TParsedAccount(QString());
    TParsedTransaction *t = addDated(a, 45005);
    t->SetDate(45010); // widens: 45005 to 45010
    TParsedTransaction outsider;
    a->RemoveTransaction(&outsider);
    EXPECT_EQ(a->Transactions().Count(), 1);
    EXPECT_EQ(a->MinDate(), 45010);
    EXPECT_EQ(a->MaxDate(), 45010);

    // Taken out by a caller and destroyed later: its destruction recomputes too.
    TParsedTransaction *dropped = addDated(a, 45003);
    a->RemoveTransaction(dropped);
    EXPECT_EQ(a->MinDate(), 45010);
    t->SetDate(45012);
    EXPECT_EQ(a->MinDate(), 45010);
    EXPECT_EQ(a->MaxDate(), 45012);
    delete dropped;
    EXPECT_EQ(a->MinDate(), 45012);
    EXPECT_EQ(a->MaxDate(), 45012);

    // Nothing to take out at all: the same.
    t->SetDate(45015);
    EXPECT_EQ(a->MinDate(), 45012);
    a->RemoveTransaction(nullptr);
    EXPECT_EQ(a->MinDate(), 45015);
    EXPECT_EQ(a->MaxDate(), 45015);

    // With no transaction left, the range stays as it was.
    a->RemoveTransaction(t);
    t->SetDate(45020);
    a->RemoveTransaction(&outsider);
    EXPECT_EQ(a->MinDate(), 45015);
    EXPECT_EQ(a->MaxDate(), 45020);
    delete t;
    delete a;
}

TEST_F(ParsedAccountTest, DestroyedAccountLeavesTheRangeOfItsOneByOneRemovals)
{
    // Each removal from the back works the range out over the rest, so the
    // notifiers see the range over the first transaction alone; with a single
    // transaction the range stays as it stood.
    struct Case {
        std::vector<TDate> dates;
        TDate laterFirstDate; // 0: unchanged
        bool removeSecondFirst;
        TDate min, max;
    };
    const Case cases[] = {
        {{45005, 45003, 45010}, 0, false, 45005, 45005},
        {{45005, 45003, 45010}, 0, true, 45005, 45005},
        {{0, 45003}, 0, false, 0, 0},
        {{45005}, 45007, false, 45005, 45007},
        {{45005, 45003}, 45001, false, 45001, 45001},
        {{}, 0, false, 0, 0},
    };
    for (const Case &c : cases) {
        auto *a = new TParsedAccount(QString());
        std::vector<TParsedTransaction *> listed;
        for (TDate d : c.dates)
            listed.push_back(addDated(a, d));
        if (c.laterFirstDate != 0)
            listed.front()->SetDate(c.laterFirstDate);
        if (c.removeSecondFirst)
            delete listed[1];
        TDate seenMin = -1, seenMax = -1;
        a->AddViewNotify([&](TParsedAccount *sender) {
            seenMin = sender->MinDate();
            seenMax = sender->MaxDate();
        });
        delete a;
        EXPECT_EQ(seenMin, c.min) << c.dates.size();
        EXPECT_EQ(seenMax, c.max) << c.dates.size();
    }
}

TEST_F(ParsedAccountTest, TransactionTakenOutOfItsAccountDoesNotOutliveItsName)
{
    auto *a = new TParsedAccount(QString());
    a->SetAccountName(QStringLiteral("Checking"));
    auto *b = new TParsedAccount(QString());
    auto *kept = new TParsedTransaction(a);
    auto *dropped = new TParsedTransaction(a);
    auto *moved = new TParsedTransaction(a);
    auto *readded = new TParsedTransaction(a);
    auto *destroyedEarly = new TParsedTransaction(a);
    a->RemoveTransaction(dropped);
    EXPECT_EQ(dropped->Account(), a); // the caller replaces or drops it
    moved->SwitchAccount(b);
    a->RemoveTransaction(readded);
    a->AddTransaction(readded);
    a->RemoveTransaction(destroyedEarly);
    destroyedEarly->DestroyButKeepAccount();
    EXPECT_EQ(a->Transactions().ToList(), (QList<TParsedTransaction *>{kept, readded}));

    delete a; // destroys kept and readded
    EXPECT_EQ(dropped->Account(), nullptr);
    EXPECT_TRUE(dropped->AccountName().isEmpty());
    EXPECT_EQ(moved->Account(), b);
    delete dropped;
    delete b;
}

TEST_F(ParsedAccountTest, UnitEndKeepsEachAccountListedWhileItsTransactionsEnd)
{
    // A transaction that notes, as it ends, whether its account is still listed.
    class Watching : public TParsedTransaction
    {
    public:
        Watching(TParsedAccount *account, std::vector<bool> *log)
            : TParsedTransaction(account), FOwner(account), FLog(log)
        {
        }
        ~Watching() override { FLog->push_back(ParsedAccounts().contains(FOwner)); }

    private:
        TParsedAccount *FOwner;
        std::vector<bool> *FLog;
    };
    std::vector<bool> listed;
    new Watching(new TParsedAccount(QString()), &listed);
    new Watching(new TParsedAccount(QString()), &listed);
    ParsedTransactionUnit::Finalize();
    EXPECT_EQ(listed, (std::vector<bool>{true, true}));
    ParsedTransactionUnit::Initialize();
    EXPECT_TRUE(ParsedAccounts().isEmpty());
}

namespace {

// Accounts whose lists and ranges a run of endings or moves must leave as
// the same steps one at a time would: a long list losing every other entry,
// one emptied entirely, one with a single entry whose date changed, a
// transaction listed in two accounts, one taken out by a caller, one without
// an account, and a split parent whose part stays.
struct TRunScene {
    std::vector<TParsedAccount *> Accounts;
    TOwnedTransactions Run; // in the order of the run
    TParsedTransaction *Part = nullptr;

    TRunScene()
    {
        for (int i = 0; i < 5; ++i)
            Accounts.push_back(new TParsedAccount(QString()));
        TParsedAccount *longList = Accounts[0];
        TParsedAccount *emptied = Accounts[1];
        TParsedAccount *single = Accounts[2];
        TParsedAccount *second = Accounts[3];
        int row = 0;
        auto add = [&](TParsedAccount *account, TDate date, bool inRun) {
            auto *t = new TParsedTransaction(account);
            t->SetRow(++row);
            t->SetDate(date);
            if (inRun)
                Run.emplace_back(t);
            return t;
        };
        for (int i = 0; i < 150; ++i)
            add(longList, 45000 + (i * 37) % 101, i % 2 == 0);
        for (int i = 0; i < 70; ++i)
            add(emptied, i % 9 == 0 ? 0 : 45200 - i, true);
        add(single, 45300, true)->SetDate(45310);
        TParsedTransaction *both = add(longList, 45400, true);
        second->AddTransaction(both);
        add(second, 45401, false);
        TParsedTransaction *dropped = add(second, 45402, true);
        second->RemoveTransaction(dropped);
        auto *loose = new TParsedTransaction();
        loose->SetRow(++row);
        Run.emplace_back(loose);
        TParsedTransaction *parent = add(Accounts[4], 45500, true);
        Part = add(Accounts[4], 45501, false);
        parent->AddSplitTransaction(Part);
        // Interleave the accounts in the run.
        std::stable_partition(Run.begin(), Run.end(), [](const auto &t) { return t->Row() % 3 == 0; });
    }

    // Each account's remaining rows and range, and where the part is.
    QList<QList<double>> State() const
    {
        QList<QList<double>> state;
        for (TParsedAccount *account : Accounts) {
            QList<double> s{account->MinDate(), account->MaxDate(), double(account->Transactions().Count())};
            for (TParsedTransaction *t : account->Transactions())
                s << t->Row() << double(std::find(Accounts.begin(), Accounts.end(), t->Account()) - Accounts.begin());
            state << s;
        }
        return state;
    }
};

} // namespace

TEST_F(ParsedAccountTest, ARunOfEndingsLeavesWhatEndingThemOneByOneLeaves)
{
    TRunScene oneByOne;
    for (auto &t : oneByOne.Run)
        t.reset();
    TRunScene run;
    DestroyTransactions(run.Run);
    EXPECT_TRUE(run.Run.empty());
    EXPECT_EQ(run.State(), oneByOne.State());
    EXPECT_EQ(run.Part->Account(), run.Accounts[4]);

    // The lists go on working: entries added, read by position, removed.
    for (TRunScene *scene : {&oneByOne, &run}) {
        TParsedTransaction *added = addDated(scene->Accounts[0], 44000);
        added->SetRow(1000);
        EXPECT_EQ(scene->Accounts[0]->Transactions().Last(), added);
        EXPECT_EQ(scene->Accounts[0]->Transactions().IndexOf(added), scene->Accounts[0]->Transactions().Count() - 1);
        delete scene->Accounts[0]->Transactions().Items(3);
    }
    EXPECT_EQ(run.State(), oneByOne.State());

    // First to last, each one once.
    std::vector<int> log;
    auto *account = new TParsedAccount(QString());
    TOwnedTransactions recorded;
    for (int i = 1; i <= 4; ++i)
        recorded.emplace_back(new RecordingTransaction(account, i, &log));
    DestroyTransactions(recorded);
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(account->HasTransactions());
}

TEST_F(ParsedAccountTest, MovingARunLeavesWhatMovingThemOneByOneLeaves)
{
    // Every transaction of the run moves to the single-entry account: from
    // the account that lists and names it, from one that names it without
    // listing it, from two lists at once, and from none.
    TRunScene oneByOne;
    for (auto &t : oneByOne.Run)
        t->SwitchAccount(oneByOne.Accounts[2]);
    TRunScene run;
    SwitchAccounts(run.Run, 0, run.Run.size(), run.Accounts[2]);
    EXPECT_EQ(run.State(), oneByOne.State());
    for (const auto &t : run.Run) {
        EXPECT_EQ(t->Account(), run.Accounts[2]);
        EXPECT_TRUE(t->isTouched());
    }
    // Taken out of every list it leaves, and destroyed with its new account.
    delete run.Accounts[2];
    for (auto &t : run.Run)
        (void)t.release();
    EXPECT_EQ(run.Accounts[0]->Transactions().Count(), 75);

    // Only the positions asked for move.
    TRunScene part;
    std::vector<TParsedAccount *> before;
    for (const auto &t : part.Run)
        before.push_back(t->Account());
    SwitchAccounts(part.Run, 2, 5, part.Accounts[4]);
    for (size_t i = 0; i < part.Run.size(); ++i)
        EXPECT_EQ(part.Run[i]->Account(), i >= 2 && i < 5 ? part.Accounts[4] : before[i]) << i;
}
