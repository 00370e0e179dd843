/*
 * Checks two parser helpers on transactions built from plain text fields. RemapTransaction gets
 * one choice code per target field, and the tests pin which source field each code selects, that
 * all sources are read before any write, and when the touched flag and mapped payee change.
 * CleanupMemoForPayee gets memo texts and must strip leading phrases, turn marks into blanks, drop
 * date words and trim.
 */
#include "core/model/ParserCommons.h"

#include "core/model/ParsedTransaction.h"

#include <gtest/gtest.h>

namespace {

struct Fields {
    const char *check;
    const char *memo;
    const char *payee;
    const char *category;
};

std::unique_ptr<TParsedTransaction> makeTransaction(const Fields &f)
{
    auto t = std::make_unique<TParsedTransaction>();
    t->SetCheckNum(QString::fromUtf8(f.check));
    t->SetMemo(QString::fromUtf8(f.memo));
    t->SetPayee(QString::fromUtf8(f.payee));
    t->SetRawCategory(QString::fromUtf8(f.category));
    // Clears the flag the setters raise, so a test can tell whether a later call marked the
    // transaction.
    t->SetNotTouched();
    return t;
}

TEST(RemapTransaction, ChoicesTakeTheFieldsAsTheyWereBeforeTheCall)
{
    struct Case {
        quint8 payeeAs, memoAs, checkAs, categoryAs;
        Fields expected;
    };
    const Fields start = {"101", "Ref 12", "Acme", "Food"};
    // The cases show the codes: 1 picks the check, 2 the memo, 3 the payee, 4 the category and 5
    // an empty text, while 0 and anything above 5 leave the field alone. In the fourth case the
    // payee gets Food and the check gets Ref 12, although both source fields are overwritten in
    // the same call.
    const Case cases[] = {
        {2, 3, 0, 0, {"101", "Acme", "Ref 12", "Food"}}, // swap payee and memo
        {0, 0, 5, 0, {"", "Ref 12", "Acme", "Food"}},
        {0, 0, 0, 1, {"101", "Ref 12", "Acme", "101"}},
        {4, 1, 2, 3, {"Ref 12", "101", "Food", "Acme"}},
        {9, 6, 255, 0, {"101", "Ref 12", "Acme", "Food"}},
        {3, 2, 1, 4, {"101", "Ref 12", "Acme", "Food"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.payeeAs) << int(c.memoAs) << int(c.checkAs) << int(c.categoryAs));
        auto t = makeTransaction(start);
        RemapTransaction(t.get(), c.payeeAs, c.memoAs, c.checkAs, c.categoryAs);
        EXPECT_EQ(t->CheckNum(), QString::fromUtf8(c.expected.check));
        EXPECT_EQ(t->Memo(), QString::fromUtf8(c.expected.memo));
        EXPECT_EQ(t->Payee(), QString::fromUtf8(c.expected.payee));
        EXPECT_EQ(t->RawCategory(), QString::fromUtf8(c.expected.category));
    }
}

TEST(RemapTransaction, NoChoiceTouchesNothingWhileAChoiceUsesTheSetters)
{
    auto t = makeTransaction({"1", "m", "p", "c"});
    t->SetMappedPayee(QStringLiteral("mapped"));
    t->SetNotTouched();
    // Category code 7 is out of range, so this call writes nothing and the flag stays clear.
    RemapTransaction(t.get(), 0, 0, 0, 7);
    EXPECT_FALSE(t->isTouched());
    EXPECT_EQ(t->MappedPayee(), QStringLiteral("mapped"));

    // Payee code 3 writes the payee back to itself, yet it still goes through the setter, which
    // raises the flag and copies p into the mapped payee.
    RemapTransaction(t.get(), 3, 0, 0, 2);
    EXPECT_TRUE(t->isTouched());
    EXPECT_EQ(t->MappedPayee(), QStringLiteral("p")); // the payee setter keeps it in step
    EXPECT_EQ(t->RawJustCategory(), QStringLiteral("m"));
}

TEST(CleanupMemoForPayee, PhrasesMarksAndDates)
{
    const std::pair<const char *, const char *> cases[] = {
        {"BILL PAYMENT TO British Gas#123", "British Gas 123"},
        {"BILL PAYMENT TO British Gas #123", "British Gas  123"}, // inner blanks stay
        {"debit card purchase at Shell", "Shell"},
        {"On-line Banking bill payment to Water Co", "Water Co"},
        {"BILL PAYMENT VIA FASTER PAYMENT TO Ann", "Ann"},
        {"Direct Debit to ^Gym^", "Gym"},
        {"01/05/2018 Corner Shop", "Corner Shop"},
        {"1/5/18 Corner Shop", "1/5/18 Corner Shop"}, // a date word under 8 characters stays
        {"Corner Shop 01/05/2018", "Corner Shop"},
        {"Corner Shop 0105/2018x", "Corner Shop 0105/2018x"},
        {"x 01/05/2018", "x"},
        {"01/05/2018", "01/05/2018"},
        {"12345678901", "12345678901"},
        {"  ", ""},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(CleanupMemoForPayee(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// A leading date followed by two blanks leaves a working text that starts
// with a blank; step five must look only inside that text.
TEST(CleanupMemoForPayee, ShortWorkingTextAfterALeadingDate)
{
    EXPECT_EQ(CleanupMemoForPayee(QStringLiteral("01/05/2018  01/06/2018")), QStringLiteral("01/06/2018"));
    EXPECT_EQ(CleanupMemoForPayee(QStringLiteral("01/05/2018  x")), QStringLiteral("x"));
    // Once the trailing blank is trimmed, a lone date word is kept, as in the first test.
    EXPECT_EQ(CleanupMemoForPayee(QStringLiteral("01/05/2018 ")), QStringLiteral("01/05/2018"));
}

} // namespace
