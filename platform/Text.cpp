#include "platform/Text.h"

#include "platform/FormatSettings.h"
#include "platform/TextCodec.h"

#include <QRandomGenerator>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace rtl {

namespace {

inline bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

std::size_t TextHashSeed() noexcept
{
    static const std::size_t seed = std::size_t(QRandomGenerator::system()->generate64());
    return seed;
}

QStringView TrimView(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlankOrControl(s[b]))
        ++b;
    while (e > b && isBlankOrControl(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

QString Trim(const QString &s)
{
    const QStringView t = TrimView(s);
    return t.size() == s.size() ? s : t.toString();
}

QString LeadingUnits(const QString &s, qsizetype limit)
{
    if (s.size() <= limit)
        return s;
    if (SplitsSurrogatePair(s, limit))
        --limit;
    return s.left(std::max<qsizetype>(limit, 0));
}

QString TrimLeft(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && isBlankOrControl(s[b]))
        ++b;
    return b == 0 ? s : s.mid(b);
}

QString TrimRight(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && isBlankOrControl(s[e - 1]))
        --e;
    return e == s.size() ? s : s.left(e);
}

namespace {

inline bool inRange(char16_t c, char16_t first, char16_t last)
{
    return c >= first && c <= last;
}

// Moves the units in [first, last] by `offset`. Text without one is returned
// as it is, which shares it instead of copying.
QString shiftRange(const QString &s, char16_t first, char16_t last, int offset)
{
    const char16_t *p = QStringView(s).utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && !inRange(p[i], first, last))
        ++i;
    if (i == n)
        return s;
    QString r = s;
    char16_t *q = reinterpret_cast<char16_t *>(r.data());
    for (; i < n; ++i)
        if (inRange(q[i], first, last))
            q[i] = char16_t(q[i] + offset);
    return r;
}

} // namespace

QString UpperCase(const QString &s)
{
    return shiftRange(s, u'a', u'z', -32);
}

QString LowerCase(const QString &s)
{
    return shiftRange(s, u'A', u'Z', 32);
}

// Full case mapping of ASCII text is the ASCII mapping, found without the
// Unicode tables.
QString AnsiUpperCase(const QString &s)
{
    return IsAscii(s) ? UpperCase(s) : s.toUpper();
}

QString AnsiLowerCase(const QString &s)
{
    return IsAscii(s) ? LowerCase(s) : s.toLower();
}

