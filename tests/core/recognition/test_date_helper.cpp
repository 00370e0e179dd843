/*
 * Checks how TDateHelper turns date texts into TDate values: ConvertDate reads a text under an
 * order such as "m/d/y", writes the day at 13:00 or 0 on failure, and may move the confirmed order
 * to the layout the text proves. The fixture pins the clock in 2026 and restarts the unit under
 * English settings, so each test starts from the same preferred order, confirmed order,
 * separators, month names and years. Further tests cover month-name lookup and translation, the
 * dot switch, other locales, and a cross-check that the short numeric path and
 * ConvertDateGenerally agree on every text.
 */
#include "core/recognition/DateHelper.h"

#include "platform/FormatSettings.h"
#include "tests/support/PinnedWorld.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Marker set as the confirmed order before a conversion; it is no real order, so if it is still
// there afterwards the conversion confirmed nothing.
const QString kKeep = QStringLiteral("unchanged");

// Expected value of a successful conversion: the encoded day plus 13/24, that is 13:00 on that
// day.
TDate at13(int y, int m, int d)
{
    return rtl::EncodeDate(y, m, d) + 13.0 / 24.0;
}

// English settings, month-first order, and a clock pinned in 2026, so that the
// two-digit-year window and the year of dates without one do not move.
class DateHelperTest : public ::testing::Test
{
protected:
    // The clock is pinned before the restart so that Initialize takes 2026 as the current year and
    // as DefaultYear.
    void SetUp() override
    {
        pinRecognitionClock();
        restartWith(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Passes an empty callable so the pinned clock does not stay in place after this test.
    void TearDown() override { rtl::SetClock({}); }

    // Month names and separators are copied when the unit starts, so new settings only take effect
    // after Finalize and then Initialize, in that order.
    static void restartWith(const QLocale &locale)
    {
        rtl::LoadFormatSettings(locale);
        DateHelperUnit::Finalize();
        DateHelperUnit::Initialize();
    }
};

struct DateCase {
    const char16_t *text;
    const char *order;
    // A case with year 0 must fail, leave 0 in the date and leave the confirmed order untouched.
    int year, month, day; // year 0: no date
    // kKeep here demands that the confirmed order stays unchanged, while a real order demands that
    // exact order afterwards.
    QString confirmedAfter = QString(); // empty: not checked
};

// Traces under the 2026 window: "12/31/55" gives 1955, "12/31/70" gives 1970, "12/31/49" gives
// 2049, "3/4/5" gives 2005, while 56 through 69 are rejected. "31/12/2018" under "m/d/y" cannot
// have 31 as a month, so it reads day first and confirms "d/m/y". "2/29/2019" falls back to the
// 28th, while 2020 keeps the 29th.
const DateCase kDateCases[] = {
    {u"12/31/2018", "m/d/y", 2018, 12, 31, QStringLiteral("m/d/y")},
    {u"31/12/2018", "m/d/y", 2018, 12, 31, QStringLiteral("d/m/y")},
    // Ambiguous days leave the confirmed order alone.
    {u"01/02/2018", "m/d/y", 2018, 1, 2, kKeep},
    {u"01/02/2018", "d/m/y", 2018, 2, 1, kKeep},
    {u"01/02/2018", "y/m/d", 2018, 1, 2, kKeep},
    // Year first, with times, dots, or no separator at all.
    {u"2018-12-31", "m/d/y", 2018, 12, 31, QStringLiteral("y/m/d")},
    {u"2018-12-31", "d/m/y", 2018, 12, 31, QStringLiteral("y/m/d")},
    {u"2018-12-31T10:30:00", "y/m/d", 2018, 12, 31, QStringLiteral("y/m/d")},
    {u"2018-12-31 23:59", "d/m/y", 2018, 12, 31},
    {u"2018.12.31", "m/d/y", 2018, 12, 31},
    {u"2018.12.31", "y/m/d", 2018, 12, 31},
    {u"20181231", "m/d/y", 2018, 12, 31},
    {u"20181231", "d/m/y", 2018, 12, 31},
    {u"20181231", "y/m/d", 2018, 12, 31},
    {u"31122018", "m/d/y", 0, 0, 0},
    {u"31122018", "d/m/y", 0, 0, 0},
    {u"31122018", "y/m/d", 0, 0, 0},
    // Cut by position: never confirms.
    {u"12312018", "m/d/y", 2018, 12, 31, kKeep},
    {u"123118", "m/d/y", 2018, 12, 31, kKeep},
    // Month names, ordinals, weekdays and other languages.
    {u"Dec 31, 2018", "m/d/y", 2018, 12, 31, QStringLiteral("m/d/y")},
    {u"December 31, 2018", "m/d/y", 2018, 12, 31},
    {u"31 Dec 2018", "m/d/y", 2018, 12, 31, QStringLiteral("d/m/y")},
    {u"31-Dec-2018", "m/d/y", 2018, 12, 31},
    {u"31DEC2018", "m/d/y", 2018, 12, 31},
    {u"Mon Dec 31 2018", "m/d/y", 2018, 12, 31},
    {u"Wed 12/31/2018", "m/d/y", 2018, 12, 31},
    {u"31 de diciembre de 2018", "m/d/y", 2018, 12, 31},
    {u"31 d\u00E9cembre 2018", "m/d/y", 2018, 12, 31},
    {u"3rd May 2018", "m/d/y", 2018, 5, 3},
    {u"22nd Jan 2018", "m/d/y", 2018, 1, 22},
    {u"2nd Dec 2018", "m/d/y", 2018, 12, 2, kKeep},
    {u"Oct 1st 2018", "m/d/y", 2018, 10, 1, kKeep},
    {u"Aug 21st 2018", "d/m/y", 2018, 8, 21, QStringLiteral("m/d/y")},
    {u"4. M\u00E4rz 2018", "m/d/y", 2018, 3, 4},
    // "JUIN" reads as June, which has 30 days.
    {u"31 JUIN 2018", "m/d/y", 0, 0, 0},
    {u"31 12 2018", "m/d/y", 0, 0, 0},
    {u"12 31 2018", "m/d/y", 2018, 12, 31},
    // Apostrophe years.
    {u"12/31'2018", "m/d/y", 2018, 12, 31},
    {u"12/31'18", "m/d/y", 2018, 12, 31},
    {u"1/5'18", "m/d/y", 2018, 1, 5},
    // No year: DefaultYear.
    {u"12/31", "m/d/y", 2026, 12, 31},
    {u"DEC 31", "m/d/y", 2026, 12, 31},
    {u"DEC31", "m/d/y", 2026, 12, 31},
    {u"Dec05", "m/d/y", 2026, 12, 5},
    {u"MAR05/MAR06", "m/d/y", 2026, 3, 5},
    // Times and zones are dropped.
    {u"12/31/2018 10:30:00 AM", "m/d/y", 2018, 12, 31},
    {u"12/31/2018 1:30 PM", "m/d/y", 2018, 12, 31},
    {u"12/31/2018 (UTC-05:00)", "m/d/y", 2018, 12, 31},
    // The two-digit-year window around 2026.
    {u"12/31/55", "m/d/y", 1955, 12, 31, kKeep},
    {u"12/31/56", "m/d/y", 0, 0, 0},
    {u"12/31/69", "m/d/y", 0, 0, 0},
    {u"12/31/70", "m/d/y", 1970, 12, 31},
    {u"12/31/49", "m/d/y", 2049, 12, 31},
    {u"3/4/5", "m/d/y", 2005, 3, 4},
    {u"12/31/XX", "m/d/y", 2000, 12, 31},
    {u"12/31/1901", "m/d/y", 0, 0, 0},
    {u"12/31/1902", "m/d/y", 1902, 12, 31},
    // Dots.
    {u"31.12.2018", "m/d/y", 2018, 12, 31, QStringLiteral("d/m/y")},
    {u"18.12.31", "m/d/y", 2031, 12, 18},
    {u"12.31.2018", "m/d/y", 2018, 12, 31},
    // Not dates.
    {u"BALANCE 12/31/2018", "m/d/y", 0, 0, 0},
    {u"Closing balance 12/31/2018", "m/d/y", 0, 0, 0},
    {u"$12/31/2018", "m/d/y", 0, 0, 0},
    {u"+12/31/2018", "m/d/y", 0, 0, 0},
    {u"00/00/0000", "m/d/y", 0, 0, 0},
    {u"Monday, December 31, 2018", "m/d/y", 0, 0, 0},
    {u"Tue, 31 Dec 2018", "m/d/y", 0, 0, 0},
    {u"August 1st, 2018", "m/d/y", 0, 0, 0},
    {u"13/13/2018", "m/d/y", 0, 0, 0},
    {u"", "m/d/y", 0, 0, 0},
    // An order the list does not hold reads as month first.
    {u"01/02/2018", "x", 2018, 1, 2},
    {u"01/02/2018", "D/M/Y", 2018, 2, 1},
    // 29 February of a common year is read as the 28th and still confirms.
    {u"2/29/2019", "m/d/y", 2019, 2, 28, QStringLiteral("m/d/y")},
    {u"29/02/2019", "m/d/y", 2019, 2, 28, QStringLiteral("d/m/y")},
    {u"2019-02-29", "m/d/y", 2019, 2, 28, QStringLiteral("y/m/d")},
    {u"2/29/2020", "m/d/y", 2020, 2, 29, QStringLiteral("m/d/y")},
    {u"2/29/10000", "m/d/y", 0, 0, 0},
};

TEST_F(DateHelperTest, ConvertsDateTexts)
{
    for (const DateCase &c : kDateCases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(QStringLiteral("'%1' as %2").arg(text, QString::fromLatin1(c.order)).toStdString());
        // Reset for every case, so a confirmation left by the previous case cannot pass for one
        // made by this case.
        TDateHelper::SetConfirmedDateFormat(kKeep);
        // Seeded with 42 so the test can tell that a failed conversion really wrote 0.
        TDate date = 42;
        // The last argument 0 means no forced year, so texts without a year take DefaultYear,
        // which is 2026 here.
        const bool ok = TDateHelper::ConvertDate(text, date, QString::fromLatin1(c.order), 0);
        if (c.year == 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(date, 0);
        } else {
            EXPECT_TRUE(ok);
            EXPECT_DOUBLE_EQ(date, at13(c.year, c.month, c.day));
        }
        if (c.year == 0) {
            EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), kKeep);
        } else if (!c.confirmedAfter.isEmpty()) {
            EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), c.confirmedAfter);
        }
    }
}

