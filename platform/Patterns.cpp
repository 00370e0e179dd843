#include "platform/Patterns.h"

#include "platform/FormatSettings.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rtl {

namespace {

// Splits the pattern at ";" outside quotes; only the first two sections count.
void numberSections(QStringView pattern, QStringView &first, std::optional<QStringView> &second)
{
    qsizetype start = 0;
    int found = 0;
    QChar inQuote;
    for (qsizetype i = 0; i < pattern.size() && found < 2; ++i) {
        const QChar c = pattern[i];
        if (!inQuote.isNull()) {
            if (c == inQuote)
                inQuote = QChar();
        } else if (c == u'"' || c == u'\'') {
            inQuote = c;
        } else if (c == u';') {
            (found == 0 ? first : second.emplace()) = pattern.mid(start, i - start);
            ++found;
            start = i + 1;
        }
    }
    if (found == 0)
        first = pattern.mid(start);
    else if (found == 1)
        second = pattern.mid(start);
}

TNumberFormat::Section parseSection(QStringView section)
{
    TNumberFormat::Section s;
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
            afterPoint = true;
        } else if (c == u',') {
            if (!afterPoint)
                s.grouping = true;
        } else {
            (seenDigit || afterPoint ? s.suffix : s.prefix) += c;
        }
    }
    return s;
}

// The absolute value of a number rounded half away from zero to a number of
// decimal places, judged on its 18-significant-digit decimal form: the digits
// kept and how many of them stand before the decimal point. That count may be
// negative (zeros between the point and the digits) or beyond the digits
// (zeros before the point).
class RoundedDecimal
{
public:
    RoundedDecimal(double value, int decimals, bool generally = false) : FDecimals(decimals)
    {
        const double magnitude = std::fabs(value);
        if (generally || !readScaled(magnitude, decimals)) {
            // "d.ddddddddddddddddde±x": exact, as printf's "%.17e".
            char text[48];
            const auto written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 17);
            readScientific(text, written.ptr);
        }
        roundTo(FPoint + decimals);
    }

    int decimals() const { return FDecimals; }
    int point() const { return FPoint; }
    // The digit at `position` from the first kept one; '0' outside them.
    char digitAt(int position) const { return position >= 0 && position < FCount ? FDigits[position] : '0'; }
    bool isZero() const { return std::all_of(FDigits, FDigits + FCount, [](char d) { return d == '0'; }); }

private:
    static constexpr int Significant = 18;

    // The value read as a whole number of units of its last decimal place,
    // when that number divided by 10^decimals reads back as the value exactly
    // and the value is below 10^(14 - decimals). Then it is what rounding the
    // 18-digit form gives: both lie within half a unit in the last place of
    // the double from the value, and with the 18th digit's rounding they differ
    // by less than 2e-16 times the value, below half a unit of the last place
    // kept; so rounding the 18-digit form at `decimals` places lands on this
    // number exactly, never on a tie. Amounts mostly read this way.
    bool readScaled(double magnitude, int decimals)
    {
        static constexpr double Powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
        if (decimals < 0 || decimals > 8 || !(magnitude < Powers[14 - decimals]))
            return false;
        const double units = std::nearbyint(magnitude * Powers[decimals]); // below 10^14: a whole double
        if (units / Powers[decimals] != magnitude)
            return false;
        if (units == 0) {
            FDigits[FCount++] = '0';
            FPoint = 1;
            return true;
        }
        char text[24];
        const char *const end = std::to_chars(text, text + sizeof text, qint64(units)).ptr;
        for (const char *p = text; p != end; ++p)
            FDigits[FCount++] = *p;
        FPoint = int(end - text) - decimals;
        return true;
    }

    // Digits and exponent of "d.ddde±x".
    void readScientific(const char *text, const char *end)
    {
        const char *p = text;
        for (; p != end && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9' && FCount < Significant)
                FDigits[FCount++] = *p;
        int exponent = 0;
        if (p != end) {
            const char *e = p + 1;
            if (*e == '+')
                ++e; // from_chars takes no plus sign
            std::from_chars(e, end, exponent);
        }
        FPoint = exponent + 1;
    }

    // Keeps the first `keep` digits, rounding on the next one.
    void roundTo(int keep)
    {
        if (keep >= FCount)
            return;
        if (keep < 0) { // only zeros are kept
            FCount = 0;
            return;
        }
        const bool roundUp = FDigits[keep] >= '5';
        FCount = keep;
        if (!roundUp)
            return;
        for (int k = FCount - 1; k >= 0; --k) {
            if (FDigits[k] != '9') {
                ++FDigits[k];
                return;
            }
            FDigits[k] = '0';
        }
        // Carried out of every digit: a new leading 1.
        std::copy_backward(FDigits, FDigits + FCount, FDigits + FCount + 1);
        FDigits[0] = '1';
        ++FCount;
        ++FPoint;
    }

    char FDigits[Significant + 1];
    int FCount = 0;
    int FPoint = 0;
    int FDecimals;
};

