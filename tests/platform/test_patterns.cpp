/*
 * Tests the number and date pattern formatters. FormatFloat and FormatDateTime format in a single
 * call, while TNumberFormat and TDateTimeFormat hold a pattern read once and append results with
 * AppendTo. All of them read separators and month and day names from FormatSettings at each call.
 * The fixture reloads the C locale before every test, and TScopedSetting restores each setting a
 * test changes when its scope ends. A fast path for values with few decimals is checked against
 * the general rounding on the 18-digit decimal form.
 */
#include "platform/FormatSettings.h"
#include "platform/Patterns.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace rtl;

namespace {

// The zeros after the point set the number of decimals. The section after ';' is used for negative
// values and carries its own minus, and a leading ',' asks for thousands groups.
const QString Amount2 = QStringLiteral("0.00;-0.00");
const QString Amount6 = QStringLiteral("0.000000;-0.000000");
const QString Amount13 = QStringLiteral("0.0000000000000;-0.0000000000000");
const QString Grouped = QStringLiteral(",0.00;-,0.00");

class Patterns : public testing::Test
{
protected:
    // The C locale gives '.' as decimal separator, ',' for thousands, '/' for dates and English
    // names, which the expected strings below assume.
    void SetUp() override { LoadFormatSettings(QLocale::c()); }
};

} // namespace

TEST_F(Patterns, RoundsHalfAwayFromZeroOnTheDecimalForm)
{
    struct Case {
        const QString &pattern;
        double value;
        const char *expected;
    };
    // 0.125 is exact in binary, so it is a true half and rounds away from zero to 0.13, and -0.125
    // to -0.13. 9.999 carries into a new digit as 10.00. In the last case the negative section has
    // no minus, so -3.5 prints as "3.50 DR".
    const Case cases[] = {
        {Amount2, 1234.5, "1234.50"},
        {Amount2, -12.5, "-12.50"},
        {Amount2, 0, "0.00"},
        {Amount2, 0.125, "0.13"},
        {Amount2, -0.125, "-0.13"},
        {Amount2, -3, "-3.00"},
        {Amount2, 0.005, "0.01"},
        {Amount2, 9.999, "10.00"},
        {Amount2, -999.996, "-1000.00"},
        // The decimal forms with 18 digits are 1.00499999999999989 and
        // 2.67499999999999982: below the half, so they round down.
        {Amount2, 1.005, "1.00"},
        {Amount2, 2.675, "2.67"},
        {Amount2, 0.07, "0.07"},
        {Amount2, 1e20, "100000000000000000000.00"},
        {Amount2, 1.5e-300, "0.00"},
        {Amount6, 2.5, "2.500000"},
        {Amount6, 0.1234565, "0.123456"}, // 0.123456499999999997
        {Amount6, -1.0000005, "-1.000001"}, // 1.00000050000000007
        {Amount13, 0.1, "0.1000000000000"},
        {Amount13, 1.0 / 3, "0.3333333333333"},
        {Amount13, 2.0 / 3, "0.6666666666667"},
        {QStringLiteral("0.0000"), -1.5, "-1.5000"},
        {QStringLiteral("0.0000"), 0.00005, "0.0001"},
        {Grouped, 1234567.891, "1,234,567.89"},
        {Grouped, -1234.5, "-1,234.50"},
        {Grouped, 999.999, "1,000.00"},
        {Grouped, 12, "12.00"},
        {Grouped, 123456, "123,456.00"},
        {QStringLiteral(",0.000000;-,0.000000"), 1234.5, "1,234.500000"},
        {QStringLiteral(",0.000000;-,0.000000"), -1234567.5, "-1,234,567.500000"},
        {QStringLiteral("#,##0.00"), 1234.5, "1,234.50"},
        // A point without decimal places rounds to a whole number.
        {QStringLiteral("0.;-0."), -2.5, "-3"},
        {QStringLiteral("\"$\"0.00"), 3.5, "$3.50"},
        {QStringLiteral("0.00\" CR\";0.00\" DR\""), -3.5, "3.50 DR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern.toStdString() << " " << c.value);
        EXPECT_EQ(FormatFloat(c.pattern, c.value), QString::fromLatin1(c.expected));
    }
}

// Values of few decimals are read as a whole number of units of the last
// place; that must print exactly what rounding the 18-digit form prints, also
// next to halves, at the magnitude where the shortcut stops, and beyond it.
TEST_F(Patterns, FewDecimalsPrintAsTheGeneralRules)
{
    // The list includes a point with no decimals and the '#' style of grouping, so whole-number
    // and grouped output also go through both paths.
    const QString patterns[] = {Amount2, Amount6, Amount13, Grouped, QStringLiteral("0.;-0."),
                                QStringLiteral("0.0000"), QStringLiteral("#,##0.00")};
    // These values cover signed zero, exact and near halves, huge and tiny magnitudes, and
    // repeating fractions.
    std::vector<double> values = {0, -0.0, 0.125, 1.005, 2.675, 0.07, 9.995, 1e20, 1.5e-300, 0.1, 1.0 / 3};
    // Hundredths from -1000.00 to 1000.00 in steps of 0.07 give 28572 values.
    for (int k = -100000; k <= 100000; k += 7)
        values.push_back(k / 100.0);
    // Each value lies halfway between two thousandths, as nearly as a double can hold it.
    for (int k = 0; k < 2000; ++k)
        values.push_back(k / 1000.0 + 0.0005);
    // Each power of ten from 1e-8 to 1e16 is tried with several mantissas and with the doubles
    // just below and just above it, where the count of digits changes.
    for (int e = -8; e <= 16; ++e) {
        const double p = std::pow(10.0, e);
        for (double m : {1.0, 1.25, 4.999999, 9.995, 9.9999999999999, 123.456789})
            values.push_back(m * p);
        values.push_back(std::nextafter(p, 0.0));
        values.push_back(std::nextafter(p, 1e300));
    }
    // A xorshift with shifts 13, 7 and 17 from a fixed seed repeats the same stream on every run.
    // Each value is an integer in -1e9..1e9 divided by 10 to a power of 0..8, taken from the top
    // four bits modulo 9.
    quint64 state = 88172645463325252ull; // a fixed xorshift stream
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        values.push_back(double(qint64(state % 2000000001) - 1000000000) / std::pow(10.0, int(state >> 60) % 9));
    }
    for (const QString &pattern : patterns) {
        const TNumberFormat format(pattern);
        for (double v : values) {
            QString fast, general;
            // ASSERT_EQ ends the test at the first mismatch instead of reporting thousands of
            // failures.
            format.AppendTo(fast, v);
            format.AppendToGenerally(general, v);
            ASSERT_EQ(fast, general) << pattern.toStdString() << " " << v;
        }
    }
}