// For these early years the result is the bare encoded day, with no 13:00 added, even when 29
// February is moved back to the 28th.
TEST_F(DateHelperTest, EarlyYearsHaveNegativeDayNumbersAndNoTime)
{
    TDate date = 0;
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("12/31/120"), date, QStringLiteral("m/d/y"), 0));
    EXPECT_DOUBLE_EQ(date, rtl::EncodeDate(120, 12, 31));
    // The corrected 29 February keeps the same rule.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("2/29/101"), date, QStringLiteral("m/d/y"), 0));
    EXPECT_DOUBLE_EQ(date, rtl::EncodeDate(101, 2, 28));
}

// The last argument decides the year of texts without one: -1 makes them fail with 0 written, a
// positive year is used as it stands, and 0 falls back to the global DefaultYear.
TEST_F(DateHelperTest, YearToUseAndDefaultYear)
{
    TDate date = 0;
    for (const char *text : {"12/31", "DEC 31", "DEC31", "Dec05"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TDateHelper::ConvertDate(QString::fromLatin1(text), date, QStringLiteral("m/d/y"), -1));
        EXPECT_EQ(date, 0);
    }
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("12/31"), date, QStringLiteral("m/d/y"), 2019));
    EXPECT_DOUBLE_EQ(date, at13(2019, 12, 31));
    // Setting the global by hand lasts only for this test, since the next fixture restart sets it
    // to 2026 again.
    DefaultYear = 2021;
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("12/31"), date, QStringLiteral("m/d/y"), 0));
    EXPECT_DOUBLE_EQ(date, at13(2021, 12, 31));
    // A written year wins over both.
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("12/31/2018"), date, QStringLiteral("m/d/y"), 2019));
    EXPECT_DOUBLE_EQ(date, at13(2018, 12, 31));
}

