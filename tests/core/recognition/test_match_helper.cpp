/*
 * Checks TMatchHelper keyword matching. Texts are tested against comma-separated lists of quoted
 * or unquoted keywords, under the exact and starts-with flags, with an optional extra keyword. The
 * table test pins down the normalising rules for blanks, punctuation, dots, quotes and Unicode
 * upper case. Later tests require the shortcut paths to give the same answers as Match: the ASCII
 * path, MatchStart, MatchNormalised with Normalise, and the early rejection of MayStartWith.
 * Further tests check that reused parsed lists never leak between calls. MatchList is checked for
 * choosing the longest matching line, filling and honouring an exclude list, skipping negative
 * keywords, and a run that leaves the exclude list alone.
 */
#include "core/recognition/MatchHelper.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

namespace {

// The default list for table cases whose keywords are null. As contains tests, "Exxon Mobil"
// matches through the partial word EXXO and "McDonalds" through DONALDS.
const QString kMerchants = QStringLiteral("\"STARBUCKS\",\"DONALDS\",\"SHELL\",\"EXXO\"");

// One row of the Match table: the text, its keyword list (null means kMerchants), the exact and
// starts-with flags, the extra keyword passed as the last argument, and the expected answer.
struct MatchCase {
    const char16_t *text;
    const char16_t *keywords;
    bool exact;
    bool startWith;
    const char16_t *extra;
    bool expected;
};

// Rows whose flags differ only in startWith show the difference directly. "POS Debit Card
// Purchase" fails as a start, because POS comes first, but matches as a contains test.
const MatchCase kMatchCases[] = {
    // Contains tests over a merchant list.
    {u"Starbucks #1234", nullptr, false, false, u"", true},
    {u"McDonalds", nullptr, false, false, u"", true},
    {u"McDonald's", nullptr, false, false, u"", false},
    {u"Exxon Mobil", nullptr, false, false, u"", true},
    {u"Target", nullptr, false, false, u"", false},
    // Blanks vanish on both sides.
    {u"Debit Card Purchase - Shell", u"\"DEBIT CARD PURCHASE\"", false, true, u"", true},
    {u"POS Debit Card Purchase", u"\"DEBIT CARD PURCHASE\"", false, true, u"", false},
    {u"POS Debit Card Purchase", u"\"DEBIT CARD PURCHASE\"", false, false, u"", true},
    // Exact tests see the text without its punctuation.
    {u"(Shell)", nullptr, true, false, u"", true},
    {u"Shell Oil", nullptr, true, false, u"", false},
    {u"s.h.e.l.l", nullptr, true, false, u"", true},
    // "payment s" keeps its word boundary.
    {u"Online payment sent", u"\"PAYMENTSENT\"", false, false, u"", false},
    {u"Online payment sent", u"\"PAYMENT\"", false, false, u"", true},
    {u"Online PAYMENT Sent", u"\"PAYMENT_SENT\"", false, false, u"", true},
    // Empty keywords match nothing in the contains tests, only an empty text
    // exactly; an empty list holds no keyword at all.
    {u"Anything", u"\"FOO\",", false, false, u"", false},
    {u"Anything", u",,", false, false, u"", false},
    {u"()", u"\"FOO\",", true, false, u"", true},
    {u"", u"", true, false, u"", false},
    // Keywords: quoted with a comma (which the text keeps), unquoted, lower
    // case, dots removed, doubled quotes.
    {u"Pay to A,B corp", u"\"A,B\"", false, false, u"", true},
    {u"AB corp", u"foo, a.b", false, false, u"", true},
    {u"x", u"\"x\"\"y\"", false, false, u"", false},
    // A keyword that keeps a stripped character can never match.
    {u"Shell*Gas", u"\"SHELL*GAS\"", false, false, u"", false},
    // Full Unicode upper case on both sides.
    {u"caf\u00E9 \u00E9toile", u"\"CAF\u00C9\u00C9TOILE\"", true, false, u"", true},
    {u"stra\u00DFe", u"\"STRASSE\"", true, false, u"", true},
    // The extra keyword, upper-cased, keeps its blanks and dots.
    {u"Shell Oil", u"\"FOO\"", false, false, u"shell", true},
    {u"Shell Oil", u"\"FOO\"", false, false, u"shell oil", false},
    {u"Shell Oil", u"\"FOO\"", true, false, u"shelloil", true},
    {u"Shell Oil", u"\"FOO\"", false, true, u"OIL", false},
};

TEST(MatchHelperTest, MatchesNormalisedKeywords)
{
    for (const MatchCase &c : kMatchCases) {
        const QString text = QString::fromUtf16(c.text);
        // A null pointer selects the shared merchant list. An empty u"" is a list of its own and
        // does not fall back.
        const QString keywords = c.keywords ? QString::fromUtf16(c.keywords) : kMerchants;
        SCOPED_TRACE(QStringLiteral("'%1' against %2").arg(text, keywords).toStdString());
        // The extra keyword is always passed, even when empty. Most rows use u"" so only the
        // keyword list decides.
        EXPECT_EQ(TMatchHelper::Match(text, keywords, c.exact, c.startWith, QString::fromUtf16(c.extra)), c.expected);
    }
}

TEST(MatchHelperTest, AsciiTextsMatchAsAnyOtherText)
{
    // A stripped euro sign takes a text off the ASCII road without changing
    // what it normalises to; both roads must agree.
    const QString lists[] = {kMerchants, QStringLiteral("\"DEBIT CARD PURCHASE\",\"POS PURCHASE\",\"BILL PAYMENT\""),
                             QStringLiteral("\"PAYMENT_SENT\",\"PAYMENTS\""), QStringLiteral("\"FOO\","),
                             QStringLiteral(",,")};
    // These texts include blanks only, punctuation only, leading blanks and signs, doubled blanks,
    // a dot inside a word, and a split "PAYMENT S". Each one probes a place where the two roads
    // could disagree.
    const char16_t *const texts[] = {u"",
                                     u"   ",
                                     u"(*)",
                                     u"Starbucks #1234",
                                     u"  shell",
                                     u"*Shell",
                                     u"debit card purchase - x",
                                     u"  (POS) purchase",
                                     u".pos purchase",
                                     u"Payment sent",
                                     u"payment Sent today",
                                     u"PAYMENT S",
                                     u"paymentsent",
                                     u"pay.ment sent",
                                     u"bill payment",
                                     u"Bill  Payment",
                                     u"foo",
                                     u"x"};
    for (const QString &list : lists) {
        for (const char16_t *t : texts) {
            const QString text = QString::fromUtf16(t);
            SCOPED_TRACE(QStringLiteral("'%1' against %2").arg(text, list).toStdString());
            // All four flag combinations are compared, so both the exact and the contains tests,
            // at the start and anywhere, must agree with and without the trailing euro sign.
            for (const bool exact : {false, true})
                for (const bool start : {false, true})
                    EXPECT_EQ(TMatchHelper::Match(text, list, exact, start),
                              TMatchHelper::Match(text + u'\u20AC', list, exact, start));
        }
    }
}

// MatchStart reads a text only as far as a keyword can decide, character by
// character; its answers must be Match's, around the one blank normalising
// keeps, past stripped signs, beyond ASCII, and for lists too long for it.
TEST(MatchHelperTest, MatchStartAgreesWithMatch)
{
    // Builds a list of 71 keywords, W0 to W69 and then BILL PAYMENT. The texts "w5", "W69 " and
    // "bill  payment" then match keywords near both ends of a long list.
    QString longList;
    for (int i = 0; i < 70; ++i)
        longList += QStringLiteral("\"W%1\",").arg(i);
    longList += QStringLiteral("\"BILL PAYMENT\"");
    const QString lists[] = {kMerchants,
                             QStringLiteral("\"DEBIT CARD PURCHASE\",\"DEBIT PURCHASE\",\"POS PURCHASE\",\"BILL PAYMENT\""),
                             QStringLiteral("\"PAYMENT_SENT\",\"PAYMENT_S\",\"PAYMENTS\",\"PAYMENT\""),
                             QStringLiteral("\"FOO\","), QStringLiteral(",,"), QStringLiteral("\"X\",\"\u00C9TOILE\",\"SS\""),
                             longList};
    const char16_t *const texts[] = {u"", u"   ", u"(*)", u"x", u" x. ", u"xy", u"Starbucks #1234", u"shell",
                                     u"debit purchase", u"Debit Card Purchase - x", u"debit card", u"(POS) purchase",
                                     u"bill  payment", u"bill payment \u00DC", u"payment", u"payment s",
                                     u"Payment Sent", u"payment .s", u"pay(ment) sent", u"xpayment s", u"payment  s",
                                     u"payments", u"payment \u00E9", u"payment \u017F", u"\u20AC debit purchase",
                                     u"\u00E9toile", u"\u00DFtra\u00DFe", u"w5", u"W69 ", u"foo\u00E9"};
    for (const QString &list : lists) {
        for (const char16_t *t : texts) {
            const QString text = QString::fromUtf16(t);
            // Only the first 60 characters of the list are traced, so the 71-keyword list does not
            // flood the failure message.
            SCOPED_TRACE(QStringLiteral("'%1' against %2").arg(text, list.left(60)).toStdString());
            // One MatchStart call yields both answers. StartsWith must equal a contains test at
            // the start, and Exact must equal an exact test with startWith set.
            const TMatchHelper::TStartMatch match = TMatchHelper::MatchStart(text, list);
            EXPECT_EQ(match.StartsWith, TMatchHelper::Match(text, list, false, true));
            EXPECT_EQ(match.Exact, TMatchHelper::Match(text, list, true, true));
        }
    }
}

TEST(MatchHelperTest, ShortcutsAgreeWithMatch)
{
    // Normalise with MatchNormalised, and the early rejection of MayStartWith,
    // must give Match's answers, for ASCII and other texts alike.
    const QString lists[] = {kMerchants, QStringLiteral("\"DEBIT CARD PURCHASE\",\"POS PURCHASE\",\"BILL PAYMENT\""),
                             QStringLiteral("\"PAYMENT_SENT\",\"\u00C9TOILE\",\"SS\""), QStringLiteral("\"FOO\","),
                             QStringLiteral(",,")};
    const char16_t *const texts[] = {u"",
                                     u"  \u20AC ",
                                     u"Starbucks #1234",
                                     u"\u20AC debit card purchase",
                                     u"\u00A3(pos) purchase \u00E9",
                                     u"bill payment \u00DC",
                                     u"M\u00DCLLER B\u00C4CKEREI",
                                     u"\u00E9toile",
                                     u" \u00AE\u00E9toile",
                                     u"\u00DFtra\u00DFe",
                                     u"payment sent \u00E9",
                                     u"foo\u00E9",
                                     u"x"};
    for (const QString &list : lists) {
        for (const char16_t *t : texts) {
            const QString text = QString::fromUtf16(t);
            SCOPED_TRACE(QStringLiteral("'%1' against %2").arg(text, list).toStdString());
            // The text is normalised once and reused for all four flag combinations.
            // MatchNormalised is then given only the normalised form.
            const QString normalised = TMatchHelper::Normalise(text);
            for (const bool exact : {false, true})
                for (const bool start : {false, true})
                    EXPECT_EQ(TMatchHelper::MatchNormalised(normalised, list, exact, start),
                              TMatchHelper::Match(text, list, exact, start));
            // MayStartWith may only reject. When it says no, no starts-with match may exist. When
            // it says yes, nothing is asserted, because a false yes is allowed.
            if (!TMatchHelper::MayStartWith(text, list)) {
                EXPECT_FALSE(TMatchHelper::MatchNormalised(normalised, list, false, true));
            }
        }
    }
}

TEST(MatchHelperTest, ListsAlternatingBetweenCallsStayCorrect)
{
    // Repeated calls with changing lists must not mix their keywords.
    for (int i = 0; i < 3; ++i) {
        // The same text flips between a match and a miss as the list alternates. Any keyword kept
        // from the previous list would break this.
        EXPECT_TRUE(TMatchHelper::Match(QStringLiteral("Shell"), kMerchants, false, false));
        EXPECT_FALSE(TMatchHelper::Match(QStringLiteral("Shell"), QStringLiteral("\"JAN\""), false, false));
        // The exact starts-with test against JAN succeeds for "Jan", so the lower-case text is
        // upper-cased before comparing.
        EXPECT_TRUE(TMatchHelper::Match(QStringLiteral("Jan"), QStringLiteral("\"JAN\""), true, true));
    }
    // More distinct lists than any reuse of parsed lists could hold.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 20; ++i) {
            // Each of the 20 words has its own one-keyword list. The second round repeats those
            // lists after the other lists have been seen.
            const QString word = QStringLiteral("K%1").arg(i);
            EXPECT_TRUE(TMatchHelper::Match(word, QStringLiteral("\"%1\"").arg(word), true, false));
            // "K5" does not contain "K105", so each of these contains tests must fail against a
            // list that was never paired with its word.
            EXPECT_FALSE(TMatchHelper::Match(word, QStringLiteral("\"K%1\"").arg(i + 100), false, false));
        }
}

