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

bool startsWithThreeLetters(const QString &name)
{
    return name.size() >= 3 && name[0].isLetter() && name[1].isLetter() && name[2].isLetter();
}

// True when no two of the names begin with the same three characters, case
// aside, so that three of them still tell the months apart.
bool firstThreeTellApart(const std::array<QString, 12> &names)
{
    std::array<QString, 12> heads;
    for (size_t i = 0; i < names.size(); ++i) {
        heads[i] = names[i].left(3).toCaseFolded();
        for (size_t k = 0; k < i; ++k) {
            if (heads[k] == heads[i])
                return false;
        }
    }
    return true;
}

// The short month names as users of the locale write them in dates. The
// locale data marks abbreviations with a dot ("Dez.", "janv.") and gives some
// months in four or more letters ("März", "Sept."), which a statement's "Dez"
// or "Mär" would not begin with; where three letters still tell the twelve
// months apart, those three letters are the name.
std::array<QString, 12> shortMonthNamesOf(const QLocale &locale)
{
    std::array<QString, 12> names;
    for (int i = 0; i < 12; ++i) {
        names[i] = locale.monthName(i + 1, QLocale::ShortFormat);
        if (names[i].endsWith(u'.'))
            names[i].chop(1);
    }
    if (firstThreeTellApart(names)) {
        for (QString &name : names) {
            if (name.size() > 3 && startsWithThreeLetters(name))
                name.truncate(3);
        }
    }
    return names;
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
    fs.ShortMonthNames = shortMonthNamesOf(locale);
    for (int i = 0; i < 12; ++i)
        fs.LongMonthNames[i] = locale.monthName(i + 1, QLocale::LongFormat);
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
