/*
 * Tests AssembleQIFFile, which turns transactions into QIF lines for a numbered target program and
 * date pattern, and EncodeQIFFile and EncodeQIFFileInStretches, which produce the same file as
 * bytes in a code page. The line tests fix the layout: an account prelude for some Quicken
 * targets, one security block per name, then a type header before each run of one account's
 * records. The byte tests compare the encoders with encodedLines, which encodes the assembled
 * lines in one go, over a large generated file. Both kinds check that the process-wide date and
 * decimal separators are back afterwards, also when a record throws.
 */
#include "core/qif/QIFFileAssembly.h"

#include "core/model/ParsedTransaction.h"
#include "core/qif/QIFParser.h"
#include "platform/FormatSettings.h"
#include "platform/TextFile.h"
#include "tests/support/ModelBuilders.h"
#include "tests/support/Targets.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Shadows the builder of the same name, so the call inside names the global one explicitly instead
// of calling itself.
TParsedTransaction *makeTransaction(TParsedAccount *a, double amount)
{
    TParsedTransaction *t = ::makeTransaction(a);
    t->SetAmount(amount);
    return t;
}

// A buy of 10 units for -100, which the expected lines show as T100.00 with price I10.000000, 100
// divided by 10.
TParsedTransaction *makeTrade(TParsedAccount *a, const QString &security, const QString &ticker)
{
    TParsedTransaction *t = makeTransaction(a, -100);
    t->SetSecurityName(security);
    t->SetTicker(ticker);
    t->SetQuantity(10);
    t->SetInvestmentAction(QStringLiteral("BUY"));
    return t;
}

// Keeps only the !Type: headers and !ACCOUNT lines, the lines that mark where blocks and runs
// start.
QStringList typeHeaders(const QStringList &lines)
{
    QStringList r;
    for (const QString &l : lines)
        if (l.startsWith(u"!Type:") || l == u"!ACCOUNT")
            r.append(l);
    return r;
}

TEST(QIFFileAssembly, ExampleFileLineForLine)
{
    TParsedAccount *brokerage = makeAccount(QStringLiteral("Brokerage"), QStringLiteral("Invst"));
    TParsedTransaction *t = makeTrade(brokerage, QStringLiteral("ACME"), QStringLiteral("ACM"));

    const QStringList expected = {
        QStringLiteral("!Option:AutoSwitch"), QStringLiteral("!ACCOUNT"),       QStringLiteral("NBrokerage"),
        QStringLiteral("TInvst"),             QStringLiteral("^"),              QStringLiteral("!Clear:AutoSwitch"),
        QStringLiteral("!Type:Security"),     QStringLiteral("NACME"),          QStringLiteral("SACM"),
        QStringLiteral("^"),                  QStringLiteral("!Type:Invst"),    QStringLiteral("D12/31'2018"),
        QStringLiteral("T100.00"),            QStringLiteral("C*"),             QStringLiteral("YACME"),
        QStringLiteral("NBUY"),               QStringLiteral("I10.000000"),     QStringLiteral("Q10.000000"),
        QStringLiteral("^"),
    };
    // The prelude of !Option:AutoSwitch, the account block and !Clear:AutoSwitch comes first, then
    // the security block, then the record.
    EXPECT_EQ(AssembleQIFFile({t}, kQuicken2017, QString()), expected);

    // Quicken 2015-16 writes blocks for investment accounts too; MS Money none.
    EXPECT_EQ(AssembleQIFFile({t}, kQuicken2015, QString()), expected);
    // Given the MM/DD'YYYY pattern the Quicken targets write with none chosen, MS Money gives the
    // same lines minus the six-line prelude.
    EXPECT_EQ(AssembleQIFFile({t}, kMSMoney, QStringLiteral("MM/DD'YYYY")), expected.mid(6));
}

TEST(QIFFileAssembly, NoTransactionsGiveNoLines)
{
    EXPECT_TRUE(AssembleQIFFile({}, kQuicken2017, QString()).isEmpty());
}

