#include "core/model/ParsedTransaction.h"
#include "core/recognition/MatchHelper.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <memory>
#include <random>

namespace {

std::unique_ptr<TParsedTransaction> transaction(const QString &payee, const QString &memo, double amount = 0)
{
    auto t = std::make_unique<TParsedTransaction>();
    if (!payee.isNull())
        t->SetPayee(payee);
    if (!memo.isNull())
        t->SetMemo(memo);
    t->SetAmount(amount);
    t->SetNotTouched();
    return t;
}

} // namespace

TEST(EnhanceMemo, MovesTheMerchantOutOfTheMemo)
{
    struct Case {
        const char *payee, *memo;
        const char *newPayee, *newMemo;
    };
    const Case cases[] = {
        // The payee is one of the generic phrases.
        {"POS PURCHASE", "GROCER 1234", "GROCER 1234", "GROCER 1234"},
        {"pos purchase", "GROCER 1234", "GROCER 1234", "GROCER 1234"},
        {"POS  Purchase.", "X", "X", "X"},
        {"POS PURCHASE", "", "", ""},
        {"Mobile Purchase Sign Based", "CAFE", "CAFE", "CAFE"},
        // The payee starts with a phrase.
        {"DEBIT PURCHASE 12/31 GROCER", "CORNER SHOP 1234", "CORNER SHOP 1234",
         "CORNER SHOP 1234 DEBIT PURCHASE 12/31 GROCER"},
        {"DEBIT PURCHASE 12/31 GROCER", "DEBIT PURCHASE 12/31 GROCER", "DEBIT PURCHASE 12/31 GROCER",
         "DEBIT PURCHASE 12/31 GROCER"},
        {"DEBIT PURCHASE 12/31  GROCER", "", "DEBIT PURCHASE 12/31 GROCER", ""},
        // The memo starts with a phrase.
        {"BOOKSHOP", "BILL PAYMENT 555", "BOOKSHOP", "BOOKSHOP BILL PAYMENT 555"},
        {"", "BILL PAYMENT 555", "", " BILL PAYMENT 555"},
        {"BILL PAYMENT 555", "BILL PAYMENT 555", "BILL PAYMENT 555", "BILL PAYMENT 555"},
        // A phrase inside the text is not at its start.
        {"MY POS PURCHASE", "SHOP", "MY POS PURCHASE", "SHOP"},
        // No phrase: only runs of blanks shrink.
        {"CORNER   SHOP", "a  b    c", "CORNER SHOP", "a b c"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.payee) + " | " + c.memo);
        auto t = transaction(QString::fromUtf8(c.payee), QString::fromUtf8(c.memo));
        const bool hadMemo = t->HasMemo();
        t->EnhanceMemo();
        EXPECT_EQ(t->Payee(), QString::fromUtf8(c.newPayee));
        EXPECT_EQ(t->Memo(), QString::fromUtf8(c.newMemo));
        // Fields are written directly.
        EXPECT_EQ(t->MappedPayee(), QString::fromUtf8(c.payee));
        EXPECT_FALSE(t->isTouched());
        EXPECT_EQ(t->HasMemo(), hadMemo);
    }
}

TEST(EnhanceMemo, WithoutMemoFlagStaysWithoutIt)
{
    auto t = transaction(QStringLiteral("BOOKSHOP"), QString());
    EXPECT_FALSE(t->HasMemo());
    t->EnhanceMemo();
    EXPECT_EQ(t->Payee(), "BOOKSHOP");
    EXPECT_EQ(t->Memo(), "");
    EXPECT_FALSE(t->HasMemo());
}

TEST(NeedReverse, MerchantWordsAndCardPayments)
{
    struct Case {
        const char *payee, *memo;
        double amount;
        int expected;
    };
    const Case cases[] = {
        {"STARBUCKS 123", "", 4.5, 1},
        {"STARBUCKS 123", "", -4.5, -1},
        {"STARBUCKS 123", "", 250, 0},
        {"STARBUCKS 123", "", 200, 0},
        {"STARBUCKS 123", "", 199.99, 1},
        {"STARBUCKS 123", "", 0, 0},
        {"Shell Oil", "", 30, 1}, // case does not matter
        {"", "PAYMENT THANK YOU", -500, 1},
        {"", "PAYMENT THANK YOU", 500, -1},
        {"", "PAYMENT THANK YOU", 0, 0},
        // The card payment words win over the merchant words.
        {"PAYMENT THANK YOU", "SHELL", 50, -1},
        {"PAYMENT THANK YOU", "SHELL", -50, 1},
        // Memo and payee are joined without a separator.
        {"DONALDS", "MC", 5, 1},
        {"ALDS", "MCDON", 5, 1},
        {"PAYMENT", "THANKS", -5, 0}, // memo first: THANKSPAYMENT
        {"THANKS", "PAYMENT", -5, 1},
        {"GROCER", "", 5, 0},
        {"", "", 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.payee) + " | " + c.memo + " | " + std::to_string(c.amount));
        auto t = transaction(QString::fromUtf8(c.payee), QString::fromUtf8(c.memo), c.amount);
        EXPECT_EQ(t->NeedReverse(), c.expected);
        EXPECT_FALSE(t->isTouched());
        EXPECT_EQ(t->Payee(), QString::fromUtf8(c.payee));
    }
}

