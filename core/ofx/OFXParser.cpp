#include "core/ofx/OFXParser.h"

#include "platform/FormatSettings.h"
#include "platform/Text.h"

#include <QStringView>

#include <algorithm>
#include <charconv>

// The unit's parts shared by the reader (OFXReader.cpp) and the writer
// (OFXWriter.cpp): OFX dates, entities, and the unit's start and end.

namespace {

bool isAsciiDigits(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The number written by the digits at [from, from + count) of a text of ASCII
// digits, clipped to the text; 0 when nothing is left.
int digitsValue(QStringView digits, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < std::min(digits.size(), from + count); ++i)
        value = value * 10 + (digits[i].unicode() - u'0');
    return value;
}

// Milliseconds of a fraction text such as ".500"; 0 unless it is a true
// fraction of a second in the current float format.
int fractionMilliseconds(QStringView fractionText)
{
    double fraction = 0;
    const QStringView digits = fractionText.mid(1);
    // Statements mostly write ".000": zeros read as 0 whatever the separator.
    if (!digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == u'0'; }))
        return 0;
    if (rtl::FormatSettings().DecimalSeparator == u'.' && !digits.isEmpty() && digits.size() < 64
        && isAsciiDigits(digits)) {
        // What rtl::TryStrToFloat does with such a text, without building a QString.
        char text[66];
        text[0] = '.';
        for (qsizetype i = 0; i < digits.size(); ++i)
            text[i + 1] = char(digits[i].unicode());
        const char *last = text + digits.size() + 1;
        const auto [ptr, ec] = std::from_chars(text, last, fraction);
        if (ec != std::errc() || ptr != last)
            return 0;
    } else if (!rtl::TryStrToFloat(fractionText.toString(), fraction)) {
        return 0;
    }
    // Only a true fraction of a second counts; anything else (".5e3", "..")
    // is unreadable.
    return fraction >= 0 && fraction < 1 ? int(1000 * fraction) : 0;
}

// Date and time fields of the text before any fraction: digits at fixed
// places, each read as rtl::StrToIntDef reads it (so a non-digit field is 0).
void readDateFields(QStringView text, int (&fields)[6])
{
    static constexpr int places[6][2] = {{0, 4}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}};
    if (isAsciiDigits(text)) {
        // All the statements' dates take this road.
        for (int i = 0; i < 6; ++i)
            fields[i] = digitsValue(text, places[i][0], places[i][1]);
        return;
    }
    const QString copy = text.toString();
    for (int i = 0; i < 6; ++i)
        fields[i] = rtl::StrToIntDef(rtl::Copy(copy, places[i][0] + 1, places[i][1]), 0);
}

} // namespace

TDate TOFXParser::OFXStrToDate(const QString &s)
{
    return OFXStrToDate(QStringView(s));
}

TDate TOFXParser::OFXStrToDate(QStringView s)
{
    // Dates are short: a plain search beats the setup of a vectorised one.
    QStringView text = s;
    text.truncate(std::find(text.begin(), text.end(), u'[') - text.begin());

    int msec = 0;
    const auto dot = std::find(text.begin(), text.end(), u'.');
    if (dot != text.end()) {
        msec = fractionMilliseconds(QStringView(dot, text.end()));
        text.truncate(dot - text.begin());
    }

    int fields[6];
    readDateFields(text, fields);
    const auto [year, month, day, hour, minute, second] = fields;

    TDate date = 0;
    TDate time = 0;
    if (!rtl::TryEncodeDate(year, month, day, date) || !rtl::TryEncodeTime(hour, minute, second, msec, time))
        return 0;
    // rtl::EncodeDateTime of the same fields, from the parts encoded already.
    return date < 0 ? date - time : date + time;
}

QString ConvertSpecialCharacters(const QString &s)
{
    // Most texts hold no entity at all; a plain search tells that of a short text quickest.
    if (std::find(s.cbegin(), s.cend(), u'&') == s.cend() || !s.contains(QLatin1String("&amp;"), Qt::CaseInsensitive))
        return s;
    return rtl::StringReplace(s, QStringLiteral("&amp;"), QStringLiteral("&"), rtl::ReplaceAll | rtl::IgnoreCase);
}

namespace OFXParserUnit {

void Initialize()
{
    InitializeOFXWriterOptions();
}

void Finalize()
{
    FinalizeOFXWriterOptions();
}

} // namespace OFXParserUnit
