/*
 * Drives the OFX parser over in-memory text and logs every call it makes to its two callbacks,
 * pinning their order and the effect of each answer or exception. In these tests the load callback
 * gets mode 0 first, mode 2 last and mode 1 for each step between, and a false answer stops part
 * of the work. A read first scans the text, stepping with the number of transactions read so far,
 * then reports account by account. Each reported item is followed by a step giving its position in
 * its account. What was read stays in the global model that ParsedAccounts returns.
 */
#include "core/ofx/OFXParser.h"

#include "core/model/ParsedTransaction.h"
#include "platform/TextFile.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <functional>
#include <stdexcept>

namespace {

// Records every callback in order: "L<mode>,<progress>" and "I:<reference>".
struct CallLog {
    QStringList events;
    // Number of items reported so far; once it is above zero, answer is told that reporting has
    // begun.
    int items = 0;
    // Answer of the load callback; reporting tells whether an item was seen already.
    std::function<bool(int mode, int progress, bool reporting)> answer;
    std::function<void(TParsedTransaction *)> onItem;

    int read(const QString &text)
    {
        return TOFXParser::ParseStrings(
            rtl::SplitLines(text), QStringLiteral("s.ofx"),
            [this](int mode, int progress) {
                events << QStringLiteral("L%1,%2").arg(mode).arg(progress);
                // With no answer set, every load call returns true and the parse runs to the end.
                return answer ? answer(mode, progress, items > 0) : true;
            },
            [this](TParsedTransaction *t) {
                ++items;
                events << QStringLiteral("I:") + t->Reference();
                if (onItem)
                    onItem(t);
            });
    }

    QStringList loads() const { return events.filter(QStringLiteral("L")); }
    QStringList reported() const { return events.filter(QStringLiteral("I:")); }
};

// Two statements: account 1 with three transactions and a ledger balance of 100, and account 2
// with two, five in all.
const QString kTwoStatements = QStringLiteral(
    "<OFX>\n<STMTRS><ACCTID>1<LEDGERBAL><BALAMT>100</LEDGERBAL><BANKTRANLIST>\n"
    "<STMTTRN><DTPOSTED>20180101<TRNAMT>-1<FITID>a</STMTTRN>\n"
    "<STMTTRN><DTPOSTED>20180102<TRNAMT>-2<FITID>b</STMTTRN>\n"
    "<STMTTRN><DTPOSTED>20180103<TRNAMT>-3<FITID>c</STMTTRN>\n"
    "</BANKTRANLIST></STMTRS>\n"
    "<STMTRS><ACCTID>2<BANKTRANLIST>\n"
    "<STMTTRN><TRNAMT>4<FITID>d</STMTTRN>\n"
    "<STMTTRN><TRNAMT>5<FITID>e</STMTTRN>\n"
    "</BANKTRANLIST></STMTRS>\n</OFX>\n");

int transactionsInModel()
{
    int n = 0;
    for (TParsedAccount *a : ParsedAccounts())
        n += a->Transactions().Count();
    return n;
}

} // namespace

TEST(OFXCallbacks, TextWithoutMarkerCallsStartOneStepAndEnd)
{
    // The first text has only a lower-case marker and the second is empty; both make a single step
    // call and create no account.
    for (const QString &text : {QStringLiteral("<ofx><STMTRS><STMTTRN><TRNAMT>1</STMTTRN>\nmore\n"), QString()}) {
        CallLog log;
        EXPECT_EQ(log.read(text), 0);
        EXPECT_EQ(log.events, QStringList({"L0,0", "L1,0", "L2,0"}));
        EXPECT_TRUE(ParsedAccounts().isEmpty());
    }
}

TEST(OFXCallbacks, FullSequenceScansThenReportsAccountByAccount)
{
    CallLog log;
    ASSERT_EQ(log.read(kTwoStatements), 5);
    ASSERT_GE(log.events.size(), 10);
    EXPECT_EQ(log.events.first(), "L0,0");
    EXPECT_EQ(log.events.last(), "L2,0");
    // Scanning: one step call per pass with the number of transactions finished so far.
    const qsizetype firstItem = log.events.indexOf(QStringLiteral("I:a"));
    ASSERT_GT(firstItem, 1);
    int previous = 0;
    // Every event between the start call and the first item must be a step, and its progress must
    // never go down.
    for (qsizetype i = 1; i < firstItem; ++i) {
        const QStringList parts = log.events[i].mid(1).split(u',');
        ASSERT_EQ(parts[0], "1") << log.events[i].toStdString();
        const int progress = parts[1].toInt();
        EXPECT_GE(progress, previous);
        previous = progress;
    }
    EXPECT_EQ(previous, 5);
    // Reporting: each item followed by its position in its account.
    EXPECT_EQ(log.events.mid(firstItem), QStringList({"I:a", "L1,0", "I:b", "L1,1", "I:c", "L1,2", "I:d", "L1,0",
                                                       "I:e", "L1,1", "L2,0"}));
}

TEST(OFXCallbacks, FalseAtTheFirstStepReadsNothing)
{
    CallLog log;
    // The answer is false at every step, so the first step already stops the read; the start and
    // end calls still get true.
    log.answer = [](int mode, int, bool) { return mode != 1; };
    EXPECT_EQ(log.read(kTwoStatements), 0);
    EXPECT_EQ(log.events, QStringList({"L0,0", "L1,0", "L2,0"}));
    EXPECT_TRUE(ParsedAccounts().isEmpty());
}

