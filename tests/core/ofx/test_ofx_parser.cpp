/*
 * Exercises TOFXParser end to end. Each test feeds statement text to ParseStrings, or a file to
 * ParseFile, usually through Reader, then checks the transactions handed to the view callback and
 * the global ParsedAccounts() and SecuritiesIfExists() lists the parse fills. Those lists are
 * shared global state, so table-driven tests call FinalizeCoreUnits and then InitializeCoreUnits
 * before each case; otherwise accounts, securities and row numbers from earlier cases would carry
 * over. The fixture pins the format settings and puts the decimal separator back afterwards,
 * because balance and fraction reading depend on it. The sections cover whole statements, cutting
 * text into tags and values, transaction fields, investment and security lists, card targets and
 * balances, date and entity reading, file encodings, and a randomized check of date reading.
 */
#include "core/ofx/OFXParser.h"

#include "core/UnitLifecycle.h"
#include "core/model/ParsedTransaction.h"
#include "platform/FormatSettings.h"
#include "platform/Text.h"
#include "platform/TextCodec.h"
#include "platform/TextFile.h"
#include "tests/support/PinnedWorld.h"
#include "tests/support/Printers.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Gathers what one parse hands back, so a test can check both the returned count and the
// transactions themselves. A new Reader starts empty, but the global account list is not cleared
// by it.
struct Reader {
    // One (mode, progress) pair for each progress callback, in call order.
    std::vector<std::pair<int, int>> loads;
    // Each transaction pointer passed to the view callback, in delivery order. Reader never
    // deletes them; tests only read through them.
    std::vector<TParsedTransaction *> items;

    // Returns ParseStrings' result, which the tests compare with the number of transactions read.
    // The default filename includes a directory, so tests can check that accounts keep only the
    // base name. The progress callback always returns true.
    int read(const QStringList &lines, const QString &filename = QStringLiteral("/home/u/stmt.ofx"))
    {
        return TOFXParser::ParseStrings(
            lines, filename,
            [this](int mode, int progress) {
                loads.emplace_back(mode, progress);
                return true;
            },
            [this](TParsedTransaction *t) { items.push_back(t); });
    }
    // Splits the text into lines first, so a statement written as one string reads as one line
    // unless it holds line breaks.
    int read(const QString &text) { return read(rtl::SplitLines(text)); }
};

QStringList fixtureLines(const QString &name)
{
    QStringList lines;
    // A failed load is only a non-fatal expectation naming the file. The caller's own count
    // assertion is what then stops the test.
    EXPECT_EQ(rtl::LoadLines(TestSupport::fixturePath(name), lines), rtl::LoadStatus::Ok) << name.toStdString();
    return lines;
}

// Time fields default to zero, so dt(2018, 1, 5) is the very start of that day.
TDate dt(int y, int m, int d, int h = 0, int n = 0, int s = 0, int z = 0)
{
    return rtl::EncodeDateTime(y, m, d, h, n, s, z);
}

// One transaction as a comparable row of its read values.
QStringList describe(const TParsedTransaction *t)
{
    // Row comes first so callers can drop it with mid(1). Dates use nine decimals so that two
    // dates differing only in their time part still compare unequal as text.
    return {QString::number(t->Row()),       QString::number(t->Date(), 'f', 9),
            QString::number(t->AmountIn()),  QString::number(t->AmountOut()),
            t->Payee(),                      t->MappedPayee(),
            t->Memo(),                       t->Reference(),
            t->CheckNum(),                   t->TransType(),
            QString::number(t->Balance()),   t->AccountID(),
            QString::number(t->InitiatedDate(), 'f', 9)};
}

// Wraps transaction aggregates in a minimal bank statement.
QString bankStatement(const QString &transactions, const QString &account = QStringLiteral("<ACCTID>1"))
{
    // The account text goes between the statement opening and the transaction list, so account
    // tags are seen before any transaction. The default gives account id 1.
    return QStringLiteral("<OFX><STMTRS>") + account + QStringLiteral("<BANKTRANLIST>") + transactions +
           QStringLiteral("</BANKTRANLIST></STMTRS></OFX>");
}

// Amounts and dates in the statements below are written with "." decimals.
class OFXParserTest : public ::testing::Test
{
protected:
    // Pins the format settings before each test, which gives the '.' decimals the statements below
    // are written with.
    void SetUp() override { pinUSFormatSettings(); }
    void TearDown() override { rtl::FormatSettings().DecimalSeparator = savedDecimal; }
    // A member initializer runs when the fixture is constructed, before SetUp. The separator
    // captured here is therefore the one in effect before pinning, and TearDown restores that one.
    QChar savedDecimal = rtl::FormatSettings().DecimalSeparator;
};

} // namespace

// ---------------------------------------------------------------------------
// Whole statements
// ---------------------------------------------------------------------------

TEST_F(OFXParserTest, SgmlBankStatementReadsAccountTransactionsAndBalances)
{
    Reader r;
    // The fixture holds three transactions in one bank statement, and ParseStrings returns that
    // count.
    ASSERT_EQ(r.read(fixtureLines("ofx_bank_sgml.ofx")), 3);

    ASSERT_EQ(ParsedAccounts().size(), 1);
    TParsedAccount *a = ParsedAccounts().first();
    // The default path's directory is stripped; only the base name is kept.
    EXPECT_EQ(a->FileName(), "stmt.ofx");
    EXPECT_EQ(a->AccountID(), "123456789");
    EXPECT_EQ(a->BankID(), "121000358");
    EXPECT_EQ(a->BranchID(), "77");
    EXPECT_EQ(a->AccountName(), "CHECKING");
    EXPECT_EQ(a->AccountRawType(), "CHECKING");
    EXPECT_EQ(a->AccountType(), AccountTypeCode::Bank);
    EXPECT_EQ(a->Currency(), "USD");
    EXPECT_EQ(a->RawBalance(), "787.50"); // the available balance is ignored
    // Outside a statement the institution tags are not read.
    EXPECT_EQ(a->FinancialOrganization(), "");
    EXPECT_EQ(a->FinancialOrganizationID(), "");

    // The view callback got the same three transactions, in file order.
    ASSERT_EQ(r.items.size(), 3u);
    const TParsedTransaction *t1 = r.items[0], *t2 = r.items[1], *t3 = r.items[2];
    // Rows are numbered from 1 in reading order.
    EXPECT_EQ(t1->Row(), 1);
    EXPECT_EQ(t3->Row(), 3);
    EXPECT_DOUBLE_EQ(t1->Date(), dt(2018, 1, 2, 12)); // no zone shift
    EXPECT_DOUBLE_EQ(t1->AmountOut(), 12.5);
    EXPECT_EQ(t1->Payee(), "Coffee & Co");
    EXPECT_EQ(t1->Reference(), "T1");
    EXPECT_EQ(t1->TransType(), "DEBIT");
    EXPECT_EQ(t1->InvestmentAction(), "");
    EXPECT_DOUBLE_EQ(t2->AmountIn(), 1000);
    EXPECT_DOUBLE_EQ(t2->Date(), dt(2018, 1, 5));
    EXPECT_DOUBLE_EQ(t2->InitiatedDate(), dt(2018, 1, 4));
    EXPECT_EQ(t2->Memo(), "MONTHLY SALARY"); // runs of blanks reduced after the scan
    EXPECT_EQ(t3->CheckNum(), "1001");
    // A generic payee gives way to the merchant in the memo; the output payee stays as read.
    EXPECT_EQ(t3->Payee(), "GROCER 1234");
    EXPECT_EQ(t3->MappedPayee(), "POS PURCHASE");
    // Oldest first: the closing balance is the last transaction's.
    EXPECT_DOUBLE_EQ(t3->Balance(), 787.5);
    // Worked back from the ledger balance: t3 ends at 787.5, and t2's 987.5 means t3 moved -200.
    // Before that, 987.5 minus t2's +1000 gives -12.5, the balance after t1's own -12.5.
    EXPECT_DOUBLE_EQ(t2->Balance(), 987.5);
    EXPECT_DOUBLE_EQ(t1->Balance(), -12.5);
    // The account's range runs from its earliest transaction date, time of day included, to its
    // latest.
    EXPECT_DOUBLE_EQ(a->MinDate(), dt(2018, 1, 2, 12));
    EXPECT_DOUBLE_EQ(a->MaxDate(), dt(2018, 1, 8));
}