namespace {

// EnhanceMemo of `payee` and `memo` as the plain keyword matches in their
// three modes decide it; false after reporting the first difference.
bool EnhancesAsThePlainMatches(const QString &payee, const QString &memo)
{
    const QString phrases = QStringLiteral(
        "\"DEBIT PURCHASE\",\"DEBIT CARD PURCHASE\",\"Mobile Purchase Sign Based\",\"DEBIT PIN PURCHASE\","
        "\"POS PURCHASE\",\"BILL PAYMENT\",\"ACH ELECTRONIC CREDIT\",\"OTHER DECREASE\",\"INCOMING WIRE TRANSFER\"");
    auto collapse = [](QString s) {
        while (s.contains(QLatin1String("  ")))
            s.replace(QLatin1String("  "), QLatin1String(" "));
        return s;
    };
    QString newPayee = payee, newMemo = memo;
    if (TMatchHelper::Match(payee, phrases, true, true, QString())) {
        newPayee = memo;
    } else if (TMatchHelper::Match(payee, phrases, false, true, QString()) && !memo.isEmpty() && payee != memo) {
        newMemo = memo + u' ' + payee;
        newPayee = memo;
    } else if (payee != memo && TMatchHelper::Match(memo, phrases, false, true, QString())) {
        newMemo = payee + u' ' + memo;
    }
    SCOPED_TRACE((payee + u'|' + memo).toStdString());
    auto t = transaction(payee, memo);
    t->EnhanceMemo();
    EXPECT_EQ(t->Payee(), collapse(newPayee));
    EXPECT_EQ(t->Memo(), collapse(newMemo));
    return !::testing::Test::HasFailure();
}

// Texts of up to `most` pieces, a random choice of `pieces` each.
struct TPieceTexts {
    QStringList Pieces;
    int Most;
    std::mt19937 Rng{4242};
    QString Next()
    {
        QString s;
        const int n = std::uniform_int_distribution<int>(0, Most)(Rng);
        for (int i = 0; i < n; ++i)
            s += Pieces[std::uniform_int_distribution<int>(0, int(Pieces.size()) - 1)(Rng)];
        return s;
    }
    bool Chance(int inN) { return std::uniform_int_distribution<int>(0, inN - 1)(Rng) == 0; }
};

} // namespace

// The phrase tests, however they are sped up, decide as the plain keyword
// matches in their three modes do.
TEST(EnhanceMemo, AgreesWithThePlainKeywordMatches)
{
    TPieceTexts texts{{"POS", "pos", " ", "  ", "PURCHASE", "Purchase.", "-", "*", "#", "BILL", "PAYMENT",
                       "payment s", "ß", "é", "x", "", "DEBIT", "CARD", "\t", "1", "Ä"},
                      5};
    for (int round = 0; round < 5000; ++round) {
        const QString payee = texts.Next();
        const QString memo = texts.Chance(4) ? payee : texts.Next();
        if (!EnhancesAsThePlainMatches(payee, memo))
            break;
    }
}

// Texts built from the phrases' own words, with the signs the matcher leaves
// out, blanks before an s after "payment", and characters beyond ASCII that
// upper-case to ASCII letters or are left out.
TEST(EnhanceMemo, AgreesWithThePlainKeywordMatchesOnPhraseWords)
{
    TPieceTexts texts{{"DEBIT", "debit ", "PURCHASE", "CARD", "Mobile", "Purchase", "Sign", "Based", "PIN", "POS",
                       "BILL", "Bill", "PAYMENT", "payment", "payMent", " ", "  ", "s", "S", "Sent", "ACH",
                       "ELECTRONIC", "CREDIT", "OTHER", "DECREASE", "INCOMING", "WIRE", "TRANSFER", "(", ")", ":",
                       "/", "$", "*", "&", "\\", "|", ".", "=", "#", "_", "-", "\t", "7", "\u017F", "\u0131",
                       "\uFB00", "\u20AC", "\u2122", "\u00DF", "\u00E9"},
                      7};
    for (int round = 0; round < 40000; ++round) {
        const QString payee = texts.Next();
        const QString memo = texts.Chance(5) ? payee : texts.Next();
        if (!EnhancesAsThePlainMatches(payee, memo))
            break;
    }
}
