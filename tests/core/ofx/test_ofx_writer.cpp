/*
 * Checks, line by line, the OFX text that TOFXParser writes: option setters and getters, single
 * tags, date strings for each output variant and time-zone offset, header and footer, account
 * statement frames, and the security list. Every test starts from the world pinned in SetUp, and
 * the expected "current moment" strings are written against it. The frame helper calls the four
 * account writers in nesting order with nothing between them, so each frame is that of an account
 * without transactions. Options are static on the parser, so a test that changes one relies on
 * SetUp to restore the starting state.
 */
#include "core/ofx/OFXParser.h"
#include "tests/support/PinnedWorld.h"

#include "core/model/ParsedTransaction.h"

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using P = TOFXParser;

namespace {

// Shared fixture: each test starts from the same pinned world, so results do not depend on the
// order tests run in.
class OFXWriterFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pinOFXWriterWorld(60);
    }

    // The chosen variant, by name, as a user interface would pass it.
    static void chooseOFXVariant(const QString &name)
    {
        // Filling the list records a position for each variant, and the name's index is then
        // selected. A name not in the list gives -1, which selects the regular form, as shown
        // later in this file.
        QStringList list;
        P::FillOFXVersions(list);
        P::SetOFXVersion(int(list.indexOf(name)));
    }

    static TParsedAccount *account(quint8 code, const QString &id = QStringLiteral("12-345"))
    {
        auto A = new TParsedAccount(QStringLiteral("statement.ofx")); // destroyed by the unit's end
        A->SetAccountType(code);
        A->SetAccountID(id);
        return A;
    }

    // Type header, account header, account footer, type footer: the calls nest, so the type tags
    // enclose the account tags.
    static QStringList frame(TParsedAccount *A)
    {
        QStringList lines;
        P::AddAccountTypeHeader(lines, A);
        P::AddAccountHeader(lines, A);
        P::AddAccountFooter(lines, A);
        P::AddAccountTypeFooter(lines, A);
        return lines;
    }

    // The date string the writer produces for "now" in the pinned world. The writer uses it
    // wherever a date is zero, outside the calendar or missing.
    static const QString now;
};

const QString OFXWriterFrame::now = QStringLiteral("20240315102030.000[1]");

} // namespace

TEST_F(OFXWriterFrame, StartOptionsAndTextSetters)
{
    EXPECT_EQ(P::GetDefaultAccountID(), "10000001");
    EXPECT_EQ(P::GetDefaultBankID(), "122000661");
    EXPECT_EQ(P::GetDefaultCurrency(), "USD");
    EXPECT_EQ(P::GetDefaultAccountType(), "CHECKING");

    // Account and bank IDs are trimmed, and whitespace-only input falls back to the defaults.
    // Currency and account type are stored exactly as given, surrounding spaces included.
    P::SetDefaultAccountID("  42 ");
    P::SetDefaultBankID(" 99 ");
    EXPECT_EQ(P::GetDefaultAccountID(), "42");
    EXPECT_EQ(P::GetDefaultBankID(), "99");
    P::SetDefaultAccountID(" \t");
    P::SetDefaultBankID("   ");
    EXPECT_EQ(P::GetDefaultAccountID(), "10000001");
    EXPECT_EQ(P::GetDefaultBankID(), "122000661");

    P::SetDefaultCurrency(" eur ");
    EXPECT_EQ(P::GetDefaultCurrency(), " eur ");
    // Turning forcing off with an empty code also clears the default currency.
    P::SetForceCurrency(false, "");
    EXPECT_EQ(P::GetDefaultCurrency(), "");
    P::SetDefaultAccountType(" Savings ");
    EXPECT_EQ(P::GetDefaultAccountType(), " Savings ");
}

