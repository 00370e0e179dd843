/*
 * Checks the string helpers of the platform layer: trimming, cutting without splitting surrogate
 * pairs, ASCII and full case mapping, 1-based Pos and Copy, StringReplace and its flags, and
 * integer and float parsing. Several cases compare constData to show that a result equal to its
 * input shares the input's buffer. The float tests set FormatSettings().DecimalSeparator through a
 * TScopedSetting held for one loop pass, so their parsing depends on that global setting.
 */
#include "platform/FormatSettings.h"
#include "platform/Text.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rtl;

TEST(Text, TrimRemovesEveryCharacterUpToSpace)
{
    using namespace std::literals;
    // Every unit at or below U+0020 counts as blank, U+0000 included. The sv literal keeps the
    // leading NUL, where a plain char16_t pointer would end at it.
    const QString s = qs(u"\u0000\t \r\nab c\u0001 \u0020"sv);
    EXPECT_EQ(Trim(s), QStringLiteral("ab c"));
    EXPECT_EQ(TrimLeft(s), qs(u"ab c\u0001  "));
    EXPECT_EQ(TrimRight(s), qs(u"\u0000\t \r\nab c"sv));
    // A no-break space is above U+0020 and stays.
    EXPECT_EQ(Trim(QString::fromUtf16(u"\u00a0x\u00a0")), QString::fromUtf16(u"\u00a0x\u00a0"));
    // Text made only of blanks trims to an empty QString.
    EXPECT_EQ(Trim(QStringLiteral(" \t ")), QString());
}

TEST(Text, ATextIsNeverCutBetweenTheUnitsOfASurrogatePair)
{
    // "a", a pair, a lone low surrogate, a lone high surrogate at the end.
    const QString s = QString::fromUtf16(u"a\U0001F600") + QChar(0xDC00) + QChar(0xD800);
    // The five units are 'a', high, low, lone low, lone high, so the six entries cover cut
    // positions 0 to 5. Only position 2, between the two halves of U+1F600, splits a pair.
    // Positions 3 and 4 border lone units and do not.
    const bool splits[] = {false, false, true, false, false, false};
    for (qsizetype at = 0; at <= s.size(); ++at)
        EXPECT_EQ(SplitsSurrogatePair(s, at), splits[at]) << at;
    EXPECT_FALSE(SplitsSurrogatePair(s, -1));
    EXPECT_FALSE(SplitsSurrogatePair(QStringView(), 0));

    // A cut to a number of units steps back before such a place.
    EXPECT_EQ(LeadingUnits(s, 2), QStringLiteral("a"));
    EXPECT_EQ(LeadingUnits(s, 3), s.left(3));
    EXPECT_EQ(LeadingUnits(s, 0), QString());
    // Cutting at the full length returns the string itself, sharing its buffer.
    EXPECT_TRUE(LeadingUnits(s, 5).isSharedWith(s));
}

// UpperCase and LowerCase change only a to z and A to Z, leaving é and ß alone. The Ansi versions
// map all of Unicode, so ß becomes "SS" and the text grows by one unit.
TEST(Text, CaseMappingAsciiOnlyUnlessAnsi)
{
    const QString s = QString::fromUtf16(u"abc xyz \u00e9\u00df ABC");
    EXPECT_EQ(UpperCase(s), QString::fromUtf16(u"ABC XYZ \u00e9\u00df ABC"));
    EXPECT_EQ(LowerCase(s), QString::fromUtf16(u"abc xyz \u00e9\u00df abc"));
    EXPECT_EQ(AnsiUpperCase(s), QString::fromUtf16(u"ABC XYZ \u00c9SS ABC"));
    EXPECT_EQ(AnsiLowerCase(QString::fromUtf16(u"\u00c9A")), QString::fromUtf16(u"\u00e9a"));
    // The characters right beside the letter ranges, '@', '[', '`' and '{', stay unchanged in both
    // directions.
    EXPECT_EQ(AnsiUpperCase(QStringLiteral("abc xyz 1@[`{")), QStringLiteral("ABC XYZ 1@[`{"));
    EXPECT_EQ(AnsiLowerCase(QStringLiteral("ABC XYZ 1@[`{")), QStringLiteral("abc xyz 1@[`{"));
}

