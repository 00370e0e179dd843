#include "core/ofx/OFXReader.h"

#include "core/UnitLifecycle.h"
#include "core/model/ParsedTransaction.h"
#include "core/model/Securities.h"
#include "platform/TextFile.h"
#include "tests/support/Printers.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <stdexcept>
#include <vector>

// The reader cuts the text into items ahead, on a thread of its own, while it
// handles them on the caller's thread. Whatever the batches and wherever the
// cut runs, a read must give what the plain inline reading gives: the same
// calls of both callbacks in the same order, the same model, the same result.

namespace {

void freshModel()
{
    UnitLifecycle::FinalizeCoreUnits();
    UnitLifecycle::InitializeCoreUnits();
}

QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// Every account of the model with its transactions, and the securities.
QStringList modelShown()
{
    QStringList shown;
    for (TParsedAccount *a : ParsedAccounts()) {
        shown << QStringList{"A", a->AccountID(), a->SubAccountID(), a->BankID(), a->BranchID(), a->AccountName(),
                             a->AccountRawType(), QString::number(a->AccountType()), a->Currency(), a->RawBalance(),
                             number(a->Balance()), a->IntuBID(), a->FileName()}
                     .join(u'|');
        for (TParsedTransaction *t : a->Transactions()) {
            shown << QStringList{"T", QString::number(t->Row()), number(t->Date()), number(t->InitiatedDate()),
                                 number(t->SettleDate()), number(t->TradeDate()), number(t->AmountIn()),
                                 number(t->AmountOut()), t->Payee(), t->Memo(), t->CheckNum(), t->Reference(),
                                 t->TransType(), t->InvestmentAction(), t->SecurityID(), t->SecurityType(),
                                 t->SecurityName(), number(t->Price()), number(t->Quantity()),
                                 number(t->Commission()), number(t->Fees()), number(t->Markup()),
                                 t->OptionSellType(), t->OptionBuyType(), number(t->Balance())}
                         .join(u'|');
        }
    }
    const TSecurityList &securities = Securities();
    for (int i = 0; i < securities.Count(); ++i) {
        const TSecurity *s = securities.Objects(i);
        shown << QStringList{"S", securities.Strings(i), s ? s->ID : "-", s ? s->TypeID : "-", s ? s->Name : "-",
                             s ? s->Ticker : "-"}
                     .join(u'|');
    }
    return shown;
}

// When the callbacks answer False or throw: at the n-th step call of the
// scan, or at the n-th transaction reported (0: never).
struct TAnswers {
    int stopAtStep = 0;
    int throwAtStep = 0;
    int throwAtItem = 0;
};

struct TReading {
    int result = -1;
    bool failed = false;
    QStringList events; // "L<mode>,<progress>" and "I:<reference>", in order
    QStringList model;
};

TReading readWith(const QStringList &lines, TOFXFeedShape shape, const TAnswers &answers = {})
{
    freshModel();
    TReading out;
    int steps = 0;
    int items = 0;
    try {
        out.result = ReadOFXLines(
            lines, QStringLiteral("pipeline.ofx"),
            [&](int mode, int progress) {
                out.events << QStringLiteral("L%1,%2").arg(mode).arg(progress);
                if (mode != 1 || items > 0)
                    return true;
                ++steps;
                if (steps == answers.throwAtStep)
                    throw std::runtime_error("stopped by the load callback");
                return steps != answers.stopAtStep;
            },
            [&](TParsedTransaction *t) {
                out.events << QStringLiteral("I:") + t->Reference();
                if (++items == answers.throwAtItem)
                    throw std::runtime_error("refused by the receiver");
            },
            shape);
    } catch (const std::runtime_error &) {
        out.failed = true;
    }
    out.model = modelShown();
    return out;
}

const TOFXFeedShape Inline{2048, false};

// Tiny batches, so that even short texts are cut on the thread, batch by batch.
const std::vector<TOFXFeedShape> ThreadedShapes = {{1, true}, {2, true}, {7, true}, {2048, true}};

void expectSameAsInline(const QStringList &lines, const TAnswers &answers = {})
{
    const TReading expected = readWith(lines, Inline, answers);
    for (const TOFXFeedShape &shape : ThreadedShapes) {
        SCOPED_TRACE(::testing::Message() << "batches of " << shape.FBatchItems);
        const TReading reading = readWith(lines, shape, answers);
        EXPECT_EQ(reading.result, expected.result);
        EXPECT_EQ(reading.failed, expected.failed);
        EXPECT_EQ(reading.events, expected.events);
        EXPECT_EQ(reading.model, expected.model);
    }
}

// A statement of `count` transactions in the SGML form (one tag per line) or
// the XML form (one line), with what makes the cut take its other roads:
// values over several lines, CDATA sections, entities, card targets, a
// security list, statements and transactions that are not closed (their tags
// are handled again), tags too long for the tag table and more distinct tags
// than it keeps.
QStringList generatedStatement(int count, bool xml)
{
    std::mt19937 rng(20240105);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    QStringList parts = {"<OFX>", "<SECLIST>"};
    for (int s = 0; s < 3; ++s)
        parts << "<SECINFO>" << "<UNIQUEID>SEC" + QString::number(s) << "<UNIQUEIDTYPE>CUSIP"
              << "<SECNAME>Fund &amp; Co " + QString::number(s) << "<TICKER>F" + QString::number(s) << "</SECINFO>";
    parts << "</SECLIST>";
    const QString longTag = "<" + QString(300, u'L') + ">";
    for (int i = 0; i < count; ++i) {
        const QString n = QString::number(i);
        if (i % 500 == 0) {
            // A new statement, every other one without the closing tag of the last.
            if (i % 1000 == 0 && i > 0)
                parts << "</STMTRS>";
            const int kind = (i / 500) % 3;
            parts << (kind == 0 ? "<STMTRS>" : kind == 1 ? "<CCSTMTRS>" : "<INVSTMTRS>") << "<CURDEF>USD"
                  << "<ACCTID>" + QString::number(100 + i) << "<LEDGERBAL>" << "<BALAMT>12.5" << "</LEDGERBAL>"
                  << "<BANKTRANLIST>";
        }
        const bool investment = (i / 500) % 3 == 2;
        parts << (investment ? "<BUYSTOCK>" : "<STMTTRN>") << "<TRNTYPE>" + QString(pick(2) ? "DEBIT" : "POS")
              << "<DTPOSTED>2018" + QString::number(1010 + i % 20) << "<TRNAMT>-" + QString::number(i % 97) + ".25"
              << "<FITID>F" + n;
        if (investment)
            parts << "<UNIQUEID>SEC" + QString::number(i % 3) << "<UNITS>" + QString::number(i % 7 + 1)
                  << "<UNITPRICE>3.5";
        if ((i / 500) % 3 == 1 && i % 4 == 0)
            parts << "<CCACCTTO>" << "<ACCTID>" + QString::number(i % 8 < 4 ? 111 : 222) << "</CCACCTTO>";
        switch (pick(6)) {
        case 0: parts << "<NAME>Shop &amp; More " + n; break;
        case 1: parts << "<NAME><![CDATA[Smith &amp; <Sons> " + n + "]]>"; break;
        case 2: parts << "<MEMO>first part of " + n << "and its second line"; break; // in the joined text
        case 3: parts << "<X" + QString::number(i) + ">unknown " + n; break;        // many distinct tags
        case 4: parts << longTag + "long " + n; break;                                // never in the table
        default: parts << "<NAME>Plain " + n << "<MEMO>memo " + QString::number(i % 11); break;
        }
        // Every third transaction is left open: the next one's tag closes it.
        if (i % 3 != 0)
            parts << (investment ? "</BUYSTOCK>" : "</STMTTRN>");
    }
    parts << "</BANKTRANLIST>" << "</STMTRS>" << "</OFX>";
    if (!xml)
        return parts;
    // The XML form: one line, every value closed.
    QString line;
    for (const QString &part : parts) {
        line += part;
        const qsizetype close = part.indexOf(u'>');
        if (part.startsWith(u'<') && close + 1 < part.size() && part[1] != u'/' && !part.startsWith(longTag))
            line += "</" + part.mid(1, close);
    }
    return {line};
}

} // namespace

