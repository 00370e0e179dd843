/*
 * Tests how TQIFParser turns one parsed transaction into QIF lines and writes account headers,
 * mostly by comparing whole records against expected line lists. The write helper fixes the number
 * arguments so each test varies only the transaction, the target and the cleared flag. Several
 * process-wide inputs feed the writer: the date-format, memo, category and transaction-ID options
 * set through TQIFParser setters, the per-target rules, and the process date and decimal
 * separators, which the tests show the writer leaves as it found them. The last test shows
 * QIFParserUnit::Finalize followed by Initialize bringing these options back to their start
 * values.
 */
#include "core/qif/QIFParser.h"

#include "core/model/ParsedTransaction.h"
#include "platform/FormatSettings.h"
#include "tests/support/ModelBuilders.h"
#include "tests/support/Targets.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

namespace {

// Seeds the list with a stale line; the expected records in later tests start at the date line,
// which shows TransactionToQIF replaces the list's contents rather than appending. The third
// argument false keeps a point decimal (true gives a comma, see the decimal test), 2 is the amount
// decimals (T-12.50) and 6 the share decimals (I10.000000).
QStringList write(TParsedTransaction *t, quint8 target = kQuicken2017, bool alwaysCleared = true)
{
    QStringList lines{QStringLiteral("left over")};
    TQIFParser::TransactionToQIF(t, lines, false, 2, 6, alwaysCleared, target);
    return lines;
}

// Keeps, in order, the lines whose QIF field code is the given first character, so a test can
// check one field without fixing the whole record.
QStringList linesStartingWith(const QStringList &lines, QChar code)
{
    QStringList r;
    for (const QString &l : lines)
        if (l.startsWith(code))
            r.append(l);
    return r;
}

TEST(QIFWriterRecord, ExampleRecordLineForLine)
{
    // Field order for a plain bank record is D date, N check number, T amount, L category, C
    // cleared, M memo, P payee, then ^ closing the record; the date 12/31'2018 comes from
    // makeTransaction and the negative amount keeps its sign.
    TParsedTransaction *t = makeTransaction();
    t->SetAmount(-12.50);
    t->SetCheckNum(QStringLiteral("101"));
    t->SetRawCategory(QStringLiteral("Groceries"));
    t->SetMemo(QStringLiteral("Weekly"));
    t->SetPayee(QStringLiteral("Corner Shop"));

    const QStringList expected = {QStringLiteral("D12/31'2018"),
                                  QStringLiteral("N101"),
                                  QStringLiteral("T-12.50"),
                                  QStringLiteral("LGroceries"),
                                  QStringLiteral("C*"),
                                  QStringLiteral("MWeekly"),
                                  QStringLiteral("PCorner Shop"),
                                  QStringLiteral("^")};
    EXPECT_EQ(write(t), expected);
}

// The fourteen targets: name, index, date pattern, cleared line and the
// "!ACCOUNT" rule (for a bank and an investment account).
TEST(QIFTargets, FourteenTargetsWithTheirRules)
{
    // One row per target index; cleared says whether C* appears with alwaysCleared set, and the
    // two block flags say whether QIFAccountInfo appends an !ACCOUNT block for a Bank or an Invst
    // account.
    struct Row {
        const char *name;
        const char *pattern;
        const char *dateLine;
        bool cleared;
        bool blockForBank;
        bool blockForInvst;
    };
    // An empty pattern means the target fixes no date pattern, so the date option decides, which
    // with the default option still gives D12/31'2018; MYOB's DD/MM/YY drops the century and gives
    // D31/12/18.
    const Row rows[] = {
        {"Quicken 2018 for PC", "MM/DD'YYYY", "D12/31'2018", true, false, true},
        {"Quicken 2017 for PC", "MM/DD'YYYY", "D12/31'2018", true, true, true},
        {"Quicken 2015-16 for PC", "MM/DD'YYYY", "D12/31'2018", true, false, true},
        {"Quicken 2014 or earlier", "MM/DD'YYYY", "D12/31'2018", true, true, true},
        {"MS Money or other", "", "D12/31'2018", true, false, false},
        {"NetSuite", "DD/MM/YYYY", "D31/12/2018", false, false, false},
        {"MYOB", "DD/MM/YY", "D31/12/18", false, false, false},
        {"Reckon", "DD/MM/YYYY", "D31/12/2018", true, false, false},
        {"YNAB", "", "D12/31'2018", true, false, false},
        {"Quicken 2007 for Mac", "MM/DD'YYYY", "D12/31'2018", true, true, true},
        {"AccountEdge", "DD/MM/YYYY", "D31/12/2018", false, false, false},
        {"old MS Money non US", "DD/MM/YYYY", "D31/12/2018", false, false, false},
        {"Quicken French 2015-16", "MM/DD'YYYY", "D12/31'2018", true, false, true},
        {"Quicken French before 2015-16", "MM/DD'YYYY", "D12/31'2018", true, true, true},
    };

    QStringList names;
    AddQIFTargets(&names);
    // Stops the test before names and rows are indexed up to 13 when the list has another length.
    ASSERT_EQ(names.size(), 14);

    TParsedAccount *bank = makeAccount(QStringLiteral("Checking"), QStringLiteral("Bank"));
    TParsedAccount *invst = makeAccount(QStringLiteral("Brokerage"), QStringLiteral("Invst"));
    for (int i = 0; i < 14; ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(names[i], QString::fromUtf8(r.name));
        EXPECT_EQ(TQIFParser::OutputDateFormatForTarget(quint8(i)), QString::fromUtf8(r.pattern));

        TParsedTransaction *t = makeTransaction(bank);
        t->SetAmount(5);
        const QStringList record = write(t, quint8(i));
        EXPECT_EQ(record.first(), QString::fromUtf8(r.dateLine));
        EXPECT_EQ(record.contains(QStringLiteral("C*")), r.cleared);

        QStringList scratch, accounts;
        // QIFAccountInfo sets scratch to the single !Type line for the account's own type,
        // whatever default is passed, and only adds to accounts.
        TQIFParser::QIFAccountInfo(bank, scratch, accounts, QStringLiteral("Bank"), QStringLiteral("Checking"),
                                   quint8(i));
        EXPECT_EQ(scratch, QStringList{QStringLiteral("!Type:Bank")});
        EXPECT_EQ(!accounts.isEmpty(), r.blockForBank);
        // accounts accumulates across calls, so it is emptied before the investment account is
        // checked.
        accounts.clear();
        TQIFParser::QIFAccountInfo(invst, scratch, accounts, QStringLiteral("Bank"), QStringLiteral("Checking"),
                                   quint8(i));
        EXPECT_EQ(scratch, QStringList{QStringLiteral("!Type:Invst")});
        // The block names the account in N, gives its QIF type in T and ends with ^.
        const QStringList block = {QStringLiteral("!ACCOUNT"), QStringLiteral("NBrokerage"), QStringLiteral("TInvst"),
                                   QStringLiteral("^")};
        EXPECT_EQ(accounts, r.blockForInvst ? block : QStringList());
    }
}

TEST(QIFTargets, SecondCallReplacesTheListAndKeepsTheIndexes)
{
    QStringList first;
    AddQIFTargets(&first);
    // Stale entries must not survive: the second call leaves exactly the list the first one built.
    QStringList list{QStringLiteral("stale"), QStringLiteral("entries")};
    AddQIFTargets(&list);
    EXPECT_EQ(list, first);
    // A null list is accepted, and afterwards the target patterns still answer by index; 14 is one
    // past the last target and gets an empty pattern.
    AddQIFTargets(nullptr);
    EXPECT_EQ(TQIFParser::OutputDateFormatForTarget(kMYOB), QStringLiteral("DD/MM/YY"));
    EXPECT_EQ(TQIFParser::OutputDateFormatForTarget(kYNAB), QString());
    EXPECT_EQ(TQIFParser::OutputDateFormatForTarget(14), QString());
}

TEST(QIFWriterRecord, DatePatternSeparatorsDoNotFollowTheProcessSetting)
{
    struct Case {
        const char *pattern;
        char processSeparator;
        const char *expected;
    };
    const Case cases[] = {
        {"YYYY-MM-DD", '.', "D2018-12-31"},
        {"DD/MM/YYYY", '-', "D31/12/2018"},
        {"MM/DD'YYYY", '.', "D12/31'2018"},
        {"DD.MM.YY", '/', "D31.12.18"},
        {"\"DD\"/MM/YYYY", '-', "D31/12/2018"}, // stray quotes are dropped first
        {"DD/MMM/YYYY", '-', "D31/Dec/2018"},
    };
    // MMM is spelled from the process short month names, index 11 being December; setting it here
    // keeps the expected D31/Dec/2018 independent of the locale.
    rtl::FormatSettings().ShortMonthNames[11] = QStringLiteral("Dec");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        // Holds the process separator at a value different from the pattern's own, so any leak of
        // it into the D line would show, and the check below shows the write does not change it.
        rtl::TScopedSetting<QChar> sep(rtl::FormatSettings().DateSeparator, QChar(c.processSeparator));
        TQIFParser::SetDateFormat(QString::fromUtf8(c.pattern));
        // MS Money has no target pattern, so the SetDateFormat option is what the D line follows.
        EXPECT_EQ(write(makeTransaction(), kMSMoney).first(), QString::fromUtf8(c.expected));
        EXPECT_EQ(rtl::FormatSettings().DateSeparator, QChar(c.processSeparator));
    }
}

