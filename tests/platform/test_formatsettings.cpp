#include "platform/FormatSettings.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

using namespace rtl;

TEST(TFormatSettings, EnglishValues)
{
    for (const char *name : {"C", "en_US"}) {
        SCOPED_TRACE(name);
        LoadFormatSettings(QLocale(QString::fromLatin1(name)));
        const TFormatSettings &fs = FormatSettings();
        EXPECT_EQ(fs.DecimalSeparator, u'.');
        EXPECT_EQ(fs.ThousandSeparator, u',');
        EXPECT_EQ(fs.DateSeparator, u'/');
        EXPECT_EQ(fs.ShortMonthNames[0], QStringLiteral("Jan"));
        EXPECT_EQ(fs.ShortMonthNames[11], QStringLiteral("Dec"));
        EXPECT_EQ(fs.LongMonthNames[0], QStringLiteral("January"));
        EXPECT_EQ(fs.LongMonthNames[8], QStringLiteral("September"));
        EXPECT_EQ(fs.ShortDayNames[0], QStringLiteral("Sun"));
        EXPECT_EQ(fs.LongDayNames[6], QStringLiteral("Saturday"));
        EXPECT_EQ(fs.ShortDateFormat.front(), u'M');
    }
}

TEST(TFormatSettings, GermanLocale)
{
    const QLocale de(QStringLiteral("de_DE"));
    LoadFormatSettings(de);
    const TFormatSettings &fs = FormatSettings();
    EXPECT_EQ(fs.DecimalSeparator, u',');
    EXPECT_EQ(fs.ThousandSeparator, u'.');
    EXPECT_EQ(fs.DateSeparator, u'.');
    EXPECT_EQ(fs.ShortDateFormat, de.dateFormat(QLocale::ShortFormat));
    EXPECT_EQ(fs.LongMonthNames[11], QStringLiteral("Dezember"));
    EXPECT_EQ(fs.LongMonthNames[2], QString::fromUtf16(u"M\u00e4rz"));
}

namespace {

struct ShortMonthCase {
    const char *locale;
    const char16_t *names; // the twelve short names, blank-separated
};

} // namespace

// The short month names are those a user of the locale writes in a date:
// without the abbreviation dot, and cut to three letters where three still
// tell the twelve months apart. Long names stay as the locale gives them.
TEST(TFormatSettings, ShortMonthNamesAsWrittenInDates)
{
    const ShortMonthCase cases[] = {
        {"de_DE", u"Jan Feb M\u00e4r Apr Mai Jun Jul Aug Sep Okt Nov Dez"},
        // "juin" and "juil" share their first three letters, so nothing is cut.
        {"fr_FR", u"janv f\u00e9vr mars avr mai juin juil ao\u00fbt sept oct nov d\u00e9c"},
        {"nl_NL", u"jan feb mrt apr mei jun jul aug sep okt nov dec"},
        {"en_US", u"Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec"},
        {"C", u"Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec"},
    };
    for (const ShortMonthCase &c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        LoadFormatSettings(locale);
        const TFormatSettings &fs = FormatSettings();
        const QStringList expected = QString::fromUtf16(c.names).split(u' ');
        ASSERT_EQ(expected.size(), 12);
        const QLocale longNames = locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                                   : locale;
        for (int m = 0; m < 12; ++m) {
            EXPECT_EQ(fs.ShortMonthNames[m], expected[m]) << "month " << m + 1;
            EXPECT_EQ(fs.LongMonthNames[m], longNames.monthName(m + 1, QLocale::LongFormat)) << "month " << m + 1;
        }
    }
}

TEST(TFormatSettings, ScopedSettingRestoresOnEveryExit)
{
    FormatSettings().DecimalSeparator = u'.';
    {
        TScopedSetting<QChar> s(FormatSettings().DecimalSeparator, u',');
        EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
    }
    EXPECT_EQ(FormatSettings().DecimalSeparator, u'.');
    try {
        TScopedSetting<QChar> s(FormatSettings().DateSeparator, u'-');
        throw std::runtime_error("x");
    } catch (const std::runtime_error &) {
    }
    EXPECT_NE(FormatSettings().DateSeparator, u'-');
}

namespace {

// A value that counts how often it is written.
struct TCountedValue {
    int value = 0;
    int *writes = nullptr;

    bool operator==(const TCountedValue &other) const { return value == other.value; }
    // Only assignments are counted; a copy is made as usual.
    TCountedValue(int v = 0, int *w = nullptr) : value(v), writes(w) {}
    TCountedValue(const TCountedValue &) = default;
    TCountedValue &operator=(const TCountedValue &other)
    {
        value = other.value;
        if (writes)
            ++*writes;
        return *this;
    }
};

} // namespace

TEST(TFormatSettings, ScopedSettingLeavesAnEqualValueUnwritten)
{
    // Threads that each set what an outer scope has set must only read it.
    int writes = 0;
    TCountedValue target{1, &writes};
    {
        TScopedSetting<TCountedValue> same(target, TCountedValue{1, nullptr});
        EXPECT_EQ(target.value, 1);
    }
    EXPECT_EQ(writes, 0);
    {
        TScopedSetting<TCountedValue> other(target, TCountedValue{2, nullptr});
        EXPECT_EQ(target.value, 2);
    }
    EXPECT_EQ(target.value, 1);
}