TEST_F(OFXParserTest, XmlAndSgmlFormsOfOneStatementGiveTheSameTransactions)
{
    Reader sgml;
    ASSERT_EQ(sgml.read(fixtureLines("ofx_bank_sgml.ofx")), 3);
    std::vector<QStringList> fromSgml;
    for (auto *t : sgml.items)
        fromSgml.push_back(describe(t));
    // Resetting the units clears the account list and restarts row numbering. Without it the XML
    // rows would continue from 4, and the describe rows, which include Row, could not match.
    UnitLifecycle::FinalizeCoreUnits();
    UnitLifecycle::InitializeCoreUnits();

    Reader xml;
    ASSERT_EQ(xml.read(fixtureLines("ofx_bank_xml.ofx")), 3);
    ASSERT_EQ(ParsedAccounts().size(), 1);
    std::vector<QStringList> fromXml;
    for (auto *t : xml.items)
        fromXml.push_back(describe(t));
    // Every read value must match row by row, dates and balances included.
    EXPECT_EQ(fromSgml, fromXml);
}

TEST_F(OFXParserTest, TransactionsListedNewestFirstGetTheBalanceAfterEach)
{
    Reader r;
    r.read(QStringLiteral("<OFX><STMTRS><ACCTID>1<BANKTRANLIST>"
                          "<STMTTRN><DTPOSTED>20180108<TRNAMT>-200</STMTTRN>"
                          "<STMTTRN><DTPOSTED>20180105<TRNAMT>1000</STMTTRN>"
                          "<STMTTRN><DTPOSTED>20180102<TRNAMT>-12.5</STMTTRN>"
                          "</BANKTRANLIST><LEDGERBAL><BALAMT>787.50</LEDGERBAL></STMTRS></OFX>"));
    ASSERT_EQ(r.items.size(), 3u);
    // Newest first, the ledger balance 787.5 lands on the first listed transaction. Each older one
    // gets the later balance minus that later transaction's amount: 787.5 - (-200) = 987.5, then
    // 987.5 - 1000 = -12.5.
    EXPECT_DOUBLE_EQ(r.items[0]->Balance(), 787.5);
    EXPECT_DOUBLE_EQ(r.items[1]->Balance(), 987.5);
    EXPECT_DOUBLE_EQ(r.items[2]->Balance(), -12.5);
}

TEST_F(OFXParserTest, TwoStatementsGiveTwoAccountsInFileOrderWithRowsAcrossThem)
{
    Reader r;
    const QString text = QStringLiteral(
        "<OFX><BANKMSGSRSV1>"
        "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>"
        "<STMTTRN><TRNAMT>1<FITID>a</STMTTRN><STMTTRN><TRNAMT>2<FITID>b</STMTTRN>"
        "</BANKTRANLIST></STMTRS></STMTTRNRS>"
        // The same account id again still gives an account of its own.
        "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>"
        "<STMTTRN><TRNAMT>3<FITID>c</STMTTRN>"
        "</BANKTRANLIST></STMTRS></STMTTRNRS>"
        // A statement without transactions leaves no account behind.
        "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>9</BANKACCTFROM><BANKTRANLIST>"
        "</BANKTRANLIST></STMTRS></STMTTRNRS>"
        "</BANKMSGSRSV1></OFX>");
    // Three transactions from the first two statements. The empty third statement adds neither
    // transactions nor an account.
    ASSERT_EQ(r.read(text), 3);
    ASSERT_EQ(ParsedAccounts().size(), 2);
    TParsedAccount *a = ParsedAccounts()[0], *b = ParsedAccounts()[1];
    ASSERT_EQ(a->Transactions().Count(), 2);
    ASSERT_EQ(b->Transactions().Count(), 1);
    EXPECT_EQ(a->Transactions()[0]->Reference(), "a");
    EXPECT_EQ(a->Transactions()[1]->Reference(), "b");
    EXPECT_EQ(b->Transactions()[0]->Reference(), "c");
    // Rows run across statements: c is the third transaction read, so it has row 3 even though it
    // is the first of its account.
    EXPECT_EQ(b->Transactions()[0]->Row(), 3);
}

TEST_F(OFXParserTest, StatementOpenedWhileOneIsOpenEndsTheFirst)
{
    // No closing tag between the statements: the second opening tag ends the
    // first (finishing its open transaction) and then opens the second.
    Reader r;
    // The first statement is never closed, so its open transaction is finished when CCSTMTRS
    // opens. Each account gets the kind of the statement tag that opened it.
    ASSERT_EQ(r.read(QStringLiteral("<OFX><STMTRS><ACCTID>1<STMTTRN><FITID>a<TRNAMT>1"
                                    "<CCSTMTRS><ACCTID>2<STMTTRN><FITID>b<TRNAMT>2</STMTTRN></CCSTMTRS></OFX>")),
              2);
    ASSERT_EQ(ParsedAccounts().size(), 2);
    EXPECT_EQ(ParsedAccounts()[0]->AccountID(), "1");
    EXPECT_EQ(ParsedAccounts()[0]->AccountType(), AccountTypeCode::Bank);
    EXPECT_EQ(ParsedAccounts()[0]->Transactions()[0]->Reference(), "a");
    EXPECT_EQ(ParsedAccounts()[1]->AccountID(), "2");
    EXPECT_EQ(ParsedAccounts()[1]->AccountRawType(), "Credit Card");
    EXPECT_EQ(ParsedAccounts()[1]->Transactions()[0]->Reference(), "b");
}