void renderNumber(QString &out, const TNumberFormat::Section &s, const RoundedDecimal &number)
{
    const TFormatSettings &fs = FormatSettings();
    QVarLengthArray<QChar, 64> text;
    int first = 0; // leading zeros are not significant
    while (first < number.point() && number.digitAt(first) == '0')
        ++first;
    const int significant = qMax(number.point() - first, 0);
    const int padding = qMax(s.minIntegerDigits - significant, 0);
    const int n = padding + significant;
    for (int i = 0; i < n; ++i) {
        if (s.grouping && i > 0 && (n - i) % 3 == 0)
            text.append(fs.ThousandSeparator);
        text.append(QChar(char16_t(i < padding ? '0' : number.digitAt(first + i - padding))));
    }
    int decimals = number.decimals();
    while (decimals > s.minDecimals && number.digitAt(number.point() + decimals - 1) == '0')
        --decimals;
    if (decimals > 0) {
        text.append(fs.DecimalSeparator);
        for (int i = 0; i < decimals; ++i)
            text.append(QChar(char16_t(number.digitAt(number.point() + i))));
    }
    if (!s.prefix.isEmpty())
        out += s.prefix;
    out.append(text.constData(), text.size());
    if (!s.suffix.isEmpty())
        out += s.suffix;
}

} // namespace

TNumberFormat::TNumberFormat(const QString &pattern)
{
    QStringView first;
    std::optional<QStringView> second;
    numberSections(pattern, first, second);
    FPositive = parseSection(first);
    if (second && !second->isEmpty())
        FNegative = parseSection(*second);
}

void TNumberFormat::AppendTo(QString &out, double value) const
{
    appendTo(out, value, false);
}

void TNumberFormat::AppendToGenerally(QString &out, double value) const
{
    appendTo(out, value, true);
}

void TNumberFormat::appendTo(QString &out, double value, bool generally) const
{
    if (std::isnan(value)) {
        out += u"NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? QStringView(u"INF") : QStringView(u"-INF");
        return;
    }
    RoundedDecimal digits(value, FPositive.maxDecimals, generally);
    if (value >= 0 || digits.isZero()) {
        renderNumber(out, FPositive, digits);
        return;
    }
    if (!FNegative) {
        out += u'-';
        renderNumber(out, FPositive, digits);
        return;
    }
    if (FNegative->maxDecimals != FPositive.maxDecimals) {
        digits = RoundedDecimal(value, FNegative->maxDecimals, generally);
        if (digits.isZero()) {
            renderNumber(out, FPositive, digits);
            return;
        }
    }
    renderNumber(out, *FNegative, digits);
}

QString FormatFloat(const QString &pattern, double value)
{
    QString out;
    TNumberFormat(pattern).AppendTo(out, value);
    return out;
}