TEST(QIFWriterRecord, DateFormatOptionTakenAtEachRecord)
{
    const char *patterns[] = {"YYYY-MM-DD", "DD.MM.YY", "YYYY-MM-DD", "MM/DD'YYYY"};
    const char *expected[] = {"D2018-12-31", "D31.12.18", "D2018-12-31", "D12/31'2018"};
    // The option is read again for each record: switching back and forth between patterns changes
    // the very next D line each time.
    for (int i = 0; i < 4; ++i) {
        TQIFParser::SetDateFormat(QString::fromUtf8(patterns[i]));
        EXPECT_EQ(write(makeTransaction(), kMSMoney).first(), QString::fromUtf8(expected[i]));
    }
}

TEST(QIFWriterRecord, TargetPatternWinsOverTheDateFormatOption)
{
    TQIFParser::SetDateFormat(QStringLiteral("YYYY-MM-DD"));
    // MYOB's own DD/MM/YY wins over the YYYY-MM-DD option, while YNAB has an empty target pattern,
    // so the option applies to it.
    EXPECT_EQ(write(makeTransaction(), kMYOB).first(), QStringLiteral("D31/12/18"));
    EXPECT_EQ(write(makeTransaction(), kYNAB).first(), QStringLiteral("D2018-12-31"));
}

