/*
 * Checks the OFX record writer: TOFXParser::AddTransaction appends one STMTTRN block per
 * transaction to a line list, and the tests read single tags back out of that list. The writer's
 * options are process-wide static setters on TOFXParser, so a test that changes them relies on
 * SetUp's pinned world or calls InitializeOFXWriterOptions before each table case. Most
 * transactions come from make, dated 15 March 2024 on the bank account, and are written by record
 * into a fresh list that value searches by tag prefix.
 */
#include "core/ofx/OFXParser.h"
#include "tests/support/PinnedWorld.h"

#include "core/model/ParsedTransaction.h"
#include "core/model/ParserCommons.h"
#include "core/utils/utils_cmd.h"

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using P = TOFXParser;

namespace {

// Each test gets one bank and one credit-card account; the card account matters where the
// transaction type depends on the account type.
class OFXWriterRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The TransactionIds test restores the UTC offset provider to this same 60 after changing
        // it, and the [1] zone suffix of every expected DTPOSTED matches it.
        pinOFXWriterWorld(60);
        bank = new TParsedAccount(QStringLiteral("bank.ofx")); // destroyed by the unit's end
        bank->SetAccountType(AccountTypeCode::Bank);
        card = new TParsedAccount(QStringLiteral("card.ofx"));
        card->SetAccountType(AccountTypeCode::CreditCard);
    }

    // Selects a variant by its position in the list FillOFXVersions fills, so the name must match
    // an entry exactly, accents included.
    static void chooseOFXVariant(const QString &name)
    {
        QStringList list;
        P::FillOFXVersions(list);
        P::SetOFXVersion(int(list.indexOf(name)));
    }

    // A transaction of the bank account dated 15 March 2024, owned by the test.
    std::unique_ptr<TParsedTransaction> make(double amount, const QString &payee = {}, const QString &memo = {},
                                             TParsedAccount *account = nullptr)
    {
        // A null account falls back to the bank account, so only the credit-card cases pass one.
        auto T = std::make_unique<TParsedTransaction>(account ? account : bank);
        T->SetDate(rtl::EncodeDate(2024, 3, 15));
        T->SetAmount(amount);
        T->SetPayee(payee);
        T->SetMemo(memo);
        return T;
    }

    static QStringList record(TParsedTransaction *T)
    {
        // A fresh list keeps the result to this one transaction's lines, since AddTransaction
        // appends to the list it is given.
        QStringList lines;
        P::AddTransaction(lines, T);
        return lines;
    }

    // The value of the first line that starts with tag, or a null text when there is none.
    static QString value(const QStringList &lines, const QString &tag)
    {
        // The tag includes its closing bracket, so a tag such as <NAME> cannot match a longer tag
        // name; with CloseAllTags on, the value returned still carries the closing tag.
        for (const QString &line : lines)
            if (line.startsWith(tag))
                return line.mid(tag.size());
        // A null result, not an empty one, is how the tests tell a missing line from a present
        // line with no value.
        return QString();
    }

    TParsedAccount *bank = nullptr;
    TParsedAccount *card = nullptr;
};

} // namespace

TEST_F(OFXWriterRecords, WithdrawalWithReference)
{
    // A negative amount is written as DEBIT with two decimals, the reference becomes FITID, and
    // with no memo the payee is repeated as MEMO.
    auto T = make(-12.5, "Coffee Shop");
    T->SetReference("ABC1");
    EXPECT_EQ(record(T.get()), QStringList({"<STMTTRN>", "<TRNTYPE>DEBIT", "<DTPOSTED>20240315000000.000[1]",
                                            "<TRNAMT>-12.50", "<FITID>ABC1", "<NAME>Coffee Shop",
                                            "<MEMO>Coffee Shop", "</STMTTRN>"}));
}

TEST_F(OFXWriterRecords, CloseAllTagsClosesRecordValues)
{
    auto T = make(5, "Pay");
    T->SetReference("F1");
    // Closing tags go on value lines only; the STMTTRN lines stay as they are.
    P::SetCloseAllTags(true);
    EXPECT_EQ(record(T.get()), QStringList({"<STMTTRN>", "<TRNTYPE>CREDIT</TRNTYPE>",
                                            "<DTPOSTED>20240315000000.000[1]</DTPOSTED>", "<TRNAMT>5.00</TRNAMT>",
                                            "<FITID>F1</FITID>", "<NAME>Pay</NAME>", "<MEMO>Pay</MEMO>",
                                            "</STMTTRN>"}));
}

