/*
 * Exercises the QIF reader through TQIFParser::ParseStrings, TQIFParser::ParseFile and
 * getQIFValue, with in-memory lines, temporary files and a fixture file. The Read helper wraps
 * ParseStrings so that each test can collect delivered transactions, categories, memorized records
 * and every load call, and can stop the read at a chosen line. The tests pin down how field codes
 * fill a record, how headers pick or share accounts, how carets embedded in a line are split into
 * the caller's list, and what a stopped or failing read leaves behind. Parsed accounts live in the
 * global ParsedAccounts() registry, which several tests inspect and the random test empties
 * between documents.
 */
#include "core/qif/QIFParser.h"

#include "core/model/ParsedTransaction.h"
#include "platform/TextCodec.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

QStringList lines(const char *text)
{
    // Splits on '\n' only, so a trailing newline yields a final empty line, which several tests
    // rely on to check that blank lines open no record.
    return QString::fromUtf8(text).split(u'\n');
}

// Runs the reader and keeps what its callbacks deliver. Transactions stay
// listed in their accounts, which the unit's end destroys.
struct Read {
    // Raw pointers, not owned here; the transactions stay in their parsed accounts.
    std::vector<TParsedTransaction *> items;
    std::vector<TParsedTransaction *> memorized;
    // The category callback hands each category over, so these pointers own them and free them
    // when the Read ends.
    std::vector<std::unique_ptr<TParsedCategory>> categories;
    // Every load call as (mode, progress): the tests expect one mode-0 call first, one mode-1 call
    // per visited line, and one mode-2 call last.
    std::vector<std::pair<int, int>> loads;
    // -1 never matches the step counter, so the read runs to the end.
    int stopAtLoad = -1; // the mode-1 call (0-based) that answers false
    bool withCategories = true;
    bool withMemorized = false;
    int result = 0;

    // ParseStrings may insert lines into the list when it splits carets, so the list is taken by
    // non-const reference and the tests inspect it afterwards.
    int run(QStringList &list, const QString &filename = QStringLiteral("/data/in/test.qif"),
            const QString &dateOrder = QStringLiteral("m/d/y"))
    {
        // Counts mode-1 calls only; mode 0 and mode 2 never stop the read.
        int steps = 0;
        // An empty callback is passed when withCategories is false; the Categories test shows
        // category sections then count nothing.
        TImportCategoryItemCallback onCategory;
        if (withCategories)
            onCategory = [this](TParsedCategory *c) { categories.emplace_back(c); };
        TImportMemorizedItemCallback onMemorized;
        if (withMemorized)
            onMemorized = [this](TParsedTransaction *t) { memorized.push_back(t); };
        result = TQIFParser::ParseStrings(
            list, filename,
            [&](int mode, int progress) {
                loads.emplace_back(mode, progress);
                // Post-increment compares the old count: with stopAtLoad 2, the calls numbered 0
                // and 1 return true and the third mode-1 call returns false.
                return !(mode == 1 && steps++ == stopAtLoad);
            },
            [this](TParsedTransaction *t) { items.push_back(t); }, onCategory, onMemorized, {}, dateOrder,
            QStringLiteral("USD"));
        // Kept in result as well as returned, so callers that pass their own list can still read
        // it.
        return result;
    }
    int run(const char *text)
    {
        QStringList list = lines(text);
        return run(list);
    }
};

TDate day(int y, int m, int d)
{
    // Dates read from a record carry 13:00 as their time of day, so expected values are built with
    // that time; only the clock fallback in DatesAndTheClock is a bare date.
    return rtl::EncodeDateTime(y, m, d, 13, 0, 0, 0);
}

