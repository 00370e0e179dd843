/*
 * Checks the state held by TDateHelper around date orders: the preferred and confirmed orders
 * taken from the system short date format at start, what Finalize clears, lookups by index and by
 * first letter, the rescan flag, normalised format strings and the list of date separators. The
 * fixture loads English settings, then overrides the short date format and the separator, then
 * restarts the unit so that Initialize reads the overrides.
 */
#include "core/recognition/DateHelper.h"

#include "platform/FormatSettings.h"
#include "tests/support/PinnedWorld.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

class DateOrderStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pinRecognitionClock();
        restartWith(QStringLiteral("M/d/yyyy"), u'/');
    }
    void TearDown() override { rtl::SetClock({}); }

    // The overrides must come after LoadFormatSettings, which would replace them, and before
    // Initialize, which reads them.
    static void restartWith(const QString &shortDateFormat, QChar dateSeparator)
    {
        rtl::LoadFormatSettings(QLocale(QLocale::English, QLocale::UnitedStates));
        rtl::FormatSettings().ShortDateFormat = shortDateFormat;
        rtl::FormatSettings().DateSeparator = dateSeparator;
        DateHelperUnit::Finalize();
        DateHelperUnit::Initialize();
    }
};

// Only the first letter of the short date format counts: "d" gives "d/m/y", and anything else,
// including year first, an empty text or "Q", gives "m/d/y". A start also sets both years to 2026,
// turns dots on and leaves no rescan pending.
TEST_F(DateOrderStateTest, StartValuesFollowTheSystemShortDateFormat)
{
    const struct {
        const char *shortDateFormat;
        const char *order;
    } cases[] = {
        {"M/d/yyyy", "m/d/y"}, {"dd/MM/yyyy", "d/m/y"}, {"d.M.yy", "d/m/y"}, {"D-M-Y", "d/m/y"},
        // Year first still prefers month first.
        {"yyyy-MM-dd", "m/d/y"}, {"YYYY.MM.DD", "m/d/y"}, {"", "m/d/y"}, {"Q", "m/d/y"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shortDateFormat);
        restartWith(QString::fromLatin1(c.shortDateFormat), u'/');
        EXPECT_EQ(TDateHelper::PreferredDateFormat(), QString::fromLatin1(c.order));
        EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QString::fromLatin1(c.order));
        EXPECT_EQ(TDateHelper::CurrentYear(), 2026);
        EXPECT_EQ(DefaultYear, 2026);
        EXPECT_TRUE(TDateHelper::IsDotConsideredAsSeparator());
        EXPECT_FALSE(TDateHelper::RescanNeeded());
    }
}

// Finalize leaves empty orders, zero years and dots on, and a new Initialize reads the settings
// and the clock again.
TEST_F(DateOrderStateTest, FinalizeEmptiesTheOrdersAndResetsTheState)
{
    TDateHelper::ConsiderDotAsSeparator(false);
    TDateHelper::SetCurrentYear(1999);
    DefaultYear = 1999;
    DateHelperUnit::Finalize();
    EXPECT_TRUE(TDateHelper::PreferredDateFormat().isEmpty());
    EXPECT_TRUE(TDateHelper::ConfirmedDateFormat().isEmpty());
    EXPECT_TRUE(TDateHelper::IsDotConsideredAsSeparator());
    EXPECT_EQ(TDateHelper::CurrentYear(), 0);
    EXPECT_EQ(DefaultYear, 0);
    DateHelperUnit::Initialize();
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("m/d/y"));
    EXPECT_EQ(TDateHelper::CurrentYear(), 2026);
}

TEST_F(DateOrderStateTest, DateFormatsByIndexAndByLetter)
{
    EXPECT_EQ(TDateHelper::GetDefaultDateFormats(),
              (QStringList{QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d")}));
    // Both calls return the same object, so the list of default orders is built once and reused.
    EXPECT_EQ(&TDateHelper::GetDefaultDateFormats(), &TDateHelper::GetDefaultDateFormats());

    const struct {
        int index;
        const char *order;
    } byIndex[] = {{-5, "m/d/y"}, {0, "m/d/y"}, {1, "d/m/y"}, {2, "y/m/d"}, {3, ""}, {100, ""}};
    for (const auto &c : byIndex) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(TDateHelper::GetDateFormatByIndex(c.index), QString::fromLatin1(c.order));
    }
    const QStringList own = {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(1, &own), QStringLiteral("b"));
    EXPECT_EQ(TDateHelper::GetDateFormatByIndex(2, &own), QString());

    const struct {
        const char *format;
        int index;
    } byLetter[] = {{"dd/MM/yyyy", 1}, {"YYYY-MM-DD", 2}, {"M/D/Y", 0}, {"x", -1}, {" d/m/y", -1}};
    for (const auto &c : byLetter) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(TDateHelper::GetDateFormatIndex(QString::fromLatin1(c.format)), c.index);
    }
    // The empty text stands for the preferred order.
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QString()), 0);
    // Only the first letter counts, so "y" maps to "y/m/d" at index 2.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("y"));
    EXPECT_EQ(TDateHelper::GetDateFormatIndex(QString()), 2);
    EXPECT_EQ(TDateHelper::GetCurrentDateFormat(), QStringLiteral("y/m/d"));
}

