#include "core/recognition/DateHelper.h"

#include "core/recognition/MatchHelper.h"
#include "platform/FormatSettings.h"
#include "platform/Splitting.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

int DefaultYear = 0;

namespace {

// ---------------------------------------------------------------------------
// Unit state

QString g_preferredDateFormat = QStringLiteral("M/D/Y");
QString g_confirmedDateFormat = QStringLiteral("M/D/Y");
int g_currentYear = 0;
bool g_dotIsSeparator = true;
std::optional<QStringList> g_defaultDateFormats;
std::optional<QStringList> g_dateSeparators;
// The system's month names, copied once at start, ASCII upper-cased and also
// upper-cased with the locale: a date's text is upper-cased with the locale
// before its month is looked for, so "Mär" is met there as "MÄR". An empty
// name matches nothing.
struct SystemMonthName {
    QString ascii;
    QString full;

    void set(const QString &name)
    {
        ascii = rtl::UpperCase(name);
        full = rtl::AnsiUpperCase(name);
        if (full == ascii)
            full.clear(); // alike either way: one comparison does
    }
    void clear()
    {
        ascii.clear();
        full.clear();
    }
    bool begins(const QString &t) const
    {
        return !ascii.isEmpty() && (t.startsWith(ascii) || (!full.isEmpty() && t.startsWith(full)));
    }
};
std::array<SystemMonthName, 12> g_systemShortMonths;
std::array<SystemMonthName, 12> g_systemLongMonths;

// Positions of day, month and year among the three parts, for each entry of
// the default date-order list ("m/d/y", "d/m/y", "y/m/d").
struct PartOrder {
    int day, month, year;
};
constexpr PartOrder PartOrders[3] = {{1, 0, 2}, {0, 1, 2}, {2, 1, 0}};

// ---------------------------------------------------------------------------
// Constant tables

const QString EnglishMonths[12] = {
    QStringLiteral("JANUARY"), QStringLiteral("FEBRUARY"), QStringLiteral("MARCH"),     QStringLiteral("APRIL"),
    QStringLiteral("MAY"),     QStringLiteral("JUNE"),     QStringLiteral("JULY"),      QStringLiteral("AUGUST"),
    QStringLiteral("SEPTEMBER"), QStringLiteral("OCTOBER"), QStringLiteral("NOVEMBER"), QStringLiteral("DECEMBER"),
};
const QString EnglishMonthAbbrevs[12] = {
    QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
    QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
    QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC"),
};
const QString Weekdays[7] = {
    QStringLiteral("MONDAY"), QStringLiteral("TUESDAY"), QStringLiteral("WEDNESDAY"), QStringLiteral("THURSDAY"),
    QStringLiteral("FRIDAY"), QStringLiteral("SATURDAY"), QStringLiteral("SUNDAY"),
};
const QString WeekdayAbbrevs[7] = {
    QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"), QStringLiteral("THU"),
    QStringLiteral("FRI"), QStringLiteral("SAT"), QStringLiteral("SUN"),
};

const QString MonthAbbrevList =
    QStringLiteral("\"JAN\",\"FEB\",\"MAR\",\"APR\",\"MAY\",\"JUN\",\"JUL\",\"AUG\",\"SEP\",\"OCT\",\"NOV\",\"DEC\"");
// Words that may begin a date inside running text; "DIC" is the Spanish December.
const QString DateStartList = QStringLiteral(
    "\"JAN\",\"FEB\",\"MAR\",\"APR\",\"MAY\",\"JUN\",\"JUL\",\"AUG\",\"SEP\",\"OCT\",\"NOV\",\"DEC\",\"DIC\"");

// Clean-up of the work text before it is cut into parts: ordinals ("31ST",
// "2ND", "3RD", "4TH"), Spanish and Portuguese "de", apostrophe years and the
// damaged forms of the no-break space.
struct Rewrite {
    QString find;
    QString by;
    bool every;
    bool letters = std::any_of(find.cbegin(), find.cend(), [](QChar c) { return c.isLetter(); });
};
const Rewrite Rewrites[] = {
    {QStringLiteral("#"), QString(), true},
    {QStringLiteral(" - "), QStringLiteral("/"), false},
    {QStringLiteral("-"), QStringLiteral("/"), false},
    {QStringLiteral("/ "), QStringLiteral("/"), false},
    {QStringLiteral("ST"), QString(), false},
    {QStringLiteral("DE C"), QStringLiteral("DEC"), true},
    {QStringLiteral("DE "), QString(), false},
    {QStringLiteral("ND"), QString(), false},
    // Ignoring case; the work text is upper case already.
    {QStringLiteral("RD"), QString(), false},
    {QStringLiteral("THURSDAY"), QString(), false},
    {QStringLiteral("THUR"), QString(), false},
    {QStringLiteral("THU"), QString(), false},
    {QStringLiteral("TH"), QString(), false},
    {QStringLiteral("' "), QStringLiteral("/"), false},
    {QStringLiteral("'"), QStringLiteral("/"), false},
    {QStringLiteral("'"), QStringLiteral("/"), false},
    {QString(QChar(0x00C2)), QString(), true},
    {QString(QChar(0x00A0)), QString(), true},
    {QStringLiteral("*"), QString(), true},
    {QStringLiteral(", "), QStringLiteral(","), true},
};

// One bit per letter A to Z present in an upper-case text.
quint32 asciiLetterMask(const QString &upper)
{
    quint32 mask = 0;
    for (const QChar c : upper)
        if (c >= u'A' && c <= u'Z')
            mask |= 1u << (c.unicode() - u'A');
    return mask;
}

struct MonthWord {
    QString find;
    QString by;
    QString unlessContains; // skipped when the ASCII upper-cased text holds this
    QString findUpper;
    QString byUpper;
    quint32 firstLetter;
};

MonthWord monthWord(const char16_t *find, const char16_t *by, const char16_t *unlessContains = u"")
{
    MonthWord w{QString::fromUtf16(find), QString::fromUtf16(by), QString::fromUtf16(unlessContains), {}, {}, 0};
    w.findUpper = rtl::AnsiUpperCase(w.find);
    w.byUpper = rtl::AnsiUpperCase(w.by);
    w.firstLetter = asciiLetterMask(w.findUpper.left(1));
    Q_ASSERT(w.firstLetter != 0);
    return w;
}

// Month names of Afrikaans, Portuguese, Spanish, French, German and Dutch
// statements, mapped to English; each applied once, to the first occurrence.
const std::array<MonthWord, 62> &monthWords()
{
    static const std::array<MonthWord, 62> words = {
        monthWord(u"Januarie", u"January"),
        monthWord(u"Februarie", u"February"),
        monthWord(u"Maart", u"March"),
        monthWord(u"Mei", u"May"),
        monthWord(u"Junie", u"June"),
        monthWord(u"Julie", u"July"),
        monthWord(u"Augustus", u"August"),
        monthWord(u"Desember", u"December"),
        monthWord(u"janeiro", u"January"),
        monthWord(u"fevereiro", u"February"),
        monthWord(u"mar\u00E7o", u"March"),
        monthWord(u"abril", u"April"),
        monthWord(u"maio", u"May"),
        monthWord(u"junho", u"June"),
        monthWord(u"julho", u"July"),
        monthWord(u"agosto", u"August"),
        monthWord(u"setembro", u"September"),
        monthWord(u"outubro", u"October"),
        monthWord(u"novembro", u"November"),
        monthWord(u"dezembro", u"December"),
        monthWord(u"enero", u"January"),
        monthWord(u"febrero", u"February"),
        monthWord(u"marzo", u"March"),
        monthWord(u"abril", u"April"),
        monthWord(u"mayo", u"May"),
        monthWord(u"junio", u"June"),
        monthWord(u"julio", u"July"),
        monthWord(u"agosto", u"August"),
        monthWord(u"septiembre", u"September"),
        monthWord(u"octubre", u"October"),
        monthWord(u"noviembre", u"November"),
        monthWord(u"diciembre", u"December"),
        monthWord(u"janvier", u"January"),
        monthWord(u"f\u00E9vrier", u"February"),
        monthWord(u"mars", u"March"),
        monthWord(u"avril", u"April"),
        monthWord(u"mai", u"May"),
        monthWord(u"juin", u"June"),
        monthWord(u"juillet", u"July"),
        monthWord(u"ao\u00FBt", u"August"),
        monthWord(u"septembre", u"September"),
        monthWord(u"octobre", u"October"),
        monthWord(u"novembre", u"November"),
        monthWord(u"d\u00E9cembre", u"December"),
        monthWord(u"f\u00E9v", u"Feb"),
        monthWord(u"fev", u"Feb"),
        monthWord(u"avr", u"Apr"),
        monthWord(u"ao\u00FB", u"Aug"),
        monthWord(u"aou", u"Aug"),
        monthWord(u"ago", u"Aug"),
        monthWord(u"d\u00E9c", u"Dec"),
        monthWord(u"dic", u"Dec"),
        monthWord(u"juin", u"Jun"),
        monthWord(u"juil", u"Jul"),
        monthWord(u"Januar", u"January", u"JANUARY"),
        monthWord(u"Februar", u"February", u"FEBRUARY"),
        monthWord(u"M\u00E4rz", u"March"),
        monthWord(u"MYE", u"May"),
        monthWord(u"Juni", u"June"),
        monthWord(u"Juli", u"July"),
        monthWord(u"Oktober", u"October"),
        monthWord(u"Dezember", u"December"),
    };
    return words;
}

// ---------------------------------------------------------------------------
// Small helpers over 1-based positions

inline bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

inline int num(const QString &s, int def)
{
    return rtl::StrToIntDef(s, def);
}

// As above for a part of a text. Up to nine plain digits, the usual case, are
// read in place: they are a decimal number that fits whatever the rules for
// signs and hex prefixes say.
int num(QStringView s, int def)
{
    if (s.isEmpty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), isDigit))
        return rtl::StrToIntDef(s.toString(), def);
    int value = 0;
    for (const QChar c : s)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}