// An empty order, and the overload without an order, both read under the preferred order; here
// "01/02/2018" becomes 1 February.
TEST_F(DateHelperTest, EmptyOrderMeansPreferredOrder)
{
    TDate date = 0;
    TDateHelper::SetPreferredDateFormat(QStringLiteral("d/m/y"));
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("01/02/2018"), date, QString(), 0));
    EXPECT_DOUBLE_EQ(date, at13(2018, 2, 1));
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("01/02/2018"), date, 0));
    EXPECT_DOUBLE_EQ(date, at13(2018, 2, 1));
    // Position-cut eight digits go year first only for an upper-case "Y" order.
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("00991231"), date, QStringLiteral("Y/M/D"), 0));
    EXPECT_DOUBLE_EQ(date, at13(1999, 12, 31));
    EXPECT_FALSE(TDateHelper::ConvertDate(QStringLiteral("00991231"), date, QStringLiteral("y/m/d"), 0));
}

// Each case uses a day of 31, so a successful read confirms "d/m/y" only when its year passes the
// plausibility check. Against 2026, two-digit years 22 to 26 confirm and 21 does not. A four-digit
// 2018 confirms and 1999 does not, while a month-name text confirms up to 2125.
TEST_F(DateHelperTest, ConfirmationNeedsAPlausibleYear)
{
    struct Case {
        const char *text;
        bool confirms;
    } cases[] = {
        {"31/12/2018", true},
        {"31/12/26", true},   // within the last five years
        {"31/12/22", true},
        {"31/12/21", false},  // older two-digit years do not
        {"31/12/1999", false},
        {"31 Dec 2126", false}, // no separator: the year must be before 2126
        {"31 Dec 2125", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TDateHelper::SetConfirmedDateFormat(kKeep);
        TDate date = 0;
        ASSERT_TRUE(TDateHelper::ConvertDate(QString::fromLatin1(c.text), date, QStringLiteral("m/d/y"), 0));
        EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), c.confirms ? QStringLiteral("d/m/y") : kKeep);
    }
}