TEST_F(OFXWriterRecords, TypeAmountAndCheckNumber)
{
    struct Case {
        double amount;
        const char *checkNum;
        bool creditCard;
        bool nonNumeric;
        const char *variant;
        const char *type, *trnamt, *checkLine; // checkLine nullptr: none
    };
    // From the cases: only a positive amount is CREDIT, so 0 is DEBIT; a negative amount with a
    // check number is CHECK on a bank account but DEBIT with no CHECKNUM on a card; Xero keeps
    // DEBIT yet writes the number; with non-numeric checks off, ABC and 0 are dropped; 16 digits
    // are cut to their first 12; angle brackets are stripped; -0.005 rounds to -0.01.
    const Case cases[] = {
        {12.5, "", false, true, "Regular OFX", "CREDIT", "12.50", nullptr},
        {0, "", false, true, "Regular OFX", "DEBIT", "0.00", nullptr},
        {-20, "101", false, true, "Regular OFX", "CHECK", "-20.00", "101"},
        {20, "101", false, true, "Regular OFX", "CREDIT", "20.00", "101"},
        {-20, "101", true, true, "Regular OFX", "DEBIT", "-20.00", nullptr},
        {-20, "101", false, true, "Xero", "DEBIT", "-20.00", "101"},
        {-20, "ABC", false, true, "Regular OFX", "CHECK", "-20.00", "ABC"},
        {-20, "ABC", false, false, "Regular OFX", "DEBIT", "-20.00", nullptr},
        {-20, "0", false, false, "Regular OFX", "DEBIT", "-20.00", nullptr},
        {-20, "101", false, false, "Regular OFX", "CHECK", "-20.00", "101"},
        {-20, "1234567890123456", false, true, "Regular OFX", "CHECK", "-20.00", "123456789012"},
        {-20, "<1>01", false, true, "Regular OFX", "CHECK", "-20.00", "101"},
        {-0.005, "", false, true, "Regular OFX", "DEBIT", "-0.01", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " " + c.checkNum + " " + c.variant);
        // The options persist between cases, so each case starts from the defaults before setting
        // its own.
        InitializeOFXWriterOptions();
        P::SetNonNumericChecks(c.nonNumeric);
        chooseOFXVariant(QString::fromUtf8(c.variant));
        auto T = make(c.amount, "Payee", "Memo", c.creditCard ? card : bank);
        T->SetCheckNum(c.checkNum);
        const QStringList lines = record(T.get());
        EXPECT_EQ(value(lines, "<TRNTYPE>"), c.type);
        EXPECT_EQ(value(lines, "<TRNAMT>"), c.trnamt);
        if (c.checkLine) {
            EXPECT_EQ(value(lines, "<CHECKNUM>"), c.checkLine);
        } else {
            EXPECT_TRUE(value(lines, "<CHECKNUM>").isNull());
        }
    }
}

TEST_F(OFXWriterRecords, CheckNumberIsStoredBackCleaned)
{
    auto T = make(-1, "x");
    // Writing cleans the transaction's own check number in place: the <BR> tag is removed whole
    // and the remaining angle brackets are dropped, giving b101.
    T->SetCheckNum("<b>1<BR>01");
    record(T.get());
    EXPECT_EQ(T->CheckNum(), "b101");
}