TEST(QIFLineParts, GetQIFValue)
{
    struct Case {
        const char *line, *code, *whole, *key, *value;
    };
    // Columns: code, text after the code, key and value. A colon splits key from value for "!" and
    // "M" lines but not for "P"; surrounding blanks and quotes are trimmed; "KC" is one two-letter
    // code; a lone quote is its own code, while two quotes leave everything empty.
    const Case cases[] = {
        {"!Type:Bank", "!", "Type:Bank", "Type", "Bank"},
        {"  !Type : Oth A  ", "!", "Type : Oth A", "Type", "Oth A"},
        {"!Account", "!", "Account", "", "Account"},
        {"MNote: paid", "M", "Note: paid", "Note", "paid"},
        {"PNote: paid", "P", "Note: paid", "", "Note: paid"},
        {"D 1/ 5'18", "D", " 1/ 5'18", "", " 1/ 5'18"},
        {"KC", "KC", "", "", ""},
        {"KCextra", "KC", "extra", "", "extra"},
        {"K", "K", "", "", ""},
        {"\"PQuoted\"", "P", "Quoted", "", "Quoted"},
        {"\"PHalf", "P", "Half", "", "Half"},
        {"\"", "\"", "", "", ""},
        {"\"\"", "", "", "", ""},
        {"^", "^", "", "", ""},
        {" \t ", "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        QString code, whole, key, value;
        getQIFValue(QString::fromUtf8(c.line), code, whole, key, value);
        EXPECT_EQ(code, QString::fromUtf8(c.code));
        EXPECT_EQ(whole, QString::fromUtf8(c.whole));
        EXPECT_EQ(key, QString::fromUtf8(c.key));
        EXPECT_EQ(value, QString::fromUtf8(c.value));
    }
}

TEST(QIFReader, RecordFieldsAndCallbacks)
{
    Read r;
    // Seventeen lines in two records; the count returned is the number of transactions delivered.
    EXPECT_EQ(r.run("!Type:Bank\n"
                    "D12/31/2018\n"
                    "T-1,234.50\n"
                    "N101\n"
                    "PCorner Shop\n"
                    "MNote: paid\n"
                    "LGroceries\n"
                    "CX\n"
                    "FR\n"
                    "A1 Main St\n"
                    "ASpringfield\n"
                    "KC\n"
                    "^\n"
                    "D01/02/2019\n"
                    "T50\n"
                    "KE\n"
                    "^"),
              2);
    ASSERT_EQ(r.items.size(), 2u);
    TParsedTransaction *t = r.items[0];
    EXPECT_EQ(t->Date(), day(2018, 12, 31));
    EXPECT_EQ(t->RawDate(), QStringLiteral("12/31/2018"));
    // A negative T amount goes to AmountOut as a positive number, leaving AmountIn at zero.
    EXPECT_EQ(t->AmountOut(), 1234.5);
    EXPECT_EQ(t->AmountIn(), 0);
    EXPECT_EQ(t->CheckNum(), QStringLiteral("101"));
    EXPECT_EQ(t->Payee(), QStringLiteral("Corner Shop"));
    EXPECT_EQ(t->Memo(), QStringLiteral("Note: paid"));
    EXPECT_EQ(t->RawCategory(), QStringLiteral("Groceries"));
    EXPECT_EQ(t->Cleared(), QStringLiteral("X"));
    EXPECT_EQ(t->Reimbursed(), QStringLiteral("R"));
    // Successive A lines are joined with nothing between them.
    EXPECT_EQ(t->Address(), QStringLiteral("1 Main StSpringfield"));
    EXPECT_EQ(t->TransType(), QStringLiteral("Check transaction"));
    EXPECT_EQ(t->Row(), 1);
    // The balance runs through the records in order: -1234.5 after the first, then -1234.5 + 50 =
    // -1184.5 after the second.
    EXPECT_EQ(t->Balance(), -1234.5);
    EXPECT_EQ(r.items[1]->TransType(), QStringLiteral("Electronic payee transaction"));
    EXPECT_EQ(r.items[1]->Row(), 2);
    EXPECT_EQ(r.items[1]->Balance(), -1184.5);
    EXPECT_EQ(t->Account(), r.items[1]->Account());
    EXPECT_EQ(t->Currency(), QStringLiteral("USD"));

    // One mode-0 call, seventeen mode-1 calls (progress 0 for the first thirteen lines, 1 for the
    // last four) and the final mode-2 call.
    const std::vector<std::pair<int, int>> loads = {{0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
                                                     {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
                                                     {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 0}};
    EXPECT_EQ(r.loads, loads);
}

TEST(QIFReader, AmountLines)
{
    struct Case {
        const char *text;
        double in, out, transferred;
    };
    // T decides the direction when it is non-zero; U is used when T is zero or absent; a lone $
    // line fills the outgoing amount, while $ after a T goes to AmountTransferred.
    const Case cases[] = {
        {"T-12.50", 0, 12.5, 0},
        {"T0", 0, 0, 0},
        {"T0\nU100", 100, 0, 0},
        {"T5\nU100", 5, 0, 0},
        {"U-7", 0, 7, 0},
        {"$-5", 0, 5, 0},
        {"T3\n$-5", 3, 0, -5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Read r;
        QStringList list = lines(c.text);
        // Each case is closed by a caret so that it forms exactly one record.
        list.append(QStringLiteral("^"));
        ASSERT_EQ(r.run(list), 1);
        EXPECT_EQ(r.items[0]->AmountIn(), c.in);
        EXPECT_EQ(r.items[0]->AmountOut(), c.out);
        EXPECT_EQ(r.items[0]->AmountTransferred(), c.transferred);
    }
}

TEST(QIFReader, DatesAndTheClock)
{
    // The reader falls back to this clock for dates it cannot read, so it is pinned to a fixed
    // moment.
    rtl::SetClock([] { return QDateTime(QDate(2020, 2, 3), QTime(10, 30)); });
    // Restores the default clock on every exit, including a failed ASSERT, so later tests see the
    // real time.
    struct ClockReset {
        ~ClockReset() { rtl::SetClock({}); }
    } reset;

    Read r;
    // Spaces inside the date and an apostrophe before a two-digit year are accepted; " 1/ 5'18"
    // reads as 5 January 2018.
    ASSERT_EQ(r.run("D 1/ 5'18\n^\nDnot a date\n^"), 2);
    EXPECT_EQ(r.items[0]->Date(), day(2018, 1, 5));
    EXPECT_EQ(r.items[0]->RawDate(), QStringLiteral(" 1/ 5'18"));
    // Unreadable text takes the clock's date without a time of day, while RawDate keeps the text
    // as written.
    EXPECT_EQ(r.items[1]->Date(), rtl::EncodeDate(2020, 2, 3));
    EXPECT_EQ(r.items[1]->RawDate(), QStringLiteral("not a date"));

    Read dmy;
    QStringList list = lines("D03/04/2018\n^");
    // With the day-first order, "03/04/2018" reads as 3 April.
    dmy.run(list, QStringLiteral("x.qif"), QStringLiteral("d/m/y"));
    EXPECT_EQ(dmy.items.at(0)->Date(), day(2018, 4, 3));
}

// Values that repeat are shared between records, and the texts read for a
// date or an amount reuse one buffer; every record must still keep its own.
TEST(QIFReader, RepeatedValuesAndReusedBuffersKeepEachRecordsText)
{
    const int kRecords = 12000;
    const char *const dates[] = {"D 1/ 5'18", "D12/31/2018", "D 2/ 3'19", "D2018-06-07", "D 11/ 30/ 2017"};
    const TDate days[] = {day(2018, 1, 5), day(2018, 12, 31), day(2019, 2, 3), day(2018, 6, 7), day(2017, 11, 30)};
    QStringList list;
    list.append(QStringLiteral("!Type:Bank"));
    for (int i = 0; i < kRecords; ++i) {
        // Five date spellings in rotation, with spaces, apostrophe years and an ISO form, so
        // neighbouring records use different texts through the same buffers.
        list.append(QString::fromLatin1(dates[i % 5]));
        list.append(QStringLiteral("T-%1.25").arg(i % 700));
        // More distinct payees than the table holds, so that slots are shared.
        list.append(QStringLiteral("PPayee %1").arg(i % 5003));
        // Every third record has an empty category line, which checks empty against null on a
        // shared value.
        list.append(i % 3 == 0 ? QStringLiteral("L") : QStringLiteral("LCategory %1").arg(i % 17));
        list.append(QStringLiteral("^"));
    }
    Read r;
    ASSERT_EQ(r.run(list), kRecords);
    for (int i = 0; i < kRecords; ++i) {
        SCOPED_TRACE(i);
        const TParsedTransaction *t = r.items[size_t(i)];
        ASSERT_EQ(t->Date(), days[i % 5]);
        // RawDate is the line without its one-letter code, hence the pointer moved one character
        // past 'D'.
        ASSERT_EQ(t->RawDate(), QString::fromLatin1(dates[i % 5] + 1));
        // "T-%1.25" is outgoing, so record 701 (i = 700) reads back as 0.25.
        ASSERT_EQ(t->AmountOut(), i % 700 + 0.25);
        ASSERT_EQ(t->Payee(), QStringLiteral("Payee %1").arg(i % 5003));
        if (i % 3 == 0) {
            // An empty value is empty, not null, as the line holds it.
            ASSERT_TRUE(t->RawCategory().isEmpty());
            ASSERT_FALSE(t->RawCategory().isNull());
        } else {
            ASSERT_EQ(t->RawCategory(), QStringLiteral("Category %1").arg(i % 17));
        }
    }
}

TEST(QIFReader, TextWithoutHeaderIsOneAnonymousAccount)
{
    Read r;
    // With no header, both records go to one account created on demand.
    ASSERT_EQ(r.run("D01/02/2018\nT1\n^\nD01/03/2018\nT2\n^"), 2);
    TParsedAccount *a = r.items[0]->Account();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, r.items[1]->Account());
    EXPECT_EQ(a->AccountName(), QString());
    EXPECT_EQ(a->AccountType(), 0);
    // The account keeps only the file name; the directory part of the default path
    // "/data/in/test.qif" is dropped.
    EXPECT_EQ(a->FileName(), QStringLiteral("test.qif"));
    EXPECT_EQ(a->Currency(), QStringLiteral("USD"));
    EXPECT_EQ(ParsedAccounts().size(), 1);
}

TEST(QIFReader, TypeHeadersAndAccountBlocks)
{
    struct Case {
        const char *text;
        const char *name, *rawType;
        int type;
    };
    // Expected type numbers: Bank 1, CCard 2, Cash 3, Invst 4, Oth L 6, an unknown header 0. An
    // account block's own T line names the type and survives a later header; a block with no T
    // line or an unknown one takes the header's text as its name and type. Headers match in any
    // letter case, and the header text keeps its own case in the name.
    const Case cases[] = {
        {"!Type:Bank\nT1\n^\n!Type:CCard\nT2\n^", "Bank", "Bank", 1},
        {"!Account\nNChecking\nTBank\n^\n!Type:CCard\nT1\n^", "Checking", "Bank", 1},
        {"!Account\nNChecking\n^\n!Type:Bank\nT1\n^", "Bank", "Bank", 1},
        {"!ACCOUNT\nNMine\nTOth L\n^\n!type:oth a\nT1\n^", "Mine", "Oth L", 6},
        {"!Account\nNOdd\nTSomething\n^\n!Type:Cash\nT1\n^", "Cash", "Cash", 3},
        {"!Type:Whatever\nT1\n^", "Whatever", "Whatever", 0},
        {"!type:invst\nNBuy\n^", "invst", "invst", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Read r;
        // At least one record: the last case has no caret, so its record completes only at the end
        // of the text.
        ASSERT_GE(r.run(c.text), 1);
        TParsedAccount *a = r.items.back()->Account();
        EXPECT_EQ(r.items.front()->Account(), a); // consecutive type sections share the account
        EXPECT_EQ(a->AccountName(), QString::fromUtf8(c.name));
        EXPECT_EQ(a->AccountRawType(), QString::fromUtf8(c.rawType));
        EXPECT_EQ(a->AccountType(), c.type);
    }
}

TEST(QIFReader, InvestmentAccountReadsActions)
{
    Read r;
    ASSERT_EQ(r.run("!Type:Invst\nD01/02/2018\nNBuyX\nYACME\nI12.5\nQ10\nO4.95\nT-129.95\n^\n"
                    "!Type:Bank\nN55\n^"),
              2);
    TParsedTransaction *t = r.items[0];
    EXPECT_EQ(t->InvestmentAction(), QStringLiteral("BuyX"));
    EXPECT_EQ(t->RawInvestmentAction(), QStringLiteral("BuyX"));
    EXPECT_EQ(t->CheckNum(), QString());
    EXPECT_EQ(t->SecurityName(), QStringLiteral("ACME"));
    EXPECT_EQ(t->Price(), 12.5);
    EXPECT_EQ(t->Quantity(), 10);
    EXPECT_EQ(t->Commission(), 4.95);
    // The second section goes into the same (investment) account.
    EXPECT_EQ(r.items[1]->InvestmentAction(), QStringLiteral("55"));
}

TEST(QIFReader, CaretWithTextSplitsTheCallersList)
{
    Read r;
    // " ^NNext payee " checks trimming before the split; "^^PThird" checks two carets in a row.
    QStringList list = lines("PFirst\n ^NNext payee \nT1\n^^PThird\n^");
    ASSERT_EQ(r.run(list), 3);
    const QStringList expected = {QStringLiteral("PFirst"), QStringLiteral("^"),      QStringLiteral("NNext payee"),
                                  QStringLiteral("T1"),     QStringLiteral("^"),      QStringLiteral("^"),
                                  QStringLiteral("PThird"), QStringLiteral("^")};
    // The caller's list now holds each caret on its own line and the rest of the text, trimmed,
    // after it.
    EXPECT_EQ(list, expected);
    // The text after the first caret opens the second record; its N code is stored as CheckNum.
    EXPECT_EQ(r.items[1]->CheckNum(), QStringLiteral("Next payee"));
    EXPECT_EQ(r.items[2]->Payee(), QStringLiteral("Third"));
    // Two carets in a row close an empty record, which is not counted, so the three records are
    // PFirst, the N/T record and PThird.
    EXPECT_EQ(r.loads.size(), 2u + expected.size()); // the inserted lines are visited too
}

TEST(QIFReader, StoppedReadStillLeavesTheSplitLinesInPlace)
{
    Read r;
    r.stopAtLoad = 2;
    // Mode-1 calls: 0 is "^" after its split, 1 is "PA", 2 is "T1", which returns false and ends
    // the read before "^PB" is reached.
    QStringList list = lines("^PA\nT1\n^PB\n^");
    EXPECT_EQ(r.run(list), 1);
    // Visited: "^" (split) and "PA"; then the read stops. The record is open
    // at the end and completes there.
    const QStringList expected = {QStringLiteral("^"), QStringLiteral("PA"), QStringLiteral("T1"),
                                  QStringLiteral("^PB"), QStringLiteral("^")};
    // Only the visited first line was split; "^PB" stays as it was.
    EXPECT_EQ(list, expected);
    EXPECT_EQ(r.items.at(0)->Payee(), QStringLiteral("A"));
}

TEST(QIFReader, StopAtTheFirstLineReadsNothing)
{
    Read r;
    // Returning false on the very first line still triggers the final mode-2 call.
    r.stopAtLoad = 0;
    EXPECT_EQ(r.run("!Type:Bank\nT1\n^"), 0);
    EXPECT_TRUE(r.items.empty());
    EXPECT_EQ(r.loads, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
    // The account opened by the header holds no transaction and is dropped.
    EXPECT_TRUE(ParsedAccounts().isEmpty());
}

TEST(QIFReader, StopMidRecordCompletesWhatWasRead)
{
    Read r;
    // The call numbered 3 is "PB", so that line is not applied and the payee stays "A".
    r.stopAtLoad = 3;
    EXPECT_EQ(r.run("!Type:Bank\nPA\nT5\nPB\n^"), 1);
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0]->Payee(), QStringLiteral("A"));
    EXPECT_EQ(r.loads.back(), std::make_pair(2, 0));
}

TEST(QIFReader, BlankLineBeforeAClearedLineEndsTheRecord)
{
    Read r;
    // The empty line ends the first record only because a C line follows it; that C line and T2
    // form the second record.
    ASSERT_EQ(r.run("PA\nT1\n\nC*\nT2\n^"), 2);
    EXPECT_EQ(r.items[0]->Payee(), QStringLiteral("A"));
    EXPECT_EQ(r.items[0]->Cleared(), QString());
    EXPECT_EQ(r.items[1]->Cleared(), QStringLiteral("*"));

    Read other;
    // A blank line followed by any other code does not end the record, so the memo joins the first
    // record.
    ASSERT_EQ(other.run("PA\nT1\n\nMmore\n^"), 1);
    EXPECT_EQ(other.items[0]->Memo(), QStringLiteral("more"));
}

// Blank lines between records are common; they must not open a record that
// would swallow the first record of the next account.
TEST(QIFReader, BlankLinesBetweenRecordsOpenNothing)
{
    Read r;
    ASSERT_EQ(r.run("!Account\nNFirst\nTBank\n^\n!Type:Bank\nD01/02/2018\nT1\n^\n\n  \n"
                    "!Account\nNSecond\nTCCard\n^\n!Type:CCard\nD01/03/2018\nT2\n^\n\n"),
              2);
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0]->AccountName(), QStringLiteral("First"));
    EXPECT_EQ(r.items[1]->AccountName(), QStringLiteral("Second"));
    // Each account holds only its own record, so the blank lines did not carry the second header's
    // record into the first account.
    EXPECT_EQ(r.items[0]->Account()->Transactions().Count(), 1);
    EXPECT_EQ(r.items[1]->Account()->Transactions().Count(), 1);
    // Balances restart with each account: the second account's only record gives 2.
    EXPECT_EQ(r.items[1]->Balance(), 2);
    EXPECT_EQ(ParsedAccounts().size(), 2);
}

TEST(QIFReader, UnknownFieldCodesOpenNothing)
{
    Read r;
    // "Xjunk" and "!Unknown" start nothing, so the lone caret after them closes no record and T2
    // lands in the bank account.
    ASSERT_EQ(r.run("!Type:Bank\nT1\n^\nXjunk\n!Unknown\n^\nT2\n^"), 2);
    EXPECT_EQ(r.items[0]->Account()->Transactions().Count(), 2);
}

// The running balance is written at every "^"; an account header must not
// recompute it from the account's end balance.
TEST(QIFReader, AccountHeaderKeepsTheRunningBalances)
{
    Read r;
    // The account block without a type line is followed by a Bank header, so T7 starts a new
    // account at balance 7.
    ASSERT_EQ(r.run("!Type:Bank\nT100\n^\nT50\n^\n!Account\nNOther\n^\n!Type:Bank\nT7\n^"), 3);
    EXPECT_EQ(r.items[0]->Balance(), 100);
    EXPECT_EQ(r.items[1]->Balance(), 150);
    EXPECT_EQ(r.items[2]->Balance(), 7);
}

TEST(QIFReader, SplitParts)
{
    Read r;
    // S opens a part with its category, E sets that part's memo and $ its amount; the parts are
    // added to the account after the parent.
    ASSERT_EQ(r.run("D01/02/2018\nT-30\nPShop\nSFood\n$-10\nSFuel\nEtrip\n$-20\n^"), 1);
    TParsedTransaction *t = r.items[0];
    ASSERT_TRUE(t->SplitParent());
    ASSERT_EQ(t->Split().size(), 2);
    TParsedTransaction *food = t->Split()[0];
    TParsedTransaction *fuel = t->Split()[1];
    EXPECT_EQ(food->RawCategory(), QStringLiteral("Food"));
    EXPECT_EQ(food->SplitAmount(), -10);
    EXPECT_EQ(food->Memo(), QString());
    EXPECT_EQ(fuel->RawCategory(), QStringLiteral("Fuel"));
    EXPECT_EQ(fuel->Memo(), QStringLiteral("trip"));
    // Parts copy the parent's payee and date.
    EXPECT_EQ(fuel->SplitAmount(), -20);
    EXPECT_TRUE(fuel->SplitPart());
    EXPECT_EQ(fuel->Payee(), QStringLiteral("Shop"));
    EXPECT_EQ(fuel->Date(), day(2018, 1, 2));
    // Parent plus two parts.
    EXPECT_EQ(t->Account()->Transactions().Count(), 3);
    // A parent amount of -30 is outgoing, read as AmountOut 30.
    EXPECT_EQ(t->AmountOut(), 30);

    // A memo first, then its category: one part; a second memo starts another.
    Read memoFirst;
    // "Ea" then "SA" fill one part; "Eb" after that part's amount starts the second.
    ASSERT_EQ(memoFirst.run("T-3\nEa\nSA\n$-1\nEb\n$-2\n^"), 1);
    ASSERT_EQ(memoFirst.items[0]->Split().size(), 2);
    EXPECT_EQ(memoFirst.items[0]->Split()[0]->RawCategory(), QStringLiteral("A"));
    EXPECT_EQ(memoFirst.items[0]->Split()[1]->Memo(), QStringLiteral("b"));
}

TEST(QIFReader, SplitWithoutAmountsEndsAsAPlainRecord)
{
    Read r;
    // Neither part gets a non-zero amount, so the parent keeps no split list.
    ASSERT_EQ(r.run("T-30\nSFood\nSFuel\n$0\n^"), 1);
    TParsedTransaction *t = r.items[0];
    EXPECT_FALSE(t->SplitParent());
    EXPECT_TRUE(t->Split().isEmpty());
    EXPECT_EQ(t->Account()->Transactions().Count(), 3); // the parts stay in the account
}

TEST(QIFReader, Categories)
{
    Read r;
    EXPECT_EQ(r.run("!Type:Cat\nNFood\nE\n^\n\nNSalary\nI\nT\nB1,200.00\nRLine 7\nDPay\n^\n\n!Type:Bank\nT1\n^"), 1);
    ASSERT_EQ(r.categories.size(), 2u);
    EXPECT_EQ(r.categories[0]->Name(), QStringLiteral("Food"));
    EXPECT_EQ(r.categories[0]->CategoryType(), QStringLiteral("E"));
    EXPECT_EQ(r.categories[0]->Row(), 1);
    EXPECT_FALSE(r.categories[0]->Tax());
    EXPECT_EQ(r.categories[1]->Name(), QStringLiteral("Salary"));
    EXPECT_EQ(r.categories[1]->CategoryType(), QStringLiteral("I"));
    EXPECT_TRUE(r.categories[1]->Tax());
    EXPECT_EQ(r.categories[1]->Budget(), 1200);
    EXPECT_EQ(r.categories[1]->TaxSchedule(), QStringLiteral("Line 7"));
    EXPECT_EQ(r.categories[1]->Description(), QStringLiteral("Pay"));
    // Rows number the categories in order, starting at 1.
    EXPECT_EQ(r.categories[1]->Row(), 2);

    // An unfinished record is handed over when another section takes a line,
    // or at the end of the text.
    Read open;
    // "NA" is handed over when the Bank header arrives; "NB" is handed over at the end without a
    // caret.
    open.run("!Type:Cat\nNA\n!Type:Bank\nT1\n^\n!Type:Cat\nNB");
    ASSERT_EQ(open.categories.size(), 2u);
    EXPECT_EQ(open.categories[1]->Name(), QStringLiteral("B"));

    Read without;
    without.withCategories = false;
    // With no category callback nothing is counted and the open category at the end is discarded.
    EXPECT_EQ(without.run("!Type:Cat\nNFood\n^\nNOpen"), 0);
}

TEST(QIFReader, SecuritiesRegisterByNameAndTicker)
{
    Read r;
    // The second security has no ticker and is not registered; the investment line looks its
    // security up with a different letter case.
    ASSERT_EQ(r.run("!Type:Security\nNAcme Corp\nSACM\nTStock\n^\nNNo Ticker\n^\n"
                    "!Type:Invst\nD01/02/2018\nYacme corp\nQ1"),
              1);
    EXPECT_EQ(r.items[0]->Ticker(), QStringLiteral("ACM")); // filled for the record open at the end
    EXPECT_EQ(r.items[0]->SecurityType(), QStringLiteral("Stock"));
    // One entry: only the security with a ticker is registered.
    ASSERT_EQ(Securities().Count(), 1);
    EXPECT_EQ(Securities().Objects(0)->Name, QStringLiteral("Acme Corp"));
}

TEST(QIFReader, MemorizedPayees)
{
    Read silent;
    // With no memorized callback the records are still counted but kept in an account whose file
    // name is "Memorized(Internal)".
    EXPECT_EQ(silent.run("!Type:Memorized\nPGym\nT-30\nKP\n^\nPRent\n^"), 2);
    EXPECT_TRUE(silent.items.empty());
    ASSERT_EQ(ParsedAccounts().size(), 1);
    EXPECT_EQ(ParsedAccounts()[0]->FileName(), QStringLiteral("Memorized(Internal)"));
    EXPECT_EQ(ParsedAccounts()[0]->Transactions().Count(), 2);

    Read delivered;
    delivered.withMemorized = true;
    // With the callback, the memorized record continues the row numbering and joins the bank
    // records' account.
    EXPECT_EQ(delivered.run("!Type:Bank\nT1\n^\n!Type:Memorized\nPGym\nKP\n^"), 2);
    ASSERT_EQ(delivered.items.size(), 1u);
    ASSERT_EQ(delivered.memorized.size(), 1u);
    // Code P names a payment transaction.
    EXPECT_EQ(delivered.memorized[0]->TransType(), QStringLiteral("Payment transaction"));
    EXPECT_EQ(delivered.memorized[0]->Row(), 2);
    EXPECT_EQ(delivered.memorized[0]->Account(), delivered.items[0]->Account());
}

TEST(QIFReader, AccountsWithoutTransactionsAreDropped)
{
    Read r;
    // Account blocks between the option and its clear line are collected; the Bank header then
    // uses the last block, B, whose Invst type stays. A and the trailing Empty block hold no
    // transaction and are dropped.
    ASSERT_EQ(r.run("!Option:AutoSwitch\n!Account\nNA\nTBank\n^\n!Account\nNB\nTInvst\n^\n!Clear:AutoSwitch\n"
                    "!Type:Bank\nT1\n^\n!Account\nNEmpty\n^"),
              1);
    ASSERT_EQ(ParsedAccounts().size(), 1);
    EXPECT_EQ(ParsedAccounts()[0]->AccountName(), QStringLiteral("B"));
    EXPECT_EQ(ParsedAccounts()[0]->AccountType(), 4); // the block's type stays
}

TEST(QIFReader, HeadersInAnyLetterCase)
{
    Read r;
    // The Class section in between reads nothing and does not change which account the CCard
    // header uses.
    ASSERT_EQ(r.run("!option:AUTOSWITCH\n!ACCOUNT\nNA\nTCCard\n^\n!CLEAR:autoswitch\n!TYPE:CLASS\nNClassy\n^\n"
                    "!type:CCARD\nT-1\n^"),
              1);
    EXPECT_EQ(r.items[0]->AccountName(), QStringLiteral("A"));
    EXPECT_EQ(r.items[0]->AccountType(), 2);
}

TEST(QIFReader, IgnoredSectionsReadNothing)
{
    Read r;
    // Price, tag and template sections are skipped, so the T5 line opens no record and no account
    // remains.
    EXPECT_EQ(r.run("!Type:Prices\n\"ACME\",12.5,\"1/2/18\"\n^\n!Type:Tag\nNtrip\n^\n!Type:Template\nT5\n^"), 0);
    EXPECT_TRUE(ParsedAccounts().isEmpty());
}

TEST(QIFReader, RemapChoicesApplyToEveryRecord)
{
    // Global parser state: from here on every record read uses this remap.
    TQIFParser::SetRemap(2, 3, 0, 0);
    Read r;
    ASSERT_EQ(r.run("PAcme\nMRef 12\n^"), 1);
    // With this remap the M text fills Payee and the P text fills Memo.
    EXPECT_EQ(r.items[0]->Payee(), QStringLiteral("Ref 12"));
    EXPECT_EQ(r.items[0]->Memo(), QStringLiteral("Acme"));
}

TEST(QIFReader, ACallbackErrorLeavesTheReaderThroughItsCleanUp)
{
    std::vector<std::pair<int, int>> loads;
    // The first delivered record throws; "^PNext" is the line visited right after the first
    // record's caret.
    QStringList list = lines("!Type:Bank\nT1\n^PNext\n!Account\nNEmpty\n^\nT2\n^");
    int items = 0;
    EXPECT_THROW(TQIFParser::ParseStrings(
                     list, QStringLiteral("x.qif"),
                     [&](int m, int p) {
                         loads.emplace_back(m, p);
                         return true;
                     },
                     [&](TParsedTransaction *) {
                         if (++items == 1)
                             throw std::runtime_error("stop");
                     },
                     {}, {}, {}, QStringLiteral("m/d/y"), QString()),
                 std::runtime_error);
    // The exception leaves ParseStrings, but only after the final mode-2 call.
    EXPECT_EQ(loads.back(), std::make_pair(2, 0));
    // The account holding T1 stays; the Empty block never got a transaction.
    EXPECT_EQ(ParsedAccounts().size(), 1); // the account with the record stays
    EXPECT_EQ(list.mid(2, 2), (QStringList{QStringLiteral("^"), QStringLiteral("PNext")}));
    // Eight lines plus the one inserted by splitting "^PNext".
    EXPECT_EQ(list.size(), 9);
}

TEST(QIFReaderFile, ReadsUtf8AndFallsBackToTheAnsiCodePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto writeFile = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // UTF-8 with a byte-order mark and LF ends.
    const QString utf8 = writeFile("u.qif", QByteArray("\xEF\xBB\xBF!Type:Bank\nPCaf\xC3\xA9\nT1\n^\n"));
    // The same text in single-byte code page 1252 with CR LF ends; the lone 0xE9 byte is not valid
    // UTF-8, which forces the fallback.
    const QString ansi = writeFile("a.qif", QByteArray("!Type:Bank\r\nPCaf\xE9\r\nT1\r\n^\r\n"));
    rtl::SetAnsiCodePage(1252); // the bytes of the file above, whatever the machine's

    for (const QString &path : {utf8, ansi}) {
        SCOPED_TRACE(path.toStdString());
        std::vector<TParsedTransaction *> items;
        const int n = TQIFParser::ParseFile(
            path, [](int, int) { return true; }, [&](TParsedTransaction *t) { items.push_back(t); }, {}, {}, {},
            QStringLiteral("m/d/y"), QString());
        EXPECT_EQ(n, 1);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->Payee(), QString::fromUtf8("Caf\xC3\xA9"));
        // The account stores the file's base name, the part after the last slash.
        EXPECT_EQ(items[0]->Account()->FileName(), path.mid(path.lastIndexOf(u'/') + 1));
    }

    int loadCalls = 0;
    EXPECT_EQ(TQIFParser::ParseFile(
                  dir.filePath(QStringLiteral("missing.qif")),
                  [&](int, int) {
                      ++loadCalls;
                      return true;
                  },
                  [](TParsedTransaction *) {}, {}, {}, {}, QString(), QString()),
              0);
    // A missing file returns 0 before any load call.
    EXPECT_EQ(loadCalls, 0);
    // ParseFile, unlike ParseStrings, does not let a callback's exception out and returns 0
    // instead.
    EXPECT_EQ(TQIFParser::ParseFile(
                  utf8, [](int, int) { return true; },
                  [](TParsedTransaction *) { throw std::runtime_error("swallowed"); }, {}, {}, {}, QString(),
                  QString()),
              0);
}

