#include "Patterns.h"

#include "FormatSettings.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace rtl {

namespace {

// One section of a number pattern.
struct NumberSection {
    QString prefix;  // literal text before the digits
    QString suffix;  // literal text after the digits
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool hasDecimalPoint = false;
};

// Splits the pattern at ";" outside quotes.
QList<QStringView> numberSections(QStringView pattern)
{
    QList<QStringView> sections;
    qsizetype start = 0;
    QChar inQuote;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (!inQuote.isNull()) {
            if (c == inQuote)
                inQuote = QChar();
        } else if (c == u'"' || c == u'\'') {
            inQuote = c;
        } else if (c == u';') {
            sections.append(pattern.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.append(pattern.mid(start));
    return sections;
}

NumberSection parseSection(QStringView section)
{
    NumberSection s;
    bool seenDigit = false;
    bool afterPoint = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = section.indexOf(c, i + 1);
            const QStringView literal = section.mid(i + 1, close < 0 ? -1 : close - i - 1);
            (seenDigit || afterPoint ? s.suffix : s.prefix) += literal;
            if (close < 0)
                break;
            i = close;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++s.maxDecimals;
                if (c == u'0')
                    s.minDecimals = s.maxDecimals;
            } else {
                if (c == u'0' || s.minIntegerDigits > 0)
                    ++s.minIntegerDigits;
            }
            seenDigit = true;
        } else if (c == u'.') {
            if (!afterPoint) {
                afterPoint = true;
                s.hasDecimalPoint = true;
            }
        } else if (c == u',') {
            if (!afterPoint)
                s.grouping = true;
        } else {
            (seenDigit || afterPoint ? s.suffix : s.prefix) += c;
        }
    }
    return s;
}

// The absolute value rounded half away from zero to `decimals` places, judged
// on its 18-significant-digit decimal form. `intDigits` gets the integer digits
// without leading zeros ("" for zero), `fraction` exactly `decimals` digits.
void roundedDigits(double value, int decimals, std::string &intDigits, std::string &fraction)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(value));
    std::string digits;
    digits.reserve(18);
    const char *p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Fixed-point form: digits[k] has the weight 10^(exponent - k).
    const int intCount = exponent + 1;
    std::string fixedInt, fixedFrac;
    if (intCount > 0) {
        for (int k = 0; k < intCount; ++k)
            fixedInt.push_back(k < int(digits.size()) ? digits[std::size_t(k)] : '0');
        if (intCount < int(digits.size()))
            fixedFrac = digits.substr(std::size_t(intCount));
    } else {
        fixedFrac.assign(std::size_t(-intCount), '0');
        fixedFrac += digits;
    }
    bool roundUp = false;
    if (int(fixedFrac.size()) > decimals) {
        roundUp = fixedFrac[std::size_t(decimals)] >= '5';
        fixedFrac.resize(std::size_t(decimals));
    } else {
        fixedFrac.append(std::size_t(decimals) - fixedFrac.size(), '0');
    }
    if (roundUp) {
        int k = int(fixedFrac.size()) - 1;
        for (; k >= 0; --k) {
            if (fixedFrac[std::size_t(k)] == '9') {
                fixedFrac[std::size_t(k)] = '0';
            } else {
                ++fixedFrac[std::size_t(k)];
                break;
            }
        }
        if (k < 0) {
            int j = int(fixedInt.size()) - 1;
            for (; j >= 0; --j) {
                if (fixedInt[std::size_t(j)] == '9') {
                    fixedInt[std::size_t(j)] = '0';
                } else {
                    ++fixedInt[std::size_t(j)];
                    break;
                }
            }
            if (j < 0)
                fixedInt.insert(fixedInt.begin(), '1');
        }
    }
    const std::size_t firstNonZero = fixedInt.find_first_not_of('0');
    intDigits = firstNonZero == std::string::npos ? std::string() : fixedInt.substr(firstNonZero);
    fraction = std::move(fixedFrac);
}