TEST(QIFFileAssembly, EveryRunOfOneAccountGetsItsHeader)
{
    TParsedAccount *a = makeAccount(QStringLiteral("A"), QStringLiteral("Bank"));
    TParsedAccount *b = makeAccount(QStringLiteral("B"), QStringLiteral("Credit Card"));
    // Accounts run a, a, b, a: three runs, so three account blocks, the last repeating A.
    const std::vector<TParsedTransaction *> list = {makeTransaction(a, 1), makeTransaction(a, 2),
                                                    makeTransaction(b, 3), makeTransaction(a, 4)};
    const QStringList lines = AssembleQIFFile(list, kQuicken2017, QString());
    const QStringList expected = {QStringLiteral("!ACCOUNT"),    QStringLiteral("!ACCOUNT"),
                                  QStringLiteral("!ACCOUNT"),    QStringLiteral("!Type:Bank"),
                                  QStringLiteral("!Type:CCard"), QStringLiteral("!Type:Bank")};
    EXPECT_EQ(typeHeaders(lines), expected);
    // The prelude holds one block per run; !Clear:AutoSwitch and the first type header follow at
    // positions 13 and 14.
    EXPECT_EQ(lines.mid(0, 13), (QStringList{QStringLiteral("!Option:AutoSwitch"), QStringLiteral("!ACCOUNT"),
                                             QStringLiteral("NA"), QStringLiteral("TBank"), QStringLiteral("^"),
                                             QStringLiteral("!ACCOUNT"), QStringLiteral("NB"), QStringLiteral("TCCard"),
                                             QStringLiteral("^"), QStringLiteral("!ACCOUNT"), QStringLiteral("NA"),
                                             QStringLiteral("TBank"), QStringLiteral("^")}));
    EXPECT_EQ(lines.at(13), QStringLiteral("!Clear:AutoSwitch"));
    EXPECT_EQ(lines.at(14), QStringLiteral("!Type:Bank"));
    // Three carets close the account blocks and four close the records.
    EXPECT_EQ(lines.count(QStringLiteral("^")), 3 + 4);
}

TEST(QIFFileAssembly, TargetsWithoutBlocksStartWithTheTypeHeader)
{
    TParsedAccount *a = makeAccount(QString(), QString());
    // An account with empty name and type is written as Bank, and Quicken 2018 writes no prelude.
    const QStringList lines = AssembleQIFFile({makeTransaction(a, 1)}, kQuicken2018, QString());
    EXPECT_EQ(lines.first(), QStringLiteral("!Type:Bank"));
}

TEST(QIFFileAssembly, OneSecurityBlockPerNameWhateverItsCase)
{
    TParsedAccount *a = makeAccount(QStringLiteral("Brokerage"), QStringLiteral("Invst"));
    const std::vector<TParsedTransaction *> list = {
        makeTrade(a, QStringLiteral("Acme"), QStringLiteral("ACM")),
        makeTrade(a, QStringLiteral("ACME"), QStringLiteral("ACX")),
        makeTrade(a, QStringLiteral("NoTicker"), QString()),
        makeTrade(a, QStringLiteral("Zeta"), QStringLiteral("ZZ")),
    };
    // Acme and ACME share one block under the first spelling, and NoTicker, having no ticker, gets
    // none, so the blocks are Acme then Zeta.
    const QStringList lines = AssembleQIFFile(list, kMSMoney, QStringLiteral("MM/DD'YYYY"));
    const QStringList expected = {QStringLiteral("!Type:Security"), QStringLiteral("NAcme"), QStringLiteral("SACM"),
                                  QStringLiteral("^"),              QStringLiteral("!Type:Security"),
                                  QStringLiteral("NZeta"),          QStringLiteral("SZZ"),
                                  QStringLiteral("^"),              QStringLiteral("!Type:Invst")};
    EXPECT_EQ(lines.mid(0, 9), expected);
    EXPECT_TRUE(lines.contains(QStringLiteral("YNoTicker"))); // the record keeps its security
}

TEST(QIFFileAssembly, DatePatternOfTheTargetOrTheChosenOne)
{
    TParsedAccount *a = makeAccount(QStringLiteral("A"), QStringLiteral("Bank"));
    TParsedTransaction *t = makeTransaction(a, 1);
    // YNAB uses the chosen pattern while MYOB keeps its own day-first, two-digit-year form;
    // neither writes a prelude, so the date is the second line.
    EXPECT_EQ(AssembleQIFFile({t}, kYNAB, QStringLiteral("YYYY/MM/DD")).at(1), QStringLiteral("D2018/12/31"));
    EXPECT_EQ(AssembleQIFFile({t}, kMYOB, QStringLiteral("YYYY/MM/DD")).at(1), QStringLiteral("D31/12/18"));
}

