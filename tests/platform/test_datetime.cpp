/*
 * Checks the date and time routines against known calendar days and edge cases. A date is a double
 * whose whole part counts days from 30 December 1899 and whose fraction holds the time of day. The
 * tests encode and decode the same days both ways, check that invalid input is rejected without
 * touching the outputs, and check that values beyond the calendar decode to zeros. The fixture
 * DateTimeClock swaps the clock, tick counter and UTC offset source for callables, and its
 * TearDown resets all three so that later tests read the system sources.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

using namespace rtl;

TEST(DateTime, EncodeAndDecodeKnownDays)
{
    struct Case {
        int y, m, d;
        double serial;
        int dayOfWeek;
    };
    // Serials count from day 0, which is 30 December 1899. For example, 1899-12-31 is 1 and 1
    // January 1900 is 2, so February 1900 starts at 33 and, with 28 days, ends where 1 March is
    // 61. Day-of-week numbers run from 1 for Sunday (1899-12-31) to 7 for Saturday (day 0), so
    // 2024-03-15, a Friday, gives 6.
    const Case cases[] = {
        {1899, 12, 30, 0, 7},        {1899, 12, 31, 1, 1},      {1900, 1, 1, 2, 2},
        {1899, 12, 29, -1, 6},       {1900, 3, 1, 61, 5},       {2000, 2, 29, 36585, 3},
        {2018, 12, 31, 43465, 2},    {2024, 3, 15, 45366, 6},   {9999, 12, 31, 2958465, 6},
        {1, 1, 1, -693593, 2},       {1600, 2, 29, -109512, 3}, {1752, 9, 3, -53808, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        // The value starts far from every expected serial, so a passing comparison proves
        // TryEncodeDate wrote it.
        TDate d = -1e9;
        ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, d));
        EXPECT_EQ(d, c.serial);
        int y, m, dd;
        DecodeDate(c.serial, y, m, dd);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(dd, c.d);
        EXPECT_EQ(DayOfWeek(c.serial), c.dayOfWeek);
        // Adding three quarters of a day changes only the time of day, so the year must stay the
        // same, also for the negative serials.
        EXPECT_EQ(YearOf(c.serial + 0.75), c.y);
    }
}

TEST(DateTime, CalendarCheck)
{
    struct Case {
        int y, m, d;
        bool ok;
    };
    // 1900 is a century year not divisible by 400, so it has no 29 February, while 2000 does.
    // Years outside 1 to 9999, and a month or day of zero, fail.
    const Case cases[] = {
        {2024, 2, 29, true}, {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
        {2024, 4, 31, false}, {2024, 12, 31, true}, {2024, 13, 1, false}, {2024, 0, 1, false},
        {2024, 1, 0, false}, {0, 1, 1, false},      {10000, 1, 1, false}, {1, 1, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        // The value 123 is a sentinel: after a failed call it must still be there.
        TDate d = 123;
        EXPECT_EQ(TryEncodeDate(c.y, c.m, c.d, d), c.ok);
        if (!c.ok) {
            EXPECT_EQ(d, 123) << "a failed encoding leaves the result alone";
            EXPECT_THROW(EncodeDate(c.y, c.m, c.d), std::invalid_argument);
        }
    }
    // Hour 24 and minute 60 are each one past their range.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), std::invalid_argument);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), std::invalid_argument);
}

TEST(DateTime, TimeOfDayAlsoBeforeDayZero)
{
    struct Case {
        double value;
        int y, m, d, h, n, s, z;
    };
    // For a negative value, the whole part truncated toward zero names the day and the size of the
    // fraction gives the time. So -1.25 is day -1, 29 December, at 6:00, and -0.5 is still day 0
    // at noon. The last case is 1e-10 day, about 0.009 ms, before midnight, so rounding to whole
    // milliseconds lands on the next day.
    const Case cases[] = {
        {0.5, 1899, 12, 30, 12, 0, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-0.5, 1899, 12, 30, 12, 0, 0, 0},
        {43465.75, 2018, 12, 31, 18, 0, 0, 0},
        // A time a hair below midnight rounds into the next day.
        {43465.9999999999, 2019, 1, 1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        int y, m, d, h, n, s, z;
        DecodeDate(c.value, y, m, d);
        DecodeTime(c.value, h, n, s, z);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(z, c.z);
    }
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(EncodeDateTime(2024, 3, 15, 13, 0, 0, 0), 45366 + 13.0 / 24);

    int h, n, s, z;
    DecodeTime(EncodeDateTime(2024, 3, 15, 23, 59, 59, 999), h, n, s, z);
    // Packing hours, minutes, seconds and milliseconds into one number lets a single comparison
    // report all four parts at once.
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 23 * 10000000 + 59 * 100000 + 59 * 1000 + 999);
}

TEST(DateTime, ValuesOutsideTheCalendarDecodeSafely)
{
    // 2958466 is one day past 9999-12-31 (2958465), and -693594 is one day before 0001-01-01
    // (-693593).
    const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e300,
                             2958466.0, -693594.0};
    for (double v : values) {
        SCOPED_TRACE(v);
        // The outputs are preset to -1, so the checks below show that a failed decode sets them to
        // zero.
        int y = -1, m = -1, d = -1;
        EXPECT_FALSE(TryDecodeDate(v, y, m, d));
        EXPECT_EQ(y, 0);
        EXPECT_EQ(m, 0);
        EXPECT_EQ(d, 0);
        EXPECT_EQ(DayOfWeek(v), 0);
        EXPECT_FALSE(ToQDateTime(v).isValid());
    }
}

TEST(DateTime, QDateTimeRoundTrip)
{
    const QDateTime dt(QDate(2024, 3, 15), QTime(13, 45, 30, 250));
    const TDate d = FromQDateTime(dt);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, since 250 ms is not an exact binary
    // fraction of a day.
    EXPECT_DOUBLE_EQ(d, EncodeDateTime(2024, 3, 15, 13, 45, 30, 250));
    EXPECT_EQ(ToQDateTime(d), dt);
}

class DateTimeClock : public testing::Test
{
protected:
    // Empty callables put the system sources back, so a pinned clock cannot leak into the next
    // test.
    void TearDown() override
    {
        SetClock({});
        SetTickCounter({});
        SetUtcOffsetProvider({});
    }
};

TEST_F(DateTimeClock, PinnedClockCounterAndZone)
{
    SetClock([] { return QDateTime(QDate(2019, 7, 4), QTime(18, 30)); });
    EXPECT_DOUBLE_EQ(Now(), EncodeDateTime(2019, 7, 4, 18, 30, 0, 0));
    EXPECT_EQ(Today(), EncodeDate(2019, 7, 4));
    EXPECT_EQ(CurrentYear(), 2019);

    // The largest quint32 must pass through unchanged.
    SetTickCounter([] { return quint32(0xFFFFFFFFu); });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFFFu);
    // -210 minutes is three and a half hours west of UTC.
    SetUtcOffsetProvider([] { return -210; });
    EXPECT_EQ(UtcOffsetMinutes(), -210);

    // Back to the system's: read between two reads of Qt's, so a new year or
    // a change of the zone's offset between them cannot fail it.
    SetClock({});
    const int yearBefore = QDate::currentDate().year();
    const int year = CurrentYear();
    const int yearAfter = QDate::currentDate().year();
    EXPECT_TRUE(year == yearBefore || year == yearAfter) << year;
    SetUtcOffsetProvider({});
    // offsetFromUtc gives seconds, so dividing by 60 compares in the minutes that UtcOffsetMinutes
    // returns.
    const int offsetBefore = QDateTime::currentDateTime().offsetFromUtc() / 60;
    const int offset = UtcOffsetMinutes();
    const int offsetAfter = QDateTime::currentDateTime().offsetFromUtc() / 60;
    EXPECT_TRUE(offset == offsetBefore || offset == offsetAfter) << offset;
}

// The system clock is read as UTC plus a zone offset kept per second; it must
// agree with Qt's own local time, also in a zone off UTC by a part of an hour.
TEST_F(DateTimeClock, SystemClockAgreesWithLocalTime)
{
    // The test records whether TZ was set at all, so that an unset variable is restored as unset
    // rather than as an empty one.
    const QByteArray savedZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // The empty name leaves the zone as it is. The other two are POSIX TZ strings, where the sign
    // counts west of UTC, so they are 5:45 east and 3:30 west, neither a whole hour.
    for (const char *zone : {"", "XYZ-05:45", "ABC+03:30"}) {
        SCOPED_TRACE(zone);
        if (*zone)
            qputenv("TZ", zone);
        // A new thread starts without a kept offset, so the zone just set counts.
        std::thread([] {
            // Each Qt reading is converted through FromQDateTime, so Now can be compared in the
            // same units while it lies between them.
            const TDate before = FromQDateTime(QDateTime::currentDateTime());
            const TDate now = Now();
            const TDate after = FromQDateTime(QDateTime::currentDateTime());
            EXPECT_LE(before, now);
            EXPECT_LE(now, after);
            const int offsetBefore = QDateTime::currentDateTime().offsetFromUtc() / 60;
            const int offset = UtcOffsetMinutes();
            const int offsetAfter = QDateTime::currentDateTime().offsetFromUtc() / 60;
            EXPECT_TRUE(offset == offsetBefore || offset == offsetAfter) << offset;
        }).join();
    }
    // The zone is put back as the test found it, so later tests run in the original zone.
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
}