// A file as many programs write it: CR LF line ends, blank lines between
// records and accounts, a record closed by the blank line before its
// successor's cleared mark.
TEST(QIFReaderFile, TwoAccountsWithBlankLines)
{
    std::vector<TParsedTransaction *> items;
    const int n = TQIFParser::ParseFile(
        TestSupport::fixturePath(QStringLiteral("qif_two_accounts_blank_lines.qif")), [](int, int) { return true; },
        [&](TParsedTransaction *t) { items.push_back(t); }, {}, {}, {}, QStringLiteral("m/d/y"), QString());
    ASSERT_EQ(n, 3);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->Payee(), QStringLiteral("Corner Shop"));
    EXPECT_EQ(items[0]->Cleared(), QString());
    EXPECT_EQ(items[1]->Payee(), QStringLiteral("Salary"));
    EXPECT_EQ(items[1]->Cleared(), QStringLiteral("*"));
    // The balance comes from the fixture's amounts; it checks that the blank line before a cleared
    // mark did not split the running total.
    EXPECT_EQ(items[1]->Balance(), 1487.5);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(items[i]->AccountName(), QStringLiteral("Everyday"));
        EXPECT_EQ(items[i]->AccountType(), 1);
    }
    EXPECT_EQ(items[2]->AccountName(), QStringLiteral("Card"));
    EXPECT_EQ(items[2]->AccountType(), 2);
    EXPECT_EQ(items[2]->Payee(), QStringLiteral("Garage"));
    ASSERT_EQ(items[2]->Split().size(), 2);
    EXPECT_EQ(items[2]->Split()[0]->RawCategory(), QStringLiteral("Auto:Fuel"));
    EXPECT_EQ(items[2]->Split()[1]->Memo(), QStringLiteral("snacks"));
    // The card's split parts are in the second account, so the first still holds just its two
    // records.
    EXPECT_EQ(items[0]->Account()->Transactions().Count(), 2);
    EXPECT_EQ(ParsedAccounts().size(), 2);
}

