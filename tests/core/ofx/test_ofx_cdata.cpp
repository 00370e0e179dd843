#include "core/ofx/OFXParser.h"

#include "core/UnitLifecycle.h"
#include "core/model/ParsedTransaction.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "tests/support/PinnedWorld.h"
#include "tests/support/Printers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TParsedTransaction *> read(const QStringList &lines)
{
    std::vector<TParsedTransaction *> items;
    TOFXParser::ParseStrings(
        lines, QStringLiteral("cdata.ofx"), [](int, int) { return true; },
        [&](TParsedTransaction *t) { items.push_back(t); });
    return items;
}

std::vector<TParsedTransaction *> readFixture(const char *name)
{
    QStringList lines;
    EXPECT_EQ(rtl::LoadLines(TestSupport::fixturePath(QString::fromUtf8(name)), lines), rtl::LoadStatus::Ok);
    return read(lines);
}

// The amounts below are written with "." decimals, whatever the machine's locale.
void freshModel()
{
    UnitLifecycle::FinalizeCoreUnits();
    UnitLifecycle::InitializeCoreUnits();
    pinUSFormatSettings();
}

class OFXCData : public ::testing::Test
{
protected:
    void SetUp() override { pinUSFormatSettings(); }
};

// What a reader shows of a transaction: payee as read, memo, amount, reference.
QStringList shown(const TParsedTransaction *t)
{
    return {t->MappedPayee(), t->Memo(), QString::number(t->Amount()), t->Reference()};
}

QString statement(const QString &transactions)
{
    return QStringLiteral("<OFX><STMTRS><ACCTID>1<BANKTRANLIST>") + transactions +
           QStringLiteral("</BANKTRANLIST></STMTRS></OFX>");
}

} // namespace

// Names and memos that banks put in CDATA sections, in both forms of the
// statement: the section's text is the value, trimmed like any value, and
// entities inside it stay as written.
TEST_F(OFXCData, SectionsInXmlAndSgmlStatements)
{
    const std::vector<QStringList> expected = {
        {"EFTPOS WDL HANDYWAY ALDI STORE", "EFTPOS WDL HANDYWAY ALDI STORE GEELONG WEST VICAU", "-41.38", "201308051"},
        {"SMITH &amp; SONS <RENT>", "TRANSFER FROM 654321", "250", "201308061"},
        {"FISH & CHIPS", "NO SECTION HERE", "-9.95", "201308071"},
    };
    for (const char *fixture : {"ofx_cdata_xml.ofx", "ofx_cdata_sgml.ofx"}) {
        SCOPED_TRACE(fixture);
        freshModel();
        const std::vector<TParsedTransaction *> items = readFixture(fixture);
        std::vector<QStringList> got;
        for (const TParsedTransaction *t : items)
            got.push_back(shown(t));
        EXPECT_EQ(got, expected);
        ASSERT_EQ(ParsedAccounts().size(), 1);
        EXPECT_EQ(ParsedAccounts()[0]->AccountID(), "123456");
        EXPECT_EQ(ParsedAccounts()[0]->RawBalance(), "1198.67");
    }
}

TEST_F(OFXCData, SectionTextIsLiteralAndJoinsTheTextAroundIt)
{
    struct Case {
        const char *text; // lines separated by '|'
        const char *payee;
    };
    const Case cases[] = {
        {"<NAME>A<![CDATA[<b>]]>C</NAME>", "A<b>C"},
        // Entities are converted around the section only.
        {"<NAME>A &amp; <![CDATA[B &amp; <C> &lt;]]> &AMP; D</NAME>", "A & B &amp; <C> &lt; & D"},
        {"<NAME><![CDATA[x]]><![CDATA[>y<]]></NAME>", "x>y<"},
        {"<NAME><![CDATA[a]]b]]]]></NAME>", "a]]b]]"},
        {"<NAME><![CDATA[  padded  ]]>   </NAME>", "padded"},
        {"<NAME><![CDATA[]]></NAME>", ""},
        // SGML: no closing tag; the value ends at the next tag outside the section.
        {"<NAME><![CDATA[a>b<c]]>|<TRNAMT>1", "a>b<c"},
        // Lines join without separator, inside a section as in any value.
        {"<NAME><![CDATA[first|   second <2>|]]>|</NAME>", "firstsecond <2>"},
        {"<NAME><|![CDATA[split|opener]]></NAME>", "splitopener"},
        // Anything else after "<!" reads as before: it ends the value.
        {"<NAME>A<!-- note --></NAME>", "A"},
        {"<NAME>A<![cdata[x]]></NAME>", "A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        freshModel();
        const QString body = QStringLiteral("<STMTTRN><TRNAMT>-1<FITID>F|") + QString::fromUtf8(c.text) +
                             QStringLiteral("|</STMTTRN>");
        const std::vector<TParsedTransaction *> items = read(statement(body).split(u'|'));
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->MappedPayee(), QString::fromUtf8(c.payee));
        EXPECT_EQ(items[0]->Reference(), "F");
    }
}