TEST(MatchHelperTest, MatchListFindsLongestLineAndExcludesIt)
{
    // Two identical "TAX" lines surround the longer "Income Tax". This lets the test see both the
    // longest-line choice and the tie between equal lines.
    const QStringList lines = {QStringLiteral("TAX"), QStringLiteral("Income Tax"), QStringLiteral("TAX")};
    QStringList exclude;
    // The first call returns "Income Tax" at index 1, the longest line holding TAX, and appends
    // its upper-cased text to the exclude list.
    EXPECT_EQ(TMatchHelper::MatchList(lines, QStringLiteral("\"TAX\""), false, false, QString(), &exclude, QString(),
                                      false, false),
              1);
    EXPECT_EQ(exclude, QStringList{QStringLiteral("INCOME TAX")});
    // "Income Tax" is now excluded, so the two "TAX" lines tie on length and the first, index 0,
    // wins. Its upper-cased text is appended too.
    EXPECT_EQ(TMatchHelper::MatchList(lines, QStringLiteral("\"TAX\""), false, false, QString(), &exclude, QString(),
                                      false, false),
              0);
    EXPECT_EQ(exclude, (QStringList{QStringLiteral("INCOME TAX"), QStringLiteral("TAX")}));
    // Every line is now excluded (the list's own comparison ignores case).
    EXPECT_EQ(TMatchHelper::MatchList(lines, QStringLiteral("\"TAX\""), false, false, QString(), &exclude, QString(),
                                      false, false),
              -1);
}

