/*
 * Feeds broken, binary, huge, random and damaged texts to TOFXParser::ParseStrings and, after
 * every read, checks through readAndCheck that the model holds together: each listed transaction
 * points to its account, rows are unique and in range, and counts agree with what the receiver got
 * and deleted. The later tests build a small reference reader, readPlainly, and compare the parser
 * with it over random texts from a limited vocabulary: the progress of every scanning pass, the
 * rows of each account, and each transaction's memo and name. Most reads are preceded by
 * freshModel so that accounts from an earlier read do not count.
 */
#include "core/ofx/OFXParser.h"

#include "core/UnitLifecycle.h"
#include "core/model/ParsedTransaction.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "tests/support/Printers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <set>
#include <vector>

namespace {

// Splits at LF only, so CR, NUL and other control characters stay in the lines.
QStringList linesOf(const QString &text)
{
    // An empty text still gives one empty line. With "\r\n" separators the CR stays at the end of
    // its line for the reader to deal with.
    return text.split(u'\n');
}

// result is what ParseStrings returns, reported counts calls of the receiver, and deleted counts
// the transactions the receiver deleted itself.
struct ReadOutcome {
    int result = 0;
    int reported = 0;
    int deleted = 0;
};

// Reads and then checks that the model is consistent: every transaction sits
// once in the list of the account it names, and every row number is unique.
ReadOutcome readAndCheck(const QStringList &lines, std::mt19937 *rng = nullptr)
{
    ReadOutcome out;
    std::uniform_int_distribution<int> percent(0, 99);
    // Without an rng the read never stops early and keeps every transaction. With one, stopping
    // and deleting are each switched on for about one read in five.
    const bool stopSometimes = rng != nullptr && percent(*rng) < 20;
    const bool deleteSometimes = rng != nullptr && percent(*rng) < 20;
    // When stopping is on, each step call (mode 1) answers false with a chance of 2 in 100, which
    // ends the scan at a random point. Every other mode always goes on.
    out.result = TOFXParser::ParseStrings(
        lines, QStringLiteral("fuzz.ofx"),
        [&](int mode, int) { return !(mode == 1 && stopSometimes && percent(*rng) < 2); },
        [&](TParsedTransaction *t) {
            ++out.reported;
            // The receiver owns what it is given; it may drop it at once.
            if (deleteSometimes && percent(*rng) < 30) {
                ++out.deleted;
                delete t;
            }
        });

    // seen catches a transaction that sits in two lists, or twice in one; rows catches two
    // transactions that share a row number.
    std::set<const TParsedTransaction *> seen;
    std::set<int> rows;
    int listed = 0;
    for (TParsedAccount *a : ParsedAccounts()) {
        for (TParsedTransaction *t : a->Transactions()) {
            EXPECT_EQ(t->Account(), a);
            EXPECT_TRUE(seen.insert(t).second) << "listed twice";
            EXPECT_TRUE(rows.insert(t->Row()).second) << "row " << t->Row() << " twice";
            EXPECT_GE(t->Row(), 1);
            EXPECT_LE(t->Row(), out.result);
            ++listed;
        }
    }
    // Every transaction counted in the result is either still listed or was deleted by the
    // receiver. A deleted transaction left in a list, or one lost from every list, breaks the sum.
    EXPECT_EQ(listed + out.deleted, out.result);
    EXPECT_LE(out.reported, out.result);
    // A stop can end the read before everything counted is reported. Without stops the two counts
    // must match exactly.
    if (!stopSometimes) {
        EXPECT_EQ(out.reported, out.result);
    }
    return out;
}

// Tears the core units down and brings them up again, so the next read starts from the state that
// initialization leaves.
void freshModel()
{
    UnitLifecycle::FinalizeCoreUnits();
    UnitLifecycle::InitializeCoreUnits();
}

// A failed load is recorded as a test failure, but the text is still returned and read.
QString fixtureText(const char *name)
{
    QStringList lines;
    EXPECT_EQ(rtl::LoadLines(TestSupport::fixturePath(QString::fromUtf8(name)), lines), rtl::LoadStatus::Ok);
    return lines.join(u'\n');
}

} // namespace