QString renderNumber(const NumberSection &s, const std::string &intDigits, const std::string &fraction)
{
    const FormatSettings &fs = formatSettings();
    QString out = s.prefix;
    std::string integer = intDigits;
    if (int(integer.size()) < s.minIntegerDigits)
        integer.insert(0, std::size_t(s.minIntegerDigits) - integer.size(), '0');
    const qsizetype n = qsizetype(integer.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (s.grouping && i > 0 && (n - i) % 3 == 0)
            out += fs.ThousandSeparator;
        out += QChar(char16_t(integer[std::size_t(i)]));
    }
    qsizetype decimals = qsizetype(fraction.size());
    while (decimals > s.minDecimals && fraction[std::size_t(decimals - 1)] == '0')
        --decimals;
    if (decimals > 0) {
        out += fs.DecimalSeparator;
        for (qsizetype i = 0; i < decimals; ++i)
            out += QChar(char16_t(fraction[std::size_t(i)]));
    }
    out += s.suffix;
    return out;
}

} // namespace

QString FormatFloat(const QString &pattern, double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    const QList<QStringView> sections = numberSections(pattern);
    const NumberSection positive = parseSection(sections[0]);
    std::string intDigits, fraction;
    roundedDigits(value, positive.maxDecimals, intDigits, fraction);
    const bool isZero = intDigits.empty() && fraction.find_first_not_of('0') == std::string::npos;
    if (value >= 0 || isZero)
        return renderNumber(positive, intDigits, fraction);
    if (sections.size() < 2 || sections[1].isEmpty())
        return QLatin1Char('-') + renderNumber(positive, intDigits, fraction);
    const NumberSection negative = parseSection(sections[1]);
    if (negative.maxDecimals != positive.maxDecimals) {
        roundedDigits(value, negative.maxDecimals, intDigits, fraction);
        if (intDigits.empty() && fraction.find_first_not_of('0') == std::string::npos)
            return renderNumber(positive, intDigits, fraction);
    }
    return renderNumber(negative, intDigits, fraction);
}

namespace {

QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

} // namespace

QString FormatDateTime(const QString &pattern, TDate date)
{
    const FormatSettings &fs = formatSettings();
    int year, month, day, hour, minute, second, msec;
    const bool validDate = TryDecodeDate(date, year, month, day);
    DecodeTime(date, hour, minute, second, msec);
    const int dow = validDate ? DayOfWeek(date) : 0;

    QString out;
    out.reserve(pattern.size() + 8);
    const qsizetype n = pattern.size();
    char16_t lastToken = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            if (close < 0)
                break; // an unpaired quote prints nothing further
            out += QStringView(pattern).mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        if (c == u'/') {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        char16_t token = c.toUpper().unicode();
        if (token < u'A' || token > u'Z' || c.unicode() > 0x7f) {
            out += c;
            ++i;
            continue;
        }
        qsizetype count = 1;
        while (i + count < n && pattern[i + count].toUpper().unicode() == token)
            ++count;
        // "m" right after an hour means minutes.
        if (token == u'M' && lastToken == u'H')
            token = u'N';
        switch (token) {
        case u'D':
            if (count == 1)
                out += QString::number(day);
            else if (count == 2)
                out += padded(day, 2);
            else if (dow > 0)
                out += count == 3 ? fs.ShortDayNames[dow - 1] : fs.LongDayNames[dow - 1];
            break;
        case u'M':
            if (count == 1)
                out += QString::number(month);
            else if (count == 2)
                out += padded(month, 2);
            else if (month >= 1)
                out += count == 3 ? fs.ShortMonthNames[month - 1] : fs.LongMonthNames[month - 1];
            break;
        case u'Y':
            out += count <= 2 ? padded(year % 100, 2) : padded(year, 4);
            break;
        case u'H':
            out += count == 1 ? QString::number(hour) : padded(hour, 2);
            break;
        case u'N':
            out += count == 1 ? QString::number(minute) : padded(minute, 2);
            break;
        case u'S':
            out += count == 1 ? QString::number(second) : padded(second, 2);
            break;
        case u'Z':
            out += count == 1 ? QString::number(msec) : padded(msec, 3);
            break;
        default:
            out += QStringView(pattern).mid(i, count);
            break;
        }
        lastToken = token;
        i += count;
    }
    return out;
}

} // namespace rtl