TEST_F(Patterns, ZeroNeverPrintsWithAMinus)
{
    // Each value rounds to zero at two decimals, and the minus is dropped when the rounded result
    // is zero.
    const double values[] = {0.0, -0.0, -0.004, -0.0049999, -1e-12};
    for (double v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(FormatFloat(Amount2, v), QStringLiteral("0.00"));
        EXPECT_EQ(FormatFloat(Grouped, v), QStringLiteral("0.00"));
        EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), v), QStringLiteral("0.00"));
    }
    // -0.005 rounds away from zero to -0.01, so its minus stays. -0.0000004 rounds to zero at six
    // decimals and loses its minus.
    EXPECT_EQ(FormatFloat(Amount2, -0.005), QStringLiteral("-0.01"));
    EXPECT_EQ(FormatFloat(Amount6, -0.0000004), QStringLiteral("0.000000"));
}

TEST_F(Patterns, NumberSeparatorsComeFromTheSettings)
{
    TFormatSettings &fs = FormatSettings();
    // Both scoped settings restore the C separators when the test ends.
    TScopedSetting<QChar> decimal(fs.DecimalSeparator, u',');
    TScopedSetting<QChar> thousands(fs.ThousandSeparator, u'.');
    EXPECT_EQ(FormatFloat(Amount2, -1234.5), QStringLiteral("-1234,50"));
    EXPECT_EQ(FormatFloat(Grouped, 1234567.891), QStringLiteral("1.234.567,89"));
    fs.ThousandSeparator = QChar(0x00a0);
    EXPECT_EQ(FormatFloat(Grouped, 1234.5), QString::fromUtf16(u"1\u00a0234,50"));
}

