/*
 * Writes transactions with AssembleQIFFile or TQIFParser::TransactionToQIF and reads the lines
 * back through TQIFParser::ParseStrings, checking which fields survive the trip. readBack collects
 * what the reader delivers, and add builds a dated transaction with an amount in a given account.
 * The cases cover plain, split and deposit records for several targets, split parts whose memos
 * are present on only some parts, and an investment account with its security.
 */
#include "core/qif/QIFFileAssembly.h"
#include "core/qif/QIFParser.h"

#include "core/model/ParsedTransaction.h"
#include "tests/support/Printers.h"
#include "tests/support/Targets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The list is taken by value because ParseStrings may insert lines into it when it splits carets.
std::vector<TParsedTransaction *> readBack(QStringList lines, const QString &dateOrder)
{
    std::vector<TParsedTransaction *> items;
    TQIFParser::ParseStrings(
        lines, QStringLiteral("/tmp/out.QIF"), [](int, int) { return true; },
        [&](TParsedTransaction *t) { items.push_back(t); }, {}, {}, {}, dateOrder, QString());
    return items;
}

TParsedTransaction *add(TParsedAccount *a, int y, int m, int d, double amount)
{
    auto *t = new TParsedTransaction(a);
    t->SetDate(rtl::EncodeDate(y, m, d));
    t->SetAmount(amount);
    return t;
}

// Writing a file and reading it back keeps what QIF can hold: dates, amounts,
// check numbers, texts, categories, cleared marks, splits and the account.
TEST(QIFRoundTrip, BankRecordsForSeveralTargets)
{
    struct Case {
        quint8 target;
        const char *dateOrder;
        bool cleared;
    };
    const Case cases[] = {
        {kQuicken2017, "m/d/y", true},
        {kMSMoney, "y/m/d", true},
        {kNetSuite, "d/m/y", false},
        {kMYOB, "d/m/y", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.target));
        // Raw type "Credit Card" is expected to come back as account type 2.
        auto *account = new TParsedAccount(QStringLiteral("in.ofx"));
        account->SetAccountName(QStringLiteral("Everyday"));
        account->SetAccountRawType(QStringLiteral("Credit Card"));

        TParsedTransaction *plain = add(account, 2018, 12, 31, -12.5);
        plain->SetCheckNum(QStringLiteral("101"));
        plain->SetPayee(QStringLiteral("Corner Shop"));
        plain->SetMemo(QStringLiteral("Weekly: food"));
        plain->SetRawCategory(QStringLiteral("Groceries"));
        plain->SetAddress(QStringLiteral("1 Main St"));

        TParsedTransaction *split = add(account, 2019, 1, 2, -30);
        split->SetPayee(QStringLiteral("Garage"));
        // Parts get only category, memo and amount; the -20 and -10 parts sum to the parent's -30.
        for (const auto &[cat, memo, amt] : {std::tuple{"Fuel", "diesel", -20.0}, std::tuple{"Food", "", -10.0}}) {
            auto *part = new TParsedTransaction(account);
            part->SetRawCategory(QString::fromUtf8(cat));
            part->SetMemo(QString::fromUtf8(memo));
            part->SetSplitAmount(amt);
            split->AddSplitTransaction(part);
        }

        TParsedTransaction *deposit = add(account, 2019, 2, 28, 1234.56);
        deposit->SetPayee(QStringLiteral("Salary"));

        const std::vector<TParsedTransaction *> written = {plain, split, deposit};
        QString chosen = QStringLiteral("YYYY-MM-DD");
        // The date format requested here does not decide how the file is read; each case reads
        // with its own date order.
        const QStringList file = AssembleQIFFile(written, c.target, chosen);
        const std::vector<TParsedTransaction *> read = readBack(file, QString::fromUtf8(c.dateOrder));

        ASSERT_EQ(read.size(), written.size());
        for (size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE(i);
            TParsedTransaction *w = written[i];
            TParsedTransaction *r = read[i];
            // Floored because the reader adds a time of day to parsed dates; only the day has to
            // match.
            EXPECT_EQ(std::floor(r->Date()), std::floor(w->Date()));
            EXPECT_EQ(r->Amount(), w->Amount());
            EXPECT_EQ(r->CheckNum(), w->CheckNum());
            EXPECT_EQ(r->Payee(), w->Payee());
            EXPECT_EQ(r->Memo(), w->Memo());
            EXPECT_EQ(r->RawCategory(), w->RawCategory());
            EXPECT_EQ(r->Address(), w->Address());
            // Only some targets write a cleared mark, and then it reads back as "*".
            EXPECT_EQ(r->Cleared(), c.cleared ? QStringLiteral("*") : QString());
            ASSERT_EQ(r->Split().size(), w->Split().size());
            for (int p = 0; p < w->Split().size(); ++p) {
                EXPECT_EQ(r->Split()[p]->RawCategory(), w->Split()[p]->RawCategory());
                EXPECT_EQ(r->Split()[p]->Memo(), w->Split()[p]->Memo());
                EXPECT_EQ(r->Split()[p]->SplitAmount(), w->Split()[p]->SplitAmount());
            }
        }
        TParsedAccount *back = read[0]->Account();
        EXPECT_EQ(back->AccountType(), 2);
        // Only the Quicken 2017 output brings the account name back; the other targets yield the
        // type header's text.
        EXPECT_EQ(back->AccountName(), c.target == kQuicken2017 ? QStringLiteral("Everyday") : QStringLiteral("CCard"));
    }
}