TEST_F(OFXWriterRecords, PayeeAndMemo)
{
    struct Case {
        const char *payee, *memo, *checkNum, *reference2;
        const char *name, *memoOut; // nullptr: no line
    };
    // From the cases: an empty payee becomes No Payee, or CHECK and the number, but no NAME line
    // when a memo and a check number are both present; a check number stops the payee being copied
    // into MEMO; & becomes a space without merging spaces; <br> vanishes whole while <BR/> only
    // loses its brackets; the payee is trimmed and cut to 32 characters; the second reference
    // follows the memo after a space, or stands alone.
    const Case cases[] = {
        {"Coffee Shop", "", "", "", "Coffee Shop", "Coffee Shop"},
        {"", "", "", "", "No Payee", nullptr},
        {"", "", "101", "", "CHECK 101", nullptr},
        {"Shop", "", "101", "", "Shop", nullptr},
        {"", "Card 4411", "101", "", nullptr, "Card 4411"},
        {"A&B", "x & y", "", "", "A B", "x   y"},
        {"Shop", "fresh<br>bread<BR/>now", "", "", "Shop", "freshbreadBR/now"},
        {"<Shop>", "", "", "", "Shop", "Shop"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "m", "", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "m"},
        {"  padded  ", "  memo  ", "", "", "padded", "memo"},
        {"Shop", "memo", "", "R-2", "Shop", "memo R-2"},
        {"", "", "", "R-2", "No Payee", "R-2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.payee) + "|" + c.memo + "|" + c.checkNum);
        auto T = make(-3, c.payee, c.memo);
        T->SetCheckNum(c.checkNum);
        T->SetReference2(c.reference2);
        const QStringList lines = record(T.get());
        EXPECT_EQ(value(lines, "<NAME>"), c.name ? QString::fromUtf8(c.name) : QString());
        EXPECT_EQ(value(lines, "<MEMO>"), c.memoOut ? QString::fromUtf8(c.memoOut) : QString());
    }
}

TEST_F(OFXWriterRecords, PayeeDerivedFromMemo)
{
    const QString memo = QStringLiteral("CARD PAYMENT TO Corner Bakery 12/03");
    auto T = make(-3, "", memo);
    const QStringList lines = record(T.get());
    // The expected name is built from the same helpers: the memo cleaned for use as a payee,
    // trimmed and cut to its first 32 characters.
    EXPECT_EQ(value(lines, "<NAME>"), rtl::Copy(rtl::Trim(CleanupMemoForPayee(memo)), 1, 32));
    EXPECT_EQ(value(lines, "<MEMO>"), memo);
}

TEST_F(OFXWriterRecords, PayeeOptions)
{
    struct Case {
        bool swap, addDescription, duplicate;
        const char *payee, *memo;
        const char *name, *memoOut;
    };
    // Swapping exchanges payee and memo; adding the description joins them with a space, as Shop
    // Bread; with duplication off an empty payee gets no NAME line rather than No Payee, and the
    // payee is not copied into MEMO.
    const Case cases[] = {
        {true, false, true, "Shop", "Bread", "Bread", "Shop"},
        {false, true, true, "Shop", "Bread", "Shop Bread", "Bread"},
        {true, true, true, "Shop", "Bread", "Bread Shop", "Shop"},
        {false, true, true, "", "", nullptr, nullptr}, // the joined payee is one blank
        {false, false, false, "", "", nullptr, nullptr},
        {false, false, false, "Shop", "", "Shop", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.payee) + "|" + c.memo);
        InitializeOFXWriterOptions();
        P::SetSwitchPayeeDescription(c.swap);
        P::SetAddDescriptionToPayee(c.addDescription);
        P::SetPayeeMemoDuplicate(c.duplicate);
        auto T = make(-3, c.payee, c.memo);
        const QStringList lines = record(T.get());
        EXPECT_EQ(value(lines, "<NAME>"), c.name ? QString::fromUtf8(c.name) : QString());
        EXPECT_EQ(value(lines, "<MEMO>"), c.memoOut ? QString::fromUtf8(c.memoOut) : QString());
    }
}

TEST_F(OFXWriterRecords, LimitsAndYNAB)
{
    const QString longPayee = QString(40, u'p');
    struct Case {
        const char *ofxVariant;
        bool qfxYNAB;
        int payeeLength;
    };
    // The payee limit is 32 characters unless the OFX variant or the QFX version is YNAB, which
    // allows 40; iBank keeps 32.
    const Case cases[] = {{"Regular OFX", false, 32}, {"YNAB", false, 40}, {"Regular OFX", true, 40}, {"iBank", false, 32}};
    for (const Case &c : cases) {
        InitializeOFXWriterOptions();
        chooseOFXVariant(c.ofxVariant);
        if (c.qfxYNAB) {
            QStringList qfx;
            P::FillQFXVersions(qfx);
            // The QFX version is chosen by its list position, as the OFX variant is.
            P::SetQFXVersion(int(qfx.indexOf("YNAB")));
        }
        auto T = make(-3, longPayee, "m");
        EXPECT_EQ(value(record(T.get()), "<NAME>").size(), c.payeeLength) << c.ofxVariant;
    }

    // The memo limit applies before the second reference is added.
    InitializeOFXWriterOptions();
    P::SetLimitMemo(true, 5);
    auto T = make(-3, "p", "123456789");
    T->SetReference2("REF");
    EXPECT_EQ(value(record(T.get()), "<MEMO>"), "12345 REF");
}