TEST(QIFReaderScale, EveryLineAfterACaretStaysLinear)
{
    const int n = 200000;
    QStringList list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(QStringLiteral("^T%1").arg(i + 1));
    Read r;
    EXPECT_EQ(r.run(list), n);
    // Each of the 200000 lines became two.
    ASSERT_EQ(list.size(), 2 * n);
    EXPECT_EQ(list.at(0), QStringLiteral("^"));
    EXPECT_EQ(list.at(2 * n - 1), QStringLiteral("T%1").arg(n));
    // Amounts 1 to n sum to n(n + 1) / 2 = 20000100000.
    EXPECT_EQ(r.items.back()->Balance(), double(n) * (n + 1) / 2);
}

TEST(QIFReaderScale, OneLineOfCaretsAndARecordOfManyAddressLines)
{
    const int n = 1000000;
    // One line holding a million carets followed by "PY", between two ordinary lines.
    QStringList carets = {QStringLiteral("PX"), QString(n, u'^') + QStringLiteral("PY"), QStringLiteral("^")};
    Read r;
    EXPECT_EQ(r.run(carets), 2);
    // Each caret becomes its own line, with "PY" after them: one line before, n carets, "PY" and
    // the final caret.
    ASSERT_EQ(carets.size(), 1 + n + 2);
    EXPECT_EQ(carets.at(n), QStringLiteral("^"));
    EXPECT_EQ(carets.at(n + 1), QStringLiteral("PY"));
    // The runs of empty records between carets are not counted, so only PX and PY are.
    EXPECT_EQ(r.items.at(1)->Payee(), QStringLiteral("Y"));

    QStringList address(200000, QStringLiteral("Aab"));
    address.append(QStringLiteral("^"));
    Read a;
    ASSERT_EQ(a.run(address), 1);
    // 200000 lines of "Aab" each add "ab", which gives 400000 characters.
    EXPECT_EQ(a.items.at(0)->Address().size(), 400000);
}