TEST(OFXCallbacks, FalseDuringTheScanStillReportsWhatWasRead)
{
    CallLog log;
    // Stops the scan at the step that reports two transactions read; the reporting flag keeps
    // later steps from stopping the report.
    log.answer = [](int mode, int progress, bool reporting) { return reporting || !(mode == 1 && progress == 2); };
    EXPECT_EQ(log.read(kTwoStatements), 2);
    EXPECT_EQ(log.reported(), QStringList({"I:a", "I:b"}));
    EXPECT_EQ(log.events.last(), "L2,0");
    ASSERT_EQ(ParsedAccounts().size(), 1);
    // The read part still got its balance.
    EXPECT_DOUBLE_EQ(ParsedAccounts()[0]->Transactions()[1]->Balance(), 100);
    // Balances run back from the ledger balance: the second transaction holds 100 and the first
    // holds 100 − (−2) = 102.
    EXPECT_DOUBLE_EQ(ParsedAccounts()[0]->Transactions()[0]->Balance(), 102);
}

TEST(OFXCallbacks, FalseWhileReportingSkipsOnlyTheRestOfThatAccount)
{
    CallLog log;
    // The answer is true while scanning and false at every step once an item is reported, so each
    // account reports only its first item, a and then d.
    log.answer = [](int, int, bool reporting) { return !reporting; };
    EXPECT_EQ(log.read(kTwoStatements), 5); // every transaction read is counted
    EXPECT_EQ(log.reported(), QStringList({"I:a", "I:d"}));
    EXPECT_EQ(log.events.last(), "L2,0");
    EXPECT_EQ(log.events.count(QStringLiteral("L2,0")), 1);
    EXPECT_EQ(transactionsInModel(), 5);
}

TEST(OFXCallbacks, ExceptionFromTheItemCallbackEndsTheReadAfterTheEndCall)
{
    CallLog log;
    // Throws on the second item, b, after it has been logged.
    log.onItem = [&log](TParsedTransaction *) {
        if (log.items == 2)
            throw std::runtime_error("receiver failed");
    };
    EXPECT_THROW(log.read(kTwoStatements), std::runtime_error);
    EXPECT_EQ(log.reported(), QStringList({"I:a", "I:b"}));
    EXPECT_EQ(log.events.last(), "L2,0");
    EXPECT_EQ(log.events.count(QStringLiteral("L2,0")), 1);
    // What was read stays in the model.
    EXPECT_EQ(ParsedAccounts().size(), 2);
    EXPECT_EQ(transactionsInModel(), 5);
}

TEST(OFXCallbacks, ExceptionDuringTheScanCompletesTheCurrentAccount)
{
    CallLog log;
    log.answer = [](int mode, int progress, bool) {
        if (mode == 1 && progress == 1)
            throw std::runtime_error("cancelled");
        return true;
    };
    EXPECT_THROW(log.read(kTwoStatements), std::runtime_error);
    EXPECT_TRUE(log.reported().isEmpty());
    EXPECT_EQ(log.events.last(), "L2,0");
    ASSERT_EQ(ParsedAccounts().size(), 1);
    // Throwing at progress 1 leaves the first account with the one transaction read so far.
    ASSERT_EQ(ParsedAccounts()[0]->Transactions().Count(), 1);
    // Its balance was applied although nothing was reported.
    EXPECT_DOUBLE_EQ(ParsedAccounts()[0]->Transactions()[0]->Balance(), 100);
}

TEST(OFXCallbacks, ExceptionBeforeAnyTransactionLeavesNoEmptyAccount)
{
    int steps = 0;
    CallLog log;
    log.answer = [&steps](int mode, int, bool) {
        // Late enough for the statement to have opened its account.
        if (mode == 1 && ++steps == 8)
            throw std::runtime_error("cancelled");
        return true;
    };
    EXPECT_THROW(log.read(QStringLiteral("<OFX><STMTRS><ACCTID>1<CURDEF>USD<BANKTRANLIST><DTSTART>1<STMTTRN>"
                                         "<TRNAMT>1</STMTTRN></STMTRS></OFX>")),
                 std::runtime_error);
    EXPECT_EQ(log.events.last(), "L2,0");
    EXPECT_TRUE(ParsedAccounts().isEmpty());
}

TEST(OFXCallbacks, ExceptionFromTheStartCallStillGetsTheEndCall)
{
    CallLog log;
    log.answer = [](int mode, int, bool) {
        if (mode == 0)
            throw std::runtime_error("no");
        return true;
    };
    EXPECT_THROW(log.read(kTwoStatements), std::runtime_error);
    // The exception from the start call skips every step, but the end call still comes.
    EXPECT_EQ(log.events, QStringList({"L0,0", "L2,0"}));
}

TEST(OFXCallbacks, AbsentCallbacksReadAllTheSame)
{
    // Default-constructed callbacks are not called, and the count and model match the logged read.
    EXPECT_EQ(TOFXParser::ParseStrings(rtl::SplitLines(kTwoStatements), QStringLiteral("s.ofx"), TLoadCallback(),
                                       TImportItemCallback()),
              5);
    EXPECT_EQ(transactionsInModel(), 5);
}