TEST(OFXRobustness, BrokenStatementsReturnWithAConsistentModel)
{
    const QString nul(QChar(0));
    const QStringList texts = {
        QStringLiteral("<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>5<FIT"),          // cut inside a tag
        QStringLiteral("<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>5</STMTTRN><NAME"), // tag without ">"
        QStringLiteral("<OFX><STMTRS><STMTTRN><TRNAMT>5</STMTTRN>\n<"),
        QStringLiteral("<OFX>\n<\n>\n<>\n</>\n<<>>\n><\n"),
        QStringLiteral("<OFX></STMTTRN></STMTTRN><STMTTRN><STMTRS><STMTRS></STMTRS></STMTRS>x"),
        QStringLiteral("<OFX><CCACCTTO><ACCTID>1</CCACCTTO><LEDGERBAL><BALAMT>1<STMTTRN>x"),
        QStringLiteral("<OFX><STMTRS><STMTTRN><CCACCTTO><ACCTID>1<ACCTID>2<ACCTID>1</STMTTRN>x"),
        QStringLiteral("<OFX><SECLIST></SECINFO></SECINFO><UNIQUEID></SECLIST><SECLIST>x"),
        QStringLiteral("<OFX><BANKACCTTO></BANKACCTTO></BANKACCTTO><BANKACCTTO><ACCTID>1<STMTTRN><TRNAMT>1</STMTTRN>x"),
        QStringLiteral("<OFX><STMTRS><ACCTID>1") + nul + QStringLiteral("<STMTTRN><NAME>a") + nul +
            QStringLiteral("b<TRNAMT>1") + nul + QStringLiteral("</STMTTRN></STMTRS>") + nul,
        QStringLiteral("<OFX><STMTRS><STMTTRN><DTPOSTED>99999999999999.99999[x<TRNAMT>1e999999</STMTTRN>x"),
        QStringLiteral("<OFX><STMTRS><STMTTRN><DTPOSTED>20180102.") + QString(5000, u'9') +
            QStringLiteral("<TRNAMT>") + QString(5000, u'9') + QStringLiteral("</STMTTRN>x"),
        QString::fromUtf16(u"<OFX><STMTRS><STMTTRN><NAME>\xD800\xDC00\xD800<TRNAMT>1</STMTTRN>\xDFFFx"),
        // CDATA sections cut short, nested, or without their opener
        QStringLiteral("<OFX><![CDATA["),
        QStringLiteral("<OFX><STMTRS><STMTTRN><NAME><![CDATA[a<![CDATA[b]]>c]]></STMTTRN>x"),
        QStringLiteral("<OFX><STMTRS><STMTTRN><NAME><![CDATA[a\n<TRNAMT>1\n</STMTTRN>\n</STMTRS>"),
        QStringLiteral("<OFX><STMTRS><STMTTRN><NAME>]]>a]]><TRNAMT>1</STMTTRN>x<![CDATA[]]"),
    };
    // No result is expected for these texts; only the invariants checked in readAndCheck must
    // hold.
    for (const QString &text : texts) {
        SCOPED_TRACE(text.left(80).toStdString());
        freshModel();
        readAndCheck(linesOf(text));
    }
}

TEST(OFXRobustness, NulCharactersInsideValuesAreKept)
{
    const QString nul(QChar(0));
    const ReadOutcome out =
        readAndCheck(linesOf(QStringLiteral("<OFX><STMTRS><ACCTID>1<STMTTRN><NAME>a") + nul +
                             QStringLiteral("b<TRNAMT>1</STMTTRN></STMTRS>x")));
    // The NUL splits neither the value nor the transaction: exactly one transaction is read, and
    // its payee holds the NUL between "a" and "b".
    ASSERT_EQ(out.result, 1);
    EXPECT_EQ(ParsedAccounts()[0]->Transactions()[0]->Payee(), QStringLiteral("a") + nul + QStringLiteral("b"));
}