TEST_F(DateHelperTest, DotsWhenTheyAreNotSeparators)
{
    // The fixture restart turns this switch back on for the next test.
    TDateHelper::ConsiderDotAsSeparator(false);
    TDate date = 42;
    // Day-first and year-first dotted texts fail once dots stop being separators, while the
    // month-first ones below still read.
    EXPECT_FALSE(TDateHelper::ConvertDate(QStringLiteral("31.12.2018"), date, QStringLiteral("m/d/y"), 0));
    EXPECT_EQ(date, 0);
    EXPECT_FALSE(TDateHelper::ConvertDate(QStringLiteral("2018.12.31"), date, QStringLiteral("m/d/y"), 0));
    const struct {
        const char *text;
        int y, m, d;
    } kept[] = {{"12.31.2018", 2018, 12, 31}, {"1.2.2018", 2018, 1, 2}, {"DEC.31.2018", 2018, 12, 31}};
    for (const auto &c : kept) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(TDateHelper::ConvertDate(QString::fromLatin1(c.text), date, QStringLiteral("m/d/y"), 0));
        EXPECT_DOUBLE_EQ(date, at13(c.y, c.m, c.d));
    }
}

TEST_F(DateHelperTest, IsDateReadsDayAndMonthWithDefaultYear)
{
    // The first call also moves the confirmed order to "d/m/y", since the day comes before the
    // month name.
    EXPECT_TRUE(TDateHelper::IsDate(QStringLiteral("21 MAR"), false));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("d/m/y"));
    EXPECT_TRUE(TDateHelper::IsDate(QStringLiteral("21 MAR"), true));
    EXPECT_FALSE(TDateHelper::IsDate(QStringLiteral("Closing balance"), false));
}