TEST_F(OFXWriterFrame, AddOFXTag)
{
    struct Case {
        const char *value;
        bool closeAll, closeThis;
        const char *line; // nullptr: no line
    };
    // The value is trimmed but not escaped, and inner spaces stay. A blank value adds no line at
    // all, even when a closing tag was asked for. Either flag on its own adds the closing tag.
    const Case cases[] = {
        {"0", false, false, "<CODE>0"},
        {"0", true, false, "<CODE>0</CODE>"},
        {"0", false, true, "<CODE>0</CODE>"},
        {"  x y \t", false, false, "<CODE>x y"},
        {"a&b<c>", false, false, "<CODE>a&b<c>"},
        {"   ", true, false, nullptr},
        {"", false, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        P::SetCloseAllTags(c.closeAll);
        QStringList lines{"before"};
        P::AddOFXTag(lines, "<CODE>", c.value, c.closeThis);
        if (c.line) {
            EXPECT_EQ(lines, QStringList({"before", c.line}));
        } else {
            EXPECT_EQ(lines, QStringList({"before"}));
        }
    }
}

TEST_F(OFXWriterFrame, DateFormsAndZoneSuffix)
{
    const TDate day = rtl::EncodeDate(2024, 3, 15);
    // An empty format gives date, time and milliseconds. "yyyyMMDD" gives only the date. Both
    // forms carry the zone suffix.
    EXPECT_EQ(P::OFXDateToStr(day, ""), "20240315000000.000[1]");
    EXPECT_EQ(P::OFXDateToStr(day, "yyyyMMDD"), "20240315[1]");
    EXPECT_EQ(P::OFXDateToStrShort(day), "20240315[1]");
    EXPECT_EQ(P::OFXDateToStr(0, ""), now);
    // A date outside the calendar cannot be formatted: the current moment instead.
    EXPECT_EQ(P::OFXDateToStr(std::numeric_limits<double>::quiet_NaN(), ""), now);
    EXPECT_EQ(P::OFXDateToStr(1e9, "yyyyMMDD"), now);

    struct Zone {
        int minutes;
        const char *suffix;
    };
    // The suffix is the offset in whole hours, cut toward zero and held to ±12. For example, 330
    // min gives 5, -59 gives 0, and 780 or 840 gives 12.
    const Zone zones[] = {{0, "[0]"},    {330, "[5]"},  {-210, "[-3]"}, {-59, "[0]"},
                          {-300, "[-5]"}, {840, "[12]"}, {780, "[12]"},  {-720, "[-12]"}};
    for (const Zone &z : zones) {
        rtl::SetUtcOffsetProvider([m = z.minutes] { return m; });
        EXPECT_EQ(P::OFXDateToStr(day, ""), QStringLiteral("20240315000000.000") + z.suffix) << z.minutes;
    }
}

TEST_F(OFXWriterFrame, DateFormsOfTheVariants)
{
    const TDate moment = rtl::EncodeDateTime(2024, 3, 15, 8, 9, 10, 0);
    struct Case {
        const char *variant;
        const char *standard, *shortForm, *zero;
    };
    // PeachTree and MS Money 99 drop the zone suffix and write a zero date as 18991230 instead of
    // the current moment. MS Money 99 and Domínio Contábil drop the milliseconds and use the full
    // form even for the short date. Xero matches the regular form.
    const Case cases[] = {
        {"Regular OFX", "20240315080910.000[1]", "20240315[1]", "20240315102030.000[1]"},
        {"Xero", "20240315080910.000[1]", "20240315[1]", "20240315102030.000[1]"},
        {"PeachTree", "20240315", "20240315", "18991230"},
        {"MS Money 99", "20240315080910", "20240315080910", "18991230000000"},
        {"Domínio Contábil", "20240315080910[1]", "20240315080910[1]", "20240315102030[1]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        chooseOFXVariant(QString::fromUtf8(c.variant));
        EXPECT_EQ(P::OFXDateToStr(moment, ""), c.standard);
        EXPECT_EQ(P::OFXDateToStrShort(moment), c.shortForm);
        EXPECT_EQ(P::OFXDateToStr(0, ""), c.zero);
    }
}

TEST_F(OFXWriterFrame, VariantsFollowTheRecordedPositions)
{
    const TDate day = rtl::EncodeDate(2024, 3, 15);
    // Before any list is filled only "Regular OFX" has a position.
    P::SetOFXVersion(7);
    EXPECT_EQ(P::OFXDateToStr(day, ""), "20240315000000.000[1]");

    // Filling a list that already holds items still starts from position 0.
    QStringList list{"x", "y"};
    P::FillOFXVersions(list);
    ASSERT_EQ(list.size(), 11);
    EXPECT_EQ(list.at(7), "PeachTree");
    EXPECT_EQ(list.at(8), QString::fromUtf8("Domínio Contábil"));
    // Position 7 is resolved when a date is written, not when it is set. Once the list is filled,
    // the earlier choice now means PeachTree without being set again.
    EXPECT_EQ(P::OFXDateToStr(day, ""), "20240315");
    P::SetOFXVersion(-1);
    EXPECT_EQ(P::OFXDateToStr(day, ""), "20240315000000.000[1]");

    QStringList qfx{"z"};
    P::FillQFXVersions(qfx);
    // The QFX list replaces the "z" that was already there.
    EXPECT_EQ(qfx, QStringList({"Quicken 2018", "Quicken 2017", "Quicken 2016", "Quicken 2015", "YNAB",
                                "As regular QFX"}));
}

TEST_F(OFXWriterFrame, FillListsReplaceContent)
{
    QStringList currencies{"old"};
    P::FillCurrencies(currencies);
    ASSERT_EQ(currencies.size(), 174);
    // The seven common codes lead the list and appear again in the full run from AED to ZWD, so
    // each of them counts twice. CHF is not a leader and appears once.
    EXPECT_EQ(currencies.mid(0, 7), QStringList({"USD", "GBP", "EUR", "AUD", "CAD", "NZD", "BRL"}));
    EXPECT_EQ(currencies.at(7), "AED");
    EXPECT_EQ(currencies.last(), "ZWD");
    for (const char *code : {"USD", "GBP", "EUR", "AUD", "CAD", "NZD", "BRL"})
        EXPECT_EQ(currencies.count(code), 2) << code;
    EXPECT_EQ(currencies.count("CHF"), 1);

    QStringList encodings{"old"};
    P::FillOFXEncoding(encodings);
    EXPECT_EQ(encodings, QStringList({"Western", "UTF8", "Polish", "Hebrew", "Japanese"}));
}

TEST_F(OFXWriterFrame, EscapeOFXString)
{
    struct Case {
        const char *in, *out;
    };
    // Every "&" is escaped, including one that already starts an entity, so escaping twice changes
    // the text again.
    const Case cases[] = {
        {"A&B", "A&amp;B"},
        {"<Fund>", "&lt;Fund&gt;"},
        {"&amp;", "&amp;amp;"},
        {"&lt;&", "&amp;lt;&amp;"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EscapeOFXString(c.in), c.out) << c.in;
}

TEST_F(OFXWriterFrame, HeaderLineForLine)
{
    QStringList lines{"kept"};
    // The second argument does not appear in the output. Header lines are appended after the
    // existing "kept" line, and a blank line separates the key:value block from the SGML body.
    P::AddOFXHeader(lines, "ignored-bid");
    const QStringList expected{
        "kept",          "OFXHEADER:100",    "DATA:OFXSGML",    "VERSION:102",      "SECURITY:NONE",
        "ENCODING:USASCII", "CHARSET:1252",  "COMPRESSION:NONE", "OLDFILEUID:NONE", "NEWFILEUID:NONE",
        "",              "<OFX>",            "<SIGNONMSGSRSV1>", "<SONRS>",         "<STATUS>",
        "<CODE>0",       "<SEVERITY>INFO",   "<MESSAGE>OK",     "</STATUS>",        "<DTSERVER>" + now,
        "<LANGUAGE>ENG", "</SONRS>",         "</SIGNONMSGSRSV1>"};
    EXPECT_EQ(lines, expected);

    lines.clear();
    P::AddOFXFooter(lines);
    EXPECT_EQ(lines, QStringList({"</OFX>"}));
}

TEST_F(OFXWriterFrame, HeaderEncodingLines)
{
    struct Case {
        const char *encoding, *line5, *line6;
    };
    // The encoding name is matched exactly. Only "UTF8" and "Unicode" switch to UTF-8, so "utf8"
    // falls back to the Western lines. Only Japanese and Hebrew change the charset.
    const Case cases[] = {
        {"Western", "ENCODING:USASCII", "CHARSET:1252"},  {"Polish", "ENCODING:USASCII", "CHARSET:1252"},
        {"", "ENCODING:USASCII", "CHARSET:1252"},         {"utf8", "ENCODING:USASCII", "CHARSET:1252"},
        {"Japanese", "ENCODING:USASCII", "CHARSET:932"},  {"Hebrew", "ENCODING:USASCII", "CHARSET:1255"},
        {"UTF8", "ENCODING:UTF-8", "CHARSET:CSUNICODE"},  {"Unicode", "ENCODING:UTF-8", "CHARSET:CSUNICODE"},
    };
    for (const Case &c : cases) {
        P::SetEncoding(c.encoding);
        QStringList lines;
        P::AddOFXHeader(lines, "");
        // In a fresh list, indexes 4 and 5 are the ENCODING and CHARSET lines, after OFXHEADER,
        // DATA, VERSION and SECURITY.
        EXPECT_EQ(lines.at(4), c.line5) << c.encoding;
        EXPECT_EQ(lines.at(5), c.line6) << c.encoding;
    }
}

TEST_F(OFXWriterFrame, HeaderAndStatusOfDominioContabil)
{
    chooseOFXVariant(QString::fromUtf8("Domínio Contábil"));
    QStringList lines;
    P::AddOFXHeader(lines, "");
    // This variant drops the OK message both in the sign-on status and in each statement status.
    // It writes the language as POR and the server date without milliseconds.
    EXPECT_FALSE(lines.contains("<MESSAGE>OK"));
    EXPECT_TRUE(lines.contains("<LANGUAGE>POR"));
    EXPECT_TRUE(lines.contains("<DTSERVER>20240315102030[1]"));
    EXPECT_FALSE(frame(account(1)).contains("<MESSAGE>OK"));
}

TEST_F(OFXWriterFrame, BankStatementFrameLineForLine)
{
    TParsedAccount *A = account(1);
    A->SetBalance(250.5);
    // The account ID loses its dash (12-345 becomes 12345), and the balance gets two decimals.
    // With no transactions, DTSTART, DTEND and DTASOF all fall back to the current moment.
    const QStringList expected{
        "<BANKMSGSRSV1>", "<STMTTRNRS>",      "<TRNUID>0",         "<STATUS>",          "<CODE>0",
        "<SEVERITY>INFO", "<MESSAGE>OK",      "</STATUS>",         "<STMTRS>",          "<CURDEF>USD",
        "<BANKACCTFROM>", "<BANKID>122000661", "<ACCTID>12345",    "<ACCTTYPE>CHECKING", "</BANKACCTFROM>",
        "<BANKTRANLIST>", "<DTSTART>" + now,  "<DTEND>" + now,     "</BANKTRANLIST>",   "<LEDGERBAL>",
        "<BALAMT>250.50", "<DTASOF>" + now,   "</LEDGERBAL>",      "</STMTRS>",         "</STMTTRNRS>",
        "</BANKMSGSRSV1>"};
    EXPECT_EQ(frame(A), expected);
}

TEST_F(OFXWriterFrame, StatementDatesComeFromTheAccountsRange)
{
    TParsedAccount *A = account(1);
    // Two transactions built on A give the account its date range. DTEND and DTASOF both take the
    // later date.
    TParsedTransaction early(A), late(A);
    early.SetDate(rtl::EncodeDate(2024, 2, 1));
    late.SetDate(rtl::EncodeDate(2024, 2, 29));
    const QStringList lines = frame(A);
    EXPECT_TRUE(lines.contains("<DTSTART>20240201000000.000[1]"));
    EXPECT_TRUE(lines.contains("<DTEND>20240229000000.000[1]"));
    EXPECT_TRUE(lines.contains("<DTASOF>20240229000000.000[1]"));
}

TEST_F(OFXWriterFrame, CreditCardAndInvestmentFrames)
{
    const QStringList card = frame(account(2));
    EXPECT_EQ(card.mid(0, 2), QStringList({"<CREDITCARDMSGSRSV1>", "<CCSTMTTRNRS>"}));
    // Credit-card frames have no BANKID and no ACCTTYPE, so the account ID sits directly inside
    // CCACCTFROM.
    EXPECT_EQ(card.mid(8, 6), QStringList({"<CCSTMTRS>", "<CURDEF>USD", "<CCACCTFROM>", "<ACCTID>12345",
                                           "</CCACCTFROM>", "<BANKTRANLIST>"}));
    EXPECT_TRUE(card.contains("<LEDGERBAL>"));
    EXPECT_EQ(card.mid(card.size() - 3),
              QStringList({"</CCSTMTRS>", "</CCSTMTTRNRS>", "</CREDITCARDMSGSRSV1>"}));

    const QStringList invest = frame(account(4));
    // Investment frames put DTASOF before CURDEF, use BROKERID in place of BANKID, and carry no
    // LEDGERBAL.
    const QStringList expected{
        "<INVSTMTMSGSRSV1>", "<INVSTMTTRNRS>",  "<TRNUID>0",     "<STATUS>",      "<CODE>0",
        "<SEVERITY>INFO",    "<MESSAGE>OK",     "</STATUS>",     "<INVSTMTRS>",   "<DTASOF>" + now,
        "<CURDEF>USD",       "<INVACCTFROM>",   "<BROKERID>1",   "<ACCTID>12345", "</INVACCTFROM>",
        "<INVTRANLIST>",     "<DTSTART>" + now, "<DTEND>" + now, "</INVTRANLIST>", "</INVSTMTRS>",
        "</INVSTMTTRNRS>",   "</INVSTMTMSGSRSV1>"};
    EXPECT_EQ(invest, expected);
}

TEST_F(OFXWriterFrame, AccountTypeLine)
{
    struct Case {
        quint8 code;
        const char *defaultType;
        const char *line; // nullptr: no ACCTTYPE line
    };
    // Codes 7 and 8 force their own type. Other bank codes use the default type, trimmed. The
    // default "visa" yields no type line, and code 2 never has one. Every code that writes a type
    // line opens a bank frame.
    const Case cases[] = {
        {1, "CHECKING", "<ACCTTYPE>CHECKING"}, {3, "CHECKING", "<ACCTTYPE>CHECKING"},
        {5, "CHECKING", "<ACCTTYPE>CHECKING"}, {7, "CHECKING", "<ACCTTYPE>CREDITLINE"},
        {8, "CHECKING", "<ACCTTYPE>SAVINGS"},  {0, "CHECKING", "<ACCTTYPE>CHECKING"},
        {0, " Other ", "<ACCTTYPE>Other"},     {0, "SAVINGS", "<ACCTTYPE>SAVINGS"},
        {0, "visa", nullptr},                  {2, "SAVINGS", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + c.defaultType);
        P::SetDefaultAccountType(c.defaultType);
        const QStringList lines = frame(account(c.code));
        const QStringList typeLines = lines.filter("<ACCTTYPE>");
        if (c.line) {
            EXPECT_EQ(typeLines, QStringList({c.line}));
            EXPECT_EQ(lines.first(), "<BANKMSGSRSV1>");
        } else {
            EXPECT_TRUE(typeLines.isEmpty());
        }
    }
}

TEST_F(OFXWriterFrame, AccountIdBankIdAndCurrency)
{
    struct Case {
        const char *target, *id, *bankID, *currency;
        bool keep, force;
        const char *forced;
        QStringList expected; // the CURDEF, BANKID and ACCTID lines, in order
    };
    // A non-empty target replaces the account ID, and non-digits are stripped from both (" 9-9 "
    // becomes 99). An empty ID falls back to the default, but a blank one drops ACCTID. The source
    // bank ID is used, trimmed, only when keep is set. Currency is upper-cased. Forcing an empty
    // code drops CURDEF.
    const Case cases[] = {
        {"", "12-345-6", "", "", false, false, "", {"<CURDEF>USD", "<BANKID>122000661", "<ACCTID>123456"}},
        {" 9-9 ", "12", "", "eur", false, false, "", {"<CURDEF>EUR", "<BANKID>122000661", "<ACCTID>99"}},
        {"", "", "", "", false, false, "", {"<CURDEF>USD", "<BANKID>122000661", "<ACCTID>10000001"}},
        {"", "  ", "", "", false, false, "", {"<CURDEF>USD", "<BANKID>122000661"}},
        {"", "7", " 777 ", "", true, false, "", {"<CURDEF>USD", "<BANKID>777", "<ACCTID>7"}},
        {"", "7", " 777 ", "", false, false, "", {"<CURDEF>USD", "<BANKID>122000661", "<ACCTID>7"}},
        {"", "7", "", "eur", false, true, "gbp", {"<CURDEF>GBP", "<BANKID>122000661", "<ACCTID>7"}},
        {"", "7", "", "eur", false, true, "", {"<BANKID>122000661", "<ACCTID>7"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.target) + "|" + c.id);
        // Reset for each case so that keep and force settings do not carry over.
        InitializeOFXWriterOptions();
        P::SetKeepAsInSource(c.keep);
        if (c.force)
            P::SetForceCurrency(true, c.forced);
        TParsedAccount *A = account(1, c.id);
        A->SetTargetAccountID(c.target);
        A->SetBankID(c.bankID);
        A->SetCurrency(c.currency);
        QStringList lines = frame(A);
        QStringList picked;
        for (const QString &line : lines) {
            if (line.startsWith("<CURDEF>") || line.startsWith("<BANKID>") || line.startsWith("<ACCTID>"))
                picked.append(line);
        }
        EXPECT_EQ(picked, c.expected);
    }
}

TEST_F(OFXWriterFrame, BranchIdAndClosedTags)
{
    // The branch ID is trimmed but its leading zeros stay, and it follows BANKID directly. Closing
    // all tags closes value tags only, not aggregates such as STATUS or LEDGERBAL.
    P::SetBranchID("  0042 ");
    P::SetCloseAllTags(true);
    const QStringList lines = frame(account(1));
    EXPECT_TRUE(lines.contains("<BRANCHID>0042</BRANCHID>"));
    EXPECT_TRUE(lines.contains("<CODE>0</CODE>"));
    EXPECT_TRUE(lines.contains("<STATUS>"));
    EXPECT_TRUE(lines.contains("<BANKACCTFROM>"));
    EXPECT_TRUE(lines.contains("<LEDGERBAL>"));
    const int bank = int(lines.indexOf("<BANKID>122000661</BANKID>"));
    ASSERT_GE(bank, 0);
    EXPECT_EQ(lines.at(bank + 1), "<BRANCHID>0042</BRANCHID>");
}

TEST_F(OFXWriterFrame, BalanceUsesTheProcessDecimalSeparator)
{
    struct Case {
        double balance;
        char16_t separator;
        const char *line;
    };
    // The process decimal separator is used, with two decimals and no grouping. A balance of
    // -0.004 rounds to 0.00 without a minus sign.
    const Case cases[] = {
        {250.5, u',', "<BALAMT>250,50"},
        {-1234567.891, u'.', "<BALAMT>-1234567.89"},
        {0, u'.', "<BALAMT>0.00"},
        {-0.004, u'.', "<BALAMT>0.00"},
    };
    for (const Case &c : cases) {
        rtl::FormatSettings().DecimalSeparator = c.separator;
        TParsedAccount *A = account(1);
        A->SetBalance(c.balance);
        EXPECT_EQ(frame(A).filter("<BALAMT>"), QStringList({c.line})) << c.balance;
    }
}

TEST_F(OFXWriterFrame, SecurityList)
{
    TSecurityList list;
    // A name of over 300 characters, containing characters that need escaping, to check where
    // cutting and escaping apply.
    auto fund = new TSecurity{"US123", "CUSIP", "A&B <Growth> " + QString(300, u'x'), "ABGX"};
    list.AddObject("US123", fund);
    list.AddObject("empty", new TSecurity{});
    P::SetCloseAllTags(true);
    QStringList lines;
    P::OFXSecurities(lines, list);
    // Even with all tags set to close, the security list writes no closing value tags. An empty
    // security still gets empty ID and name lines but no TICKER line, and every entry is typed
    // OTHER.
    const QStringList expected{"<SECLISTMSGSRSV1>",
                               "<SECLIST>",
                               "<MFINFO>",
                               "<SECINFO>",
                               "<SECID>",
                               "<UNIQUEID>US123",
                               "<UNIQUEIDTYPE>CUSIP",
                               "</SECID>",
                               "<SECNAME>" + EscapeOFXString(fund->Name.left(255)),
                               "<TICKER>ABGX",
                               "</SECINFO>",
                               "<MFTYPE>OTHER",
                               "</MFINFO>",
                               "<MFINFO>",
                               "<SECINFO>",
                               "<SECID>",
                               "<UNIQUEID>",
                               "<UNIQUEIDTYPE>",
                               "</SECID>",
                               "<SECNAME>",
                               "</SECINFO>",
                               "<MFTYPE>OTHER",
                               "</MFINFO>",
                               "</SECLIST>",
                               "</SECLISTMSGSRSV1>"};
    EXPECT_EQ(lines, expected);
    // The name is cut to 255 characters before escaping, so the escaped line is longer than 255
    // characters after the tag.
    EXPECT_TRUE(lines.at(8).startsWith("<SECNAME>A&amp;B &lt;Growth&gt; xxx"));
}