TEST_F(OFXParserTest, StatementKindsAndAccountTags)
{
    struct Case {
        const char *text;
        quint8 type;
        const char *rawType;
    };
    const Case cases[] = {
        {"<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>1</STMTTRN></STMTRS></OFX>", 1, "Bank"},
        {"<OFX><CCSTMTRS><ACCTID>1<STMTTRN><TRNAMT>1</STMTTRN></CCSTMTRS></OFX>", 2, "Credit Card"},
        {"<OFX><INVSTMTRS><ACCTID>1<STMTTRN><TRNAMT>1</STMTTRN></INVSTMTRS></OFX>", 4, "Investment"},
        // A transaction list outside any statement opens a bank account.
        {"<OFX><BANKTRANLIST><ACCTID>1<STMTTRN><TRNAMT>1</STMTTRN></BANKTRANLIST></OFX>", 1, "Bank"},
        // The type text wins over the statement's kind.
        {"<OFX><STMTRS><ACCTID>1<ACCTTYPE>SAVINGS<STMTTRN><TRNAMT>1</STMTTRN></STMTRS></OFX>", 8, "SAVINGS"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from empty global lists, so ParsedAccounts holds only this case's
        // account.
        UnitLifecycle::FinalizeCoreUnits();
        UnitLifecycle::InitializeCoreUnits();
        Reader r;
        // Every case reads exactly one transaction into one account with id 1, whatever the
        // statement kind.
        ASSERT_EQ(r.read(QString::fromUtf8(c.text)), 1);
        ASSERT_EQ(ParsedAccounts().size(), 1);
        EXPECT_EQ(ParsedAccounts()[0]->AccountType(), c.type);
        EXPECT_EQ(ParsedAccounts()[0]->AccountRawType(), QString::fromUtf8(c.rawType));
        EXPECT_EQ(ParsedAccounts()[0]->AccountID(), "1");
    }
}

TEST_F(OFXParserTest, InstitutionAndIdTagsInsideAStatementAreRead)
{
    Reader r;
    // Inside a statement, the FI aggregate, INTU.BID and CURDEF are read into the account. Compare
    // the fixture test, where institution tags outside any statement stay empty.
    r.read(bankStatement(QStringLiteral("<STMTTRN><TRNAMT>1</STMTTRN>"),
                         QStringLiteral("<FI><ORG>My Bank<FID>42</FI><INTU.BID>3000<CURDEF>EUR<ACCTID>7")));
    ASSERT_EQ(ParsedAccounts().size(), 1);
    TParsedAccount *a = ParsedAccounts()[0];
    EXPECT_EQ(a->FinancialOrganization(), "My Bank");
    EXPECT_EQ(a->FinancialOrganizationID(), "42");
    EXPECT_EQ(a->IntuBID(), "3000");
    EXPECT_EQ(a->Currency(), "EUR");
}

TEST_F(OFXParserTest, ClosingStatementTagBeforeAnyStatementLetsAccountTagsCreateAnUntypedAccount)
{
    Reader r;
    // A closing STMTRS with no open statement is accepted. The ACCTID after it still creates an
    // account, but no statement kind was seen, so the type is 0 and the raw type is empty.
    ASSERT_EQ(r.read(QStringLiteral("<OFX></STMTRS><ACCTID>9<STMTTRN><TRNAMT>1</STMTTRN></OFX>")), 1);
    ASSERT_EQ(ParsedAccounts().size(), 1);
    EXPECT_EQ(ParsedAccounts()[0]->AccountID(), "9");
    EXPECT_EQ(ParsedAccounts()[0]->AccountType(), 0);
    EXPECT_EQ(ParsedAccounts()[0]->AccountRawType(), "");
}

// ---------------------------------------------------------------------------
// Cutting the text into items
// ---------------------------------------------------------------------------

TEST_F(OFXParserTest, ValuesEndAtTheNextTagAndLinesJoinWithoutSeparator)
{
    Reader r;
    // Each line is trimmed and joined to the previous one with nothing between. '<MEMO>ABC' and '
    // DEF  ' therefore give 'ABCDEF', and the blanks after '-12.50' never reach the amount.
    r.read(QStringList{
        QStringLiteral("<OFX><STMTRS><ACCTID>1<STMTTRN>"),
        QStringLiteral("<TRNAMT>-12.50   "),
        QStringLiteral("   <FITID>X1"),
        QStringLiteral("<MEMO>ABC"),
        QStringLiteral("  DEF  "),
        QStringLiteral("<NAME>Shop"),
        QStringLiteral("</NAME>"),
        QStringLiteral("</STMTTRN></STMTRS></OFX>"),
    });
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_DOUBLE_EQ(r.items[0]->AmountOut(), 12.5);
    EXPECT_EQ(r.items[0]->Reference(), "X1");
    EXPECT_EQ(r.items[0]->Memo(), "ABCDEF");
    // 'Shop' is ended by the closing tag on the following line, so a value may end on a later line
    // than it starts.
    EXPECT_EQ(r.items[0]->Payee(), "Shop");
}

TEST_F(OFXParserTest, LineBreaksWithoutBlanksAroundThemChangeNothing)
{
    // Values and tags may break at any place after the start marker: wherever
    // a text without blanks is cut into lines, it reads as the one line it joins to.
    const QString text = bankStatement(QStringLiteral(
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20180102120000.000[-5:EST]<TRNAMT>-12.50<FITID>F1"
        "<NAME>Shop&amp;Co<MEMO>POS*PURCHASE</STMTTRN>"
        "<STMTTRN><TRNTYPE>CHECK</TRNTYPE><DTPOSTED>20180103</DTPOSTED><TRNAMT>7</TRNAMT>"
        "<CHECKNUM>101</CHECKNUM><NAME>A</NAME></STMTTRN>"));
    const QString marker = QStringLiteral("<OFX>");
    ASSERT_TRUE(text.startsWith(marker));
    // Each call uses a fresh Reader, but ParsedAccounts is never reset between the many reads in
    // this test, so only the transaction rows are compared.
    const auto readAll = [](const QStringList &lines) {
        Reader r;
        r.read(lines);
        QList<QStringList> rows;
        for (const TParsedTransaction *t : r.items)
            rows << describe(t).mid(1); // rows keep counting across reads
        return rows;
    };
    const QList<QStringList> expected = readAll({text});
    ASSERT_EQ(expected.size(), 2);
    // After mid(1), index 5 is Memo. Pinning it and the size keeps the comparisons below from
    // passing on empty or unread rows.
    EXPECT_EQ(expected[0][5], "Shop&Co POS*PURCHASE");
    // The marker's line is read together with the next one, so the cuts come after it.
    const QString body = text.mid(marker.size());
    // Every cut position in the body must give the same rows, and so must cuts that split off one
    // to three more characters. No cut ever falls inside the marker.
    for (qsizetype at = 1; at < body.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(readAll({marker, body.left(at), body.mid(at)}), expected);
        for (qsizetype length = 1; length <= 3 && at + length < body.size(); ++length)
            EXPECT_EQ(readAll({marker, body.left(at), body.mid(at, length), body.mid(at + length)}), expected);
    }
    QStringList characters{marker};
    for (const QChar c : body)
        characters << QString(c);
    // The extreme case is one character per line after the marker.
    EXPECT_EQ(readAll(characters), expected);
    // Empty and blank lines between the pieces add nothing either.
    QStringList spaced;
    // Each piece is followed by an empty line and a two-blank line. Trimming reduces both to
    // nothing, so neither may end a value or a tag.
    for (const QString &c : std::as_const(characters))
        spaced << c << QString() << QStringLiteral("  ");
    EXPECT_EQ(readAll(spaced), expected);
}

TEST_F(OFXParserTest, StartMarker)
{
    // Each case pairs the lines of one input with the number of transactions expected from it.
    struct Case {
        QStringList lines;
        int transactions;
    };
    const QString body = QStringLiteral("<STMTRS><ACCTID>1<STMTTRN><TRNAMT>1</STMTTRN></STMTRS>");
    // Both '<OFX>' and '<OFC>' start the reading. The empty list has no lines at all and reads
    // nothing.
    const Case cases[] = {
        {{QStringLiteral("<OFX>") + body}, 1},
        {{QStringLiteral("<OFC>") + body}, 1},
        // Compared in upper case only.
        {{QStringLiteral("<ofx>") + body}, 0},
        {{QStringLiteral("<Ofx>") + body}, 0},
        // Nothing before the marker is read, on earlier lines or on its own.
        {{body, QStringLiteral("<OFX>")}, 0},
        {{QStringLiteral("<STMTRS><ACCTID>1<STMTTRN><TRNAMT>1<OFX></STMTTRN></STMTRS>")}, 0},
        // A line holding both markers starts after "<OFX>".
        {{QStringLiteral("<OFC><STMTRS><STMTTRN><TRNAMT>5<OFX>") + body}, 1},
        {{}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        UnitLifecycle::FinalizeCoreUnits();
        // Reset per case so the account count checked below belongs to this case alone.
        UnitLifecycle::InitializeCoreUnits();
        Reader r;
        EXPECT_EQ(r.read(c.lines), c.transactions);
        EXPECT_EQ(int(r.items.size()), c.transactions);
        if (c.transactions > 0) {
            // The body's TRNAMT is 1. In the case holding both markers, the TRNAMT 5 before
            // '<OFX>' must be skipped, so reading 5 here would mean reading began at '<OFC>'.
            EXPECT_DOUBLE_EQ(r.items[0]->AmountIn(), 1);
        }
        // One account per transaction read, and none when nothing was read.
        EXPECT_EQ(ParsedAccounts().size(), c.transactions);
    }
}

TEST_F(OFXParserTest, TagWithoutFollowingTextIsNeverHandled)
{
    // The last "</STMTTRN>" has nothing after it, so the transaction stays open and is lost.
    Reader r;
    EXPECT_EQ(r.read(QStringLiteral("<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>1</STMTTRN>")), 0);
    EXPECT_TRUE(r.items.empty());
    EXPECT_EQ(ParsedAccounts().size(), 0);

    // The same text with one more character after it finishes the transaction.
    Reader r2;
    EXPECT_EQ(r2.read(QStringLiteral("<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>1</STMTTRN> ")), 0)
        << "trailing blanks are trimmed away";
    Reader r3;
    // A non-blank character after the final closing tag lets that tag be handled, finishing the
    // transaction.
    EXPECT_EQ(r3.read(QStringLiteral("<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>1</STMTTRN>x")), 1);
}

TEST_F(OFXParserTest, TagsAreComparedInUpperCase)
{
    Reader r;
    // Tag names match in any case, and the entity '&AMP;' is decoded regardless of letter case
    // too.
    ASSERT_EQ(r.read(QStringLiteral("<OFX><stmtrs><acctid>5<StmtTrn><trnamt>2<name>a &AMP; b</stmttrn></STMTRS></OFX>")),
              1);
    EXPECT_EQ(ParsedAccounts()[0]->AccountID(), "5");
    EXPECT_DOUBLE_EQ(r.items[0]->AmountIn(), 2);
    EXPECT_EQ(r.items[0]->Payee(), "a & b");
}

TEST_F(OFXParserTest, TextBetweenStrayClosingBracketsIsSkipped)
{
    Reader r;
    // 'junk>', 'more>' and 'x>y' have no opening '<' and are dropped without disturbing the tags
    // around them.
    ASSERT_EQ(r.read(QStringLiteral("<OFX>junk>more><STMTRS><ACCTID>1<STMTTRN>x>y<TRNAMT>3</STMTTRN></STMTRS></OFX>")),
              1);
    EXPECT_DOUBLE_EQ(r.items[0]->AmountIn(), 3);
}

// ---------------------------------------------------------------------------
// Transactions
// ---------------------------------------------------------------------------

TEST_F(OFXParserTest, AmountTexts)
{
    // Each case gives the fields inside one STMTTRN, the expected deposit and withdrawal, and
    // whether an amount tag was seen.
    struct Case {
        const char *fields;
        double in, out;
        bool hasAmount;
    };
    const Case cases[] = {
        {"<TRNAMT>0.00", 0, 0, true}, // zero is stored as the withdrawal
        {"<TRNAMT>-5", 0, 5, true},
        {"<TRNAMT>5", 5, 0, true},
        {"<TRNAMT>abc", 0, 0, true}, // unreadable reads as 0
        {"<TOTAL>-7.25", 0, 7.25, true},
        {"<TRNAMT>1<TOTAL>-2", 0, 2, true}, // one shared value: the later wins
        {"<TOTAL>-2<TRNAMT>1", 1, 0, true},
        {"<TRNAMT>3<TRNAMT>4", 4, 0, true},
        {"<FITID>x", 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fields);
        UnitLifecycle::FinalizeCoreUnits();
        UnitLifecycle::InitializeCoreUnits();
        Reader r;
        // Every case yields exactly one transaction, including the one with no amount tag.
        ASSERT_EQ(r.read(bankStatement(QStringLiteral("<STMTTRN>") + QString::fromUtf8(c.fields) +
                                       QStringLiteral("</STMTTRN>"))),
                  1);
        const TParsedTransaction *t = r.items[0];
        EXPECT_DOUBLE_EQ(t->AmountIn(), c.in);
        EXPECT_DOUBLE_EQ(t->AmountOut(), c.out);
        // HasAmount depends on TRNAMT or TOTAL appearing, not on the text being a number: 'abc'
        // still sets it.
        EXPECT_EQ(t->HasAmount(), c.hasAmount);
    }
}

TEST_F(OFXParserTest, DateFallbacks)
{
    Reader r;
    // Six transactions, each probing one step of the date fallback order.
    r.read(bankStatement(QStringLiteral(
        "<STMTTRN><DTTRADE>20180105<DTSETTLE>20180108<TRNAMT>1</STMTTRN>"
        "<STMTTRN><DTUSER>20180201<DTPOSTED>20180203<TRNAMT>1</STMTTRN>"
        "<STMTTRN><DTPOSTED>20180301<TRNAMT>1</STMTTRN>"
        "<STMTTRN><DTTRADE>20180401<TRNAMT>1</STMTTRN>"
        "<STMTTRN><DTPOSTED>not a date<DTUSER>20180501<TRNAMT>1</STMTTRN>"
        "<STMTTRN><TRNAMT>1</STMTTRN>")));
    ASSERT_EQ(r.items.size(), 6u);
    // Settle date before trade date when no posted or user date.
    EXPECT_DOUBLE_EQ(r.items[0]->Date(), dt(2018, 1, 8));
    EXPECT_DOUBLE_EQ(r.items[0]->TradeDate(), dt(2018, 1, 5));
    EXPECT_DOUBLE_EQ(r.items[0]->SettleDate(), dt(2018, 1, 8));
    // With no user date, the initiated date copies the chosen date, here the settle date.
    EXPECT_DOUBLE_EQ(r.items[0]->InitiatedDate(), dt(2018, 1, 8));
    EXPECT_DOUBLE_EQ(r.items[1]->Date(), dt(2018, 2, 3));
    // A user date sets only the initiated date. The date, trade date and settle date all take the
    // posted date.
    EXPECT_DOUBLE_EQ(r.items[1]->InitiatedDate(), dt(2018, 2, 1));
    EXPECT_DOUBLE_EQ(r.items[1]->SettleDate(), dt(2018, 2, 3));
    EXPECT_DOUBLE_EQ(r.items[1]->TradeDate(), dt(2018, 2, 3));
    // No user date: the initiated date is the own date, not the previous transaction's.
    EXPECT_DOUBLE_EQ(r.items[2]->InitiatedDate(), dt(2018, 3, 1));
    // A trade date alone is the last fallback.
    EXPECT_DOUBLE_EQ(r.items[3]->Date(), dt(2018, 4, 1));
    // A non-empty text that is no date wins the fallback and gives day 0.
    EXPECT_DOUBLE_EQ(r.items[4]->Date(), 0);
    EXPECT_DOUBLE_EQ(r.items[4]->InitiatedDate(), dt(2018, 5, 1));
    // No date tag at all leaves the date at 0.
    EXPECT_DOUBLE_EQ(r.items[5]->Date(), 0);
}

TEST_F(OFXParserTest, FieldsOfATransactionAndStrayValues)
{
    Reader r;
    // The first transaction sets every text field. The second comes after stray tags outside any
    // transaction and sets only an amount.
    r.read(bankStatement(QStringLiteral(
        "<STMTTRN><TRNTYPE>xfer<FITID>F1<FITID>F2<CHECKNUM>00123<NAME>N1<MEMO>M &amp;amp; &lt;x&gt;"
        "<OPTSELLTYPE>SELLTOCLOSE<OPTBUYTYPE>BUYTOOPEN<UNIQUEID>ID9<TRNAMT>1</STMTTRN>"
        // Values outside a transaction are not carried into the next one.
        "<FITID>stray<NAME>stray<STMTTRN><TRNAMT>2</STMTTRN>")));
    ASSERT_EQ(r.items.size(), 2u);
    const TParsedTransaction *t = r.items[0];
    EXPECT_EQ(t->TransType(), "xfer");
    // A repeated FITID keeps the later value.
    EXPECT_EQ(t->Reference(), "F2");
    // Check numbers stay text, so the leading zeros survive.
    EXPECT_EQ(t->CheckNum(), "00123");
    EXPECT_EQ(t->Payee(), "N1");
    EXPECT_EQ(t->Memo(), "M &amp; &lt;x&gt;"); // one pass, only &amp;
    EXPECT_EQ(t->OptionSellType(), "SELLTOCLOSE");
    EXPECT_EQ(t->OptionBuyType(), "BUYTOOPEN");
    EXPECT_EQ(t->SecurityID(), "ID9");
    EXPECT_EQ(t->SecurityType(), ""); // set with the id, even when empty
    EXPECT_TRUE(t->isTouched());
    EXPECT_EQ(r.items[1]->Reference(), "");
    EXPECT_EQ(r.items[1]->Payee(), "");
    // No MEMO tag was read for the second transaction, so HasMemo is false.
    EXPECT_FALSE(r.items[1]->HasMemo());
}

TEST_F(OFXParserTest, InvestmentStatement)
{
    Reader r;
    // A drive-letter path with forward slashes still yields only the base name.
    ASSERT_EQ(r.read(fixtureLines("ofx_investment.qfx"), QStringLiteral("C:/x/invest.qfx")), 3);
    ASSERT_EQ(ParsedAccounts().size(), 1);
    TParsedAccount *a = ParsedAccounts()[0];
    EXPECT_EQ(a->FileName(), "invest.qfx");
    EXPECT_EQ(a->AccountType(), AccountTypeCode::Investment);
    EXPECT_EQ(a->AccountRawType(), "Investment");
    EXPECT_EQ(a->AccountID(), "555-1");

    ASSERT_EQ(r.items.size(), 3u);
    const TParsedTransaction *buy = r.items[0], *income = r.items[1], *cash = r.items[2];
    EXPECT_EQ(buy->InvestmentAction(), "BUYSTOCK");
    EXPECT_EQ(buy->Reference(), "B1");
    EXPECT_DOUBLE_EQ(buy->Date(), dt(2018, 1, 8));
    EXPECT_DOUBLE_EQ(buy->TradeDate(), dt(2018, 1, 5));
    EXPECT_DOUBLE_EQ(buy->SettleDate(), dt(2018, 1, 8));
    EXPECT_DOUBLE_EQ(buy->Quantity(), 100);
    EXPECT_DOUBLE_EQ(buy->Price(), 10.5);
    EXPECT_DOUBLE_EQ(buy->Commission(), 7);
    EXPECT_DOUBLE_EQ(buy->Fees(), 1.5);
    // 1058.5 equals 100 × 10.5 plus commission 7 and fees 1.5.
    EXPECT_DOUBLE_EQ(buy->AmountOut(), 1058.5);
    EXPECT_EQ(buy->Memo(), "Bought shares");
    EXPECT_EQ(buy->SecurityID(), "123456789");
    EXPECT_EQ(buy->SecurityType(), "CUSIP");
    // Filled from the security list that follows the statement.
    EXPECT_EQ(buy->SecurityName(), "Acme Corp");
    EXPECT_EQ(buy->Ticker(), "ACME");

    EXPECT_EQ(income->InvestmentAction(), "INCOME");
    EXPECT_DOUBLE_EQ(income->Date(), dt(2018, 1, 10));
    EXPECT_DOUBLE_EQ(income->AmountIn(), 25);
    EXPECT_EQ(income->Ticker(), "ACME");

    // A plain STMTTRN inside an investment statement has no action.
    EXPECT_EQ(cash->InvestmentAction(), "");
    EXPECT_DOUBLE_EQ(cash->AmountIn(), 500);
    EXPECT_EQ(cash->Payee(), "Deposit");
    // Position values outside transactions change nothing.
    EXPECT_DOUBLE_EQ(cash->Quantity(), 0);

    ASSERT_NE(SecuritiesIfExists(), nullptr);
    // The list holds two securities. Keys are the id type, a colon and the id, as the second key
    // shows.
    EXPECT_EQ(SecuritiesIfExists()->Count(), 2);
    EXPECT_EQ(SecuritiesIfExists()->Strings(1), "CUSIP:987654321");
}

TEST_F(OFXParserTest, AnyTagNamedWithinTheInvestmentAggregatesOpensATransaction)
{
    Reader r;
    // Four aggregates: BUY and SELLMF are closed explicitly, REINVEST is left open and is ended by
    // SPLIT opening, and SPLIT is closed.
    ASSERT_EQ(r.read(QStringLiteral("<OFX><INVSTMTRS><ACCTID>1"
                                    "<BUY><TOTAL>-1</BUY>"
                                    "<SELLMF><TOTAL>2</SELLMF>"
                                    "<REINVEST><TOTAL>3<SPLIT><TOTAL>4</SPLIT>"
                                    "</INVSTMTRS></OFX>")),
              4);
    EXPECT_EQ(r.items[0]->InvestmentAction(), "BUY");
    EXPECT_EQ(r.items[1]->InvestmentAction(), "SELLMF");
    // A new aggregate finishes the open one with its own action.
    EXPECT_EQ(r.items[2]->InvestmentAction(), "REINVEST");
    EXPECT_DOUBLE_EQ(r.items[2]->AmountIn(), 3);
    EXPECT_EQ(r.items[3]->InvestmentAction(), "SPLIT");
    // SPLIT keeps its own TOTAL of 4, not the 3 of the REINVEST it ended.
    EXPECT_DOUBLE_EQ(r.items[3]->AmountIn(), 4);
}

TEST_F(OFXParserTest, SecurityListRegistersOnlySecuritiesWithAnId)
{
    Reader r;
    // The second SECINFO has no UNIQUEID and is dropped. The third has no id type. The UNIQUEID
    // after the list registers nothing.
    r.read(QStringLiteral("<OFX><SECLIST>"
                          "<SECINFO><UNIQUEID>1<UNIQUEIDTYPE>cusip<SECNAME>One<TICKER>ONE</SECINFO>"
                          "<SECINFO><SECNAME>No id<TICKER>NOID</SECINFO>"
                          "<SECINFO><UNIQUEID>3<SECNAME>Three</SECINFO>"
                          "</SECLIST><UNIQUEID>4</OFX>"));
    ASSERT_NE(SecuritiesIfExists(), nullptr);
    TSecurityList &s = *SecuritiesIfExists();
    ASSERT_EQ(s.Count(), 2);
    // The id type is stored in upper case, so 'cusip' becomes 'CUSIP'.
    EXPECT_EQ(s.Strings(0), "CUSIP:1");
    EXPECT_EQ(s.Objects(0)->Name, "One");
    EXPECT_EQ(s.Objects(0)->Ticker, "ONE");
    // With no UNIQUEIDTYPE, the key uses INTERNAL as the type.
    EXPECT_EQ(s.Strings(1), "INTERNAL:3");
    // A missing ticker is stored as empty text.
    EXPECT_EQ(s.Objects(1)->Ticker, "");
}

// ---------------------------------------------------------------------------
// Card targets and balances
// ---------------------------------------------------------------------------

TEST_F(OFXParserTest, CardTargetsSplitTheStatementByCard)
{
    Reader r;
    // The fixture's three card transactions split into two accounts by the card each one targets.
    ASSERT_EQ(r.read(fixtureLines("ofx_creditcard_cards.qfx")), 3);
    ASSERT_EQ(ParsedAccounts().size(), 2);
    TParsedAccount *first = ParsedAccounts()[0], *copy = ParsedAccounts()[1];
    EXPECT_EQ(first->SubAccountID(), "111");
    ASSERT_EQ(first->Transactions().Count(), 2);
    EXPECT_EQ(first->Transactions()[0]->Reference(), "C1");
    EXPECT_EQ(first->Transactions()[1]->Reference(), "C2");
    EXPECT_EQ(copy->SubAccountID(), "222");
    ASSERT_EQ(copy->Transactions().Count(), 1);
    EXPECT_EQ(copy->Transactions()[0]->Reference(), "C3");
    EXPECT_EQ(copy->AccountID(), "4000");
    EXPECT_EQ(copy->AccountType(), AccountTypeCode::CreditCard);
    EXPECT_EQ(copy->AccountRawType(), "Credit Card");
    EXPECT_EQ(copy->Currency(), "CAD");
    // A transaction's account id joins the account id and the sub-account id with a hyphen: 4000
    // and 222 give '4000-222'.
    EXPECT_EQ(copy->Transactions()[0]->AccountID(), "4000-222");
    // The ledger balance that follows goes to the account current at that point.
    EXPECT_EQ(copy->RawBalance(), "-60.00");
    EXPECT_EQ(first->RawBalance(), "");
}

TEST_F(OFXParserTest, CardTargetCopiesIdentityButNotBalanceOrInstitution)
{
    Reader r;
    // Every identity tag and a ledger balance come before the transactions, so the test can check
    // what each card copy inherits.
    r.read(QStringLiteral(
        "<OFX><CCSTMTRS><FI><ORG>Org<FID>9</FI><CURDEF>EUR<BANKID>B<BRANCHID>R<INTU.BID>I<ACCTID>4000<ACCTTYPE>VISA"
        "<LEDGERBAL><BALAMT>10</LEDGERBAL>"
        "<STMTTRN><TRNAMT>1<CCACCTTO><ACCTID>A</CCACCTTO></STMTTRN>"
        "<STMTTRN><TRNAMT>1<CCACCTTO><ACCTID>B</CCACCTTO></STMTTRN>"
        "<STMTTRN><TRNAMT>1<CCACCTTO><ACCTID>A</CCACCTTO></STMTTRN>"
        "</CCSTMTRS></OFX>"));
    // Cards A, B, A: each change of card starts a new account.
    ASSERT_EQ(ParsedAccounts().size(), 3);
    QStringList subs;
    for (TParsedAccount *a : ParsedAccounts()) {
        subs << a->SubAccountID();
        EXPECT_EQ(a->Transactions().Count(), 1);
        EXPECT_EQ(a->AccountID(), "4000");
        EXPECT_EQ(a->AccountName(), "VISA");
        EXPECT_EQ(a->AccountRawType(), "VISA");
        EXPECT_EQ(a->AccountType(), AccountTypeCode::CreditCard);
        EXPECT_EQ(a->Currency(), "EUR");
        EXPECT_EQ(a->BankID(), "B");
        EXPECT_EQ(a->BranchID(), "R");
        EXPECT_EQ(a->IntuBID(), "I");
    }
    // The repeated card A does not rejoin the first account. Accounts follow file order, one per
    // change of card.
    EXPECT_EQ(subs, QStringList({"A", "B", "A"}));
    // Only the first account keeps the balance and institution read before the split.
    EXPECT_EQ(ParsedAccounts()[1]->RawBalance(), "");
    EXPECT_EQ(ParsedAccounts()[1]->FinancialOrganization(), "");
    EXPECT_EQ(ParsedAccounts()[0]->FinancialOrganization(), "Org");
}

TEST_F(OFXParserTest, LedgerBalanceUsesTheDecimalSeparatorAndIgnoresTheAvailableBalance)
{
    struct Case {
        QChar decimal;
        const char *text;
        const char *raw;
    };
    // Each case sets the decimal separator, appends the balance text after one transaction and
    // gives the expected raw balance. The last case shows that a later BALAMT inside the ledger
    // wins and one after it is ignored.
    const Case cases[] = {
        {u'.', "<LEDGERBAL><BALAMT>1234.56</LEDGERBAL>", "1234.56"},
        {u',', "<LEDGERBAL><BALAMT>1234.56</LEDGERBAL>", "1234,56"},
        {u',', "<LEDGERBAL><BALAMT>1.234.56</LEDGERBAL>", "1,234.56"}, // only the first dot
        {u'.', "<AVAILBAL><BALAMT>99</AVAILBAL>", ""},
        {u'.', "<LEDGERBAL><DTASOF>1<AVAILBAL><BALAMT>99", ""}, // the available balance leaves the ledger
        {u'.', "<LEDGERBAL><BALAMT>5<BALAMT>6</LEDGERBAL><BALAMT>7", "6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        UnitLifecycle::FinalizeCoreUnits();
        UnitLifecycle::InitializeCoreUnits();
        // Set after the reset and before the read, because the raw balance text is built with the
        // separator current at that time.
        rtl::FormatSettings().DecimalSeparator = c.decimal;
        Reader r;
        r.read(QStringLiteral("<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>1</STMTTRN>") + QString::fromUtf8(c.text) +
               QStringLiteral("</STMTRS></OFX>"));
        ASSERT_EQ(ParsedAccounts().size(), 1);
        // RawBalance is the BALAMT text with its first '.' replaced by the current separator:
        // '1234.56' under ',' becomes '1234,56'.
        EXPECT_EQ(ParsedAccounts()[0]->RawBalance(), QString::fromUtf8(c.raw));
    }
}

TEST_F(OFXParserTest, BankTransferTargetDoesNotOverwriteTheStatementAccount)
{
    Reader r;
    // The BANKACCTTO target inside the transaction carries bank, branch, id and type tags that
    // must not replace the BANKACCTFROM values.
    ASSERT_EQ(r.read(bankStatement(QStringLiteral("<STMTTRN><TRNTYPE>XFER<TRNAMT>-50<FITID>X"
                                                  "<BANKACCTTO><BANKID>999<BRANCHID>8<ACCTID>555<ACCTTYPE>SAVINGS"
                                                  "</BANKACCTTO><MEMO>to savings</STMTTRN>"
                                                  "<STMTTRN><TRNAMT>1</STMTTRN>"),
                                   QStringLiteral("<BANKACCTFROM><BANKID>121<BRANCHID>7<ACCTID>123<ACCTTYPE>CHECKING"
                                                  "</BANKACCTFROM>"))),
              2);
    ASSERT_EQ(ParsedAccounts().size(), 1);
    TParsedAccount *a = ParsedAccounts()[0];
    EXPECT_EQ(a->BankID(), "121");
    EXPECT_EQ(a->BranchID(), "7");
    EXPECT_EQ(a->AccountID(), "123");
    EXPECT_EQ(a->AccountName(), "CHECKING");
    EXPECT_EQ(a->AccountType(), AccountTypeCode::Bank);
    // The MEMO after the closing target still belongs to the transaction.
    EXPECT_EQ(r.items[0]->Memo(), "to savings");
    EXPECT_DOUBLE_EQ(r.items[0]->AmountOut(), 50);
}

TEST_F(OFXParserTest, AccountTagsAfterATransferTargetCountAgain)
{
    struct Case {
        const char *text;
        const char *accountId;
    };
    // Each case ends a transfer target in a different way, then checks that a later ACCTID again
    // sets the account id.
    const Case cases[] = {
        {"<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>1<BANKACCTTO><ACCTID>555</BANKACCTTO><ACCTID>2</STMTTRN>"
         "</STMTRS></OFX>",
         "2"},
        // A target left unclosed ends with its transaction.
        {"<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>1<BANKACCTTO><ACCTID>555</STMTTRN><ACCTID>3"
         "<STMTTRN><TRNAMT>2</STMTTRN></STMTRS></OFX>",
         "3"},
        {"<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>1<BANKACCTTO><ACCTID>555<STMTTRN><ACCTID>4<TRNAMT>2</STMTTRN>"
         "</STMTRS></OFX>",
         "4"},
        // Outside a transaction the aggregate is not a transfer target.
        {"<OFX><STMTRS><BANKACCTTO><ACCTID>5</BANKACCTTO><STMTTRN><TRNAMT>1</STMTTRN></STMTRS></OFX>", "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        UnitLifecycle::FinalizeCoreUnits();
        UnitLifecycle::InitializeCoreUnits();
        Reader r;
        r.read(QString::fromUtf8(c.text));
        ASSERT_EQ(ParsedAccounts().size(), 1);
        // A later ACCTID overwrites the statement's id 1 rather than opening another account, so
        // each case has one account.
        EXPECT_EQ(ParsedAccounts()[0]->AccountID(), QString::fromUtf8(c.accountId));
    }
}

// ---------------------------------------------------------------------------
// Dates and entities
// ---------------------------------------------------------------------------

TEST_F(OFXParserTest, OFXStrToDate)
{
    struct Case {
        const char *text;
        TDate expected;
    };
    // Expected 0 means the text is not read as a date. Fields sit at fixed places: year, month,
    // day, hour, minute, second. A bracketed zone is dropped without shifting the time, and
    // milliseconds are the fraction times 1000, truncated, so '.9999' gives 999. A short trailing
    // field reads as far as it goes, while an impossible field such as day 30 of February, month
    // 13, hour 24 or minute 60 gives 0.
    const Case cases[] = {
        {"20180102", dt(2018, 1, 2)},
        {"20180102123045", dt(2018, 1, 2, 12, 30, 45)},
        {"20180102123045.250[-5:EST]", dt(2018, 1, 2, 12, 30, 45, 250)},
        {"20180102123045.250", dt(2018, 1, 2, 12, 30, 45, 250)},
        {"20180102123045.9999", dt(2018, 1, 2, 12, 30, 45, 999)},
        {"20180102[+2:CET]", dt(2018, 1, 2)},
        {"201801021230", dt(2018, 1, 2, 12, 30)},
        {"20000229", dt(2000, 2, 29)},
        {"18000101", dt(1800, 1, 1)},
        {"2018-01-02", 0},
        {"20180230", 0},
        {"20181301", 0},
        {"20180102240000", 0},
        {"20180102126000", 0},
        {"2018", 0},
        {"", 0},
        {"[20180102]", 0},
        {"abcdefgh", 0},
        // Fields are cut at fixed places and read as integers.
        {"+0180102", dt(18, 1, 2)},
        {"2018010212304", dt(2018, 1, 2, 12, 30, 4)},
        // A fraction that is not a number from 0 to below 1 counts as none.
        {"20180102123045.5e3", dt(2018, 1, 2, 12, 30, 45)},
        {"20180102123045.9e9999", dt(2018, 1, 2, 12, 30, 45)},
        {"20180102123045.1e10", dt(2018, 1, 2, 12, 30, 45)},
        {"20180102123045.-5", dt(2018, 1, 2, 12, 30, 45)},
        {"20180102123045.x", dt(2018, 1, 2, 12, 30, 45)},
        {"20180102123045.", dt(2018, 1, 2, 12, 30, 45)},
        {"20180102123045..5", dt(2018, 1, 2, 12, 30, 45)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Compared within a small tolerance, since the expected value comes from a separate
        // encoding.
        EXPECT_NEAR(TOFXParser::OFXStrToDate(QString::fromUtf8(c.text)), c.expected, 1e-9);
    }
}

TEST_F(OFXParserTest, OFXStrToDateReadsFractionsOnlyWithADotSeparator)
{
    // With ',' as the separator, the '.250' fraction is not taken, giving 12:30:45 with no
    // milliseconds. The zone is still ignored. TearDown puts the separator back.
    rtl::FormatSettings().DecimalSeparator = u',';
    EXPECT_NEAR(TOFXParser::OFXStrToDate(QStringLiteral("20180102123045.250[-5:EST]")),
                dt(2018, 1, 2, 12, 30, 45), 1e-9);
}

TEST_F(OFXParserTest, ConvertSpecialCharacters)
{
    // Only '&amp;' is decoded, in any letter case and in a single pass. '&amp;amp;' leaves
    // '&amp;', and other entities, or '&amp' without its semicolon, stay as written.
    const std::pair<const char *, const char *> cases[] = {
        {"Coffee &amp; Co", "Coffee & Co"},
        {"A &AMP; B &Amp; C", "A & B & C"},
        {"&lt;tag&gt; &quot; &#38;", "&lt;tag&gt; &quot; &#38;"},
        {"&amp;amp;", "&amp;"},
        {"&amp", "&amp"},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ConvertSpecialCharacters(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

TEST_F(OFXParserTest, ParseFileReadsUtf8AndFallsBackToTheAnsiCodePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Shared start of both files, ending mid-name. Each file then appends a different encoding of
    // the same final character, followed by the closing tags.
    const QByteArray statement = "OFXHEADER:100\n<OFX>\n<STMTRS>\n<ACCTID>1\n<STMTTRN>\n<TRNAMT>1\n<NAME>Caf";

    const QString utf8Path = dir.filePath(QStringLiteral("utf8.ofx"));
    QFile utf8(utf8Path);
    ASSERT_TRUE(utf8.open(QIODevice::WriteOnly));
    utf8.write(statement + "\xC3\xA9\n</STMTTRN>\n</STMTRS>\n</OFX>\n");
    utf8.close();

    const QString ansiPath = dir.filePath(QStringLiteral("ansi.ofx"));
    QFile ansi(ansiPath);
    ASSERT_TRUE(ansi.open(QIODevice::WriteOnly));
    ansi.write(statement + "\xE9\n</STMTTRN>\n</STMTRS>\n</OFX>\n");
    ansi.close();

    // Sets the ANSI code page that is used for text that is not read as UTF-8.
    rtl::SetAnsiCodePage(1252);
    std::vector<TParsedTransaction *> items;
    auto view = [&](TParsedTransaction *t) { items.push_back(t); };
    auto load = [](int, int) { return true; };
    // Both files hold one transaction. The same view callback gathers them in call order.
    EXPECT_EQ(TOFXParser::ParseFile(utf8Path, load, view), 1);
    EXPECT_EQ(TOFXParser::ParseFile(ansiPath, load, view), 1);
    // Reset before the first fatal assertion, so a failing ASSERT below cannot leave the code page
    // set for later tests.
    rtl::SetAnsiCodePage(0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->Payee(), QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(items[1]->Payee(), QStringLiteral("Caf\u00e9"));
    // Transactions keep the base name of the file they came from.
    EXPECT_EQ(items[1]->FileName(), "ansi.ofx");

    // A missing file throws instead of returning a count, while the empty file below reads as zero
    // transactions.
    EXPECT_THROW(TOFXParser::ParseFile(dir.filePath(QStringLiteral("missing.ofx")), load, view), std::exception);

    const QString emptyPath = dir.filePath(QStringLiteral("empty.ofx"));
    QFile empty(emptyPath);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(TOFXParser::ParseFile(emptyPath, load, view), 0);
}

// However the reading of date texts is sped up, it gives what reading the
// fields one by one as plain numbers gives.
TEST_F(OFXParserTest, OFXStrToDateAgreesWithAPlainReading)
{
    // Reference reading. Drop everything from the first '['. Read the part from the first '.' as a
    // number and keep it as milliseconds only when it lies in [0, 1). Then read each field at its
    // fixed place, with 0 for unreadable text, and return 0 unless both date and time encode.
    auto plain = [](const QString &s) -> TDate {
        QString text = s;
        const qsizetype bracket = text.indexOf(u'[');
        if (bracket >= 0)
            text.truncate(bracket);
        int msec = 0;
        const qsizetype dot = text.indexOf(u'.');
        if (dot >= 0) {
            double fraction = 0;
            // mid(dot) keeps the dot, so '.250' reads as 0.25 when '.' is the separator. Under ','
            // it fails to parse and msec stays 0, matching the separator rule tested above.
            if (rtl::TryStrToFloat(text.mid(dot), fraction) && fraction >= 0 && fraction < 1)
                msec = int(1000 * fraction);
            text.truncate(dot);
        }
        // Copy takes a 1-based start and a length, so the year is characters 1 to 4, the month 5
        // to 6, and so on. Short text gives short or empty fields, which read as their digits or
        // as 0.
        const int year = rtl::StrToIntDef(rtl::Copy(text, 1, 4), 0);
        const int month = rtl::StrToIntDef(rtl::Copy(text, 5, 2), 0);
        const int day = rtl::StrToIntDef(rtl::Copy(text, 7, 2), 0);
        const int hour = rtl::StrToIntDef(rtl::Copy(text, 9, 2), 0);
        const int minute = rtl::StrToIntDef(rtl::Copy(text, 11, 2), 0);
        const int second = rtl::StrToIntDef(rtl::Copy(text, 13, 2), 0);
        TDate d = 0, t = 0;
        // Validating first means EncodeDateTime only ever sees fields that form a real date and
        // time.
        if (!rtl::TryEncodeDate(year, month, day, d) || !rtl::TryEncodeTime(hour, minute, second, msec, t))
            return 0;
        return rtl::EncodeDateTime(year, month, day, hour, minute, second, msec);
    };
    // The pieces mix whole dates, boundary values such as 29, 59 and 60, dots, zone text, signs,
    // blanks and junk, so random joins hit both valid and invalid dates.
    const QStringList pieces = {"2018", "20", "01", "02", "12", "29", "30", "45", "59", "60", "9", "0", ".",
                                ".250", ".5", "[", "-5:EST]", "+", "-", " ", "x", "e3", "$1", "1999"};
    // A fixed seed makes any failure reproduce with the same strings.
    std::mt19937 rng(7);
    // Runs under both separators, since fraction reading depends on the current one.
    for (const QChar decimal : {QChar(u'.'), QChar(u',')}) {
        rtl::FormatSettings().DecimalSeparator = decimal;
        for (int round = 0; round < 20000; ++round) {
            QString s;
            // Zero to eight pieces, so the empty string is among the inputs.
            const int n = std::uniform_int_distribution<int>(0, 8)(rng);
            for (int i = 0; i < n; ++i)
                s += pieces[std::uniform_int_distribution<int>(0, int(pieces.size()) - 1)(rng)];
            SCOPED_TRACE(s.toStdString());
            EXPECT_EQ(TOFXParser::OFXStrToDate(s), plain(s));
            // Stops at the first mismatch rather than reporting up to 40,000 failures from one
            // cause.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}
