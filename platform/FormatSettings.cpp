#include "platform/FormatSettings.h"

namespace rtl {

TFormatSettings &FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

namespace {

QChar firstChar(const QString &s, QChar fallback)
{
    return s.isEmpty() ? fallback : s.front();
}

// The separator between the numeric fields of the short date format; a format
// that only has blanks between its fields (as "d MMM yyyy") keeps "/".
QChar dateSeparatorOf(const QString &format)
{
    bool inQuote = false;
    for (QChar c : format) {
        if (c == u'\'') {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote || c.isLetterOrNumber() || c.isSpace())
            continue;
        return c;
    }
    return u'/';
}

} // namespace

void LoadFormatSettings(const QLocale &requested)
{
    // The C/POSIX locale has no date conventions of its own ("d MMM yyyy");
    // it stands for US English here.
    const QLocale locale = requested.language() == QLocale::C
                               ? QLocale(QLocale::English, QLocale::UnitedStates)
                               : requested;
    TFormatSettings fs;
    fs.DecimalSeparator = firstChar(locale.decimalPoint(), u'.');
    fs.ThousandSeparator = firstChar(locale.groupSeparator(), u',');
    fs.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    if (fs.ShortDateFormat.isEmpty())
        fs.ShortDateFormat = QStringLiteral("M/d/yyyy");
    fs.DateSeparator = dateSeparatorOf(fs.ShortDateFormat);
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = locale.monthName(i + 1, QLocale::ShortFormat);
        fs.LongMonthNames[i] = locale.monthName(i + 1, QLocale::LongFormat);
    }
    for (int i = 0; i < 7; ++i) {
        // QLocale counts Monday as 1 and Sunday as 7.
        const int qtDay = i == 0 ? 7 : i;
        fs.ShortDayNames[i] = locale.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames[i] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    FormatSettings() = std::move(fs);
}

void InitializeFormatSettings()
{
    LoadFormatSettings(QLocale::system());
}

} // namespace rtl