inline QString from(const QString &s, int position)
{
    return rtl::Copy(s, position, std::numeric_limits<int>::max());
}

void replaceFirst(QString &t, const QString &find, const QString &by)
{
    const qsizetype p = t.indexOf(find);
    if (p >= 0)
        t.replace(p, find.size(), by);
}

bool isMonthAbbreviation(const QString &x)
{
    // Neither the month mapping nor the keyword clean-up removes a digit, and
    // no abbreviation holds one.
    for (const QChar c : x)
        if (isDigit(c))
            return false;
    return TMatchHelper::Match(TDateHelper::MonthToEnglish(x), MonthAbbrevList, true, true, QString());
}

// A part that is a month abbreviation or a number below 13.
inline bool monthLike(const QString &x)
{
    return isMonthAbbreviation(x) || num(x, 99) < 13;
}

// Position in the default list of the order that begins with the first letter
// of `order`, ignoring its case; -1 when none does.
int orderPositionByLetter(const QString &order)
{
    if (order.isEmpty())
        return -1;
    const QString first = rtl::LowerCase(order.left(1));
    const QStringList &formats = TDateHelper::GetDefaultDateFormats();
    for (int i = 0; i < formats.size(); ++i)
        if (formats.at(i).startsWith(first))
            return i;
    return -1;
}