// Memos on some parts only: each memo comes back with its own part, whether
// the parts before it had one or not.
TEST(QIFRoundTrip, SplitMemosStayWithTheirParts)
{
    struct Part {
        const char *category;
        const char *memo;
        double amount;
    };
    // The first record has no memo on its first part; the others put memos first, last or in
    // between, so a memo must not slide onto a neighbouring part.
    const std::vector<std::vector<Part>> records = {
        {{"Loisirs:Livres-Journaux", "", -68}, {"Loisirs:Disques-cassettes", "Disquettes", -75}},
        {{"Food", "", -1}, {"Fuel", "", -2}, {"Fees", "bank", -3}, {"Gifts", "", -4}},
        {{"Books", "paper", -5}, {"Music", "", -6}, {"Misc", "vinyl", -7}},
    };
    for (const std::vector<Part> &parts : records) {
        SCOPED_TRACE(parts.front().category);
        auto *account = new TParsedAccount(QStringLiteral("in.ofx"));
        double total = 0;
        for (const Part &p : parts)
            total += p.amount;
        // The parent amount is the sum of the parts, e.g. -68 + -75 = -143 for the first record.
        TParsedTransaction *written = add(account, 2013, 10, 23, total);
        written->SetPayee(QStringLiteral("Fnac"));
        for (const Part &p : parts) {
            auto *part = new TParsedTransaction(account);
            part->SetRawCategory(QString::fromUtf8(p.category));
            part->SetMemo(QString::fromUtf8(p.memo));
            part->SetSplitAmount(p.amount);
            written->AddSplitTransaction(part);
        }

        QStringList record;
        TQIFParser::TransactionToQIF(written, record, false, 2, 6, true, kMSMoney);
        const std::vector<TParsedTransaction *> read = readBack(record, QStringLiteral("m/d/y"));

        ASSERT_EQ(read.size(), 1u);
        const QList<TParsedTransaction *> &back = read[0]->Split();
        // On failure the written record is printed with its lines joined by '|'.
        ASSERT_EQ(back.size(), qsizetype(parts.size())) << record.join(u'|').toStdString();
        for (size_t i = 0; i < parts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(back[qsizetype(i)]->RawCategory(), QString::fromUtf8(parts[i].category));
            EXPECT_EQ(back[qsizetype(i)]->Memo(), QString::fromUtf8(parts[i].memo));
            EXPECT_EQ(back[qsizetype(i)]->SplitAmount(), parts[i].amount);
        }
    }
}

TEST(QIFRoundTrip, InvestmentRecordsAndSecurities)
{
    auto *account = new TParsedAccount(QStringLiteral("in.ofx"));
    account->SetAccountName(QStringLiteral("Brokerage"));
    account->SetAccountRawType(QStringLiteral("Investment"));

    TParsedTransaction *buy = add(account, 2018, 6, 1, -1004.95);
    buy->SetSecurityName(QStringLiteral("Acme Corp"));
    buy->SetTicker(QStringLiteral("ACM"));
    buy->SetInvestmentAction(QStringLiteral("BUYSTOCK"));
    buy->SetQuantity(10);
    buy->SetCommission(4.95);
    buy->SetMemo(QStringLiteral("Bought"));
    buy->SetPayee(QStringLiteral("Acme Corp"));

    TParsedTransaction *income = add(account, 2018, 7, 1, 5.25);
    income->SetSecurityName(QStringLiteral("Acme Corp"));
    income->SetInvestmentAction(QStringLiteral("interest income"));

    // An empty date format; the file is read back with month first.
    const QStringList file = AssembleQIFFile({buy, income}, kQuicken2017, QString());
    const std::vector<TParsedTransaction *> read = readBack(file, QStringLiteral("m/d/y"));
    ASSERT_EQ(read.size(), 2u);

    EXPECT_EQ(read[0]->SecurityName(), QStringLiteral("Acme Corp"));
    // BUYSTOCK is written as BUY and "interest income" as INTINC.
    EXPECT_EQ(read[0]->InvestmentAction(), QStringLiteral("BUY"));
    EXPECT_EQ(read[0]->Quantity(), 10);
    // The price is derived from the amount less commission over the quantity: (1004.95 - 4.95) /
    // 10 = 100.
    EXPECT_EQ(read[0]->Price(), 100);
    EXPECT_EQ(read[0]->Commission(), 4.95);
    // The amount was written as -1004.95.
    EXPECT_EQ(read[0]->Amount(), 1004.95); // a purchase is written as a positive total
    EXPECT_EQ(read[0]->Memo(), QStringLiteral("Bought"));
    EXPECT_EQ(read[1]->InvestmentAction(), QStringLiteral("INTINC"));
    EXPECT_EQ(read[1]->Amount(), 5.25);
    EXPECT_EQ(read[1]->AccountName(), QStringLiteral("Brokerage"));
    EXPECT_EQ(read[1]->AccountType(), 4);

    // The security block registered the ticker under the name.
    TParsedTransaction *probe = add(account, 2018, 8, 1, 0);
    // Upper-case spelling on purpose: the lookup finds the ticker registered under "Acme Corp"
    // whatever the letter case.
    probe->SetSecurityName(QStringLiteral("ACME CORP"));
    probe->PopulateSecurityByName();
    EXPECT_EQ(probe->Ticker(), QStringLiteral("ACM"));
}

} // namespace