TEST(MatchHelperTest, MatchListDryRunNegativeMatchAndNoList)
{
    const QStringList lines = {QStringLiteral("TAX"), QStringLiteral("Income Tax"), QStringLiteral("Tax refunds")};
    QStringList exclude;
    // With the last argument true, the call still returns the longest match, "Tax refunds" at
    // index 2, but the exclude list stays empty.
    EXPECT_EQ(TMatchHelper::MatchList(lines, QStringLiteral("\"TAX\""), false, false, QString(), &exclude, QString(),
                                      false, true),
              2);
    EXPECT_TRUE(exclude.isEmpty());
    // Lines holding the negative keyword are skipped; at their start only when asked.
    EXPECT_EQ(TMatchHelper::MatchList(lines, QStringLiteral("\"TAX\""), false, false, QString(), nullptr,
                                      QStringLiteral("\"REFUND\""), false, false),
              1);
    // With the start-only flag set, INCOME rules out "Income Tax" because it starts that line.
    // "Tax refunds" at index 2 remains the longest.
    EXPECT_EQ(TMatchHelper::MatchList(lines, QStringLiteral("\"TAX\""), false, false, QString(), nullptr,
                                      QStringLiteral("\"INCOME\""), true, false),
              2);
    // No line holds VAT, so the result is -1 even though an exclude list is given.
    EXPECT_EQ(TMatchHelper::MatchList(lines, QStringLiteral("\"VAT\""), false, false, QString(), &exclude, QString(),
                                      false, false),
              -1);
    EXPECT_EQ(TMatchHelper::MatchList(QStringList(), QStringLiteral("\"TAX\""), false, false, QString(), &exclude,
                                      QString(), false, false),
              -1);
    // Neither miss above added anything, so the exclude list is still empty.
    EXPECT_TRUE(exclude.isEmpty());
}

} // namespace