TEST(QIFWriterRecord, NoDateIsWrittenAsTheFirstDay)
{
    TParsedTransaction *t = makeTransaction();
    // A zero date is day zero of the date count and is written as 30 December 1899.
    t->SetDate(0);
    EXPECT_EQ(write(t).first(), QStringLiteral("D12/30'1899"));
}

TEST(QIFWriterRecord, DecimalSeparatorIsSetForTheRecordAndRestored)
{
    rtl::TScopedSetting<QChar> sep(rtl::FormatSettings().DecimalSeparator, QChar(u','));
    TParsedTransaction *t = makeTransaction();
    t->SetAmount(-1234.5);
    QStringList lines;
    // false selects a point decimal even though the process separator is a comma, and the amount
    // gets no thousands grouping: -1234.5 becomes T-1234.50.
    TQIFParser::TransactionToQIF(t, lines, false, 2, 6, true, kQuicken2017);
    EXPECT_TRUE(lines.contains(QStringLiteral("T-1234.50")));
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, QChar(u','));

    // With the process on a point, true switches the record to a comma (T-1234,50); both calls
    // leave the process separator as they found it.
    rtl::FormatSettings().DecimalSeparator = u'.';
    TQIFParser::TransactionToQIF(t, lines, true, 2, 6, true, kQuicken2017);
    EXPECT_TRUE(lines.contains(QStringLiteral("T-1234,50")));
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, QChar(u'.'));
}

TEST(QIFWriterRecord, DecimalSeparatorIsRestoredWhenTheRecordFails)
{
    rtl::TScopedSetting<QChar> sep(rtl::FormatSettings().DecimalSeparator, QChar(u','));
    TParsedTransaction *t = makeTransaction();
    // A null split part makes the record fail with std::invalid_argument, and the check below
    // shows the process separator is still the comma after the throw.
    t->Split().append(nullptr);
    QStringList lines;
    EXPECT_THROW(TQIFParser::TransactionToQIF(t, lines, false, 2, 6, true, kQuicken2017), std::invalid_argument);
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, QChar(u','));
    // A null transaction is refused with the same exception type.
    EXPECT_THROW(TQIFParser::TransactionToQIF(nullptr, lines, false, 2, 6, true, kQuicken2017), std::invalid_argument);
    // Empties the split list so the null entry is not left in the transaction after the test.
    t->Split().clear();
}