TEST(OFXRobustness, BinaryDataAfterTheMarker)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        // Each round puts 20000 random bytes after the marker. Decoding them as Latin-1 keeps
        // every byte as one character, while UTF-8 decoding turns invalid sequences into
        // replacement characters. Any 0x0A byte starts a new line.
        QByteArray bytes("<OFX>");
        for (int i = 0; i < 20000; ++i)
            bytes.append(char(byte(rng)));
        freshModel();
        readAndCheck(linesOf(QString::fromLatin1(bytes)));
        freshModel();
        readAndCheck(linesOf(QString::fromUtf8(bytes)));
    }
}

TEST(OFXRobustness, HugeInputsWithoutStructureReadInOnePass)
{
    // Each would take hours if the reader rescanned or copied its buffer per cut.
    const QString plain = QStringLiteral("<OFX>") + QString(8'000'000, u'x');
    // Eight million characters with no '<' in them give no tag, hence no transaction.
    EXPECT_EQ(readAndCheck({plain}).result, 0);

    freshModel();
    EXPECT_EQ(readAndCheck({QStringLiteral("<OFX>") + QString(2'000'000, u'<')}).result, 0);

    freshModel();
    EXPECT_EQ(readAndCheck({QStringLiteral("<OFX>") + QString(1'000'000, u'>')}).result, 0);

    // A value that runs over very many lines.
    freshModel();
    // The lines are trimmed and appended without a separator, so 300000 lines of "abc" become one
    // memo of 300000 × 3 = 900000 characters.
    QStringList lines = {QStringLiteral("<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>1<MEMO>")};
    for (int i = 0; i < 300'000; ++i)
        lines << QStringLiteral("abc");
    lines << QStringLiteral("</STMTTRN></STMTRS></OFX>");
    const ReadOutcome out = readAndCheck(lines);
    ASSERT_EQ(out.result, 1);
    EXPECT_EQ(ParsedAccounts()[0]->Transactions()[0]->Memo().size(), 900'000);
}

TEST(OFXRobustness, LargeStatementsInBothForms)
{
    // The same 20000 transactions, in XML as one line with every value closed and in SGML with one
    // tag per line.
    const int n = 20'000;
    QString xml = QStringLiteral("<OFX><STMTRS><ACCTID>1<BANKTRANLIST>");
    QStringList sgml = {QStringLiteral("<OFX>"), QStringLiteral("<STMTRS>"), QStringLiteral("<ACCTID>1"),
                        QStringLiteral("<BANKTRANLIST>")};
    for (int i = 1; i <= n; ++i) {
        const QString amount = QString::number(i);
        xml += QStringLiteral("<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20180102</DTPOSTED><TRNAMT>") + amount +
               QStringLiteral("</TRNAMT><FITID>F") + amount + QStringLiteral("</FITID><NAME>Payee ") + amount +
               QStringLiteral("</NAME></STMTTRN>");
        sgml << QStringLiteral("<STMTTRN>") << QStringLiteral("<TRNTYPE>CREDIT")
             << QStringLiteral("<DTPOSTED>20180102") << QStringLiteral("<TRNAMT>") + amount
             << QStringLiteral("<FITID>F") + amount << QStringLiteral("<NAME>Payee ") + amount
             << QStringLiteral("</STMTTRN>");
    }
    xml += QStringLiteral("</BANKTRANLIST></STMTRS></OFX>");
    sgml << QStringLiteral("</BANKTRANLIST>") << QStringLiteral("</STMTRS>") << QStringLiteral("</OFX>");

    for (const QStringList &lines : {QStringList{xml}, sgml}) {
        freshModel();
        ASSERT_EQ(readAndCheck(lines).result, n);
        ASSERT_EQ(ParsedAccounts().size(), 1);
        const TParsedTransactionList &list = ParsedAccounts()[0]->Transactions();
        // The last transaction read is the last one listed: reference F20000, payee "Payee 20000",
        // and a positive amount of 20000 booked as AmountIn.
        EXPECT_EQ(list[n - 1]->Reference(), QStringLiteral("F%1").arg(n));
        EXPECT_EQ(list[n - 1]->Payee(), QStringLiteral("Payee %1").arg(n));
        EXPECT_DOUBLE_EQ(list[n - 1]->AmountIn(), n);
    }
}

TEST(OFXRobustness, RandomAndMutatedStatements)
{
    std::mt19937 rng(20180102);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    const QStringList tags = {
        "<OFX>", "<STMTRS>", "</STMTRS>", "<CCSTMTRS>", "</CCSTMTRS>", "<INVSTMTRS>", "</INVSTMTRS>",
        "<BANKTRANLIST>", "</BANKTRANLIST>", "<STMTTRN>", "</STMTTRN>", "<BUYSTOCK>", "</BUYSTOCK>", "<BUY>",
        "</SELL>", "<INCOME>", "<ACCTID>", "<BANKID>", "<BRANCHID>", "<ACCTTYPE>", "<CURDEF>", "<ORG>", "<FID>",
        "<INTU.BID>", "<CCACCTTO>", "</CCACCTTO>", "<BANKACCTTO>", "</BANKACCTTO>", "<LEDGERBAL>", "</LEDGERBAL>",
        "<AVAILBAL>", "<BALAMT>", "<TRNTYPE>", "<DTPOSTED>", "<DTUSER>", "<DTSETTLE>", "<DTTRADE>", "<TRNAMT>",
        "<TOTAL>", "<FITID>", "<CHECKNUM>", "<NAME>", "<MEMO>", "<UNIQUEID>", "<UNIQUEIDTYPE>", "<UNITS>",
        "<UNITPRICE>", "<COMMISSION>", "<FEES>", "<MARKUP>", "<OPTSELLTYPE>", "<OPTBUYTYPE>", "<SECLIST>",
        "</SECLIST>", "<SECINFO>", "</SECINFO>", "<SECNAME>", "<TICKER>", "<", ">", "<>", "</>", "<stmttrn>",
        "<X", "&amp;", "<![CDATA[", "]]>", "<!", "<![CDATA[<STMTTRN>]]>",
    };
    // The values include an empty one, a lone NUL, a lone high surrogate, CR and tab, so values
    // can be empty or malformed.
    const QStringList values = {
        "", "1", "-12.50", "0.00", "20180102", "20180102123045.250[-5:EST]", "2018-01-02", "abc", "A &amp; B",
        "111", "222", "1.234.56", "  spaced  ", "CUSIP", QString(QChar(0)), QString(QChar(0xD800)), "\r", "\t",
    };
    // Three empty separators out of seven keep most tokens on the same line.
    const QStringList separators = {"", "", "", "\n", "\r\n", " ", "\n\n"};

    QStringList seeds = {fixtureText("ofx_bank_sgml.ofx"), fixtureText("ofx_bank_xml.ofx"),
                         fixtureText("ofx_creditcard_cards.qfx"), fixtureText("ofx_investment.qfx")};

    for (int round = 0; round < 600; ++round) {
        QString text;
        // Even rounds build a text from the vocabulary; odd rounds damage a real fixture
        // statement.
        if (round % 2 == 0) {
            // A random statement from the reader's own vocabulary.
            text = pick(10) == 0 ? QString() : QStringLiteral("OFXHEADER:100\n<OFX>");
            const int tokens = pick(300);
            for (int i = 0; i < tokens; ++i) {
                text += tags[pick(int(tags.size()))];
                if (pick(3) != 0)
                    text += values[pick(int(values.size()))];
                text += separators[pick(int(separators.size()))];
            }
        } else {
            // A real statement, damaged in a few places.
            text = seeds[pick(int(seeds.size()))];
            const int mutations = 1 + pick(6);
            for (int m = 0; m < mutations && !text.isEmpty(); ++m) {
                // at lies in [0, size) and len in [0, min(200, size − at)], so every edit stays
                // inside the text. For example, size 50 and at 45 give len from 0 to 5.
                const int at = pick(int(text.size()));
                const int len = pick(std::min<int>(200, int(text.size()) - at) + 1);
                switch (pick(5)) {
                case 0: text.remove(at, len); break;
                case 1: text.insert(at, text.mid(at, len)); break;
                case 2: text.insert(at, tags[pick(int(tags.size()))]); break;
                // The literal holds six characters before its terminator (NUL, '<', '>', LF, '&',
                // '/'), and pick(6) chooses one of them.
                case 3: text[at] = QChar(u"\0<>\n&/"[pick(6)]); break;
                case 4: text.truncate(at); break;
                }
            }
        }
        SCOPED_TRACE(round);
        freshModel();
        // Passing the rng also randomises stops and deletions for this read.
        readAndCheck(linesOf(text), &rng);
        // Stops at the first failing round, so only one text appears in the trace.
        if (::testing::Test::HasFailure())
            break;
    }
}

namespace {

// What a plain, unoptimised reading of a text gives for the few tags used
// below: the progress of every scanning pass, the rows of every account in
// creation order, and the memo and name of every transaction in row order.
// CDATA sections are text: taken literally in a value, dropped where a tag is due.
struct PlainReading {
    // passes holds the transaction count at the start of each pass, accountRows the rows of each
    // account that was kept, and memoAndName the memo and name of each transaction, indexed by row
    // − 1.
    std::vector<int> passes;
    std::vector<std::vector<int>> accountRows;
    std::vector<std::pair<QString, QString>> memoAndName;
};

const QString Opener = QStringLiteral("<![CDATA[");
const QString Closer = QStringLiteral("]]>");

// Where a value that starts the buffer and reaches a '<' at p ends; -1 while
// more lines are needed to tell.
qsizetype plainEndOfValue(const QString &buffer, qsizetype p, bool moreLines)
{
    // Complete CDATA sections are skipped; the value ends at the first '<' that cannot begin a
    // section. Example: in "ab<![CDATA[x<y]]>c<D>" with p = 2, the closer sits at 14, so scanning
    // resumes at 17 and "<D>" at 18 ends the value.
    for (qsizetype at = p;;) {
        const qsizetype open = buffer.indexOf(u'<', at);
        if (open < 0)
            return moreLines ? -1 : buffer.size();
        const QString start = buffer.mid(open, Opener.size());
        // Text that is a proper prefix of the opener, such as "<![CD" at the end of the buffer,
        // goes on to the next check and waits for more lines there.
        if (!Opener.startsWith(start))
            return open;
        const qsizetype close = start == Opener ? buffer.indexOf(Closer, open + Opener.size()) : -1;
        if (close < 0)
            return moreLines ? -1 : open;
        at = close + Closer.size();
    }
}

// The text of sections as written, the text around them as it stands.
QString plainSectionText(const QString &text)
{
    // Only called on text that plainEndOfValue cut, or on text with no '<' at all, so every opener
    // it meets has a closer.
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(Opener, from);
        if (open < 0)
            return out + text.mid(from);
        const qsizetype close = text.indexOf(Closer, open + Opener.size());
        out += text.mid(from, open - from) + text.mid(open + Opener.size(), close - open - Opener.size());
        from = close + Closer.size();
    }
}

// Lines after the marker are trimmed and joined into buffer. Each pass first cuts a tag, then the
// value after it, and handles the pair. handleAgain keeps the pair for the next pass.
PlainReading readPlainly(const QStringList &lines)
{
    PlainReading out;
    QString buffer, tag, value, memo, name;
    bool moreLines = true, needText = true, started = false, handleAgain = false;
    bool tagPresent = false, valuePresent = false, inStatement = false, inTransaction = false;
    qsizetype next = 0;
    int count = 0;
    // alive is parallel to accounts; an account marked dead is left out of the result.
    int current = -1; // index into accounts, or none
    std::vector<std::vector<int>> accounts;
    std::vector<bool> alive;

    auto createAccount = [&] {
        accounts.emplace_back();
        alive.push_back(true);
        current = int(accounts.size()) - 1;
    };
    auto finish = [&] {
        // A transaction finished with no current account creates one. This happens after a stray
        // "</STMTRS>" has opened a statement without creating an account.
        if (current < 0)
            createAccount();
        ++count;
        accounts[current].push_back(count);
        // The memo reaches the model with its runs of blanks reduced.
        QString shown = memo;
        while (shown.contains(QLatin1String("  ")))
            shown.replace(QLatin1String("  "), QLatin1String(" "));
        out.memoAndName.emplace_back(shown, name);
    };
    auto endStatement = [&] {
        if (inTransaction)
            finish();
        inTransaction = false;
        inStatement = false;
    };
    // An account that ends up with no transactions is dropped once the reading is outside a
    // statement.
    auto dropCurrentIfEmpty = [&] {
        if (current >= 0 && accounts[current].empty()) {
            alive[current] = false;
            current = -1;
        }
    };
    auto handle = [&] {
        if (tag == QLatin1String("<STMTRS>")) {
            // A statement that opens while one is open ends the open one. The same tag, handled
            // again on the next pass, then opens the new statement.
            if (inStatement) {
                endStatement();
                handleAgain = true;
            } else {
                inStatement = true;
                createAccount();
            }
        } else if (tag == QLatin1String("</STMTRS>")) {
            // A closer with no open statement puts the reading inside one without creating an
            // account.
            if (inStatement)
                endStatement();
            else
                inStatement = true;
        }
        if (!inStatement) {
            dropCurrentIfEmpty();
            return;
        }
        // contains works on the comma-joined string, so it matches substrings: "<BUY>" gives
        // "BUY", which is found inside "BUYDEBT" and so begins a transaction. "</SELL>" likewise
        // ends one.
        const QString aggregates = QStringLiteral(
            "BUYDEBT,BUYMF,BUYOPT,BUYOTHER,BUYSTOCK,CLOSUREOPT,INCOME,INVEXPENSE,JRNLFUND,JRNLSEC,"
            "MARGININTEREST,REINVEST,RETOFCAP,SELLDEBT,SELLMF,SELLOPT,SELLOTHER,SELLSTOCK,SPLIT,TRANSFER");
        const QString opened = tag.mid(1, tag.size() - 2);
        const QString closed = tag.mid(2, tag.size() - 3);
        const bool begins = tag == QLatin1String("<STMTTRN>") || (!opened.isEmpty() && aggregates.contains(opened));
        const bool ends = tag == QLatin1String("</STMTTRN>") || (!closed.isEmpty() && aggregates.contains(closed));
        if (begins) {
            // A begin tag while a transaction is open finishes the open one and is handled again
            // to begin the next.
            if (inTransaction) {
                finish();
                inTransaction = false;
                handleAgain = true;
            } else {
                inTransaction = true;
                memo.clear();
                name.clear();
            }
        } else if (ends) {
            if (inTransaction)
                finish();
            inTransaction = false;
        }
        // A memo or name outside a transaction is ignored, and a later one inside the same
        // transaction overwrites the earlier.
        if (inTransaction && tag == QLatin1String("<MEMO>"))
            memo = value;
        if (inTransaction && tag == QLatin1String("<NAME>"))
            name = value;
    };

    // A '!' follows the '<' at p, on this line or the next one that is not blank.
    auto mayOpenSection = [&](qsizetype p) {
        if (p + 1 < buffer.size())
            return buffer[p + 1] == u'!';
        // A '<' at the very end of the buffer looks ahead to the first line not yet read that is
        // not blank after trimming, because lines are joined without a separator.
        if (p + 1 > buffer.size() || !moreLines)
            return false;
        for (qsizetype i = next; i < lines.size(); ++i) {
            const QString line = rtl::Trim(lines.at(i));
            if (!line.isEmpty())
                return line.startsWith(u'!');
        }
        return false;
    };

    while (moreLines || !buffer.isEmpty()) {
        // The count is recorded before each pass, and is compared with the parser's step calls
        // made before its first report.
        out.passes.push_back(count);
        handleAgain = false;
        while (moreLines && needText) {
            if (next >= lines.size()) {
                moreLines = false;
                break;
            }
            QString line = lines.at(next++);
            needText = false;
            if (!started) {
                needText = true;
                // The marker search is case-sensitive, so "<ofx>" does not start the reading.
                // Lines before the marker are consumed and dropped.
                qsizetype at = line.indexOf(QLatin1String("<OFX>"));
                if (at < 0)
                    at = line.indexOf(QLatin1String("<OFC>"));
                if (at >= 0) {
                    line = line.mid(at + 5);
                    started = true;
                }
            }
            if (started)
                buffer += rtl::Trim(line);
        }
        // While a pair is kept for handling again, nothing new is cut.
        if (!(tagPresent && valuePresent)) {
            if (buffer.isEmpty()) {
                needText = true;
            } else {
                bool cut = true;
                qsizetype p = buffer.indexOf(u'<');
                // With no '<' left, the reader waits for more lines. Once the lines are used up,
                // the rest of the buffer is the final piece.
                if (p < 0) {
                    needText = true;
                    cut = !moreLines;
                    p = buffer.size();
                }
                if (cut && tagPresent && p < buffer.size() && mayOpenSection(p)) {
                    const qsizetype end = plainEndOfValue(buffer, p, moreLines);
                    if (end < 0) {
                        needText = true;
                        cut = false;
                    } else {
                        p = end;
                    }
                }
                if (cut && tagPresent) {
                    // The value is the text up to the cut with its sections unwrapped and then
                    // trimmed. It may be empty.
                    value = rtl::Trim(plainSectionText(buffer.left(p)));
                    valuePresent = true;
                    buffer = buffer.mid(p);
                } else if (cut) {
                    // '>' is searched from the start of the buffer, not from p. In "a>b<C>", p = 3
                    // and q = 1, so "a>" is dropped and the cut is tried again.
                    qsizetype q = buffer.indexOf(u'>');
                    if (q < 0) {
                        needText = true;
                        cut = !moreLines;
                        q = buffer.size();
                    }
                    // A section found where a tag is due is skipped as a whole. An unclosed one
                    // waits for more lines, or is treated as ordinary text at the end.
                    if (cut && q > p && buffer.mid(p, Opener.size()) == Opener) {
                        const qsizetype close = buffer.indexOf(Closer, p + Opener.size());
                        if (close >= 0) {
                            buffer = buffer.mid(close + Closer.size());
                            cut = false;
                        } else if (moreLines) {
                            needText = true;
                            cut = false;
                        }
                    }
                    if (cut && q > p) {
                        // Tags are upper-cased, which is why "</stmttrn>" and "<Name>" count.
                        tag = rtl::UpperCase(buffer.mid(p, q - p + 1));
                        tagPresent = true;
                        buffer = buffer.mid(q + 1);
                    } else if (cut) {
                        buffer = buffer.mid(q + 1);
                    }
                }
            }
        }
        if (tagPresent && valuePresent) {
            handle();
            if (!handleAgain)
                tagPresent = valuePresent = false;
        }
    }
    dropCurrentIfEmpty();
    for (size_t i = 0; i < accounts.size(); ++i) {
        if (alive[i])
            out.accountRows.push_back(accounts[i]);
    }
    return out;
}

// Reads random texts made of `pieces` and compares with the plain reading.
void expectAPlainReading(const QStringList &pieces, unsigned seed)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList separators = {"", "", "\n", "\n", " \n ", "\n\n", "\r\n"};

    for (int round = 0; round < 3000; ++round) {
        QString text = pick(8) == 0 ? QString() : QStringLiteral("head\n<OFX>");
        const int count = pick(60);
        for (int i = 0; i < count; ++i)
            text += pieces[pick(int(pieces.size()))] + separators[pick(int(separators.size()))];
        const QStringList lines = text.split(u'\n');
        SCOPED_TRACE(text.toStdString());

        const PlainReading expected = readPlainly(lines);

        freshModel();
        std::vector<int> passes;
        // Progress calls are collected only until the first transaction is reported. Calls made
        // while reporting are not part of the comparison.
        bool reporting = false;
        const int result = TOFXParser::ParseStrings(
            lines, QStringLiteral("cut.ofx"),
            [&](int mode, int progress) {
                if (mode == 1 && !reporting)
                    passes.push_back(progress);
                return true;
            },
            [&](TParsedTransaction *) { reporting = true; });

        EXPECT_EQ(result, int(expected.memoAndName.size()));
        EXPECT_EQ(passes, expected.passes);
        std::vector<std::vector<int>> accountRows;
        std::vector<std::pair<QString, QString>> memoAndName(expected.memoAndName.size());
        for (TParsedAccount *a : ParsedAccounts()) {
            accountRows.emplace_back();
            for (TParsedTransaction *t : a->Transactions()) {
                accountRows.back().push_back(t->Row());
                // Checks the row range before indexing, so a wrong row fails the comparison
                // instead of writing outside the vector.
                if (t->Row() >= 1 && t->Row() <= int(memoAndName.size()))
                    memoAndName[t->Row() - 1] = {t->Memo(), t->MappedPayee()};
            }
        }
        EXPECT_EQ(accountRows, expected.accountRows);
        EXPECT_EQ(memoAndName, expected.memoAndName);
        if (::testing::Test::HasFailure())
            break;
    }
}

} // namespace