// Random QIF-like text must never crash or hang the reader, and every read
// ends with its final load call.
TEST(QIFReaderRobustness, RandomLines)
{
    const char *pieces[] = {"!Type:Bank", "!Type:Invst", "!Type:Cat", "!Type:Memorized", "!Type:Security",
                            "!Account", "!Option:AutoSwitch", "!Clear:AutoSwitch", "!Type:Class", "!type:",
                            "!", "^", "^^", "^PX", "", " ", "\"", "\"\"", "D", "D1/2/18", "D99/99/99",
                            "D12/31'2018", "T", "T-1.5", "T1e308", "T-1e308", "Tabc", "U5", "$", "$-2", "S",
                            "SFood", "E", "Ememo", "NBuy", "N", "Y", "YACME", "Q3", "I", "O1", "L", "LTRANSFER",
                            "C", "C*", "F", "A", "Ax", "KC", "K", "KZ", "M:", "Mk:v", "P", "B1", "R", "X",
                            "\t", "\xE2\x82\xAC", "^\"", "\"^\""};
    const int pieceCount = int(sizeof(pieces) / sizeof(pieces[0]));
    // A fixed seed so that any failing document can be regenerated.
    std::mt19937 rng(20181231);
    for (int doc = 0; doc < 5000; ++doc) {
        QStringList list;
        const int count = int(rng() % 60);
        for (int i = 0; i < count; ++i) {
            QString line = QString::fromUtf8(pieces[rng() % pieceCount]);
            // In one line out of four, extra characters are appended; one in three of them comes
            // from the whole 16-bit range and so can be a lone surrogate.
            if (rng() % 4 == 0) { // plus random characters, surrogates and controls included
                const int extra = int(rng() % 12);
                for (int k = 0; k < extra; ++k)
                    line.append(QChar(char16_t(rng() % 3 == 0 ? rng() % 0x10000 : rng() % 0x80)));
            }
            list.append(line);
        }
        Read r;
        r.withMemorized = rng() % 2 == 0;
        r.withCategories = rng() % 2 == 0;
        // One document in five stops at a random line within the first forty.
        r.stopAtLoad = rng() % 5 == 0 ? int(rng() % 40) : -1;
        const int n = r.run(list);
        ASSERT_GE(n, 0);
        ASSERT_EQ(r.loads.back(), std::make_pair(2, 0));
        // Records kept in the internal memorized account are counted without being delivered, so
        // the count can exceed what the callbacks received.
        ASSERT_GE(size_t(n), r.items.size() + r.memorized.size());
        for (TParsedTransaction *t : r.items)
            ASSERT_TRUE(t->isTouched());
        // Empties the global registry so that each document starts with no accounts.
        while (!ParsedAccounts().isEmpty())
            delete ParsedAccounts().last();
    }
}

} // namespace