TEST(QIFWriterRecord, AmountsRoundHalfAwayFromZero)
{
    struct Case {
        double amount;
        const char *expected;
    };
    // Ties round away from zero: 0.125, exactly representable in binary, gives 0.13 and -0.125
    // gives -0.13; zero writes T0.00.
    const Case cases[] = {{1234.5, "T1234.50"}, {-12.5, "T-12.50"}, {0, "T0.00"}, {0.125, "T0.13"}, {-0.125, "T-0.13"}};
    for (const Case &c : cases) {
        TParsedTransaction *t = makeTransaction();
        t->SetAmount(c.amount);
        // at(1) is the T line because these records have neither check number nor address.
        EXPECT_EQ(write(t).at(1), QString::fromUtf8(c.expected)) << c.amount;
    }
}

TEST(QIFWriterRecord, InvestmentBuyWritesSharesLines)
{
    TParsedTransaction *t = makeTransaction();
    t->SetSecurityName(QStringLiteral("ACME"));
    t->SetQuantity(10);
    t->SetInvestmentAction(QStringLiteral("BUYSTOCK"));
    t->SetAmount(-100);
    t->SetCheckNum(QStringLiteral("77"));
    t->SetPayee(QStringLiteral("Broker"));
    const QStringList expected = {QStringLiteral("D12/31'2018"), QStringLiteral("T100.00"),
                                  QStringLiteral("C*"),          QStringLiteral("YACME"),
                                  QStringLiteral("NBUY"),        QStringLiteral("I10.000000"),
                                  QStringLiteral("Q10.000000"),  QStringLiteral("PBroker"),
                                  QStringLiteral("^")};
    EXPECT_EQ(write(t), expected);

    // With quantity zero the record is written as a plain one again: N77 comes back at index 1 and
    // T keeps the minus sign.
    t->SetQuantity(0);
    const QStringList noShares = write(t);
    EXPECT_EQ(noShares.at(1), QStringLiteral("N77"));
    EXPECT_EQ(noShares.at(2), QStringLiteral("T-100.00"));

    // An explicit price wins over the derived one (100 / 4 would give 25), and the commission is
    // written as an O line.
    t->SetQuantity(4);
    t->SetCommission(2.5);
    t->SetPrice(24.375);
    const QStringList withCommission = write(t);
    EXPECT_TRUE(withCommission.contains(QStringLiteral("O2.500000")));
    EXPECT_TRUE(withCommission.contains(QStringLiteral("I24.375000")));
}

// The check number and the amount's sign look at the name as it is; the
// investment lines only at its trimmed form.
TEST(QIFWriterRecord, BlankSecurityNameWithSharesDropsTheCheckNumberButWritesNoInvestmentLines)
{
    TParsedTransaction *t = makeTransaction();
    t->SetSecurityName(QStringLiteral("  "));
    t->SetQuantity(10);
    t->SetInvestmentAction(QStringLiteral("buystock"));
    t->SetAmount(-100);
    t->SetCheckNum(QStringLiteral("7"));
    t->SetMemo(QStringLiteral("Same"));
    t->SetPayee(QStringLiteral("Same"));
    const QStringList expected = {QStringLiteral("D12/31'2018"), QStringLiteral("T100.00"), QStringLiteral("C*"),
                                  QStringLiteral("MSame"), QStringLiteral("PSame"), QStringLiteral("^")};
    EXPECT_EQ(write(t), expected);
}