// MonthToEnglish swaps a foreign month name for the English one, matching without regard to case.
// Names already in English ("JANUARY") and the short "sept" stay as written, and only the first
// match is replaced. In "straße dezembro" the upper-cased "STRASSE" is one character longer than
// the original, yet "dezembro" is still replaced at its own place.
TEST_F(DateHelperTest, MonthToEnglish)
{
    const struct {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"31 JUIN", u"31 June"},
        {u"Januar", u"January"},
        {u"JANUARY", u"JANUARY"},
        {u"Februar 2018", u"February 2018"},
        {u"31 d\u00E9cembre 2018", u"31 December 2018"},
        {u"1 M\u00C4RZ", u"1 March"},
        {u"diciembre", u"December"},
        {u"Oktober", u"October"},
        {u"sept", u"sept"},
        // Each name is replaced once only.
        {u"mai mai", u"May mai"},
        // A longer upper-cased form ahead of the name keeps positions right.
        {u"stra\u00DFe dezembro", u"stra\u00DFe December"},
        {u"", u""},
        {u"12/31/2018", u"12/31/2018"},
    };
    for (const auto &c : cases) {
        const QString in = QString::fromUtf16(c.in);
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(TDateHelper::MonthToEnglish(in), QString::fromUtf16(c.out));
    }
}

// LocateMonth gives 1 to 12 only when a month name begins the text, after leading blanks, and 0
// otherwise ("31 DEC", "DE", "XYZ", empty); HasMonth must agree with it on every input.
TEST_F(DateHelperTest, LocateMonthAndHasMonth)
{
    const struct {
        const char16_t *in;
        int month;
    } cases[] = {
        {u"DEC", 12}, {u"DECEMBER 31", 12}, {u"diciembre", 12}, {u"Dezember", 12}, {u"JUNE", 6}, {u"MAI", 5},
        {u"DE", 0},   {u"  jan", 1},        {u"sept", 9},       {u"XYZ", 0},       {u"", 0},    {u"31 DEC", 0},
    };
    for (const auto &c : cases) {
        const QString in = QString::fromUtf16(c.in);
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(TDateHelper::LocateMonth(in), c.month);
        EXPECT_EQ(TDateHelper::HasMonth(in), c.month != 0);
    }
}

TEST_F(DateHelperTest, SystemMonthNamesAreCopiedAtStart)
{
    rtl::TFormatSettings &fs = rtl::FormatSettings();
    fs.LongMonthNames[4] = QStringLiteral("maj");
    fs.ShortMonthNames[9] = QStringLiteral("lok");
    // The edited system name is not seen yet, because the unit still holds the names copied at
    // start.
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("maj")), 0);

    DateHelperUnit::Finalize();
    DateHelperUnit::Initialize();
    // After the restart the long name matches regardless of case, and the short name "lok" is
    // found at the start of the longer "lokakuu".
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("MAJ")), 5);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("lokakuu")), 10);
    TDate date = 0;
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("12 maj 2018"), date, QStringLiteral("m/d/y"), 0));
    EXPECT_DOUBLE_EQ(date, at13(2018, 5, 12));

    // An empty system name matches nothing.
    for (int m = 0; m < 12; ++m) {
        fs.ShortMonthNames[m].clear();
        fs.LongMonthNames[m].clear();
    }
    // With every system name cleared, nothing spurious matches, but English names such as "Dec"
    // are still recognised.
    DateHelperUnit::Finalize();
    DateHelperUnit::Initialize();
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("QQQ")), 0);
    EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("Dec")), 12);
}