inline void allToSlash(QString &t, QChar c)
{
    t.replace(c, u'/');
}

enum class CharClass { Digit, Separator, Other };

inline CharClass classOf(QChar c)
{
    if (isDigit(c))
        return CharClass::Digit;
    if (c == u' ' || c == u',' || c == u'-' || c == u'.' || c == u'/')
        return CharClass::Separator;
    return CharClass::Other;
}

// Puts "/" wherever a digit meets a letter: 31DEC2018 becomes 31/DEC/2018.
QString splitLettersFromDigits(const QString &t)
{
    QString out;
    bool changed = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i > 0) {
            const CharClass a = classOf(t[i - 1]);
            const CharClass b = classOf(t[i]);
            if ((a == CharClass::Other && b == CharClass::Digit) || (a == CharClass::Digit && b == CharClass::Other)) {
                if (!changed) {
                    out.reserve(t.size() + 4);
                    out.append(QStringView(t).left(i));
                    changed = true;
                }
                out += u'/';
            }
        }
        if (changed)
            out += t[i];
    }
    return changed ? out : t;
}

// The three parts of a date, in the order written.
using DateParts = std::array<QStringView, 3>;

// The year a written year stands for: two-digit years (and short ones) count
// within a window that ends 30 years after the current year. False outside it.
bool windowYear(int written, int &year)
{
    int y = written;
    const int current = g_currentYear;
    if (y <= 1901) {
        const bool accepted = y < 70 ? qint64(y) + 2000 < qint64(current) + 30 : qint64(y) + 1900 < qint64(current) + 30;
        if (!accepted)
            return false;
        if (y < 50)
            y += 2000;
        else if (y <= 99)
            y += 1900;
    }
    year = y;
    return true;
}