TEST(QIFWriterRecord, InvestmentActionRenames)
{
    struct Case {
        const char *action;
        const char *memo;
        const char *expected;
    };
    // Renaming looks at the memo as well: BUY with the memo Change in market value becomes
    // ReinvDiv, while any other memo leaves BUY; lowercase actions are upper-cased and SELL SHORT
    // collapses to SELL.
    const Case cases[] = {
        {"BUY", "Change in market value", "NReinvDiv"},
        {"buy", "other", "NBUY"},
        {"interest income", "", "NINTINC"},
        {"SELL SHORT", "", "NSELL"},
        {"reinvest", "", "NREINVEST"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        TParsedTransaction *t = makeTransaction();
        t->SetSecurityName(QStringLiteral(" ACME "));
        t->SetQuantity(1);
        t->SetAmount(-5);
        t->SetInvestmentAction(QString::fromUtf8(c.action));
        t->SetMemo(QString::fromUtf8(c.memo));
        const QStringList lines = write(t);
        // The security name is trimmed (YACME from " ACME "), and the action line is checked as
        // the one right after it.
        const qsizetype y = lines.indexOf(QStringLiteral("YACME"));
        ASSERT_GE(y, 0);
        EXPECT_EQ(lines.at(y + 1), QString::fromUtf8(c.expected));
    }
}

TEST(QIFWriterRecord, MemoEqualToPayee)
{
    TParsedTransaction *inv = makeTransaction();
    inv->SetSecurityName(QStringLiteral("ACME"));
    inv->SetMemo(QStringLiteral("Same"));
    inv->SetPayee(QStringLiteral("Same"));
    // With a security name, a memo equal to the payee is left out and only the P line is written.
    EXPECT_EQ(linesStartingWith(write(inv), u'M'), QStringList());
    EXPECT_EQ(linesStartingWith(write(inv), u'P'), QStringList{QStringLiteral("PSame")});

    TParsedTransaction *bank = makeTransaction();
    bank->SetMemo(QStringLiteral("Same"));
    bank->SetPayee(QStringLiteral("Same"));
    // Without a security name both lines are kept.
    const QStringList lines = write(bank);
    EXPECT_TRUE(lines.contains(QStringLiteral("MSame")));
    EXPECT_TRUE(lines.contains(QStringLiteral("PSame")));
}

TEST(QIFWriterRecord, ReminderActionOnANonInvestmentRecord)
{
    TParsedTransaction *t = makeTransaction();
    t->SetCheckNum(QStringLiteral("12"));
    t->SetInvestmentAction(QStringLiteral("reminder"));
    t->SetReimbursed(QStringLiteral("R"));
    const QStringList lines = write(t);
    // Without a security name the reminder action is still written, upper-cased, as an N line
    // after the T, C and F lines, so the record carries two N lines; F holds the reimbursed mark.
    const QStringList expected = {QStringLiteral("D12/31'2018"), QStringLiteral("N12"),
                                  QStringLiteral("T0.00"),       QStringLiteral("C*"),
                                  QStringLiteral("FR"),          QStringLiteral("NREMINDER"),
                                  QStringLiteral("^")};
    EXPECT_EQ(lines, expected);
}

TEST(QIFWriterRecord, CategoryLine)
{
    struct Case {
        const char *category;
        const char *tag;
        const char *payee;
        const char *expected; // "" for no L line
    };
    // Tags are split at commas, trimmed and each appended as " /tag", a leading slash not doubled,
    // while commas and periods are removed from the category. A transfer category in any letter
    // case takes the account from the payee after "transfer to" or "transfer from"; with neither,
    // as for Corner Shop, and for an empty category no L line is written.
    const Case cases[] = {
        {"Groceries", "Trip, Food", "", "LGroceries /Trip /Food"},
        {"Food, Dining.", "", "", "LFood Dining"},
        {"Food", " a,b", "", "LFood /a /b"},
        {"Food", "/x", "", "LFood /x"},
        {"TRANSFER", "", "Online transfer to Savings", "LSavings"},
        {"transfer", "", "Transfer from Checking: May", "LChecking: May"},
        {"Transfer", "", "Corner Shop", ""},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        TParsedTransaction *t = makeTransaction();
        t->SetRawCategory(QString::fromUtf8(c.category));
        t->RawTag() = QString::fromUtf8(c.tag);
        t->SetPayee(QString::fromUtf8(c.payee));
        const QStringList l = linesStartingWith(write(t), u'L');
        EXPECT_EQ(l, *c.expected ? QStringList{QString::fromUtf8(c.expected)} : QStringList());
    }
}

TEST(QIFWriterRecord, CleanupOfMemoAndPayee)
{
    TParsedTransaction *t = makeTransaction();
    t->SetPayee(QStringLiteral("Bob's!"));
    t->SetMemo(QStringLiteral("a*b"));
    const QStringList lines = write(t);
    EXPECT_TRUE(lines.contains(QStringLiteral("PBob s.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Ma-b")));
    // Cleanup maps * to -, ! to . and an apostrophe to a space, one character for one; payee and
    // memo both go through it, as Bob's! becoming Bob s. shows.
    EXPECT_EQ(TQIFParser::Cleanup(QStringLiteral("*!'")), QStringLiteral("-. "));
}

TEST(QIFWriterRecord, PayeeUsesTheMappedPayee)
{
    TParsedTransaction *t = makeTransaction();
    t->SetPayee(QStringLiteral("Shop"));
    t->SetMappedPayee(QStringLiteral("Corner Shop"));
    // A mapped payee replaces the raw one in the P line.
    EXPECT_EQ(linesStartingWith(write(t), u'P'), QStringList{QStringLiteral("PCorner Shop")});
}

TEST(QIFWriterRecord, TextCuts)
{
    TParsedTransaction *t = makeTransaction();
    t->SetPayee(QString(300, u'p'));
    t->SetMemo(QString(300, u'm'));
    t->SetRawCategory(QString(40, u'c'));
    QStringList lines = write(t);
    // Default caps are 255 characters for payee and memo and 40 for the category; the +1 is the
    // field code.
    EXPECT_EQ(linesStartingWith(lines, u'P').value(0).size(), 1 + 255);
    EXPECT_EQ(linesStartingWith(lines, u'M').value(0).size(), 1 + 255);
    EXPECT_EQ(linesStartingWith(lines, u'L').value(0).size(), 1 + 40);

    // The memo limit cuts the payee as well as the memo, to 64, and the category limit cuts the
    // category to 32.
    TQIFParser::SetLimitMemo(true);
    TQIFParser::SetLimitCategory(true);
    lines = write(t);
    EXPECT_EQ(linesStartingWith(lines, u'P').value(0).size(), 1 + 64);
    EXPECT_EQ(linesStartingWith(lines, u'M').value(0).size(), 1 + 64);
    EXPECT_EQ(linesStartingWith(lines, u'L').value(0).size(), 1 + 32);
}

TEST(QIFWriterRecord, TagsAreCutTo32)
{
    TParsedTransaction *t = makeTransaction();
    t->SetRawCategory(QStringLiteral("Cat"));
    // Fifty tag characters exceed the cap, which counts the joint as well: 2 + 30 = 32.
    t->RawTag() = QString(50, u't');
    // " /" + 30 characters of the tag
    EXPECT_EQ(linesStartingWith(write(t), u'L').value(0), QStringLiteral("LCat /") + QString(30, u't'));
}

TEST(QIFWriterRecord, SplitLinesOnlyWithMoreThanOneNonZeroPart)
{
    TParsedAccount *a = makeAccount();
    TParsedTransaction *t = makeTransaction(a);
    t->SetAmount(-30);
    auto addPart = [&](const QString &memo, const QString &category, double amount) {
        auto *p = new TParsedTransaction(a);
        p->SetMemo(memo);
        p->SetRawCategory(category);
        p->SetSplitAmount(amount);
        t->AddSplitTransaction(p);
    };
    addPart(QStringLiteral("first"), QStringLiteral("Food"), -30);
    addPart(QStringLiteral("second"), QStringLiteral("Fuel"), 0);
    // Parts of -30 and 0 leave only one non-zero part, so no split lines are written.
    EXPECT_EQ(linesStartingWith(write(t), u'$'), QStringList());

    // A second non-zero part brings split lines for every part, the zero one included: S category
    // (cut to 40 by default), E memo (cleaned, so third's* becomes third s-) and $ amount, after
    // the record's other lines and before ^.
    addPart(QStringLiteral("third's*"), QString(50, u'x'), -5);
    const QStringList lines = write(t);
    const qsizetype s = lines.indexOf(QStringLiteral("SFood"));
    ASSERT_GE(s, 0);
    const QStringList splitLines = lines.mid(s);
    const QStringList expected = {QStringLiteral("SFood"),    QStringLiteral("Efirst"),
                                  QStringLiteral("$-30.00"),  QStringLiteral("SFuel"),
                                  QStringLiteral("Esecond"),  QStringLiteral("$0.00"),
                                  QStringLiteral("S") + QString(40, u'x'), QStringLiteral("Ethird s-"),
                                  QStringLiteral("$-5.00"),   QStringLiteral("^")};
    EXPECT_EQ(splitLines, expected);
}

TEST(QIFWriterRecord, ClearedMarkAndTargetsWithoutIt)
{
    TParsedTransaction *t = makeTransaction();
    t->SetCleared(QStringLiteral("X"));
    // With alwaysCleared the mark is C* whatever Cleared holds; without it the stored X is
    // written, and NetSuite writes no C line even when alwaysCleared is set.
    EXPECT_TRUE(write(t, kMSMoney, true).contains(QStringLiteral("C*")));
    EXPECT_TRUE(write(t, kMSMoney, false).contains(QStringLiteral("CX")));
    EXPECT_EQ(linesStartingWith(write(t, kNetSuite, true), u'C'), QStringList());
}

TEST(QIFWriterRecord, ReferencePlusSignsAndPassedTransactionId)
{
    TParsedTransaction *t = makeTransaction();
    t->SetReference(QStringLiteral("+12+3"));
    t->SetNotTouched();
    // Writing strips the plus signs from the reference and stores the result back on the
    // transaction, marking it touched, even though no N line is written while passing the
    // transaction ID is off.
    EXPECT_EQ(linesStartingWith(write(t), u'N'), QStringList());
    EXPECT_EQ(t->Reference(), QStringLiteral("123"));
    EXPECT_TRUE(t->isTouched());

    TQIFParser::SetPassTransactionID(true);
    // With the option on, the cleaned reference is written as N, but a check number takes
    // precedence over it.
    EXPECT_EQ(linesStartingWith(write(t), u'N'), QStringList{QStringLiteral("N123")});
    t->SetCheckNum(QStringLiteral("9"));
    EXPECT_EQ(linesStartingWith(write(t), u'N'), QStringList{QStringLiteral("N9")});
}

TEST(QIFWriterRecord, AddressLineAndItemRule)
{
    TParsedTransaction *t = makeTransaction();
    t->SetAddress(QStringLiteral("1 Main St"));
    // With no check number the A line comes third, right after D and T.
    EXPECT_EQ(write(t).at(2), QStringLiteral("A1 Main St"));

    QStringList lines;
    // An empty value writes nothing, but a whitespace-only one is written untrimmed.
    TQIFParser::TransactionItemToQIF(lines, QStringLiteral("M"), QString());
    TQIFParser::TransactionItemToQIF(lines, QStringLiteral("M"), QStringLiteral("  "));
    EXPECT_EQ(lines, QStringList{QStringLiteral("M  ")});
}

TEST(QIFWriterHelpers, GetInvestmentAction)
{
    // Actions are trimmed and upper-cased; BUYSTOCK maps to BUY and SELL SHORT to SELL, while
    // look-alikes such as BUYX pass through unchanged and an empty action stays empty.
    const std::pair<const char *, const char *> cases[] = {
        {"buystock", "BUY"}, {" BUY ", "BUY"},  {"BUYX", "BUYX"}, {"SELL SHORT", "SELL"},
        {"SELLX", "SELLX"},  {"reinvest", "REINVEST"}, {"", ""}, {"Div", "DIV"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TQIFParser::GetInvestmentAction(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(QIFWriterHelpers, QIFAccountType)
{
    // Credit Card gives CCard, Investments Invst and Cash Management Cash; MONEYMRKT gives Bank
    // even with a CCard default, and an empty raw type takes the default.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"Oth A", "Bank", "Bank"},       {"Credit Card", "Bank", "CCard"}, {"Investments", "Bank", "Invst"},
        {"Cash Management", "Bank", "Cash"}, {"Savings", "Bank", "Bank"}, {"", "Invst", "Invst"},
        {"", "Bank", "Bank"},            {"MONEYMRKT", "CCard", "Bank"},
    };
    for (const auto &[raw, def, out] : cases)
        EXPECT_EQ(TQIFParser::QIFAccountType(QString::fromUtf8(raw), QString::fromUtf8(def)), QString::fromUtf8(out))
            << raw;
}

TEST(QIFAccountHeaders, AccountInfoNamesAndAccumulates)
{
    TParsedAccount *named = makeAccount(QStringLiteral("Brokerage"), QStringLiteral("Investment"));
    named->SetTargetAccountName(QStringLiteral("My Broker"));
    TParsedAccount *anonymous = makeAccount();
    anonymous->SetTargetAccountRawType(QStringLiteral("Invst"));

    // scratch is overwritten on each call and accounts only appended to, which the stale "old" and
    // the kept "kept" entries make visible.
    QStringList scratch{QStringLiteral("old")}, accounts{QStringLiteral("kept")};
    // The target account name wins over the account name, and the raw type Investment becomes
    // Invst.
    TQIFParser::QIFAccountInfo(named, scratch, accounts, QStringLiteral("Bank"), QStringLiteral("Checking"),
                               kQuicken2018);
    // An account without a name falls back to the passed name, Checking, while its target raw type
    // Invst still sets the type.
    TQIFParser::QIFAccountInfo(anonymous, scratch, accounts, QStringLiteral("Bank"), QStringLiteral("Checking"),
                               kQuicken2018);
    EXPECT_EQ(scratch, QStringList{QStringLiteral("!Type:Invst")});
    const QStringList expected = {QStringLiteral("kept"),      QStringLiteral("!ACCOUNT"), QStringLiteral("NMy Broker"),
                                  QStringLiteral("TInvst"),    QStringLiteral("^"),        QStringLiteral("!ACCOUNT"),
                                  QStringLiteral("NChecking"), QStringLiteral("TInvst"),   QStringLiteral("^")};
    EXPECT_EQ(accounts, expected);

    // No account at all is written as an account without name or type.
    TQIFParser::QIFAccountInfo(nullptr, scratch, accounts, QStringLiteral("Bank"), QStringLiteral("Checking"),
                               kQuicken2017);
    EXPECT_EQ(scratch, QStringList{QStringLiteral("!Type:Bank")});
    // mid(9) skips the nine lines the earlier calls left; the null account takes both the passed
    // name and the Bank default type.
    EXPECT_EQ(accounts.mid(9), (QStringList{QStringLiteral("!ACCOUNT"), QStringLiteral("NChecking"),
                                            QStringLiteral("TBank"), QStringLiteral("^")}));
}

TEST(QIFAccountHeaders, AccountListInfoGoesOnTop)
{
    TParsedAccount *a = makeAccount(QStringLiteral("Visa"), QStringLiteral("Credit Card"));
    TParsedAccount *b = makeAccount();
    QStringList lines{QStringLiteral("!Type:Bank"), QStringLiteral("^")};
    // The accounts go between !OPTION:AUTOSWITCH and !CLEAR:AUTOSWITCH with the null entry
    // skipped, a second !OPTION:AUTOSWITCH follows, and the whole block lands in front of the
    // lines already present; the unnamed account gets the passed name and default type.
    TQIFParser::QIFAccountListInfo({a, nullptr, b}, lines, QStringLiteral("Bank"), QStringLiteral("Checking"));
    const QStringList expected = {QStringLiteral("!OPTION:AUTOSWITCH"), QStringLiteral("NVisa"),
                                  QStringLiteral("TCCard"),             QStringLiteral("^"),
                                  QStringLiteral("NChecking"),          QStringLiteral("TBank"),
                                  QStringLiteral("^"),                  QStringLiteral("!CLEAR:AUTOSWITCH"),
                                  QStringLiteral("!OPTION:AUTOSWITCH"), QStringLiteral("!Type:Bank"),
                                  QStringLiteral("^")};
    EXPECT_EQ(lines, expected);
}

TEST(QIFWriterOptions, UnitEndRestoresTheStartValues)
{
    TQIFParser::SetDateFormat(QStringLiteral("YYYY-MM-DD"));
    TQIFParser::SetLimitMemo(true);
    TQIFParser::SetLimitCategory(true);
    TQIFParser::SetPassTransactionID(true);
    // Finalize drops the per-target rules, so MYOB no longer reports a pattern, and Initialize
    // brings back the start values of the four options set above.
    QIFParserUnit::Finalize();
    EXPECT_EQ(TQIFParser::OutputDateFormatForTarget(kMYOB), QString()); // no target list any more
    QIFParserUnit::Initialize();

    TParsedTransaction *t = makeTransaction();
    t->SetPayee(QString(100, u'p'));
    t->SetRawCategory(QString(40, u'c'));
    t->SetReference(QStringLiteral("ref"));
    // The default date pattern, the uncut 100-character payee and 40-character category, and no N
    // line from the reference show each option is back at its start value.
    const QStringList lines = write(t, kMSMoney);
    EXPECT_EQ(lines.first(), QStringLiteral("D12/31'2018"));
    EXPECT_EQ(linesStartingWith(lines, u'P').value(0).size(), 101);
    EXPECT_EQ(linesStartingWith(lines, u'L').value(0).size(), 41);
    EXPECT_EQ(linesStartingWith(lines, u'N'), QStringList());
}

} // namespace