TEST_F(Patterns, NotANumber)
{
    // NaN and negative infinity print as fixed words instead of digits.
    EXPECT_EQ(FormatFloat(Amount2, std::nan("")), QStringLiteral("NAN"));
    EXPECT_EQ(FormatFloat(Amount2, -INFINITY), QStringLiteral("-INF"));
}

TEST_F(Patterns, DatePatterns)
{
    const TDate dec31 = EncodeDate(2018, 12, 31);
    const TDate jan5 = EncodeDate(2024, 1, 5);
    const TDate mar15 = EncodeDateTime(2024, 3, 15, 13, 5, 9, 7);
    struct Case {
        const char16_t *pattern;
        TDate date;
        char16_t dateSeparator;
        const char *expected;
    };
    // Single quotes also quote text, as in "'DD' DD", so the unpaired quote in "MM/DD'YYYY" drops
    // everything after it and leaves "12/31". Lower-case m pads nothing, YY keeps two digits of
    // the year, YYYY pads year 99 to 0099, z prints 7 milliseconds unpadded while ZZZ prints 007,
    // and each letter quoted on its own in the "HH:NN" case prints literally.
    const Case cases[] = {
        // Quoted separators print as written whatever the date separator is.
        {u"MM\"/\"DD\"'\"YYYY", dec31, u'-', "12/31'2018"},
        {u"DD\"/\"MM\"/\"YY", dec31, u'.', "31/12/18"},
        {u"YYYY\"-\"MM\"-\"DD", dec31, u'/', "2018-12-31"},
        {u"MM\"/\"DD\"/\"YYYY", jan5, u'.', "01/05/2024"},
        // The view format ends with an unpaired quote, which prints nothing.
        {u"YYYY\"-\"MMM\"-\"DD\"", jan5, u'/', "2024-Jan-05"},
        {u"YYYY\"-\"MMM\"-\"DD", dec31, u'/', "2018-Dec-31"},
        {u"DD\"/\"MMM\"/\"YYYY", jan5, u'.', "05/Jan/2024"},
        // An unquoted "/" is the process-wide separator.
        {u"MM/DD'YYYY", dec31, u'/', "12/31"},
        {u"MM/DD/YY", dec31, u'.', "12.31.18"},
        {u"DD/MMM/YYYY", jan5, u'-', "05-Jan-2024"},
        {u"m/dd/yyyy", jan5, u'/', "1/05/2024"},
        {u"m/dd/yyyy", jan5, u'.', "1.05.2024"},
        {u"dd/mm/yyyy", dec31, u'/', "31/12/2018"},
        {u"DD.MM.YYYY", jan5, u'/', "05.01.2024"},
        {u"yyyyMMDD", mar15, u'/', "20240315"},
        {u"yyyyMMDDHHNNSS\".000\"", mar15, u'/', "20240315130509.000"},
        {u"yyyyMMDDHHNNSS\".000\"", EncodeDate(2024, 3, 15), u'/', "20240315000000.000"},
        {u"YYYYMMDDHHNNSSZZZ", mar15, u'/', "20240315130509007"},
        {u"DD MMMM YYYY, dddd", dec31, u'/', "31 December 2018, Monday"},
        {u"ddd d/m/yy", mar15, u'/', "Fri 15/3/24"},
        // After an hour, "mm" means minutes.
        {u"hh:mm", mar15, u'/', "13:05"},
        {u"h:n:s.z", mar15, u'/', "13:5:9.7"},
        {u"'DD' DD", jan5, u'/', "DD 05"},
        // Day 0 is 30 December 1899.
        {u"MM\"/\"DD\"/\"YYYY", 0, u'/', "12/30/1899"},
        {u"DD\"/\"MM\"/\"YYYY\" \"\"H\"\"H\"\":\"\"N\"\"N\"", dec31, u'/', "31/12/2018 HH:NN"},
        {u"YYYY", EncodeDate(99, 1, 1), u'/', "0099"},
        {u"YY", EncodeDate(2005, 6, 1), u'/', "05"},
        // Before day 0 the fraction still counts forward from midnight.
        {u"DD\"/\"MM\"/\"YYYY HH:NN", -1.25, u'/', "29/12/1899 06:00"},
        {u"", dec31, u'/', ""},
    };
    for (const Case &c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        SCOPED_TRACE(pattern.toStdString());
        // Each case sets its own date separator, which is restored before the next case.
        TScopedSetting<QChar> sep(FormatSettings().DateSeparator, QChar(c.dateSeparator));
        EXPECT_EQ(FormatDateTime(pattern, c.date), QString::fromLatin1(c.expected));
    }
}