int Pos(const QString &sub, const QString &s, int offset)
{
    if (sub.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    return int(s.indexOf(sub, offset - 1)) + 1;
}

QString Copy(const QString &s, int index, int count)
{
    if (count <= 0)
        return QString();
    qint64 start = index < 1 ? 0 : qint64(index) - 1;
    if (start >= s.size())
        return QString();
    const qint64 n = std::min<qint64>(count, s.size() - start);
    return s.mid(start, n);
}

namespace {

// Finds `find` (already upper-cased) in the upper-cased text, reporting the
// match in positions of the original text. Full case mapping can change the
// length (as "ß" becoming "SS"), so a match only counts when it begins and ends
// on the boundaries of original characters.
class UpperCaseIndex
{
public:
    explicit UpperCaseIndex(const QString &s) : FUpper(s.toUpper())
    {
        FSameLength = FUpper.size() == s.size();
        if (FSameLength)
            return;
        FUpper.clear();
        FSourceAt.reserve(s.size() * 2 + 1);
        for (qsizetype i = 0; i < s.size();) {
            const qsizetype len = (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
            const QString piece = s.mid(i, len).toUpper();
            // Each unit of the upper text records the original character it
            // came from; -1 marks a unit inside a character's mapping.
            for (qsizetype k = 0; k < piece.size(); ++k)
                FSourceAt.push_back(k == 0 ? i : -1);
            FUpper += piece;
            i += len;
        }
        FSourceAt.push_back(s.size());
    }

    // Next match at or after original position `from`; returns the original
    // start and sets the original length, or -1.
    qsizetype find(const QString &upperFind, qsizetype from, qsizetype &sourceLength) const
    {
        if (FSameLength) {
            const qsizetype p = FUpper.indexOf(upperFind, from);
            sourceLength = upperFind.size();
            return p;
        }
        // Calls come with growing `from`, so the scan resumes where it stopped.
        qsizetype u = FCursor;
        while (u < qsizetype(FSourceAt.size()) && (FSourceAt[u] < 0 || FSourceAt[u] < from))
            ++u;
        FCursor = u;
        while (true) {
            const qsizetype p = FUpper.indexOf(upperFind, u);
            if (p < 0)
                return -1;
            const qsizetype end = p + upperFind.size();
            if (FSourceAt[p] >= 0 && FSourceAt[end] >= 0) {
                sourceLength = FSourceAt[end] - FSourceAt[p];
                return FSourceAt[p];
            }
            u = p + 1;
        }
    }

private:
    QString FUpper;
    bool FSameLength = true;
    std::vector<qsizetype> FSourceAt;
    mutable qsizetype FCursor = 0;
};

} // namespace

namespace {

// Builds the result from matches found by `next(from, length)` (start of the
// next match at or after `from` and its length in `s`, or -1); `first` is the
// first match, already found. Text between matches is copied once.
template <typename NextMatch>
QString replaceMatches(const QString &s, qsizetype first, qsizetype firstLength, const QString &replacement,
                       bool all, NextMatch next)
{
    QString result;
    qsizetype from = 0;
    qsizetype p = first;
    qsizetype length = firstLength;
    while (p >= 0) {
        result += QStringView(s).mid(from, p - from);
        result += replacement;
        from = p + length;
        if (!all || from >= s.size())
            break;
        p = next(from, length);
    }
    result += QStringView(s).mid(from);
    return result;
}

} // namespace

QString StringReplace(const QString &s, const QString &find, const QString &replacement, int flags)
{
    if (find.isEmpty() || s.isEmpty())
        return s;
    const bool all = flags & ReplaceAll;
    // Each search finds the first match before anything is built, so text
    // without one is returned as it is.
    if (!(flags & IgnoreCase) || (IsAscii(s) && IsAscii(find))) {
        // Between ASCII texts, comparing without case is comparing upper-cased.
        const Qt::CaseSensitivity cs = flags & IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const qsizetype p = s.indexOf(find, 0, cs);
        if (p < 0)
            return s;
        return replaceMatches(s, p, find.size(), replacement, all, [&](qsizetype from, qsizetype &length) {
            length = find.size();
            return s.indexOf(find, from, cs);
        });
    }
    const QString upperFind = find.toUpper();
    if (upperFind.isEmpty())
        return s;
    const UpperCaseIndex index(s);
    qsizetype length = 0;
    const qsizetype p = index.find(upperFind, 0, length);
    if (p < 0)
        return s;
    return replaceMatches(s, p, length, replacement, all, [&](qsizetype from, qsizetype &len) {
        return index.find(upperFind, from, len);
    });
}

namespace {

bool parseInt(const QString &s, int &value)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    const quint64 limit = negative ? 2147483648ULL : 2147483647ULL;
    quint64 acc = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        acc = acc * quint64(base) + quint64(digit);
        if (acc > limit)
            return false;
    }
    value = negative ? int(-qint64(acc)) : int(acc);
    return true;
}

} // namespace

int StrToIntDef(const QString &s, int def)
{
    int v = 0;
    return parseInt(s, v) ? v : def;
}

bool TryStrToInt(const QString &s, int &value)
{
    int v = 0;
    if (!parseInt(s, v))
        return false;
    value = v;
    return true;
}

bool TryStrToFloat(const QString &s, double &value)
{
    const QChar decimal = FormatSettings().DecimalSeparator;
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    std::string text;
    text.reserve(std::size_t(e - b));
    qsizetype i = b;
    if (i < e && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-')
            text.push_back('-');
        ++i;
    }
    int digits = 0;
    bool seenSeparator = false;
    for (; i < e; ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            text.push_back(char(c.unicode()));
            ++digits;
        } else if (c == decimal && !seenSeparator) {
            text.push_back('.');
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i < e && (s[i] == u'e' || s[i] == u'E')) {
        text.push_back('e');
        ++i;
        if (i < e && (s[i] == u'+' || s[i] == u'-')) {
            text.push_back(char(s[i].unicode()));
            ++i;
        }
        int expDigits = 0;
        for (; i < e && s[i] >= u'0' && s[i] <= u'9'; ++i) {
            text.push_back(char(s[i].unicode()));
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != e)
        return false;
    double v = 0;
    const char *first = text.data();
    const char *last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last)
        return false;
    value = v;
    return true;
}

double StrToFloatDef(const QString &s, double def)
{
    double v = 0;
    return TryStrToFloat(s, v) ? v : def;
}

} // namespace rtl