TEST(QIFFileAssembly, CategoriesAreCutTo32)
{
    TParsedAccount *a = makeAccount(QStringLiteral("A"), QStringLiteral("Bank"));
    TParsedTransaction *t = makeTransaction(a, 1);
    t->SetRawCategory(QString(40, u'c'));
    const QStringList lines = AssembleQIFFile({t}, kMSMoney, QStringLiteral("MM/DD'YYYY"));
    // The 40-character category is cut to 32 after its L prefix.
    EXPECT_TRUE(lines.contains(u'L' + QString(32, u'c')));
}

TEST(QIFFileAssembly, SeparatorsAreRestoredAfterTheFile)
{
    // Scoped settings put these separators back when the test ends, so the values set here do not
    // reach later tests.
    rtl::TScopedSetting<QChar> date(rtl::FormatSettings().DateSeparator, QChar(u'.'));
    rtl::TScopedSetting<QChar> dec(rtl::FormatSettings().DecimalSeparator, QChar(u','));
    TParsedAccount *a = makeAccount(QStringLiteral("A"), QStringLiteral("Bank"));
    TParsedTransaction *t = makeTransaction(a, -7.25);
    const QStringList lines = AssembleQIFFile({t}, kMSMoney, QStringLiteral("MM/DD/YYYY"));
    // The file uses a slash and a point whatever the process settings, and leaves those settings
    // as they were.
    EXPECT_EQ(lines.at(1), QStringLiteral("D12/31/2018"));
    EXPECT_EQ(lines.at(2), QStringLiteral("T-7.25"));
    EXPECT_EQ(rtl::FormatSettings().DateSeparator, QChar(u'.'));
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, QChar(u','));
}

// A broken record (a missing split part) fails the file; the process-wide
// separators must still come back.
TEST(QIFFileAssembly, SeparatorsAreRestoredWhenARecordFails)
{
    rtl::TScopedSetting<QChar> date(rtl::FormatSettings().DateSeparator, QChar(u'-'));
    rtl::TScopedSetting<QChar> dec(rtl::FormatSettings().DecimalSeparator, QChar(u','));
    TParsedAccount *a = makeAccount(QStringLiteral("A"), QStringLiteral("Bank"));
    TParsedTransaction *good = makeTransaction(a, 1);
    TParsedTransaction *broken = makeTransaction(a, 2);
    broken->Split().append(nullptr);
    EXPECT_THROW(AssembleQIFFile({good, broken}, kMSMoney, QStringLiteral("MM/DD/YYYY")), std::invalid_argument);
    EXPECT_EQ(rtl::FormatSettings().DateSeparator, QChar(u'-'));
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, QChar(u','));
    broken->Split().clear();
}

TEST(QIFFileAssembly, ATransactionWithoutAccountIsWrittenUnderTheDefaults)
{
    auto t = std::make_unique<TParsedTransaction>();
    t->SetDate(rtl::EncodeDate(2018, 12, 31));
    const QStringList lines = AssembleQIFFile({t.get()}, kQuicken2017, QString());
    // A transaction with no account is placed under a Checking account of type Bank.
    EXPECT_EQ(lines.mid(0, 7), (QStringList{QStringLiteral("!Option:AutoSwitch"), QStringLiteral("!ACCOUNT"),
                                            QStringLiteral("NChecking"), QStringLiteral("TBank"), QStringLiteral("^"),
                                            QStringLiteral("!Clear:AutoSwitch"), QStringLiteral("!Type:Bank")}));
}

// The bytes a window would save from the lines of AssembleQIFFile.
QByteArray encodedLines(const std::vector<TParsedTransaction *> &list, quint8 target, const QString &dateFormat,
                        int codePage)
{
    // The reference result: all assembled lines encoded at once in the given ANSI code page.
    return rtl::EncodeLines(AssembleQIFFile(list, target, dateFormat), rtl::TextEncoding::Ansi, codePage);
}

TEST(QIFFileEncoding, ExampleFileByteForByte)
{
    TParsedAccount *brokerage = makeAccount(QStringLiteral("Brokerage"), QStringLiteral("Invst"));
    TParsedTransaction *t = makeTrade(brokerage, QStringLiteral("ACME"), QStringLiteral("ACM"));
    // Each line ends in a single line feed, the last one included.
    const QByteArray expected = "!Option:AutoSwitch\n!ACCOUNT\nNBrokerage\nTInvst\n^\n!Clear:AutoSwitch\n"
                                "!Type:Security\nNACME\nSACM\n^\n!Type:Invst\nD12/31'2018\nT100.00\nC*\n"
                                "YACME\nNBUY\nI10.000000\nQ10.000000\n^\n";
    EXPECT_EQ(EncodeQIFFile({t}, kQuicken2017, QString(), 1252), expected);
    EXPECT_EQ(EncodeQIFFile({t}, kMSMoney, QStringLiteral("MM/DD'YYYY"), 1252),
              expected.mid(expected.indexOf("!Type:Security")));
}