// Reads the three parts in one date order. `yearWritten` is the year before a
// century was added.
bool readParts(const DateParts &parts, const PartOrder &order, int &year, int &month, int &day, int &yearWritten,
               TDate &date)
{
    const QStringView dayPart = rtl::TrimView(parts[order.day]);
    if (dayPart.size() > 2)
        return false;
    day = num(dayPart, 0);
    if (day <= 0)
        return false;

    const QStringView yearPart = rtl::TrimView(parts[order.year]);
    if (yearPart.isEmpty())
        return false;
    yearWritten = num(yearPart, 0);
    if (!windowYear(yearWritten, year))
        return false;

    const QStringView monthPart = rtl::TrimView(parts[order.month]);
    if (monthPart.isEmpty())
        return false;
    month = num(monthPart, 0);
    if (month == 0)
        month = TDateHelper::LocateMonth(monthPart.toString());
    if (month <= 0)
        return false;

    if (rtl::TryEncodeDate(year, month, day, date))
        return true;
    // 29 February of a common year: the writer meant the end of February.
    if (day == 29 && month == 2 && year >= 1 && year <= 9999)
        return rtl::TryEncodeDate(year, 2, 28, date);
    return false;
}

// Whether a date whose day fits one order only confirms that order: the year
// must look like a real one.
bool yearConfirmsOrder(const QString &s, int yearWritten)
{
    const bool separated = s.contains(u'/') || s.contains(u'.') || s.contains(u'-');
    if (separated && yearWritten > 2000)
        return true;
    // The clock is asked only when the answer depends on it.
    const int clockYear = rtl::CurrentYear();
    bool confirm = true;
    if (!separated)
        confirm = yearWritten > 2000 && yearWritten < clockYear + 100;
    const int shortYear = clockYear % 100;
    return confirm && (yearWritten > 2000 || (yearWritten > shortYear - 5 && yearWritten <= shortYear));
}