TEST(Text, UnchangedTextIsSharedNotCopied)
{
    const QString s = QString::fromUtf16(u"ABC 123 \u00e9");
    // Equal data pointers show that no copy was made when nothing had to change.
    EXPECT_EQ(UpperCase(s).constData(), s.constData());
    const QString lower = QStringLiteral("abc 123");
    EXPECT_EQ(LowerCase(lower).constData(), lower.constData());
    const QString upper = QString::fromUtf16(u"ABC \u00c9");
    EXPECT_EQ(AnsiUpperCase(upper).constData(), upper.constData());
    EXPECT_EQ(Trim(s).constData(), s.constData());
    EXPECT_EQ(StringReplace(s, QStringLiteral("x"), QStringLiteral("y"), ReplaceAll | IgnoreCase).constData(),
              s.constData());
    EXPECT_TRUE(UpperCase(QString()).isNull());
}

TEST(Text, PosAndCopyStayInBounds)
{
    // Positions are 1-based and 0 means not found. The third argument is a 1-based start, so
    // searching "abcb" from 3 finds the second b at 4.
    EXPECT_EQ(Pos(QStringLiteral("b"), QStringLiteral("abcb")), 2);
    EXPECT_EQ(Pos(QStringLiteral("b"), QStringLiteral("abcb"), 3), 4);
    EXPECT_EQ(Pos(QStringLiteral("z"), QStringLiteral("abc")), 0);
    EXPECT_EQ(Pos(QString(), QStringLiteral("abc")), 0);
    EXPECT_EQ(Pos(QStringLiteral("a"), QString()), 0);
    // A start of 0 or past the end finds nothing.
    EXPECT_EQ(Pos(QStringLiteral("a"), QStringLiteral("abc"), 0), 0);
    EXPECT_EQ(Pos(QStringLiteral("a"), QStringLiteral("abc"), 9), 0);

    struct Case {
        int index;
        int count;
        const char *expected;
    };
    // Copy takes a 1-based index. An index below 1 is treated as 1, so (-5, 2) gives "ab". The
    // count is clipped to the end, and an index past the length or a count of 0 or less gives "".
    // The int extremes check that index plus count cannot overflow into a wrong slice.
    const Case cases[] = {
        {1, 3, "abc"},  {2, 2, "bc"},  {0, 2, "ab"},  {-5, 2, "ab"},
        {3, 100, "cde"}, {5, 1, "e"},  {6, 1, ""},    {2, 0, ""},
        {2, -1, ""},    {1, std::numeric_limits<int>::max(), "abcde"},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), ""},
        {std::numeric_limits<int>::min(), 1, "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "," << c.count);
        EXPECT_EQ(Copy(QStringLiteral("abcde"), c.index, c.count), QString::fromLatin1(c.expected));
    }
}

TEST(Text, StringReplace)
{
    struct Case {
        const char16_t *s;
        const char16_t *find;
        const char16_t *replacement;
        int flags;
        const char16_t *expected;
    };
    // Searching resumes after the inserted text, so "aaa" becomes six a's. An empty find changes
    // nothing. Without ReplaceAll, only the first match goes. In "ab-AB", "B-a" matches "b-A" at
    // index 1, leaving "a" plus "B". Under IgnoreCase, "S" cannot match half of the "SS" that ß
    // upper-cases to.
    const Case cases[] = {
        {u"a-b-c", u"-", u"/", ReplaceFirst, u"a/b-c"},
        {u"a-b-c", u"-", u"/", ReplaceAll, u"a/b/c"},
        // Inserted text is not searched again.
        {u"aaa", u"a", u"aa", ReplaceAll, u"aaaaaa"},
        {u"abab", u"ab", u"b", ReplaceAll, u"bb"},
        {u"xx", u"", u"y", ReplaceAll, u"xx"},
        {u"", u"a", u"y", ReplaceAll, u""},
        {u"Monday MONDAY", u"monday", u"", IgnoreCase, u" MONDAY"},
        {u"Monday MONDAY", u"monday", u"-", IgnoreCase | ReplaceAll, u"- -"},
        {u"Mon", u"monday", u"", IgnoreCase, u"Mon"},
        {u"d\u00e9c D\u00c9C", u"D\u00c9C", u"X", IgnoreCase | ReplaceAll, u"X X"},
        // Full upper-casing lengthens "ß" to "SS": matches must still map back
        // to whole characters of the original text.
        {u"stra\u00dfe strasse", u"STRASSE", u"X", IgnoreCase | ReplaceAll, u"X X"},
        {u"\u00df\u00df", u"S", u"X", IgnoreCase | ReplaceAll, u"\u00df\u00df"},
        {u"a\u00dfb", u"B", u"X", IgnoreCase | ReplaceAll, u"a\u00dfX"},
        {u"\u00dfab", u"ab", u"X", IgnoreCase, u"\u00dfX"},
        // Upper-casing, not case folding: the Kelvin sign stays itself when
        // upper-cased, while "\u017f" (long s) becomes "S".
        {u"k K", u"\u212a", u"X", IgnoreCase | ReplaceAll, u"k K"},
        {u"\u212a", u"k", u"X", IgnoreCase, u"\u212a"},
        {u"Sas", u"\u017f", u"X", IgnoreCase | ReplaceAll, u"XaX"},
        {u"ab-AB-aB", u"Ab", u"x", IgnoreCase | ReplaceAll, u"x-x-x"},
        {u"ab-AB", u"B-a", u"", IgnoreCase, u"aB"},
        {u"abc", u"ABC", u"x", ReplaceAll, u"abc"},
    };
    // Each case runs with its flags as given, so plain ReplaceAll stays case-sensitive, and "abc"
    // does not match "ABC".
    for (const Case &c : cases) {
        const QString s = QString::fromUtf16(c.s);
        SCOPED_TRACE(s.toStdString());
        EXPECT_EQ(StringReplace(s, QString::fromUtf16(c.find), QString::fromUtf16(c.replacement), c.flags),
                  QString::fromUtf16(c.expected));
    }
}