TEST(QIFFileEncoding, NoTransactionsGiveNoBytes)
{
    EXPECT_TRUE(EncodeQIFFile({}, kQuicken2017, QString(), 1252).isEmpty());
}

// A file long enough to be encoded in several pieces, with accounts changing,
// securities repeated in other cases, splits, and text each code page holds
// only in part (a surrogate pair, and one cut in two by the payee limit).
std::vector<TParsedTransaction *> mixedFile()
{
    // The account name holds a letter outside ASCII, so even the prelude depends on the code page.
    TParsedAccount *checking = makeAccount(QString::fromUtf16(u"Checking \u00c5s"), QStringLiteral("Bank"));
    TParsedAccount *card = makeAccount(QStringLiteral("Card"), QStringLiteral("Credit Card"));
    TParsedAccount *brokerage = makeAccount(QStringLiteral("Brokerage"), QStringLiteral("Invst"));
    const QString texts[] = {
        QStringLiteral("Corner shop"),
        QString::fromUtf16(u"Caf\u00e9 *Ol\u00e9!"),
        QString::fromUtf16(u"\u0416\u0443\u0440\u043d\u0430\u043b 'x'"),
        QString::fromUtf16(u"\u65e5\u672c \u00e9 \U0001F600 end"),
        QString(254, u'a') + QString::fromUtf16(u"\U0001F600"),
    };
    std::vector<TParsedTransaction *> list;
    for (int i = 0; i < 1500; ++i) {
        // Card for every seventh record, brokerage for other multiples of 5, checking otherwise;
        // every eleventh is a trade alternating the spellings Acme and ACME.
        TParsedAccount *account = i % 7 == 0 ? card : i % 5 == 0 ? brokerage : checking;
        TParsedTransaction *t = i % 11 == 0 ? makeTrade(account, i % 2 ? QStringLiteral("Acme") : QStringLiteral("ACME"),
                                                        QStringLiteral("ACM"))
                                            : makeTransaction(account, (i - 1250) * 1.005);
        // Days stay within 1 to 28, so every month gives a valid date.
        t->SetDate(rtl::EncodeDate(2018 + i % 3, 1 + i % 12, 1 + i % 28));
        t->SetPayee(texts[i % 5]);
        t->SetMemo(texts[(i + 2) % 5]);
        // Two of every three categories contain a comma; the rest take a text from the table.
        t->SetRawCategory(i % 3 ? QStringLiteral("Food, Dining") : texts[(i + 1) % 5]);
        if (i % 13 == 0)
            t->SetSecurityName(QString::fromUtf16(u"Z\u00e9ta ") + QString::number(i % 3));
        if (i % 13 == 0)
            t->SetTicker(QStringLiteral("Z") + QString::number(i % 3));
        // Every seventeenth record gets three split parts, one with a zero amount.
        if (i % 17 == 0) {
            for (double part : {-1.25, 0.0, -3.5}) {
                auto *p = new TParsedTransaction(account);
                p->SetMemo(texts[(i + 3) % 5]);
                p->SetRawCategory(QStringLiteral("Split"));
                p->SetSplitAmount(part);
                t->AddSplitTransaction(p);
            }
        }
        list.push_back(t);
    }
    return list;
}