// Position in the default list of the order `format`, ignoring case; 0 (month
// first) for any other text.
int formatPosition(const QString &format)
{
    const QStringList &formats = TDateHelper::GetDefaultDateFormats();
    // The entries differ even ignoring case, so one written alike is the one.
    const qsizetype exact = formats.indexOf(format);
    if (exact >= 0)
        return int(exact);
    for (int i = 0; i < formats.size(); ++i)
        if (formats.at(i).compare(format, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// Reads the parts in the order `format` names (any other text: month first),
// then in the next two, and takes the first that gives a date. `textIsNumber`
// says the cleaned-up text as a whole reads as a number.
bool readInFirstFittingOrder(const DateParts &parts, const QString &s, const QString &format, bool textIsNumber,
                             TDate &aDate)
{
    const QStringList &formats = TDateHelper::GetDefaultDateFormats();
    const int start = formatPosition(format);
    for (int k = 0; k < 3; ++k) {
        const int index = (start + k) % 3;
        int year = 0, month = 0, day = 0, yearWritten = 0;
        TDate date = 0;
        if (!readParts(parts, PartOrders[index], year, month, day, yearWritten, date))
            continue;

        // A day of 13 or more fits one order only: remember it, when the year
        // looks like a real one. An order confirmed already stays as it is
        // either way, so its year needs no look.
        const QString &order = formats.at(index);
        if (day >= 13 && day <= 31 && !textIsNumber && g_confirmedDateFormat != order
            && yearConfirmsOrder(s, yearWritten))
            TDateHelper::SetConfirmedDateFormat(order);

        aDate = date;
        if (aDate > 0)
            aDate = std::floor(aDate) + 13.0 / 24.0;
        return true;
    }
    return false;
}

// The parts of a date written as three groups of digits joined by "/", "'",
// "-" or "." ("12/31/2018", "12/31'18", "2018-12-31", "31.12.2018"), when the
// general clean-up is known to turn it into exactly "A/B/C". Nothing for any
// other text, which takes the general way.
std::optional<DateParts> plainNumericParts(const QString &s)
{
    DateParts parts;
    QChar separators[2];
    int count = 0;
    qsizetype groupStart = 0;
    bool nonZero = false;
    const auto closeGroup = [&](qsizetype end) {
        const QStringView group = QStringView(s).sliced(groupStart, end - groupStart);
        if (group.isEmpty() || group.size() > 4)
            return false;
        parts[count] = group;
        return true;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isDigit(c)) {
            nonZero = nonZero || c != u'0';
            continue;
        }
        if (c != u'/' && c != u'\'' && c != u'-' && c != u'.')
            return std::nullopt;
        if (count == 2 || !closeGroup(i))
            return std::nullopt;
        separators[count++] = c;
        groupStart = i + 1;
    }
    if (count != 2 || !closeGroup(s.size()))
        return std::nullopt;
    // All zeros is refused as money would be.
    if (!nonZero)
        return std::nullopt;

    const bool firstDot = separators[0] == u'.';
    const bool secondDot = separators[1] == u'.';
    if (firstDot != secondDot)
        return std::nullopt;
    // "12.31.2018" turns to slashes at once; a first number of 13 or more
    // needs the dot taken as a separator, and when longer than two digits it
    // might be taken for a month name of the system.
    if (firstDot && num(parts[0], 99) >= 13 && (!g_dotIsSeparator || parts[0].size() > 2))
        return std::nullopt;

    // A system separator that is a digit would cut the numbers.
    for (const QString &sep : TDateHelper::GetDateSeparators())
        if (std::any_of(sep.cbegin(), sep.cend(), isDigit))
            return std::nullopt;
    return parts;
}

bool convertDateGenerally(const QString &s, TDate &aDate, const QString &aDateFormat, int YearToUse)
{
    QString t = rtl::AnsiUpperCase(s);

    if (t.contains(QLatin1StringView("BALANCE")))
        return false;

    if (YearToUse == 0)
        YearToUse = DefaultYear;
    const QString format = aDateFormat.isEmpty() ? g_preferredDateFormat : aDateFormat;

    // Time of day: "12/31/2018 10:30", "2018-12-31T10:30:00".
    {
        const qsizetype c = t.indexOf(u':');
        if (c >= 0) {
            qsizetype l = -1;
            for (qsizetype i = c - 1; i >= 0; --i)
                if (t[i] == u' ' || t[i] == u'T') {
                    l = i;
                    break;
                }
            if (c - l <= 3)
                t.truncate(l < 0 ? 0 : l);
        }
    }

    // Time zone: "12/31/2018 (UTC-05:00)".
    {
        const qsizetype sp = t.indexOf(u' ');
        if (sp >= 0) {
            const qsizetype par = t.indexOf(u'(');
            if (par > sp) {
                const qsizetype utc = t.indexOf(QLatin1StringView("UTC"));
                if (utc > par)
                    t.truncate(sp);
            }
        }
    }

    // Most dates are digits and separators only: the rewrites of words can
    // then be skipped (none of the rewrites inserts a letter).
    bool hasLetters = false;
    for (const QChar c : std::as_const(t))
        if (c.isLetter()) {
            hasLetters = true;
            break;
        }

    if (hasLetters)
        for (int i = 0; i < 7; ++i) {
            replaceFirst(t, Weekdays[i], QString());
            replaceFirst(t, WeekdayAbbrevs[i], QString());
        }

    t = rtl::Trim(t);

    for (const Rewrite &r : Rewrites) {
        if (r.letters && !hasLetters)
            continue;
        if (r.every)
            t.replace(r.find, r.by);
        else
            replaceFirst(t, r.find, r.by);
    }

    // A dot between a month and a day, as in 12.31.2018 or DEC.31.2018.
    {
        const int d = rtl::Pos(QStringLiteral("."), t);
        if (d > 1 && !t.contains(u'/') && !t.contains(u',')) {
            const QString f = rtl::Copy(t, 1, d - 1);
            if (monthLike(f) && num(rtl::Trim(from(t, d + 2)), 0) < 32)
                allToSlash(t, u'.');
        }
    }

    // Blanks between the parts.
    {
        const int p = rtl::Pos(QStringLiteral(" "), t);
        if (p > 1 && !t.contains(u'/') && !t.contains(u',')) {
            const QString r = from(t, p + 1);
            const int q = rtl::Pos(QStringLiteral(" "), r);
            if (monthLike(r) && (q > 1 || num(rtl::Copy(t, 1, p - 1), 99) < 32))
                allToSlash(t, u' ');
        }
    }
    {
        const int p = rtl::Pos(QStringLiteral(" "), t);
        if (p > 1) {
            const QString f = rtl::Copy(t, 1, p - 1);
            const QString r = from(t, p + 1);
            const int q = rtl::Pos(QStringLiteral(" "), r);
            if (monthLike(f) && q > 0 && num(from(r, q + 1), 0) > 0)
                allToSlash(t, u' ');
        }
    }
    {
        const int p = rtl::Pos(QStringLiteral(" "), t);
        if (p > 1) {
            const QString f = rtl::Copy(t, 1, p - 1);
            const QString r = from(t, p + 1);
            if ((monthLike(f) && num(r, 99) < 32) || (monthLike(r) && num(f, 99) < 32))
                allToSlash(t, u' ');
        }
    }
    t.remove(u' ');

    // A month written twice, as in MAR05/MAR06: the first date counts.
    {
        const int p = rtl::Pos(QStringLiteral("/"), t);
        if (p >= 5 && p <= 7) {
            const QString head = rtl::Copy(t, 1, 3);
            if (head == rtl::Copy(t, p + 1, 3) && isMonthAbbreviation(head))
                t = rtl::Copy(t, 1, p - 1);
        }
    }

    // Money, not a date: a currency sign or "+" before the first significant digit.
    {
        bool digitFound = false;
        for (const QChar c : std::as_const(t)) {
            if (c >= u'1' && c <= u'9') {
                digitFound = true;
                break;
            }
            if (c == u'$' || c == u'+' || c == u'\u00A3' || c == u'\u00A4' || c == u'\u00A5' || c == u'\u0080')
                return false;
        }
        if (!digitFound)
            return false;
    }
    if (t.startsWith(QLatin1StringView("BALANCE")))
        return false;

    t = TDateHelper::MonthToEnglish(t);
    t = splitLettersFromDigits(t);

    if (t.contains(u'.')) {
        if (!g_dotIsSeparator)
            return false;
        const int d = rtl::Pos(QStringLiteral("."), t);
        if (TDateHelper::LocateMonth(rtl::Copy(t, 1, d - 1)) > 0)
            t[d - 1] = u'/';
        if (rtl::Pos(QStringLiteral("."), t) == 3)
            allToSlash(t, u'.');
    }
    allToSlash(t, u',');
    for (const QString &sep : TDateHelper::GetDateSeparators())
        if (!sep.isEmpty() && sep != QLatin1StringView("/"))
            t.replace(sep, QStringLiteral("/"));

    // A plain year-first number: 20181231.
    if (!t.contains(u'/') && t.size() == 8 && num(rtl::Copy(t, 1, 4), -1) > 1900)
        t = rtl::Copy(t, 1, 4) + u'/' + rtl::Copy(t, 5, 2) + u'/' + rtl::Copy(t, 7, 2);

    QStringList parts = rtl::SplitDelimitedText(t, u'/');
    if (parts.size() == 2) {
        if (YearToUse <= 0)
            return false;
        parts.append(QString::number(YearToUse));
    }
    if (parts.size() != 3) {
        // Parts cut by position: 123118, 12312018, 20181231.
        if (t.size() == 6)
            parts = {rtl::Copy(t, 1, 2), rtl::Copy(t, 3, 2), rtl::Copy(t, 5, 2)};
        else if (t.size() == 8 && format.startsWith(u'Y'))
            parts = {rtl::Copy(t, 1, 4), rtl::Copy(t, 5, 2), rtl::Copy(t, 7, 2)};
        else if (t.size() == 8)
            parts = {rtl::Copy(t, 1, 2), rtl::Copy(t, 3, 2), rtl::Copy(t, 5, 4)};
        else
            return false;
    }

    return readInFirstFittingOrder({parts.at(0), parts.at(1), parts.at(2)}, s, format, num(t, 0) != 0, aDate);
}

bool convertDate(const QString &s, TDate &aDate, const QString &aDateFormat, int YearToUse)
{
    if (const std::optional<DateParts> parts = plainNumericParts(s))
        return readInFirstFittingOrder(*parts, s, aDateFormat.isEmpty() ? g_preferredDateFormat : aDateFormat, false,
                                       aDate);
    return convertDateGenerally(s, aDate, aDateFormat, YearToUse);
}

} // namespace

// ---------------------------------------------------------------------------
// Recognition

bool TDateHelper::ConvertDate(const QString &s, TDate &aDate, const QString &aDateFormat, int YearToUse)
{
    aDate = 0;
    if (convertDate(s, aDate, aDateFormat, YearToUse))
        return true;
    aDate = 0;
    return false;
}

bool TDateHelper::ConvertDateGenerally(const QString &s, TDate &aDate, const QString &aDateFormat, int YearToUse)
{
    aDate = 0;
    if (convertDateGenerally(s, aDate, aDateFormat, YearToUse))
        return true;
    aDate = 0;
    return false;
}

bool TDateHelper::ConvertDate(const QString &s, TDate &aDate, int YearToUse)
{
    return ConvertDate(s, aDate, GetCurrentDateFormat(), YearToUse);
}

bool TDateHelper::IsDate(const QString &s, bool ignorealphas)
{
    Q_UNUSED(ignorealphas);
    TDate d = 0;
    return ConvertDate(s, d, 0);
}

QString TDateHelper::MonthToEnglish(const QString &s)
{
    // Dates are mostly digits: nothing to map without a letter.
    bool hasLetter = false;
    for (const QChar c : s)
        if (c.isLetter()) {
            hasLetter = true;
            break;
        }
    if (!hasLetter)
        return s;

    QString result = s;
    QString upper = rtl::AnsiUpperCase(result);
    // Full case mapping keeps positions when it keeps the length; otherwise
    // (as "ß" becoming "SS") the slower replacement that maps positions runs.
    bool samePositions = upper.size() == result.size();
    // Every name begins with an ASCII letter: a name whose first letter the
    // text lacks is skipped without a search.
    quint32 letters = asciiLetterMask(upper);
    for (const MonthWord &w : monthWords()) {
        if (!(letters & w.firstLetter))
            continue;
        // "Januar" is also the start of "January".
        const auto excluded = [&] {
            return !w.unlessContains.isEmpty() && rtl::UpperCase(result).contains(w.unlessContains);
        };
        if (samePositions) {
            const qsizetype p = upper.indexOf(w.findUpper);
            if (p < 0 || excluded())
                continue;
            result.replace(p, w.find.size(), w.by);
            upper.replace(p, w.findUpper.size(), w.byUpper);
            letters |= asciiLetterMask(w.byUpper);
        } else if (!excluded()) {
            result = rtl::StringReplace(result, w.find, w.by, rtl::ReplaceFirst | rtl::IgnoreCase);
            letters |= asciiLetterMask(w.byUpper);
        }
    }
    return result;
}

int TDateHelper::LocateMonth(const QString &s)
{
    const QString t = rtl::Trim(rtl::UpperCase(MonthToEnglish(s)));
    if (t.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        if (t.startsWith(EnglishMonthAbbrevs[m]) || t.startsWith(EnglishMonths[m]))
            return m + 1;
        if (g_systemShortMonths[m].begins(t) || g_systemLongMonths[m].begins(t))
            return m + 1;
    }
    return 0;
}

bool TDateHelper::HasMonth(const QString &s)
{
    const int m = LocateMonth(s);
    return m >= 1 && m <= 12;
}

// ---------------------------------------------------------------------------
// Dates in free text

bool TDateHelper::FindDate(const QString &s, TDate &d1)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype space = s.indexOf(u' ', start);
        if (space < 0)
            return ConvertDate(s.mid(start), d1, -1);
        const QString word = s.mid(start, space - start);
        if ((!word.isEmpty() && isDigit(word[0])) || TMatchHelper::Match(word, DateStartList, false, true, QString()))
            return ConvertDate(s.mid(start), d1, -1);
        start = space + 1;
    }
}