TEST(Text, StrToIntDef)
{
    struct Case {
        const char *text;
        int expected;
    };
    // Leading spaces are allowed, but a tab or trailing space is not. A sign may precede the hex
    // prefixes $, x, X or 0x. Values must fit in int without wrapping, so "0x80000000" fails
    // instead of becoming negative. -99 marks failure.
    const Case cases[] = {
        {"12", 12},
        {"  12", 12},
        {"+5", 5},
        {"-5", -5},
        {"007", 7},
        {"$ff", 255},
        {"xFF", 255},
        {"X1f", 31},
        {"0x1F", 31},
        {"-0x1F", -31},
        {"-$10", -16},
        {"0X7fffffff", 2147483647},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", -99},
        {"-2147483649", -99},
        {"99999999999999999999", -99},
        {"0x80000000", -99},
        {"12 ", -99},
        {"1 2", -99},
        {"\t12", -99},
        {"", -99},
        {" ", -99},
        {"+", -99},
        {"-", -99},
        {"$", -99},
        {"0x", -99},
        {"1.5", -99},
        {"1e3", -99},
        {"12a", -99},
        {"$fg", -99},
        {"--1", -99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.text), -99), c.expected);
        int v = 12345;
        // TryStrToInt must succeed exactly where StrToIntDef does not return the -99 default, so
        // no case may validly parse to -99.
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), v), c.expected != -99);
    }
    // Only ASCII digits count.
    EXPECT_EQ(StrToIntDef(QString::fromUtf16(u"\u0661\u0662"), -1), -1);
}

TEST(Text, TryStrToFloatUsesTheDecimalSeparatorStrictly)
{
    struct Case {
        char16_t separator;
        const char *text;
        bool ok;
        double expected;
    };
    // Spaces on both sides and an exponent are accepted. A group separator, the other decimal
    // mark, inf, nan and an overflowing 1e999 are rejected.
    const Case cases[] = {
        {u'.', "1234.56", true, 1234.56},
        {u'.', "-0.5", true, -0.5},
        {u'.', "+3", true, 3},
        {u'.', " 7.25 ", true, 7.25},
        {u'.', ".5", true, 0.5},
        {u'.', "5.", true, 5},
        {u'.', "1e3", true, 1000},
        {u'.', "2.5E-2", true, 0.025},
        {u'.', "1,234.56", false, 0},
        {u'.', "1234,56", false, 0},
        {u'.', "1.2.3", false, 0},
        {u'.', ".", false, 0},
        {u'.', "", false, 0},
        {u'.', "1e", false, 0},
        {u'.', "abc", false, 0},
        {u'.', "12abc", false, 0},
        {u'.', "\t1", false, 0},
        {u'.', "inf", false, 0},
        {u'.', "nan", false, 0},
        {u'.', "1e999", false, 0},
        {u',', "1234,56", true, 1234.56},
        {u',', "1234.56", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " with " << char(c.separator));
        TScopedSetting<QChar> sep(FormatSettings().DecimalSeparator, QChar(c.separator));
        // -42 is a value that no case parses to, so it shows whether a failed call wrote to v.
        double v = -42;
        EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.text), v), c.ok);
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.expected);
        else
            EXPECT_EQ(v, -42) << "a failed conversion leaves the value alone";
        // StrToFloatDef returns the default -1 wherever TryStrToFloat fails.
        EXPECT_DOUBLE_EQ(StrToFloatDef(QString::fromLatin1(c.text), -1), c.ok ? c.expected : -1);
    }
}
