/*
 * Exercises the three text scanners of TDateHelper: FindDate, which takes one date from a text;
 * FindDateRange, which takes a pair of dates; and TwoDatesTogether, which splits two day-month
 * words. Each test walks a table of texts and expected results. Every case runs under a pinned
 * clock with US date recognition, so the month-first reading is fixed. A sentinel value in each
 * output shows whether a failed call zeroes it or leaves it unchanged.
 */
#include "core/recognition/DateHelper.h"

#include "platform/FormatSettings.h"
#include "tests/support/PinnedWorld.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Builds the value the date tests expect for a found date: the day from rtl::EncodeDate plus
// 13/24, which is 13:00 on that day. For example, at13(2018, 12, 31) is EncodeDate(2018, 12, 31) +
// 0.5416….
TDate at13(int y, int m, int d)
{
    return rtl::EncodeDate(y, m, d) + 13.0 / 24.0;
}

class DatesInTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is pinned first so that each run reads dates the same way. Recognition is then
        // restarted in US settings, and the assertion stops the test early if the preferred order
        // is not month first.
        pinRecognitionClock();
        restartDateRecognitionInUS();
        ASSERT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("m/d/y"));
    }
    // Resets the clock with an empty value so the pinned clock does not carry over into later
    // tests.
    void TearDown() override { rtl::SetClock({}); }
};

TEST_F(DatesInTextTest, FindDate)
{
    const struct {
        const char *text;
        int y, m, d; // y 0: none
    } cases[] = {
        {"Statement date 12/31/2018", 2018, 12, 31},
        {"Closing Dec 31, 2018", 2018, 12, 31},
        {"12/31/2018", 2018, 12, 31},
        {" leading blank 12/31/2018", 2018, 12, 31},
        {"Period ending 12/31/2018 balance", 0, 0, 0},
        {"Statement 12/31", 0, 0, 0},
        {"(12/31/2018)", 0, 0, 0},
        {"Decision 12/31/2018", 0, 0, 0},
        {"No date here", 0, 0, 0},
        {"", 0, 0, 0},
        {"   ", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The output starts at 42 so the check below can tell that a failed call writes 0 rather
        // than leaving the value unchanged.
        TDate d = 42;
        const bool ok = TDateHelper::FindDate(QString::fromLatin1(c.text), d);
        EXPECT_EQ(ok, c.y != 0);
        // A found date must carry the 13:00 fraction; a miss must leave exactly 0.
        EXPECT_DOUBLE_EQ(d, c.y ? at13(c.y, c.m, c.d) : 0);
    }
}

TEST_F(DatesInTextTest, FindDateRange)
{
    const struct {
        const char *text;
        int y1, m1, d1, y2, m2, d2; // y1 0: no range
    } cases[] = {
        {"Statement from 12/01/2018 to 12/31/2018", 2018, 12, 1, 2018, 12, 31},
        {"From Dec 1, 2018 To Dec 31, 2018", 2018, 12, 1, 2018, 12, 31},
        {"12/01/2018 through 12/31/2018", 2018, 12, 1, 2018, 12, 31},
        {"12/01/2018 thru 12/31/2018", 2018, 12, 1, 2018, 12, 31},
        {"12/01/2018-12/31/2018", 2018, 12, 1, 2018, 12, 31},
        // The first date has no year; it takes the second.
        {"Dec 1 - Dec 31, 2018", 2018, 12, 31, 2018, 12, 31},
        // Each read by itself: the first month first, the second only fits day first.
        {"du 01/12/2018 au 31/12/2018", 2018, 1, 12, 2018, 12, 31},
        {"12/31/2018", 0, 0, 0, 0, 0, 0},
        {"Statement for October 2018", 0, 0, 0, 0, 0, 0},
        {"2018-12-01 - 2018-12-31", 0, 0, 0, 0, 0, 0},
        {"TO", 0, 0, 0, 0, 0, 0},
        {"from", 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Both outputs start at 42, so a failed range must reset each of them to 0, not only
        // report false.
        TDate d1 = 42, d2 = 42;
        const bool ok = TDateHelper::FindDateRange(QString::fromLatin1(c.text), d1, d2);
        EXPECT_EQ(ok, c.y1 != 0);
        EXPECT_DOUBLE_EQ(d1, c.y1 ? at13(c.y1, c.m1, c.d1) : 0);
        EXPECT_DOUBLE_EQ(d2, c.y1 ? at13(c.y2, c.m2, c.d2) : 0);
    }
}

TEST_F(DatesInTextTest, TwoDatesTogether)
{
    const struct {
        const char *text;
        bool ok;
        const char *first;
        const char *second;
    } cases[] = {
        {"21 MAR 22 MAR", true, "21 MAR", "22 MAR"},
        {"21 MAR  22 MAR", true, "21 MAR", "22 MAR"},
        {"  21 Mar 22 Apr ", true, "21 Mar", "22 Apr"},
        {"21 MAR 2018", false, "", ""},
        {"MAR 21 MAR 22", false, "", ""},
        {"21 XYZ 22 MAR", false, "", ""},
        {"21 MAR 22 MAR 23", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Unlike the TDate scanners, a failed TwoDatesTogether must leave both strings unchanged.
        // The "keep" values check this.
        QString d1 = QStringLiteral("keep1"), d2 = QStringLiteral("keep2");
        EXPECT_EQ(TDateHelper::TwoDatesTogether(QString::fromLatin1(c.text), d1, d2), c.ok);
        EXPECT_EQ(d1, c.ok ? QString::fromLatin1(c.first) : QStringLiteral("keep1"));
        EXPECT_EQ(d2, c.ok ? QString::fromLatin1(c.second) : QStringLiteral("keep2"));
    }
}

} // namespace