TEST(QIFFileEncoding, SameBytesAsTheEncodedLines)
{
    std::vector<TParsedTransaction *> list = mixedFile();
    auto withoutAccount = std::make_unique<TParsedTransaction>();
    withoutAccount->SetMemo(QStringLiteral("no account"));
    // A record with no account is added last, falling under the defaults.
    list.push_back(withoutAccount.get());
    // Every target from 0 to 13 is tried, each in two code pages.
    for (quint8 target = 0; target < 14; ++target) {
        for (int codePage : {1252, 932}) {
            SCOPED_TRACE(testing::Message() << "target " << int(target) << " code page " << codePage);
            const QByteArray bytes = EncodeQIFFile(list, target, QStringLiteral("DD.MM.YYYY"), codePage);
            ASSERT_EQ(bytes, encodedLines(list, target, QStringLiteral("DD.MM.YYYY"), codePage));
        }
    }
    // Code pages 1251 and 0 are also checked, on a file big enough to be encoded in several
    // pieces.
    for (int codePage : {1251, 0}) {
        SCOPED_TRACE(codePage);
        const QByteArray bytes = EncodeQIFFile(list, kQuicken2017, QStringLiteral("YYYY-MM-DD"), codePage);
        EXPECT_GT(bytes.size(), 200000); // written in several pieces
        EXPECT_EQ(bytes, encodedLines(list, kQuicken2017, QStringLiteral("YYYY-MM-DD"), codePage));
    }
}

// Records written side by side in stretches: every cut, whether inside a run
// of one account or at its start, next to a security's first appearance or
// not, gives the bytes of the one-stretch file.
TEST(QIFFileEncoding, SameBytesInAnyNumberOfStretches)
{
    std::vector<TParsedTransaction *> list = mixedFile();
    auto withoutAccount = std::make_unique<TParsedTransaction>();
    withoutAccount->SetMemo(QStringLiteral("no account"));
    // The account-less record sits inside the list, so a stretch boundary can fall near it.
    list.insert(list.begin() + 700, withoutAccount.get());
    for (int codePage : {1252, 932}) {
        // One stretch must give exactly the bytes of encodedLines, and every other count must then
        // match it.
        const QByteArray whole = EncodeQIFFileInStretches(list, kQuicken2017, QString(), codePage, 1);
        ASSERT_EQ(whole, encodedLines(list, kQuicken2017, QString(), codePage));
        for (int stretches : {2, 3, 7, 40}) {
            SCOPED_TRACE(testing::Message() << stretches << " stretches, code page " << codePage);
            EXPECT_EQ(EncodeQIFFileInStretches(list, kQuicken2017, QString(), codePage, stretches), whole);
        }
    }
    // More stretches than records leaves some empty.
    const std::vector<TParsedTransaction *> few(list.begin() + 695, list.begin() + 701);
    EXPECT_EQ(EncodeQIFFileInStretches(few, kQuicken2017, QString(), 1252, 9),
              encodedLines(few, kQuicken2017, QString(), 1252));
    const std::vector<TParsedTransaction *> none;
    // An empty list gives no bytes whatever the stretch count.
    EXPECT_TRUE(EncodeQIFFileInStretches(none, kQuicken2017, QString(), 1252, 4).isEmpty());
}

// A broken record in a later stretch fails the file as it does in one stretch,
// and the process-wide separators still come back.
TEST(QIFFileEncoding, ABrokenRecordInAnyStretchFailsTheFile)
{
    rtl::TScopedSetting<QChar> date(rtl::FormatSettings().DateSeparator, QChar(u'-'));
    rtl::TScopedSetting<QChar> dec(rtl::FormatSettings().DecimalSeparator, QChar(u','));
    std::vector<TParsedTransaction *> list = mixedFile();
    TParsedTransaction *broken = list[1100];
    broken->Split().append(nullptr);
    for (int stretches : {1, 4}) {
        SCOPED_TRACE(stretches);
        EXPECT_THROW(EncodeQIFFileInStretches(list, kQuicken2017, QString(), 1252, stretches), std::invalid_argument);
        EXPECT_EQ(rtl::FormatSettings().DateSeparator, QChar(u'-'));
        EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, QChar(u','));
    }
    broken->Split().removeLast();
}

TEST(QIFFileEncoding, ALineLongerThanAPieceOfTheFile)
{
    // A 200000-character account name puts one line far longer than a single piece into the
    // prelude.
    TParsedAccount *a = makeAccount(QString(200000, u'n'), QStringLiteral("Bank"));
    const std::vector<TParsedTransaction *> list = {makeTransaction(a, 1), makeTransaction(a, 2)};
    // A character outside ASCII follows the long line, in the first record's memo.
    list.front()->SetMemo(QString::fromUtf16(u"\u00e9"));
    for (int codePage : {1252, 932}) {
        SCOPED_TRACE(codePage);
        EXPECT_EQ(EncodeQIFFile(list, kQuicken2017, QString(), codePage),
                  encodedLines(list, kQuicken2017, QString(), codePage));
    }
}

} // namespace