struct LocaleDate {
    const char16_t *text;
    int y, m, d;
};

// Each text reads, in the current order, as that day at 13:00.
template <size_t N>
void expectDatesRead(const LocaleDate (&cases)[N])
{
    for (const LocaleDate &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        TDate date = 0;
        // The overload without an order reads under the preferred order, which follows the locale
        // loaded by the test.
        EXPECT_TRUE(TDateHelper::ConvertDate(text, date, 0));
        EXPECT_DOUBLE_EQ(date, at13(c.y, c.m, c.d));
    }
}

TEST_F(DateHelperTest, GermanLocale)
{
    restartWith(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("d/m/y"));
    // The system separator of the locale comes first in the separator list.
    EXPECT_EQ(TDateHelper::GetDateSeparators().first(), QStringLiteral("."));
    const LocaleDate cases[] = {
        {u"31.12.2018", 2018, 12, 31},
        {u"01.02.2018", 2018, 2, 1},
        {u"1. M\u00E4rz 2018", 2018, 3, 1},
        {u"3. Dezember 2018", 2018, 12, 3},
        {u"15 Mai 2018", 2018, 5, 15},
        {u"24.12.18", 2018, 12, 24},
        // Abbreviated months as they are written, without the locale data's dot.
        {u"06 Dez 2019", 2019, 12, 6},
        {u"06.Okt.2019", 2019, 10, 6},
        // A name beyond ASCII, met in the text upper-cased with the locale.
        {u"19 M\u00E4r 2019", 2019, 3, 19},
    };
    expectDatesRead(cases);
    // Upper-casing the text with the locale is what lets "Mär" be found, since its name goes
    // beyond ASCII.
    EXPECT_EQ(TDateHelper::LocateMonth(QString::fromUtf16(u"M\u00E4r")), 3);
}

// Plain numeric dates take a shorter way than other texts; whatever the
// settings, both ways must give the same answer, the same date and the same
// confirmed order.
class PlainNumericDates
{
public:
    // 18 groups in three places with 4 by 4 separator pairs give 18 × 18 × 18 × 16 = 93,312 texts,
    // plus 22 near misses.
    PlainNumericDates()
    {
        static const char *const groups[] = {"0",  "00", "000", "1",  "01", "0012", "5",   "12",  "13",
                                             "29", "31", "32",  "18", "21", "26",   "56", "2018", "12345"};
        static const char separators[] = {'/', '\'', '-', '.'};
        for (const char *a : groups)
            for (const char *b : groups)
                for (const char *c : groups)
                    for (const char first : separators)
                        for (const char second : separators)
                            FTexts.append(QString::fromLatin1(a) + QLatin1Char(first) + QString::fromLatin1(b)
                                           + QLatin1Char(second) + QString::fromLatin1(c));
        // Near misses, which take the general way.
        for (const char16_t *text : {u"", u"12/31", u"1/2/3/4", u"/1/2", u"1/2/", u"12//31", u"12-31.2018",
                                     u"31.12-2018", u"1'2'3'4", u"12/31/2018 ", u" 12/31/2018", u"12/31/2018\t",
                                     u"12/31/2018x", u"123118", u"20181231", u"1 2 3", u"12/31/+18", u"12/31/0x12",
                                     u"\uFF11\uFF12/31/2018", u"0/0/0", u"00.00.00", u"012345/1/1"})
            FTexts.append(QString::fromUtf16(text));
    }

