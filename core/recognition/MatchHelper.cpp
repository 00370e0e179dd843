#include "core/recognition/MatchHelper.h"

#include "platform/Splitting.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

// Punctuation and currency signs that the test is blind to, removed in this order.
constexpr char16_t StrippedChars[] = {u'(', u')', u':', u'/', u'$', u'\u20AC', u'\u00A3', u'\u00A5', u'\u00C2',
                                       u'\u2122', u'\u00AE', u'*', u'&', u'\\', u'|', u'.', u'=', u'#'};

constexpr auto StrippedAscii = [] {
    std::array<bool, 128> table{};
    for (char16_t c : StrippedChars)
        if (c < 128)
            table[c] = true;
    return table;
}();

bool isAscii(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isStripped(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return StrippedAscii[u];
    return std::find(std::begin(StrippedChars), std::end(StrippedChars), u) != std::end(StrippedChars);
}

// Any text: full Unicode upper-casing, which may change the length.
QString normaliseAnyText(const QString &s)
{
    QString t(s.size(), Qt::Uninitialized);
    QChar *out = t.data();
    for (const QChar c : s)
        if (!isStripped(c))
            *out++ = c;
    t.truncate(out - t.constData());
    // Keeps "payment sent" from reading as "paymentsent" once blanks are gone.
    if (t.contains(QLatin1StringView("payment s"), Qt::CaseInsensitive))
        t = rtl::StringReplace(t, QStringLiteral("payment s"), QStringLiteral("payment_s"),
                               rtl::ReplaceAll | rtl::IgnoreCase);
    t.remove(u' ');
    return rtl::AnsiUpperCase(t);
}

// "payment s" in any letter case, in ASCII text; looked for from the blanks,
// which are few.
bool hasPaymentBlankS(QStringView t)
{
    for (qsizetype blank = t.indexOf(u' ', 7); blank >= 0 && blank + 1 < t.size(); blank = t.indexOf(u' ', blank + 1)) {
        if ((t[blank + 1] == u's' || t[blank + 1] == u'S')
            && t.mid(blank - 7, 7).compare(QLatin1StringView("payment"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The same steps for ASCII text, in one copy: only ASCII letters change case there.
QString normaliseAsciiText(QStringView s)
{
    QString t(s.size(), Qt::Uninitialized);
    QChar *out = t.data();
    for (const QChar c : s)
        if (!StrippedAscii[c.unicode()])
            *out++ = c;
    t.truncate(out - t.constData());
    if (hasPaymentBlankS(t))
        t = rtl::StringReplace(t, QStringLiteral("payment s"), QStringLiteral("payment_s"),
                               rtl::ReplaceAll | rtl::IgnoreCase);
    out = t.data();
    for (const QChar c : std::as_const(t)) {
        if (c == u' ')
            continue;
        *out++ = c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
    }
    t.truncate(out - t.constData());
    return t;
}

QString normalise(const QString &s)
{
    return isAscii(s) ? normaliseAsciiText(s) : normaliseAnyText(s);
}

// The first character of normalise(s) where it is known without normalising:
// the first character neither stripped nor blank, when it is ASCII, upper-cased
// (upper-casing maps an ASCII character to one ASCII character, and the
// "payment s" rule changes no first character). A null QChar for a text that
// normalises to nothing.
std::optional<QChar> firstNormalisedChar(QStringView s)
{
    for (const QChar c : s) {
        if (c == u' ' || isStripped(c))
            continue;
        if (c.unicode() >= 0x80)
            return std::nullopt;
        return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c;
    }
    return QChar();
}

bool anyKeywordBeginsWith(const QStringList &keywords, QChar first)
{
    return std::any_of(keywords.begin(), keywords.end(),
                       [first](const QString &k) { return !k.isEmpty() && k.front() == first; });
}

QStringList parseKeywords(const QString &MatchesAsString)
{
    QString k = rtl::AnsiUpperCase(MatchesAsString);
    k.remove(u' ');
    k.remove(u'.');
    return rtl::SplitCommaText(k);
}

// A parsed keyword list, with what reading a text one character at a time
// needs of it: which keywords are empty, and which begin with each ASCII
// character (one bit per keyword; only for lists of at most 64).
struct TKeywords {
    QStringList List;
    bool Indexed = false;
    quint64 Empty = 0;
    std::array<quint64, 128> ByFirst{};
};

void parseInto(const QString &MatchesAsString, TKeywords &keywords)
{
    keywords.List = parseKeywords(MatchesAsString);
    keywords.Indexed = keywords.List.size() <= 64;
    keywords.Empty = 0;
    keywords.ByFirst.fill(0);
    if (!keywords.Indexed)
        return;
    for (qsizetype k = 0; k < keywords.List.size(); ++k) {
        const QString &keyword = keywords.List[k];
        if (keyword.isEmpty())
            keywords.Empty |= quint64(1) << k;
        else if (keyword.front().unicode() < 128)
            keywords.ByFirst[keyword.front().unicode()] |= quint64(1) << k;
    }
}

// Callers pass the same few constant lists again and again (several per
// transaction), so recently parsed lists are kept per thread.
const TKeywords &keywordsFor(const QString &MatchesAsString)
{
    struct Entry {
        QString text;
        TKeywords keywords;
        bool used = false;
    };
    thread_local std::array<Entry, 8> cache;
    thread_local std::size_t next = 0;
    for (const Entry &e : cache)
        if (e.used && (e.text.isSharedWith(MatchesAsString) || e.text == MatchesAsString))
            return e.keywords;
    Entry &e = cache[next];
    next = (next + 1) % cache.size();
    parseInto(MatchesAsString, e.keywords);
    e.text = MatchesAsString;
    e.used = true;
    return e.keywords;
}

bool passes(const QString &text, const QString &keyword, bool HasToBeExact, bool HastoStartWith)
{
    if (HasToBeExact)
        return keyword == text;
    if (keyword.isEmpty())
        return false;
    if (HastoStartWith)
        return text.size() >= keyword.size() && text.front() == keyword.front() && text.startsWith(keyword);
    return text.contains(keyword);
}

// Whether the blank at `blank` of an ASCII text stands, once the stripped
// signs are gone, right after "payment" and before an s (any case): the one
// blank that normalising keeps, as "_". Nullopt when the character after it is
// beyond ASCII, where case-blind comparing is left to the general road.
std::optional<bool> keptBlankAt(QStringView s, qsizetype blank)
{
    qsizetype next = blank + 1;
    while (next < s.size() && isStripped(s[next]))
        ++next;
    if (next < s.size() && s[next].unicode() >= 0x80)
        return std::nullopt;
    if (next == s.size() || (s[next] != u's' && s[next] != u'S'))
        return false;
    constexpr std::u16string_view Word = u"payment";
    qsizetype at = blank;
    for (size_t k = Word.size(); k > 0;) {
        if (--at < 0)
            return false;
        const char16_t c = s[at].unicode();
        if (isStripped(QChar(c)))
            continue;
        if ((c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) != Word[--k])
            return false;
    }
    return true;
}

// MatchStart for a text that is ASCII as far as the answer depends on it: its
// normalised form is made one character at a time (as normaliseAsciiText
// makes it: stripped signs and blanks dropped, letters upper-cased, the kept
// blank written "_") and compared with the keywords it may still start or
// equal, until none is left. Nullopt when a character beyond ASCII comes
// first, or the list is too long to follow in one word of bits.
std::optional<TMatchHelper::TStartMatch> matchStartAscii(QStringView s, const TKeywords &keywords)
{
    if (!keywords.Indexed)
        return std::nullopt;
    quint64 open = 0;               // keywords the normalised text so far is a shorter start of
    quint64 whole = keywords.Empty; // keywords it equals
    TMatchHelper::TStartMatch match;
    qsizetype length = 0; // normalised characters so far
    for (qsizetype i = 0; i < s.size() && (length == 0 || (open | whole) != 0); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= 0x80)
            return std::nullopt;
        if (StrippedAscii[c])
            continue;
        char16_t normalised = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        if (c == u' ') {
            const std::optional<bool> kept = keptBlankAt(s, i);
            if (!kept)
                return std::nullopt;
            if (!*kept)
                continue;
            normalised = u'_';
        }
        // The first character picks the keywords that begin with it.
        const quint64 candidates = length == 0 ? keywords.ByFirst[normalised] : open;
        quint64 stillOpen = 0;
        whole = 0;
        for (quint64 rest = candidates; rest != 0; rest &= rest - 1) {
            const int k = std::countr_zero(rest);
            const QString &keyword = keywords.List[k];
            if (keyword[length] != normalised)
                continue;
            if (keyword.size() == length + 1)
                whole |= quint64(1) << k;
            else
                stillOpen |= quint64(1) << k;
        }
        open = stillOpen;
        ++length;
        match.StartsWith = match.StartsWith || whole != 0; // only non-empty keywords end here
    }
    match.Exact = whole != 0;
    return match;
}

} // namespace

QString TMatchHelper::Normalise(const QString &s)
{
    return normalise(s);
}

bool TMatchHelper::MayStartWith(const QString &s, const QString &MatchesAsString)
{
    // Most texts begin with a character that no keyword begins with.
    const std::optional<QChar> first = firstNormalisedChar(s);
    return !first || anyKeywordBeginsWith(keywordsFor(MatchesAsString).List, *first);
}

bool TMatchHelper::MatchNormalised(const QString &normalised, const QString &MatchesAsString, bool HasToBeExact,
                                   bool HastoStartWith)
{
    const QStringList &keywords = keywordsFor(MatchesAsString).List;
    return std::any_of(keywords.begin(), keywords.end(), [&](const QString &keyword) {
        return passes(normalised, keyword, HasToBeExact, HastoStartWith);
    });
}

TMatchHelper::TStartMatch TMatchHelper::MatchStart(const QString &s, const QString &MatchesAsString)
{
    if (const std::optional<TStartMatch> match = matchStartAscii(s, keywordsFor(MatchesAsString)))
        return *match;
    const QString normalised = normalise(s);
    return {MatchNormalised(normalised, MatchesAsString, false, true),
            MatchNormalised(normalised, MatchesAsString, true, true)};
}

bool TMatchHelper::Match(const QString &s, const QString &MatchesAsString, bool HasToBeExact, bool HastoStartWith,
                         const QString &ExtraValue)
{
    if (HastoStartWith && !HasToBeExact && ExtraValue.isEmpty() && !MayStartWith(s, MatchesAsString))
        return false;

    const QString text = normalise(s);
    if (MatchNormalised(text, MatchesAsString, HasToBeExact, HastoStartWith))
        return true;

    if (ExtraValue.isEmpty())
        return false;
    const QStringList &keywords = keywordsFor(MatchesAsString).List;
    const QString extra = rtl::AnsiUpperCase(ExtraValue);
    if (!extra.isEmpty() && !keywords.contains(extra, Qt::CaseInsensitive))
        return passes(text, extra, HasToBeExact, HastoStartWith);
    return false;
}

int TMatchHelper::MatchList(const QStringList &list, const QString &MatchesAsString, bool HasToBeExact,
                            bool HastoStartWith, const QString &ExtraValue, QStringList *ExcludeList,
                            const QString &NegativeMatch, bool NegativeMatchStart, bool dry)
{
    int result = -1;
    QString best;
    for (int i = 0; i < list.size(); ++i) {
        const QString line = rtl::AnsiUpperCase(list.at(i));
        if (ExcludeList && ExcludeList->contains(line, Qt::CaseInsensitive))
            continue;
        if (!NegativeMatch.isEmpty() && Match(line, NegativeMatch, false, NegativeMatchStart, QString()))
            continue;
        if ((result < 0 || line.size() > best.size())
            && Match(line, MatchesAsString, HasToBeExact, HastoStartWith, ExtraValue)) {
            result = i;
            best = line;
        }
    }
    if (result >= 0 && ExcludeList && !best.isEmpty() && !dry)
        ExcludeList->append(best);
    return result;
}