bool TDateHelper::FindDateRange(const QString &s, TDate &d1, TDate &d2)
{
    struct RangeWord {
        QString word;
        int skipAfter;
    };
    static const RangeWord rangeWords[] = {
        {QStringLiteral("TO"), 1},
        {QStringLiteral("THROUGH"), 1},
        {QStringLiteral("THRU"), 1},
        {QStringLiteral("-"), 0},
        {QStringLiteral("AU"), 1},
    };

    QString t = rtl::UpperCase(s);
    const int fromAt = rtl::Pos(QStringLiteral("FROM"), t);
    if (fromAt > 0)
        t = rtl::Trim(from(t, fromAt + 4));

    d1 = 0;
    d2 = 0;
    for (const RangeWord &w : rangeWords) {
        const int p = rtl::Pos(w.word, t);
        if (p <= 1)
            continue;
        FindDate(rtl::Copy(t, 1, p - 1), d1);
        FindDate(from(t, p + int(w.word.size()) + w.skipAfter), d2);
        if (d1 > 0 || d2 > 0) {
            if (d1 <= 0)
                d1 = d2;
            if (d2 <= 0)
                d2 = d1;
            return true;
        }
    }
    d1 = 0;
    d2 = 0;
    return false;
}

bool TDateHelper::TwoDatesTogether(const QString &s, QString &d1, QString &d2)
{
    const QStringList words = rtl::SplitDelimitedText(s, u' ');
    if (words.size() != 4)
        return false;
    if (num(words.at(0), 0) <= 0 || num(words.at(2), 0) <= 0)
        return false;
    const QString first = words.at(0) + u' ' + words.at(1);
    const QString second = words.at(2) + u' ' + words.at(3);
    if (!IsDate(first, false) || !IsDate(second, false))
        return false;
    d1 = first;
    d2 = second;
    return true;
}