TEST_F(OFXWriterRecords, EncodingNormalisesPayeeAndMemo)
{
    struct Case {
        const char *encoding;
        const char *name, *memo;
    };
    // Western turns each non-ASCII character into ? and the tab into a space; UTF8 and Polish
    // leave payee and memo unchanged.
    const Case cases[] = {
        {"Western", "Caf?", "a b?"},
        {"UTF8", "Café", "a\tbé"},
        {"Polish", "Café", "a\tbé"},
    };
    for (const Case &c : cases) {
        P::SetEncoding(c.encoding);
        auto T = make(-3, QString::fromUtf8("Café"), QString::fromUtf8("a\tbé"));
        const QStringList lines = record(T.get());
        EXPECT_EQ(value(lines, "<NAME>"), QString::fromUtf8(c.name)) << c.encoding;
        EXPECT_EQ(value(lines, "<MEMO>"), QString::fromUtf8(c.memo)) << c.encoding;
    }
}

TEST_F(OFXWriterRecords, NormalizeASCIIAndInvestmentAction)
{
    // With the encoding as pinned, each non-ASCII character becomes ? and CR and LF each become a
    // space.
    EXPECT_EQ(P::NormalizeASCII(QString::fromUtf8("Zürich\r\n€1")), "Z?rich  ?1");
    EXPECT_EQ(P::NormalizeASCII(QString::fromUtf8("😀")), "??"); // one "?" per UTF-16 code unit
    // After the encoding is set by the lower-case name western, the same text keeps its ü.
    P::SetEncoding("western");
    EXPECT_EQ(P::NormalizeASCII(QString::fromUtf8("Zürich")), QString::fromUtf8("Zürich"));

    struct Case {
        const char *raw, *action;
    };
    // Actions match after trimming and regardless of case, and BUYX, BUYMF and SELLX fold into BUY
    // and SELL; empty input stays empty.
    const Case cases[] = {{"BUYX", "BUY"},       {" buymf ", "BUY"}, {"SellX", "SELL"},
                          {"Reinvest ", "REINVEST"}, {"Div", "DIV"},  {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(P::GetInvestmentAction(c.raw), c.action) << c.raw;
}

TEST_F(OFXWriterRecords, TransactionIds)
{
    // Generated from the current moment and the row counter.
    auto a = make(-12.5, "Coffee Shop");
    auto b = make(-12.5, "Coffee Shop");
    // The two generated ids share the moment's digits and end in counter values 1 and 2.
    EXPECT_EQ(value(record(a.get()), "<FITID>"), "R202403151020304561");
    EXPECT_EQ(value(record(b.get()), "<FITID>"), "R202403151020304562");
    EXPECT_EQ(RowCounter(), 3);

    // A reference is used unless unique ids are asked for.
    a->SetReference("REF-1");
    EXPECT_EQ(value(record(a.get()), "<FITID>"), "REF-1");
    P::SetGenerateUniqueReference(true);
    // With unique ids asked for, the reference is passed over and a new id is generated, its
    // counter suffix still rising.
    EXPECT_EQ(value(record(a.get()), "<FITID>"), "R202403151020304564");

    // Deterministic: date text, amount text and the upper-cased start of the payee.
    P::SetDeterministicReference(true);
    // a carries REF-1 and b does not, yet both get the same id, so the deterministic form uses
    // neither the reference nor the counter.
    EXPECT_EQ(value(record(a.get()), "<FITID>"), "R1256607104");
    EXPECT_EQ(value(record(b.get()), "<FITID>"), "R1256607104");
    // The three texts are run together with nothing between them.
    EXPECT_EQ(FNV1aHash("20240315000000.000[1]-12.50COFFEE SHOP"), "1256607104");

    struct Change {
        const char *what;
        std::function<void()> apply;
    };
    // Each change alters text that feeds the hash, the zone suffix or the amount's separator, so
    // the id must differ.
    const Change changes[] = {
        {"utc offset", [] { rtl::SetUtcOffsetProvider([] { return 120; }); }},
        {"decimal separator", [] { rtl::FormatSettings().DecimalSeparator = u','; }},
    };
    for (const Change &change : changes) {
        change.apply();
        EXPECT_NE(value(record(b.get()), "<FITID>"), "R1256607104") << change.what;
        // Restores the pinned offset and separator so the next change is measured against the same
        // id.
        rtl::SetUtcOffsetProvider([] { return 60; });
        rtl::FormatSettings().DecimalSeparator = u'.';
    }

    // Only the first 30 payee characters count.
    auto c = make(-12.5, QString(30, u'x') + "A");
    auto d = make(-12.5, QString(30, u'X') + "B");
    EXPECT_EQ(value(record(c.get()), "<FITID>"), value(record(d.get()), "<FITID>"));
}

TEST_F(OFXWriterRecords, SplitPartsAreWrittenSeparately)
{
    // Parts are written as their own records by default; only the -30 part has an amount, so one
    // STMTTRN appears, with the parent's date.
    auto parent = make(-30, "Market", "weekly");
    auto food = std::make_unique<TParsedTransaction>();
    food->SetRawCategory("Food");
    food->SetSplitAmount(-30);
    auto empty = std::make_unique<TParsedTransaction>();
    empty->SetRawCategory("");
    empty->SetSplitAmount(0);
    parent->AddSplitTransaction(food.get());
    parent->AddSplitTransaction(empty.get());
    parent->SetReference("P1");

    const QStringList lines = record(parent.get());
    EXPECT_EQ(lines.count("<STMTTRN>"), 1);
    EXPECT_EQ(value(lines, "<TRNAMT>"), "-30.00");
    EXPECT_EQ(value(lines, "<DTPOSTED>"), "20240315000000.000[1]");
    // NAME joins category and parent payee as Food- Market, while MEMO puts a spaced dash between
    // category and parent memo.
    EXPECT_EQ(value(lines, "<NAME>"), "Food- Market");
    EXPECT_EQ(value(lines, "<MEMO>"), "Food - weekly");
    // Every part is changed, also the one without a record.
    EXPECT_EQ(empty->Date(), parent->Date());
    // With an empty category the payee still gets its dash prefix but the memo keeps the parent's
    // text alone.
    EXPECT_EQ(empty->MappedPayee(), "- Market");
    EXPECT_EQ(empty->Memo(), "weekly");

    // A part's own memo is kept.
    food->SetMemo("apples");
    EXPECT_EQ(value(record(parent.get()), "<MEMO>"), "apples");

    // With separation off, the parent is written as one record with its own amount, payee and
    // reference.
    P::MakeSplitTransactionsSeparate(false);
    const QStringList whole = record(parent.get());
    EXPECT_EQ(whole.count("<STMTTRN>"), 1);
    EXPECT_EQ(value(whole, "<TRNAMT>"), "-30.00");
    EXPECT_EQ(value(whole, "<NAME>"), "Market");
    EXPECT_EQ(value(whole, "<FITID>"), "P1");
}

TEST_F(OFXWriterRecords, SplitParentWithoutAmountsWritesNothing)
{
    auto parent = make(-30, "Market");
    auto zero = std::make_unique<TParsedTransaction>();
    zero->SetSplitAmount(0);
    parent->AddSplitTransaction(zero.get());
    // When every part's amount is 0, not even the parent is written.
    EXPECT_TRUE(record(parent.get()).isEmpty());
}

TEST_F(OFXWriterRecords, DominioContabil)
{
    chooseOFXVariant(QString::fromUtf8("Domínio Contábil"));
    auto T = make(-3, "Shop", "Shop at the corner");
    T->SetRow(7);
    QStringList lines = record(T.get());
    // CHECKNUM is the date as YYYYMMDD followed by the row, 20240315 and 7, and DTPOSTED drops the
    // milliseconds.
    EXPECT_EQ(value(lines, "<CHECKNUM>"), "202403157");
    EXPECT_EQ(value(lines, "<DTPOSTED>"), "20240315000000[1]");
    // With a memo that begins with the payee, no NAME line is written; the memo Bread below keeps
    // NAME Shop.
    EXPECT_TRUE(value(lines, "<NAME>").isNull());
    EXPECT_EQ(value(lines, "<MEMO>"), "Shop at the corner");

    auto U = make(-3, "Shop", "Bread");
    U->SetRow(8);
    lines = record(U.get());
    EXPECT_EQ(value(lines, "<NAME>"), "Shop");
    EXPECT_EQ(value(lines, "<CHECKNUM>"), "202403158");
}