namespace {

// Appends the decimal form of `value`, padded with leading zeros to `width`
// characters (a "-" counts as one of them).
void appendPadded(QString &out, int value, int width)
{
    // Built in place and appended once: a date is a handful of these.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    const int length = int(written.ptr - digits);
    const int padding = std::max(width - length, 0);
    char16_t text[32];
    std::fill_n(text, padding, u'0');
    std::copy(digits, written.ptr, text + padding);
    out.append(reinterpret_cast<const QChar *>(text), padding + length);
}

} // namespace

TDateTimeFormat::TDateTimeFormat(const QString &pattern)
{
    const qsizetype n = pattern.size();
    char16_t lastToken = 0;
    auto addText = [this](QStringView text) {
        if (FParts.empty() || FParts.back().field != 0)
            FParts.push_back(Part{});
        FParts.back().text += text;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            if (close < 0)
                break; // an unpaired quote prints nothing further
            addText(QStringView(pattern).mid(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (c == u'/') {
            FParts.push_back(Part{u'/', 1, QString()});
            ++i;
            continue;
        }
        char16_t token = c.toUpper().unicode();
        if (token < u'A' || token > u'Z' || c.unicode() > 0x7f) {
            addText(QStringView(&c, 1));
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
        case u'M':
        case u'Y':
        case u'H':
        case u'N':
        case u'S':
        case u'Z':
            FParts.push_back(Part{token, count, QString()});
            FNeedsTime = FNeedsTime || (token != u'D' && token != u'M' && token != u'Y');
            FNeedsDayOfWeek = FNeedsDayOfWeek || (token == u'D' && count >= 3);
            break;
        default:
            addText(QStringView(pattern).mid(i, count));
            break;
        }
        lastToken = token;
        i += count;
    }
}

void TDateTimeFormat::AppendTo(QString &out, TDate date) const
{
    const TFormatSettings &fs = FormatSettings();
    int year, month, day, hour = 0, minute = 0, second = 0, msec = 0;
    const bool validDate = TryDecodeDate(date, year, month, day);
    if (FNeedsTime)
        DecodeTime(date, hour, minute, second, msec);
    const int dow = validDate && FNeedsDayOfWeek ? DayOfWeek(date) : 0;

    for (const Part &part : FParts) {
        const qsizetype count = part.count;
        switch (part.field) {
        case 0:
            out += part.text;
            break;
        case u'/':
            out += fs.DateSeparator;
            break;
        case u'D':
            if (count <= 2)
                appendPadded(out, day, int(count));
            else if (dow > 0)
                out += count == 3 ? fs.ShortDayNames[dow - 1] : fs.LongDayNames[dow - 1];
            break;
        case u'M':
            if (count <= 2)
                appendPadded(out, month, int(count));
            else if (month >= 1)
                out += count == 3 ? fs.ShortMonthNames[month - 1] : fs.LongMonthNames[month - 1];
            break;
        case u'Y':
            if (count <= 2)
                appendPadded(out, year % 100, 2);
            else
                appendPadded(out, year, 4);
            break;
        case u'H':
            appendPadded(out, hour, count == 1 ? 1 : 2);
            break;
        case u'N':
            appendPadded(out, minute, count == 1 ? 1 : 2);
            break;
        case u'S':
            appendPadded(out, second, count == 1 ? 1 : 2);
            break;
        case u'Z':
            appendPadded(out, msec, count == 1 ? 1 : 3);
            break;
        }
    }
}

QString FormatDateTime(const QString &pattern, TDate date)
{
    // Callers mostly repeat one pattern: it is read once while it does.
    thread_local QString lastPattern;
    thread_local std::optional<TDateTimeFormat> lastFormat;
    if (!lastFormat || lastPattern != pattern) {
        lastFormat.emplace(pattern);
        lastPattern = pattern;
    }
    QString out;
    out.reserve(pattern.size() + 8);
    lastFormat->AppendTo(out, date);
    return out;
}

} // namespace rtl