TEST_F(Patterns, MonthNamesComeFromTheSettings)
{
    // The German settings last for this test only, since SetUp reloads the C locale.
    LoadFormatSettings(QLocale(QStringLiteral("de_DE")));
    const QString expected = QStringLiteral("31-") + FormatSettings().ShortMonthNames[11] + QStringLiteral("-2018");
    EXPECT_EQ(FormatDateTime(QStringLiteral("DD\"-\"MMM\"-\"YYYY"), EncodeDate(2018, 12, 31)), expected);
    EXPECT_EQ(FormatDateTime(QStringLiteral("MMMM"), EncodeDate(2018, 12, 31)), QStringLiteral("Dezember"));
}

TEST_F(Patterns, DatesOutsideTheCalendarDoNotCrash)
{
    const QString s = FormatDateTime(QStringLiteral("DD/MMM/YYYY dddd"), std::nan(""));
    // Only a non-null result is required; the text of the result is not checked.
    EXPECT_FALSE(s.isNull());
}

// A pattern read once must still follow the settings of each call.
TEST_F(Patterns, PatternsReadOnceFollowTheSettingsOfEachCall)
{
    TFormatSettings &fs = FormatSettings();
    // The pattern is read once here, yet the separators are looked up at each AppendTo.
    const TNumberFormat grouped(Grouped);
    QString out;
    grouped.AppendTo(out, -1234.5);
    EXPECT_EQ(out, QStringLiteral("-1,234.50"));
    {
        TScopedSetting<QChar> decimal(fs.DecimalSeparator, u',');
        TScopedSetting<QChar> thousands(fs.ThousandSeparator, u'.');
        out.clear();
        grouped.AppendTo(out, 1234567.891);
        EXPECT_EQ(out, QStringLiteral("1.234.567,89"));
    }

    const TDateTimeFormat date(QStringLiteral("DD/MMM/YYYY"));
    const TDate jan5 = EncodeDate(2024, 1, 5);
    TScopedSetting<QChar> sep(fs.DateSeparator, u'-');
    out.clear();
    date.AppendTo(out, jan5);
    EXPECT_EQ(out, QStringLiteral("05-Jan-2024"));
    // A month name changed after the pattern was read must still appear in the output.
    TScopedSetting<QString> month(fs.ShortMonthNames[0], QStringLiteral("Jnr"));
    fs.DateSeparator = u'.';
    // AppendTo appends, so the "x" already in the string stays in front.
    out = QStringLiteral("x");
    date.AppendTo(out, jan5);
    EXPECT_EQ(out, QStringLiteral("x05.Jnr.2024"));
}

// Patterns that take turns give each its own result, and the settings of the
// moment even when a pattern repeats.
TEST_F(Patterns, DatePatternsTakingTurns)
{
    const TDate mar15 = EncodeDateTime(2024, 3, 15, 13, 5, 9, 7);
    const QString dayFirst = QStringLiteral("DD/MM/YYYY");
    const QString withTime = QStringLiteral("yyyyMMDDHHNNSSZZZ");
    // Two rounds check that each pattern gives its own result even when it follows a different
    // pattern.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(FormatDateTime(dayFirst, mar15), QStringLiteral("15/03/2024"));
        EXPECT_EQ(FormatDateTime(withTime, mar15), QStringLiteral("20240315130509007"));
        EXPECT_EQ(FormatDateTime(QStringLiteral("dddd"), mar15), QStringLiteral("Friday"));
    }
    TScopedSetting<QChar> sep(FormatSettings().DateSeparator, u'.');
    // The same pattern called twice after the separator change must use '.' both times.
    EXPECT_EQ(FormatDateTime(dayFirst, mar15), QStringLiteral("15.03.2024"));
    EXPECT_EQ(FormatDateTime(dayFirst, mar15), QStringLiteral("15.03.2024"));
}