// ---------------------------------------------------------------------------
// Date-order state

const QStringList &TDateHelper::GetDefaultDateFormats()
{
    if (!g_defaultDateFormats)
        g_defaultDateFormats = rtl::SplitDelimitedText(QStringLiteral("m/d/y,d/m/y,y/m/d"), u',');
    return *g_defaultDateFormats;
}

const QStringList &TDateHelper::GetDateSeparators()
{
    if (!g_dateSeparators) {
        QStringList list;
        const QChar system = rtl::FormatSettings().DateSeparator;
        list.append(system.isNull() ? QString() : QString(system));
        auto addUnlessPresent = [&list](const QString &sep) {
            if (!list.contains(sep, Qt::CaseInsensitive))
                list.append(sep);
        };
        addUnlessPresent(QStringLiteral("/"));
        addUnlessPresent(QStringLiteral("-"));
        if (g_dotIsSeparator)
            addUnlessPresent(QStringLiteral("."));
        addUnlessPresent(QStringLiteral("'"));
        g_dateSeparators = list;
    }
    return *g_dateSeparators;
}

QString TDateHelper::GetDateFormatByIndex(int i, const QStringList *list)
{
    if (i < 0)
        i = 0;
    const QStringList &l = list ? *list : GetDefaultDateFormats();
    return i < l.size() ? l.at(i) : QString();
}

