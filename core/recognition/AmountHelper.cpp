#include "core/recognition/AmountHelper.h"

#include "platform/FormatSettings.h"
#include "platform/Text.h"

#include <charconv>

namespace {

constexpr int MaxAmountTextLength = 120;
constexpr double MaxAmount = 999999999999.99;

// Marks stripped before the sign rules, in this order: signs and brackets,
// currency marks and codes, the damaged forms that currency signs take when a
// file is read in the wrong code page, and the point-of-sale mark.
const QString &removedMark(int i)
{
    static const QString marks[] = {
        QStringLiteral("--"),
        QStringLiteral("+"),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral("US$"),
        QStringLiteral("USD"),
        QStringLiteral("GBP"),
        QStringLiteral("EUR"),
        QString::fromUtf16(u"\u00E2\u201A\u00AC"),
        QStringLiteral("$"),
        QString(QChar(0x20AC)),
        QString(QChar(0x00A3)),
        QString(QChar(0x00A5)),
        QString(QChar(0x00C2)),
        QString(QChar(0x00A8)),
        QString(QChar(0x00A4)),
        QStringLiteral("POS"),
    };
    return marks[i];
}
constexpr int RemovedMarkCount = 17;

// Replaces the leftmost occurrence only.
void replaceFirst(QString &t, QLatin1StringView find, QLatin1StringView by)
{
    const qsizetype p = t.indexOf(find);
    if (p >= 0)
        t.replace(p, find.size(), by);
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a plain decimal number: an optional minus, digits, and at most one
// point followed by digits, nothing around. With a decimal point setting the
// digits before the point may be grouped by commas, 1 to 3 digits and then
// exactly 3 per group, as in "-1,234,567.89"; a point must then follow. Every
// rule of the general road leaves such a text as it is, apart from dropping the
// commas, and converts it as this does.
bool readPlainNumber(QStringView s, double &value)
{
    const QChar DS = rtl::FormatSettings().DecimalSeparator;
    if (DS != u'.' && DS != u',')
        return false;
    char text[MaxAmountTextLength + 1];
    qsizetype n = 0; // characters in `text`
    qsizetype i = 0;
    if (i < s.size() && s[i] == u'-') {
        text[n++] = '-';
        ++i;
    }
    const qsizetype firstDigit = n;
    qsizetype point = -1; // place of the point in `text`
    qsizetype run = 0;    // digits since the start or the last comma
    bool grouped = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isDigit(c)) {
            text[n++] = char(c.unicode());
            ++run;
        } else if (point >= 0) {
            return false;
        } else if (c == u',') {
            if (DS != u'.' || run < 1 || run > 3 || (grouped && run != 3))
                return false;
            grouped = true;
            run = 0;
        } else if (c == u'.') {
            if (run == 0 || (grouped && run != 3))
                return false;
            point = n;
            text[n++] = '.';
        } else {
            return false;
        }
    }
    if (n == firstDigit || point == n - 1 || (grouped && point < 0))
        return false;
    const auto [ptr, ec] = std::from_chars(text, text + n, value);
    return ec == std::errc() && ptr == text + n;
}

