/*
 * Tests how TryConvertAmount and ConvertAmount read amount text found in bank statements under the
 * process decimal separator, and how PrepareAmountFormat builds output patterns. A table fixes the
 * expected value of each text for a given separator, a failed read giving 0. Further tests cover
 * strict mode, the length limit, separators loaded from a locale, and agreement of the fast
 * reading paths with TryConvertAmountGenerally down to the sign of zero. The fixture holds the
 * decimal separator at a point, and single cases change it only through a TScopedSetting of their
 * own.
 */
#include "core/recognition/AmountHelper.h"

#include "platform/FormatSettings.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

namespace {

// One statement amount: the process decimal separator in force while reading it, whether the read
// succeeds, and the expected value, which is 0 for each failing text.
struct AmountCase {
    const char16_t *text;
    char16_t decimalSeparator;
    bool ok;
    double value;
};

// Statement amounts as they stand in the files, including the forms that look
// odd but are how the recognition reads them.
const AmountCase kAmountCases[] = {
    {u"1,234.56", u'.', true, 1234.56},
    {u"1.234,56", u'.', true, 1234.56},
    {u"1 234,56", u'.', true, 1234.56},
    {u"1'234.56", u'.', true, 1234.56},
    {u"1.234.567,89", u'.', true, 1234567.89},
    {u"1,234,567.89", u'.', true, 1234567.89},
    {u"(12.50)", u'.', true, -12.5},
    {u"(-5)", u'.', true, -5},
    {u"12.50-", u'.', true, -12.5},
    {u"12.50 DR", u'.', true, -12.5},
    {u"12.50 D", u'.', true, -12.5},
    {u"12.50D", u'.', true, -12.5},
    {u"12.50 OD", u'.', true, -12.5},
    {u"12.50DB", u'.', true, -12.5},
    {u"12.50 CR", u'.', true, -12.5},
    {u"12.50CR", u'.', true, -12.5},
    {u"CR 12.50", u'.', true, -12.5},
    {u"12.50 C", u'.', true, 12.5},
    {u"12.50KT", u'.', true, 12.5},
    {u"100DR", u'.', true, 100},
    {u"12.50 CAD", u'.', true, -12.5},
    {u"12.50 SEK", u'.', false, 0},
    {u"-12.50 CR", u'.', false, 0},
    {u"--12", u'.', true, 12},
    {u"+12", u'.', true, 12},
    {u"1,234", u'.', true, 1234},
    {u"1,234", u',', true, 1.234},
    {u"1,000,000", u'.', true, 1000000},
    {u"1,000,000", u',', false, 0},
    {u"1,5", u'.', true, 1.5},
    {u"12,34", u'.', true, 12.34},
    {u"1,2345", u'.', true, 1.2345},
    {u"12,345", u'.', true, 12345},
    {u"1.234", u'.', true, 1.234},
    {u"1.234.56", u'.', false, 0},
    {u"1.234.567", u'.', false, 0},
    {u"$1,234", u'.', true, 1234},
    {u"USD 1,000.00", u'.', true, 1000},
    {u"\u20AC12,50", u'.', true, 12.5},
    {u"\u00E2\u201A\u00AC12,50", u'.', true, 12.5},
    {u"POS 12.00", u'.', true, 12},
    {u"abc 12.50 xyz", u'.', true, 12.5},
    {u"1E5", u'.', false, 0},
    {u"999999999999.99", u'.', true, 999999999999.99},
    {u"1000000000000", u'.', false, 0},
    {u"-5000000000000", u'.', true, -5000000000000.0},
    // Further forms.
    {u"\u009612.50", u'.', true, -12.5},
    {u"12\u009650", u'.', false, 0},
    {u"\u00A012.50", u'.', true, 12.5},
    {u"  12.50\t", u'.', true, 12.5},
    {u"", u'.', false, 0},
    {u".", u'.', false, 0},
    {u"-", u'.', false, 0},
    {u"5.", u'.', true, 5},
    {u".5", u'.', true, 0.5},
    {u"\u00A31,234.56", u'.', true, 1234.56},
    {u"\u00C2\u00A312.00", u'.', true, 12},
    // With a decimal comma the point-decimal forms are rewritten to it.
    {u"1.234,56", u',', true, 1234.56},
    {u"1,234.56", u',', true, 1234.56},
    {u"12.50", u',', true, 12.5},
    {u"12,50 \u20AC", u',', true, 12.5},
    {u"-1 234,56", u',', true, -1234.56},
    // Marks in front, trailing signs after a decimal comma, doubled commas.
    {u"DR 12.50", u'.', true, 12.5},
    {u"CR12", u'.', true, 12},
    {u"12CR50", u'.', false, 0},
    {u"12,50-", u'.', true, -12.5},
    {u"(1.234,56)", u'.', true, -1234.56},
    {u"5 -", u'.', true, -5},
    {u"1,,5", u'.', true, 1.5},
    {u"1,2,3", u'.', true, 123},
    {u"12 345,67", u'.', true, 12345.67},
    {u"1.5.", u'.', false, 0},
};

// Pins the process decimal separator to a point for each test, so cases that set their own start
// from the same value.
class AmountHelperTest : public ::testing::Test
{
protected:
    rtl::TScopedSetting<QChar> FDs{rtl::FormatSettings().DecimalSeparator, QChar(u'.')};
};

TEST_F(AmountHelperTest, RecognisesStatementAmountForms)
{
    for (const AmountCase &c : kAmountCases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(QStringLiteral("'%1' with DS '%2'").arg(text, QChar(c.decimalSeparator)).toStdString());
        rtl::TScopedSetting<QChar> ds(rtl::FormatSettings().DecimalSeparator, QChar(c.decimalSeparator));
        // Seeding 42 shows a failed read writes 0 rather than leaving the value alone;
        // ConvertAmount must give the same number, so 1,234 reads as 1234 with a point decimal but
        // 1.234 with a comma one, and 1,000,000 fails with a comma decimal.
        double value = 42;
        EXPECT_EQ(TryConvertAmount(text, value, false), c.ok);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_DOUBLE_EQ(ConvertAmount(text), c.value);
    }
}

TEST_F(AmountHelperTest, StrictKeepsSurroundingLetters)
{
    double value = 42;
    // Strict mode refuses letters around the number and still sets the value to 0.
    EXPECT_FALSE(TryConvertAmount(QStringLiteral("abc 12.50 xyz"), value, true));
    EXPECT_EQ(value, 0);
    // Currency signs and accounting parentheses are still accepted in strict mode: (1,234.50)
    // gives -1234.5.
    EXPECT_TRUE(TryConvertAmount(QStringLiteral("$12.50"), value, true));
    EXPECT_DOUBLE_EQ(value, 12.5);
    EXPECT_TRUE(TryConvertAmount(QStringLiteral("(1,234.50)"), value, true));
    EXPECT_DOUBLE_EQ(value, -1234.5);
}

TEST_F(AmountHelperTest, LengthLimitCountsTheUntrimmedText)
{
    // 120 characters are read, 121 are refused whatever they hold.
    const QString padded120 = QString(114, u' ') + QStringLiteral("12.50");
    // 114 blanks plus the five characters of 12.50 make 119, so one more blank reaches the 120
    // limit and two exceed it.
    ASSERT_EQ(padded120.size(), 119);
    EXPECT_DOUBLE_EQ(ConvertAmount(padded120 + u' '), 12.5);
    double value = 42;
    EXPECT_FALSE(TryConvertAmount(padded120 + QStringLiteral("  "), value, false));
    EXPECT_EQ(value, 0);
    // 121 digits are refused on length alone, ConvertAmount giving 0.
    EXPECT_EQ(ConvertAmount(QString(121, u'1')), 0);
}

TEST_F(AmountHelperTest, GermanAndFrenchLocales)
{
    for (const char *name : {"de_DE", "fr_FR"}) {
        SCOPED_TRACE(name);
        // Loading a German or French locale sets the decimal separator to a comma, which the
        // assert confirms before the readings depend on it.
        rtl::LoadFormatSettings(QLocale(QString::fromLatin1(name)));
        ASSERT_EQ(rtl::FormatSettings().DecimalSeparator, u',');
        EXPECT_DOUBLE_EQ(ConvertAmount(QStringLiteral("1.234,56")), 1234.56);
        EXPECT_DOUBLE_EQ(ConvertAmount(QStringLiteral("-12,50")), -12.5);
        EXPECT_DOUBLE_EQ(ConvertAmount(QStringLiteral("1 234,56 EUR")), 1234.56);
        // A point-decimal text such as 0.99 is still read as such under a comma locale, while a
        // text with two comma groups is refused.
        EXPECT_DOUBLE_EQ(ConvertAmount(QStringLiteral("0.99")), 0.99);
        EXPECT_EQ(ConvertAmount(QStringLiteral("1,000,000")), 0);
    }
}

TEST_F(AmountHelperTest, PlainNumbersReadAsWithAnyOtherText)
{
    // A trailing blank keeps a text off the plain-number road; both roads must agree,
    // down to the sign of zero.
    const char16_t *const texts[] = {u"0",     u"-0",      u"-0.00",  u"007",         u"12",
                                     u"12.5",  u"-204.83", u"0.1",    u"1.234",       u"12345.6789",
                                     u"999999999999.99",   u"999999999999.991",       u"1000000000000",
                                     u"-5000000000000",    u"12345678901234567890.5", u"5.",
                                     u".5",    u"-.5",     u"1.2.3",  u"--1",         u"-",
                                     u"1-",    u"12a"};
    for (const QChar decimal : {QChar(u'.'), QChar(u',')}) {
        rtl::TScopedSetting<QChar> ds(rtl::FormatSettings().DecimalSeparator, decimal);
        for (const char16_t *t : texts) {
            const QString text = QString::fromUtf16(t);
            SCOPED_TRACE(QStringLiteral("'%1' with DS '%2'").arg(text, decimal).toStdString());
            for (const bool strict : {false, true}) {
                // Both strict settings and both separators are covered; the signbit check is
                // needed because -0.0 and 0.0 compare equal.
                double plain = 42, other = 42;
                EXPECT_EQ(TryConvertAmount(text, plain, strict), TryConvertAmount(text + u' ', other, strict));
                EXPECT_EQ(plain, other);
                EXPECT_EQ(std::signbit(plain), std::signbit(other));
            }
        }
    }
}

// `digits` with a comma before every `size` digits, counted from the right.
QString grouped(const QString &digits, int size)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before position i when the digits from i to the end fill whole groups:
        // grouped("12345", 2) puts commas before indexes 1 and 3, giving 1,23,45.
        if (i > 0 && (digits.size() - i) % size == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

TEST_F(AmountHelperTest, GroupedNumbersReadAsByTheGeneralRules)
{
    QStringList texts;
    const char16_t *const integers[] = {u"0",       u"7",         u"12",         u"123",           u"1234",
                                        u"12345",   u"123456",    u"1234567",    u"12345678",      u"000123",
                                        u"0001234", u"999999999", u"999999999999", u"1000000000000",
                                        u"12345678901234567890"};
    const char16_t *const fractions[] = {u"", u".", u".5", u".05", u".99", u".123", u".4567", u".5.5", u",5"};
    // Every integer is tried plain, grouped by 3, 2 and 4, with a leading, a trailing and doubled
    // commas, and each form with 9 fractions and 4 signs: 15 × 7 × 9 × 4 = 3780 texts, plus the 20
    // picked ones below.
    for (const char16_t *digits : integers) {
        const QString d = QString::fromUtf16(digits);
        const QString forms[] = {d,
                                 grouped(d, 3),
                                 grouped(d, 2),
                                 grouped(d, 4),
                                 u',' + grouped(d, 3),
                                 grouped(d, 3) + u',',
                                 grouped(d, 3).replace(u',', QStringLiteral(",,"))};
        for (const QString &form : forms)
            for (const char16_t *fraction : fractions)
                for (const char16_t *sign : {u"", u"-", u"+", u"--"})
                    texts << QString::fromUtf16(sign) + form + QString::fromUtf16(fraction);
    }
    for (const char16_t *t : {u"1,23.45", u"1234,567.8", u",123.45", u"1,234", u"1,234,5.6", u"-12,345,678.90",
                              u"1,234.56-", u"(1,234.56)", u"1,234.56 ", u" 1,234.56", u"1,234.5E1", u"1,234.56CR",
                              u"1,234.", u"-,123.45", u"1,,234.5", u"1,234,.5", u"999,999,999,999.99",
                              u"999,999,999,999.991", u"-0,000.00", u"0,000.0000"})
        texts << QString::fromUtf16(t);

    for (const QChar decimal : {QChar(u'.'), QChar(u',')}) {
        rtl::TScopedSetting<QChar> ds(rtl::FormatSettings().DecimalSeparator, decimal);
        for (const QString &text : texts) {
            SCOPED_TRACE(QStringLiteral("'%1' with DS '%2'").arg(text, decimal).toStdString());
            for (const bool strict : {false, true}) {
                // The QString and QStringView overloads must both match TryConvertAmountGenerally
                // in result, value and sign of zero; the 42 seeds show the value each path leaves
                // on failure.
                double quick = 42, general = 42, viewed = 42;
                const bool ok = TryConvertAmountGenerally(text, general, strict);
                EXPECT_EQ(TryConvertAmount(text, quick, strict), ok);
                EXPECT_EQ(TryConvertAmount(QStringView(text), viewed, strict), ok);
                EXPECT_EQ(quick, general);
                EXPECT_EQ(std::signbit(quick), std::signbit(general));
                EXPECT_EQ(viewed, general);
                EXPECT_EQ(std::signbit(viewed), std::signbit(general));
            }
        }
    }
}

TEST(AmountFormatTest, PatternHasRequestedDecimalsUpToThirteen)
{
    // The pattern has a positive and a negative part with as many zeros after the point as
    // requested, capped at 13 (20 and 255 both give 13), and zero decimals still keep the point:
    // 0.;-0.
    EXPECT_EQ(PrepareAmountFormat(2), QStringLiteral("0.00;-0.00"));
    EXPECT_EQ(PrepareAmountFormat(6), QStringLiteral("0.000000;-0.000000"));
    const QString thirteen = QStringLiteral("0.") + QString(13, u'0');
    EXPECT_EQ(PrepareAmountFormat(13), thirteen + QStringLiteral(";-") + thirteen);
    EXPECT_EQ(PrepareAmountFormat(20), thirteen + QStringLiteral(";-") + thirteen);
    EXPECT_EQ(PrepareAmountFormat(255), thirteen + QStringLiteral(";-") + thirteen);
    EXPECT_EQ(PrepareAmountFormat(0), QStringLiteral("0.;-0."));
}

} // namespace