int TDateHelper::GetDateFormatIndex(const QString &aShortDateFormat)
{
    return orderPositionByLetter(aShortDateFormat.isEmpty() ? rtl::Trim(g_preferredDateFormat) : aShortDateFormat);
}

QString TDateHelper::GetCurrentDateFormat()
{
    return GetDateFormatByIndex(GetDateFormatIndex(QString()), nullptr);
}

QString TDateHelper::PreferredDateFormat()
{
    return g_preferredDateFormat;
}

void TDateHelper::SetPreferredDateFormat(const QString &s)
{
    g_preferredDateFormat = GetDateFormatByIndex(GetDateFormatIndex(s), nullptr);
    g_confirmedDateFormat = g_preferredDateFormat;
}

QString TDateHelper::ConfirmedDateFormat()
{
    return g_confirmedDateFormat;
}

void TDateHelper::SetConfirmedDateFormat(const QString &s)
{
    g_confirmedDateFormat = s;
}

void TDateHelper::SetConfirmedAsPreferredDateFormat()
{
    g_preferredDateFormat = g_confirmedDateFormat;
}

bool TDateHelper::RescanNeeded()
{
    return GetDateFormatIndex(g_preferredDateFormat) != GetDateFormatIndex(g_confirmedDateFormat);
}

QString TDateHelper::NormalizeDateFormat(const QString &s)
{
    QString result;
    result.reserve(s.size() * 3);
    for (const QChar c : s) {
        if (c == u'"')
            continue;
        const char16_t u = c.unicode();
        if (u == u'D' || u == u'd' || u == u'M' || u == u'm' || u == u'Y' || u == u'y') {
            result += c;
        } else {
            result += u'"';
            result += c;
            result += u'"';
        }
    }
    return result;
}

void TDateHelper::InitCurrentYear()
{
    g_currentYear = rtl::CurrentYear();
}

void TDateHelper::SetCurrentYear(const int y)
{
    g_currentYear = y;
}

int TDateHelper::CurrentYear()
{
    return g_currentYear;
}

void TDateHelper::ConsiderDotAsSeparator(bool value)
{
    g_dotIsSeparator = value;
    g_dateSeparators.reset();
}

bool TDateHelper::IsDotConsideredAsSeparator()
{
    return g_dotIsSeparator;
}

// ---------------------------------------------------------------------------
// Start and end

namespace DateHelperUnit {

void Initialize()
{
    g_defaultDateFormats.reset();
    g_dateSeparators.reset();

    const rtl::TFormatSettings &settings = rtl::FormatSettings();
    for (int m = 0; m < 12; ++m) {
        g_systemShortMonths[m].set(settings.ShortMonthNames[m]);
        g_systemLongMonths[m].set(settings.LongMonthNames[m]);
    }

    TDateHelper::InitCurrentYear();
    DefaultYear = TDateHelper::CurrentYear();

    // A year-first system format still prefers month first.
    const QString shortDateFormat = settings.ShortDateFormat;
    if (shortDateFormat.startsWith(u'y') || shortDateFormat.startsWith(u'Y'))
        TDateHelper::SetPreferredDateFormat(QStringLiteral("M/D/Y"));
    else
        TDateHelper::SetPreferredDateFormat(shortDateFormat);
}

void Finalize()
{
    g_defaultDateFormats.reset();
    g_dateSeparators.reset();
    g_preferredDateFormat.clear();
    g_confirmedDateFormat.clear();
    g_currentYear = 0;
    DefaultYear = 0;
    g_dotIsSeparator = true;
    for (int m = 0; m < 12; ++m) {
        g_systemShortMonths[m].clear();
        g_systemLongMonths[m].clear();
    }
}

} // namespace DateHelperUnit