// The general road alone; `s` is at most MaxAmountTextLength long.
bool recogniseGenerally(const QString &s, double &Value, bool Strict)
{
    QString t = rtl::UpperCase(rtl::Trim(s));

    const bool parentheses = t.contains(u'(') && t.contains(u')');

    // An en dash read as Latin-1 text.
    t.replace(QChar(0x0096), u'-');

    for (int i = 0; i < RemovedMarkCount; ++i)
        t.remove(removedMark(i));

    // Debit and credit marks; each rule sees what the one before left.
    if (t.endsWith(QLatin1StringView(" DR")))
        t.replace(QLatin1StringView(" DR"), QLatin1StringView("-"));
    if (t.endsWith(QLatin1StringView("OD")))
        t.replace(QLatin1StringView("OD"), QLatin1StringView("-"));
    if (t.endsWith(QLatin1StringView(" D")))
        t.replace(QLatin1StringView(" D"), QLatin1StringView("-"));
    if (t.endsWith(u'D')) {
        t.chop(1);
        t.prepend(u'-');
    }
    if (t.endsWith(u'C'))
        t.chop(1);
    replaceFirst(t, QLatin1StringView(" CR"), QLatin1StringView("-"));
    replaceFirst(t, QLatin1StringView("CR "), QLatin1StringView("-"));
    if (t.endsWith(QLatin1StringView("CR")))
        replaceFirst(t, QLatin1StringView("CR"), QLatin1StringView("-"));
    if (t.endsWith(QLatin1StringView("DB")))
        replaceFirst(t, QLatin1StringView("DB"), QLatin1StringView("-"));

    // "KT" is a credit mark; the apostrophe is the Swiss thousands separator.
    t.remove(u'R');
    t.remove(QLatin1StringView("KT"));
    t.remove(QChar(0x00A0));
    t.remove(u'\'');

    // A comma before the last two digits is the decimal mark: 1.234,56.
    if (t.size() >= 3 && t[t.size() - 3] == u',') {
        t.remove(u'.');
        if (t.size() >= 3)
            t[t.size() - 3] = u'.';
    }

    // Two decimal points, as in 1.234.56, cannot be resolved.
    if (t.size() >= 3 && t[t.size() - 3] == u'.') {
        const qsizetype mark = t.size() - 3; // 0-based place of the last point
        const qsizetype firstDot = t.indexOf(u'.');
        const qsizetype firstComma = t.indexOf(u',');
        if (firstDot < mark && (firstComma < 0 || firstComma < mark))
            return false;
    }

    if (t.size() >= 1 && t.size() <= MaxAmountTextLength - 1 && t.endsWith(u'-')) {
        t.chop(1);
        t.prepend(u'-');
    }

    if (!Strict) {
        qsizetype b = 0;
        while (b < t.size()) {
            const QChar c = t[b];
            if (c == u'+' || c == u',' || c == u'-' || c == u'.' || isDigit(c))
                break;
            ++b;
        }
        t.remove(0, b);
    }

    t = rtl::Trim(t);

    // Separator resolution by the first point, comma and blank.
    const qsizetype dot = t.indexOf(u'.');
    const qsizetype comma = t.indexOf(u',');
    const qsizetype blank = t.indexOf(u' ');
    if (dot >= 0 && comma >= 0 && comma < dot) {
        t.remove(u',');
    } else if (dot >= 0 && comma >= 0 && dot < comma) {
        t.remove(u'.');
        t.replace(u',', u'.');
    } else if (blank >= 0 && comma >= 0 && blank < comma) {
        t.remove(u' ');
        t.replace(u',', u'.');
    } else if (comma >= 0 && dot < 0) {
        const qsizetype after = t.size() - comma - 1;
        if (after == 1 || after == 2 || after == 4)
            t.replace(u',', u'.');
    }

    const QChar DS = rtl::FormatSettings().DecimalSeparator;
    if (DS != u' ')
        t.remove(u' ');
    if (DS != u',')
        t.remove(u',');
    if (DS != u'.') {
        const qsizetype p = t.indexOf(u'.');
        if (p >= 0)
            t[p] = DS;
    }

    if (!Strict) {
        qsizetype e = t.size();
        while (e > 0) {
            const QChar c = t[e - 1];
            if (c == u'-' || isDigit(c) || c == u'E' || c == u'e' || c == DS)
                break;
            --e;
        }
        t.truncate(e);
    }

    // Exponent notation is refused.
    if (t.isEmpty() || (t.size() == 1 && t[0] == DS) || t.contains(u'E') || t.contains(u'e'))
        return false;

    double v = 0;
    if (!rtl::TryStrToFloat(t, v) || v > MaxAmount)
        return false;

    if (parentheses && v > 0)
        v = -v;
    Value = v;
    return true;
}

// `whole` is `s` as a QString when the caller has one, so that the general
// road needs no copy of it.
bool recognise(QStringView s, const QString *whole, double &Value, bool Strict, bool generally)
{
    if (s.size() > MaxAmountTextLength)
        return false;

    // Statements mostly hold plain numbers.
    double plain = 0;
    if (!generally && readPlainNumber(s, plain)) {
        if (plain > MaxAmount)
            return false;
        Value = plain;
        return true;
    }
    return recogniseGenerally(whole ? *whole : s.toString(), Value, Strict);
}

bool tryConvert(QStringView s, const QString *whole, double &Value, bool Strict, bool generally)
{
    Value = 0;
    try {
        if (recognise(s, whole, Value, Strict, generally))
            return true;
    } catch (...) {
    }
    Value = 0;
    return false;
}

} // namespace

bool TryConvertAmount(const QString &s, double &Value, bool Strict)
{
    return tryConvert(s, &s, Value, Strict, false);
}

bool TryConvertAmount(QStringView s, double &Value, bool Strict)
{
    return tryConvert(s, nullptr, Value, Strict, false);
}

bool TryConvertAmountGenerally(const QString &s, double &Value, bool Strict)
{
    return tryConvert(s, &s, Value, Strict, true);
}

double ConvertAmount(const QString &s)
{
    double v = 0;
    TryConvertAmount(s, v, false);
    return v;
}

double ConvertAmount(QStringView s)
{
    double v = 0;
    TryConvertAmount(s, v, false);
    return v;
}

QString PrepareAmountFormat(quint8 decimals)
{
    const QString part = QStringLiteral("0.") + QString(qMin<int>(decimals, 13), u'0');
    return part + QStringLiteral(";-") + part;
}
