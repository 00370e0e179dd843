#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>

namespace rtl {

// Removes every character <= U+0020 at both ends.
QString Trim(const QString &s);
// The same rule for a part of a text, without copying.
QStringView TrimView(QStringView s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);
// True when `at` falls between the two units of a surrogate pair, where a
// text must not be cut.
inline bool SplitsSurrogatePair(QStringView s, qsizetype at) noexcept
{
    return at > 0 && at < s.size() && s[at - 1].isHighSurrogate() && s[at].isLowSurrogate();
}
// The first `limit` UTF-16 units of `s`, one fewer where the cut would split
// a surrogate pair; `s` itself (shared) when it is not longer.
QString LeadingUnits(const QString &s, qsizetype limit);
// FNV-1a over the code units: for the small tables that keep recent texts or
// tags by slot, where an unlucky collision only costs a slot. Several times
// cheaper than qHash's seeded hash on short texts.
inline std::size_t QuickHash(QStringView s, std::size_t seed = 0) noexcept
{
    std::size_t h = 14695981039346656037ull ^ seed;
    for (const QChar c : s) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return h;
}
// The hash of the tables keyed by texts (std::unordered_map and _set, looked
// up by a QString or a QStringView alike) in place of QHash and QSet, whose
// seeded string hash leaves the vector state dirty (platform/VectorState.h).
// QuickHash from a start drawn once per process, so where a text falls
// differs from run to run, as with Qt's random seed.
std::size_t TextHashSeed() noexcept;
struct TTextHash {
    using is_transparent = void;
    std::size_t FSeed = TextHashSeed();
    std::size_t operator()(QStringView s) const noexcept
    {
        const std::size_t h = QuickHash(s, FSeed);
        return h ^ (h >> 29); // FNV's low bits alone mix poorly
    }
};
struct TTextEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};
// Only the ASCII letters change.
QString UpperCase(const QString &s);
QString LowerCase(const QString &s);
// Full Unicode case mapping.
QString AnsiUpperCase(const QString &s);
QString AnsiLowerCase(const QString &s);
// 1-based position of the first occurrence; 0 when absent or when `sub` is empty.
int Pos(const QString &sub, const QString &s, int offset = 1);
// Pascal-style substring: 1-based start, clipped to the text, never out of bounds.
QString Copy(const QString &s, int index, int count);

enum ReplaceFlag { ReplaceFirst = 0, ReplaceAll = 1, IgnoreCase = 2 };
// Replaces from left to right without rescanning inserted text; ignoring case
// compares after full upper-casing and inserts `replacement` as written.
// An empty `find` replaces nothing.
QString StringReplace(const QString &s, const QString &find, const QString &replacement, int flags);

// Leading U+0020 spaces, optional sign, decimal digits, or hex after "$", "x",
// "X", "0x", "0X"; the digits must run to the end and fit a signed 32-bit
// integer; otherwise `def`.
int StrToIntDef(const QString &s, int def);
bool TryStrToInt(const QString &s, int &value);
// Strict float text with the process-wide decimal separator: optional blanks
// around, sign, digits with at most one separator, optional exponent; nothing
// else. No thousands separators.
bool TryStrToFloat(const QString &s, double &value);
double StrToFloatDef(const QString &s, double def);

} // namespace rtl