TEST(OFXReaderPipeline, LargeStatementsReadOnTheThreadAsInline)
{
    for (const bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "SGML");
        const QStringList lines = generatedStatement(2000, xml);
        const TReading expected = readWith(lines, Inline);
        // The statement takes the roads it was made for: every transaction is
        // kept, values come out of sections and, in SGML, from joined lines.
        EXPECT_EQ(expected.result, 2000);
        EXPECT_GT(expected.model.filter(QStringLiteral("|Smith &amp; <Sons> ")).size(), 100);
        if (!xml) {
            const QRegularExpression joined("\\|first part of \\d+and its second line\\|");
            EXPECT_GT(expected.model.filter(joined).size(), 100);
        }
        EXPECT_GT(ParsedAccounts().size(), 4);
        expectSameAsInline(lines);
    }
}

TEST(OFXReaderPipeline, FalseFromTheLoadCallbackEndsTheScanWhereverTheCutIs)
{
    const QStringList lines = generatedStatement(600, false);
    const QStringList events = readWith(lines, Inline).events;
    const int steps = int(events.mid(0, events.indexOf(QRegularExpression("^I:"))).filter(QStringLiteral("L1,")).size());
    ASSERT_GT(steps, 10'000);
    for (const int step : {1, 2, 3, 500, 5001, steps / 2, steps - 700, steps - 1}) {
        SCOPED_TRACE(step);
        TAnswers answers;
        answers.stopAtStep = step;
        expectSameAsInline(lines, answers);
    }
}

// The failure leaves the read at once, after the cutting thread has ended;
// what was read stays as the inline reading leaves it.
TEST(OFXReaderPipeline, ExceptionsFromTheCallbacksLeaveTheReadAsInline)
{
    const QStringList lines = generatedStatement(600, true);
    for (const int step : {1, 4, 2500, 9000}) {
        SCOPED_TRACE(step);
        TAnswers answers;
        answers.throwAtStep = step;
        const TReading reading = readWith(lines, {3, true}, answers);
        EXPECT_TRUE(reading.failed);
        EXPECT_EQ(reading.events.last(), "L2,0");
        expectSameAsInline(lines, answers);
    }
    for (const int item : {1, 250}) {
        SCOPED_TRACE(item);
        TAnswers answers;
        answers.throwAtItem = item;
        const TReading reading = readWith(lines, {2048, true}, answers);
        EXPECT_TRUE(reading.failed);
        EXPECT_EQ(reading.events.filter(QStringLiteral("I:")).size(), item);
        expectSameAsInline(lines, answers);
    }
}

// A tag whose handling asks for it to be handled again (a transaction or a
// statement that opens while one is open) is handled again only while the
// loop goes on: not when its value ends the text, but when a '<' follows.
TEST(OFXReaderPipeline, HandlingAgainAtTheVeryEndOfTheText)
{
    // The step calls of the scan: so many before the first transaction is
    // finished, so many after.
    auto steps = [](int before, int after) {
        return QStringList(before, QStringLiteral("L1,0")) + QStringList(after, QStringLiteral("L1,1"));
    };
    const QString head = QStringLiteral("<OFX><STMTRS><ACCTID>1<STMTTRN><TRNAMT>5");
    const struct {
        QStringList lines;
        QStringList scan;
    } cases[] = {
        // The value ends the text: the transaction is finished, no new one begins.
        {{head + "<STMTTRN>x"}, steps(10, 0)},
        // The same after lines that hold nothing.
        {{head + "<STMTTRN>x", "", " "}, steps(12, 0)},
        // A '<' follows: the tag is handled again, in a step of its own.
        {{head + "<STMTTRN>x<"}, steps(10, 2)},
        {{head + "<STMTTRN>x", "<"}, steps(10, 3)},
        // A statement that opens while one is open: the open one ends, the
        // new one opens only when handled again (and goes, being empty).
        {{head + "</STMTTRN><STMTRS>y"}, steps(10, 2)},
        {{head + "</STMTTRN><STMTRS>y<"}, steps(10, 4)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.join(u'\n').toStdString());
        const TReading reading = readWith(c.lines, Inline);
        EXPECT_EQ(reading.result, 1);
        const QStringList expected = QStringList{"L0,0"} + c.scan + QStringList{"I:", "L1,0", "L2,0"};
        EXPECT_EQ(reading.events, expected);
        EXPECT_EQ(ParsedAccounts().size(), 1);
        expectSameAsInline(c.lines);
    }
}

// Random texts from the reader's vocabulary, cut in batches of one item and
// more: every seam between two batches, every handoff between the threads.
TEST(OFXReaderPipeline, RandomTextsReadOnTheThreadAsInline)
{
    std::mt19937 rng(20240106);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList pieces = {
        "<OFX>", "<STMTRS>", "</STMTRS>", "<CCSTMTRS>", "<STMTTRN>", "</STMTTRN>", "<BUYSTOCK>", "</BUY>",
        "<ACCTID>", "<CCACCTTO>", "</CCACCTTO>", "<TRNAMT>", "<FITID>", "<NAME>", "<MEMO>", "<SECLIST>",
        "</SECINFO>", "<UNIQUEID>", "<X>", "<", ">", "ab", "c d", " ", "1.5", "&amp;", "<![CDATA[", "]]>",
        "<![CDATA[x<y>z]]>", "<!", "<" + QString(300, u'T') + ">",
    };
    const QStringList separators = {"", "", "\n", " \n ", "\n\n"};
    for (int round = 0; round < 400; ++round) {
        QString text = pick(8) == 0 ? QString() : QStringLiteral("head\n<OFX>");
        const int count = pick(80);
        for (int i = 0; i < count; ++i)
            text += pieces[pick(int(pieces.size()))] + separators[pick(int(separators.size()))];
        SCOPED_TRACE(text.toStdString());
        TAnswers answers;
        if (pick(4) == 0)
            answers.stopAtStep = 1 + pick(40);
        expectSameAsInline(text.split(u'\n'), answers);
        if (::testing::Test::HasFailure())
            break;
    }
}
