/*
 * Feeds 4000 random or mutated texts through the amount, date and match recognisers. The only
 * checks are that every call returns, and that the amount and date conversions, and FindDateRange,
 * write 0 to their outputs when they fail. Even-numbered rounds mutate known-good seeds, and odd
 * rounds draw fresh text from an alphabet of special and unusual characters. A fixed random seed
 * and a trace of the round number make any failure repeatable. The clock is pinned and date
 * recognition restarted in US settings around each test.
 */
#include "core/recognition/AmountHelper.h"
#include "core/recognition/DateHelper.h"
#include "core/recognition/MatchHelper.h"

#include "platform/FormatSettings.h"
#include "tests/support/PinnedWorld.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <random>

namespace {

// Characters that the recognisers treat specially, plus some they never expect.
const char16_t kAlphabet[] = u"0123456789012345 ./-,:'\"()+$#*TDRCBOKEeSTNDTHAUDEJANFEBMARDECmaijuinao\u00FBt"
                             u"\u00E9\u00C2\u00A0\u0096\u20AC\u00A3\u00A5\u00A4\u0080\u00DF\u0130\t\n\r\u0000"
                             u"\U0001F600\uFFFF";

// Inputs the recognisers accept, mutated so that the fuzzing stays close to real formats: amounts,
// dates, a time stamp with a zone, a date range and paired day-month words.
const char16_t *const kSeeds[] = {
    u"1,234.56",     u"(12.50)",         u"12.50 CR",      u"USD 1,000.00",       u"1.234,56",
    u"12/31/2018",   u"Dec 31, 2018",    u"31.12.2018",    u"2018-12-31T10:30:00", u"MAR05/MAR06",
    u"3rd May 2018", u"12/31/2018 (UTC-05:00)", u"From Dec 1, 2018 To Dec 31, 2018", u"21 MAR 22 MAR",
};

class RecognitionFuzzTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pinRecognitionClock();
        restartDateRecognitionInUS();
    }
    void TearDown() override { rtl::SetClock({}); }

    // A fixed seed makes every run produce the same texts, so the traced round number is enough to
    // reproduce a failure.
    std::mt19937 FRng{20260615};

    // Returns an integer from 0 to n-1 with equal chances; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRng); }

    QChar randomChar()
    {
        // Lone halves of surrogate pairs, which no literal can hold.
        if (below(40) == 0)
            return QChar(char16_t(below(2) ? 0xD83D : 0xDC00));
        constexpr int size = int(sizeof(kAlphabet) / sizeof(kAlphabet[0])) - 1;
        return QChar(kAlphabet[below(size)]);
    }

    QString randomText()
    {
        QString s;
        // One text in four is long, up to 199 characters; the rest are at most 15.
        const int length = below(4) == 0 ? below(200) : below(16);
        for (int i = 0; i < length; ++i)
            s += randomChar();
        return s;
    }

    QString mutatedSeed()
    {
        QString s = QString::fromUtf16(kSeeds[below(int(std::size(kSeeds)))]);
        const int edits = 1 + below(4);
        for (int e = 0; e < edits; ++e) {
            // A position equal to the size lets an insert land at the end. An empty text always
            // edits at 0.
            const int at = s.isEmpty() ? 0 : below(int(s.size()) + 1);
            switch (below(4)) {
            case 0:
                s.insert(at, randomChar());
                break;
            case 1:
                // Removal and replacement need an existing character, so an edit at the end does
                // nothing.
                if (at < s.size())
                    s.remove(at, 1 + below(3));
                break;
            case 2:
                if (at < s.size())
                    s[at] = randomChar();
                break;
            default:
                // Inserts a random prefix of the text into itself, so a seed can grow by
                // repetition.
                s.insert(at, s.left(below(int(s.size()) + 1)));
                break;
            }
        }
        return s;
    }
};

TEST_F(RecognitionFuzzTest, AnyTextReturns)
{
    // Upper- and lower-case orders and an empty order are all tried, chosen by i % 5.
    const QString orders[] = {QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d"),
                              QStringLiteral("Y/M/D"), QString()};
    for (int i = 0; i < 4000; ++i) {
        const QString text = (i % 2) ? randomText() : mutatedSeed();
        SCOPED_TRACE(i);

        double value = 42;
        if (!TryConvertAmount(text, value, i % 3 == 0)) {
            EXPECT_EQ(value, 0);
        }
        (void)ConvertAmount(text);

        TDate date = 42;
        // The last argument cycles from -3 to 3 as i goes through multiples of 7.
        if (!TDateHelper::ConvertDate(text, date, orders[i % 5], (i % 7) - 3)) {
            EXPECT_EQ(date, 0);
        }
        (void)TDateHelper::LocateMonth(text);
        (void)TDateHelper::MonthToEnglish(text);
        (void)TMatchHelper::Match(text, text, i % 2, i % 3, text);

        if (i % 8 == 0) {
            TDate d1 = 42, d2 = 42;
            // The result of FindDate is ignored, but d1 is then passed to FindDateRange. A failed
            // range must zero d1 whatever FindDate wrote.
            TDateHelper::FindDate(text, d1);
            if (!TDateHelper::FindDateRange(text, d1, d2)) {
                EXPECT_EQ(d1, 0);
                EXPECT_EQ(d2, 0);
            }
            QString w1, w2;
            TDateHelper::TwoDatesTogether(text, w1, w2);
        }
        // From round 2000 on, the dot is no longer a date separator, so the second half of the
        // rounds runs with the other setting.
        if (i == 2000)
            TDateHelper::ConsiderDotAsSeparator(false);
    }
}

} // namespace