TEST_F(OFXCData, SectionsInOtherValuesAndWhereATagIsDue)
{
    const std::vector<TParsedTransaction *> items = read(
        {statement(QStringLiteral("<STMTTRN><TRNAMT><![CDATA[-5.25]]><MEMO><![CDATA[a&amp;b]]><FITID><![CDATA[<1>]]>"
                                  "</STMTTRN>"))});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_DOUBLE_EQ(items[0]->AmountOut(), 5.25);
    EXPECT_EQ(items[0]->Memo(), "a&amp;b");
    EXPECT_EQ(items[0]->Reference(), "<1>");

    // Where a tag is due, a section is text and dropped like any text there:
    // the tags inside it are not read.
    freshModel();
    const std::vector<TParsedTransaction *> after = read(
        {QStringLiteral("<OFX><![CDATA[<STMTRS><ACCTID>ghost<STMTTRN><TRNAMT>9</STMTTRN>]]><STMTRS><ACCTID>2"),
         QStringLiteral("<STMTTRN><TRNAMT>1</STMTTRN></STMTRS>")});
    ASSERT_EQ(after.size(), 1u);
    ASSERT_EQ(ParsedAccounts().size(), 1);
    EXPECT_EQ(ParsedAccounts()[0]->AccountID(), "2");
    EXPECT_DOUBLE_EQ(after[0]->AmountIn(), 1);
}

// A section without its "]]>" opens nothing: the text reads as it did before
// sections were known, so the transactions after it are kept.
TEST_F(OFXCData, UnterminatedSectionReadsAsBefore)
{
    const QStringList texts = {
        statement(QStringLiteral("<STMTTRN><TRNAMT>5<NAME><![CDATA[open</NAME></STMTTRN>"
                                 "<STMTTRN><TRNAMT>6<NAME>next</NAME></STMTTRN>")),
        statement(QStringLiteral("<STMTTRN><TRNAMT>5<NAME>x</NAME><![CDATA[open></STMTTRN>"
                                 "<STMTTRN><TRNAMT>6<NAME>next</NAME></STMTTRN>")),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        // On one line, and with a line break after every tag.
        for (const QStringList &lines : {QStringList{text}, QString(text).replace(u'>', QStringLiteral(">\n")).split(u'\n')}) {
            freshModel();
            const std::vector<TParsedTransaction *> items = read(lines);
            ASSERT_EQ(items.size(), 2u);
            EXPECT_DOUBLE_EQ(items[0]->AmountIn(), 5);
            EXPECT_DOUBLE_EQ(items[1]->AmountIn(), 6);
            EXPECT_EQ(items[1]->MappedPayee(), "next");
        }
    }
    // At the very end of the text, also inside a value.
    for (const char *tail : {"<NAME><![CDATA[", "<NAME><![CDATA[abc", "<NAME><![CDATA[abc]]", "<NAME><!", "<NAME><"}) {
        SCOPED_TRACE(tail);
        freshModel();
        EXPECT_EQ(read({QStringLiteral("<OFX><STMTRS><STMTTRN><TRNAMT>5</STMTTRN><STMTTRN>"), QString::fromUtf8(tail)})
                      .size(),
                  1u);
    }
}

// Sections may break across lines at any place, openers and closers
// included: wherever a text without blanks is cut into lines, it reads as the
// one line it joins to.
TEST_F(OFXCData, LineBreaksAnywhereChangeNothing)
{
    const QString marker = QStringLiteral("<OFX>");
    const QString body = QStringLiteral(
        "<![CDATA[<STMTRS>]]><STMTRS><ACCTID>1<STMTTRN><TRNAMT><![CDATA[-1.5]]><FITID>F<![CDATA[>]]>"
        "<NAME>A&amp;<![CDATA[<b>&amp;]]>C<MEMO><![CDATA[x]]]]><![CDATA[>y]]></STMTTRN>"
        "<STMTTRN><TRNAMT>2<NAME><![CDATA[]]]></NAME></STMTTRN></STMTRS>");
    const auto readAll = [](const QStringList &lines) {
        freshModel();
        std::vector<QStringList> rows;
        for (const TParsedTransaction *t : read(lines))
            rows.push_back(shown(t));
        return rows;
    };
    const std::vector<QStringList> expected = readAll({marker + body});
    const std::vector<QStringList> plain = {{"A&<b>&amp;C", "x]]>y", "-1.5", "F>"}, {"]", "", "2", ""}};
    ASSERT_EQ(expected, plain);
    for (qsizetype at = 1; at < body.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(readAll({marker, body.left(at), body.mid(at)}), expected);
        for (qsizetype length = 1; length <= 3 && at + length < body.size(); ++length)
            EXPECT_EQ(readAll({marker, body.left(at), body.mid(at, length), body.mid(at + length)}), expected);
        if (::testing::Test::HasFailure())
            break;
    }
    QStringList spaced{marker};
    for (const QChar c : body)
        spaced << QString(c) << QString() << QStringLiteral("  ");
    EXPECT_EQ(readAll(spaced), expected);
}