TEST_F(DateOrderStateTest, PreferredAndConfirmedOrders)
{
    // Setting the preferred order stores the matching default order and sets the confirmed order
    // to it as well.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("yyyy.MM.dd"));
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("y/m/d"));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("y/m/d"));
    // An empty text keeps the order the preferred one names.
    TDateHelper::SetPreferredDateFormat(QString());
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("y/m/d"));
    // An unknown letter falls back to "m/d/y" for both orders.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("Q"));
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("m/d/y"));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("m/d/y"));

    // Kept as written; only the first letter counts when comparing.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("y/m/d"));
    TDateHelper::SetConfirmedDateFormat(QStringLiteral("Y/M/D"));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("Y/M/D"));
    // No rescan here, because "Y/M/D" and the preferred "y/m/d" share the same first letter; an
    // empty confirmed order asks for none either.
    EXPECT_FALSE(TDateHelper::RescanNeeded());
    TDateHelper::SetConfirmedDateFormat(QString());
    EXPECT_FALSE(TDateHelper::RescanNeeded());
}

TEST_F(DateOrderStateTest, ADayFirstDateAsksForARescan)
{
    TDate date = 0;
    // 31 cannot be a month, so the date confirms "d/m/y", which differs from the preferred "m/d/y"
    // and so asks for a rescan.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("31/12/2018"), date, 0));
    EXPECT_EQ(TDateHelper::ConfirmedDateFormat(), QStringLiteral("d/m/y"));
    EXPECT_TRUE(TDateHelper::RescanNeeded());
    // Copying the confirmed order into the preferred one clears the rescan request.
    TDateHelper::SetConfirmedAsPreferredDateFormat();
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), QStringLiteral("d/m/y"));
    EXPECT_FALSE(TDateHelper::RescanNeeded());
    // The three-argument form now reads day first.
    ASSERT_TRUE(TDateHelper::ConvertDate(QStringLiteral("01/02/2018"), date, 0));
    EXPECT_DOUBLE_EQ(date, rtl::EncodeDate(2018, 2, 1) + 13.0 / 24.0);
}

// Every character other than D, M or Y, in either case, is wrapped in double quotes; in "HH:NN"
// even the H and N letters are quoted. Text already quoted stays as it is, and a lone quote is
// dropped. A second pass must change nothing.
TEST_F(DateOrderStateTest, NormalizeDateFormatQuotesSeparators)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"MM/DD'YYYY", R"(MM"/"DD"'"YYYY)"},
        {"YYYY-MM-DD", R"(YYYY"-"MM"-"DD)"},
        {"m/dd/yyyy", R"(m"/"dd"/"yyyy)"},
        {"DD/MM/YYYY HH:NN", R"(DD"/"MM"/"YYYY" ""H""H"":""N""N")"},
        {"", ""},
        {R"(YYYY"-"MM)", R"(YYYY"-"MM)"},
        {R"(")", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const QString once = TDateHelper::NormalizeDateFormat(QString::fromLatin1(c.in));
        EXPECT_EQ(once, QString::fromLatin1(c.out));
        EXPECT_EQ(TDateHelper::NormalizeDateFormat(once), once);
    }
}

TEST_F(DateOrderStateTest, DateSeparatorList)
{
    // The system separator comes first, then "/", "-", "." and "'", with no duplicates.
    EXPECT_EQ(TDateHelper::GetDateSeparators(),
              (QStringList{QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("."), QStringLiteral("'")}));

    // Built once: a later change of the system separator does not reach it.
    rtl::FormatSettings().DateSeparator = u'-';
    EXPECT_EQ(TDateHelper::GetDateSeparators().first(), QStringLiteral("/"));

    // The switch rebuilds it; a system dot stays even when dots are switched off.
    rtl::FormatSettings().DateSeparator = u'.';
    // Switching rebuilds the list from the current system separator; a system dot stays listed,
    // yet "31.12.2018" still fails to convert.
    TDateHelper::ConsiderDotAsSeparator(false);
    EXPECT_FALSE(TDateHelper::IsDotConsideredAsSeparator());
    EXPECT_EQ(TDateHelper::GetDateSeparators(),
              (QStringList{QStringLiteral("."), QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("'")}));
    TDate date = 42;
    EXPECT_FALSE(TDateHelper::ConvertDate(QStringLiteral("31.12.2018"), date, 0));
    EXPECT_EQ(date, 0);

    rtl::FormatSettings().DateSeparator = u'/';
    TDateHelper::ConsiderDotAsSeparator(false);
    // With "/" as the system separator and dots off, the dot is left out of the list entirely.
    EXPECT_EQ(TDateHelper::GetDateSeparators(),
              (QStringList{QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("'")}));
}

TEST_F(DateOrderStateTest, UnusualSystemDateSeparators)
{
    // A missing separator gives an empty entry that replaces nothing.
    restartWith(QStringLiteral("M/d/yyyy"), QChar());
    EXPECT_EQ(TDateHelper::GetDateSeparators().first(), QString());
    TDate date = 0;
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("12/31/2018"), date, 0));
    EXPECT_DOUBLE_EQ(date, rtl::EncodeDate(2018, 12, 31) + 13.0 / 24.0);
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("Dec 31 2018"), date, 0));

    // A blank separator: the work text has lost its blanks by then.
    restartWith(QStringLiteral("d M yyyy"), u' ');
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("31 12"), date, 0));
    EXPECT_DOUBLE_EQ(date, rtl::EncodeDate(2026, 12, 31) + 13.0 / 24.0);
    EXPECT_TRUE(TDateHelper::ConvertDate(QStringLiteral("31/12/2018"), date, 0));
    EXPECT_DOUBLE_EQ(date, rtl::EncodeDate(2018, 12, 31) + 13.0 / 24.0);
}

} // namespace