    // Every text, taking the orders and the confirmed orders before in turn.
    void expectBothWaysAgree() const
    {
        static const QString orders[] = {QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d"),
                                         QString(), QStringLiteral("Y/M/D")};
        static const QString confirmedBefore[] = {kKeep, QStringLiteral("m/d/y"), QStringLiteral("d/m/y"),
                                                  QStringLiteral("y/m/d")};
        int n = 0;
        for (const QString &text : FTexts) {
            // With cycles of 5 and 4, every 20 consecutive texts cover all 20 pairs of order and
            // prior confirmed order, instead of each text being run under every pair.
            const QString &order = orders[n % 5];
            const QString &before = confirmedBefore[n % 4];
            ++n;
            SCOPED_TRACE(text.toStdString() + " in " + order.toStdString() + " from " + before.toStdString());

            TDateHelper::SetConfirmedDateFormat(before);
            TDate shortWay = 42;
            const bool shortOk = TDateHelper::ConvertDate(text, shortWay, order, 0);
            const QString shortConfirmed = TDateHelper::ConfirmedDateFormat();

            // Both ways start from the same confirmed order, so the confirmed orders they leave
            // behind can be compared.
            TDateHelper::SetConfirmedDateFormat(before);
            TDate generalWay = 42;
            const bool generalOk = TDateHelper::ConvertDateGenerally(text, generalWay, order, 0);

            // An ASSERT failure returns from this helper on the first mismatch, so the trace names
            // the text that failed.
            ASSERT_EQ(shortOk, generalOk);
            // Exact equality is intended: both ways must compute the same double, not merely a
            // close one.
            ASSERT_EQ(shortWay, generalWay);
            ASSERT_EQ(shortConfirmed, TDateHelper::ConfirmedDateFormat());
        }
    }

private:
    QStringList FTexts;
};

TEST_F(DateHelperTest, PlainNumericDatesReadAsByTheGeneralRules)
{
    const PlainNumericDates dates;
    dates.expectBothWaysAgree();

    // The second pass repeats every text with dots switched off, since the separator list changes
    // with the switch.
    TDateHelper::ConsiderDotAsSeparator(false);
    dates.expectBothWaysAgree();
}

TEST_F(DateHelperTest, PlainNumericDatesWithUnusualSystemSettings)
{
    const PlainNumericDates dates;
    // A system date separator that is a digit.
    rtl::FormatSettings().DateSeparator = u'1';
    DateHelperUnit::Finalize();
    DateHelperUnit::Initialize();
    dates.expectBothWaysAgree();

    // System month names made of digits.
    restartWith(QLocale(QLocale::English, QLocale::UnitedStates));
    rtl::FormatSettings().ShortMonthNames[0] = QStringLiteral("000");
    rtl::FormatSettings().LongMonthNames[1] = QStringLiteral("2018");
    DateHelperUnit::Finalize();
    DateHelperUnit::Initialize();
    dates.expectBothWaysAgree();

    // A clock in another year moves the window and the confirmation.
    rtl::SetClock([] { return QDateTime(QDate(2019, 1, 2), QTime(0, 1)); });
    // Re-reads the current year from the new clock, which moves the two-digit window and the
    // confirmation years.
    TDateHelper::InitCurrentYear();
    dates.expectBothWaysAgree();
}

TEST_F(DateHelperTest, FrenchLocale)
{
    restartWith(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("d/m/y"));
    const LocaleDate cases[] = {
        {u"31 d\u00E9cembre 2018", 2018, 12, 31},
        {u"1 f\u00E9vrier 2018", 2018, 2, 1},
        {u"1 f\u00E9vr 2018", 2018, 2, 1},
        {u"01/02/2018", 2018, 2, 1},
        {u"15/03/2018", 2018, 3, 15},
        {u"3 ao\u00FBt 2020", 2020, 8, 3},
    };
    expectDatesRead(cases);
}

} // namespace