// The pieces mix tags in several cases, a marker the plain reader does not start on, stray
// brackets, and text that holds '<' or '>' inside it.
TEST(OFXRobustness, CuttingAgreesWithAPlainReading)
{
    expectAPlainReading(
        {
            "<OFX>", "<OFC>", "<ofx>", "<STMTRS>", "</STMTRS>", "<STMTTRN>", "</stmttrn>", "<MEMO>", "<Name>", "<X>",
            "<",     ">",     "ab",    "c d",      " ",         "  ",        "\t",         "e<",     ">f",     "g>h<i",
        },
        20240229);
}

// CDATA sections that run over lines, follow each other, or end nowhere.
TEST(OFXRobustness, CuttingWithSectionsAgreesWithAPlainReading)
{
    // The pieces include section parts that only join across pieces (for example "<![CD" followed
    // by "ATA["), unmatched openers and closers, and a "<!--" comment.
    expectAPlainReading(
        {
            "<OFX>", "<STMTRS>", "</STMTRS>", "<STMTTRN>", "</stmttrn>", "<MEMO>", "<Name>", "<X>", "<",  ">",
            "ab",    "c d",      " ",         "<![CDATA[", "<![CDATA[", "]]>",     "]]>",    "]",   "<!", "![CDATA[",
            "<![CD", "ATA[",     "]]",        "<![CDATA[x<y>z]]>",     "<!-- c -->",
        },
        20240301);
}
