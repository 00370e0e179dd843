/*
 * Tests statement text against comma-separated keyword lists, ignoring case, blanks and a set of
 * punctuation and currency signs. Match normalises the text, takes the parsed keywords from a
 * small per-thread cache, and tries each keyword and then the extra value. MatchList runs Match
 * over a list, keeps the longest hit and can record it in a caller-owned exclude list so that
 * later calls skip it.
 */
#include "MatchHelper.h"

#include "Splitting.h"
#include "Text.h"

#include <array>

namespace {

// Punctuation and currency signs that the test is blind to, removed in this order.
constexpr char16_t kStrippedChars[] = {u'(', u')', u':', u'/', u'$', u'\u20AC', u'\u00A3', u'\u00A5', u'\u00C2',
                                       u'\u2122', u'\u00AE', u'*', u'&', u'\\', u'|', u'.', u'=', u'#'};

QString normalise(const QString &s)
{
    QString t = s;
    for (char16_t c : kStrippedChars)
        t.remove(QChar(c));
    // Keeps "payment sent" from reading as "paymentsent" once blanks are gone.
    if (t.contains(QLatin1StringView("payment s"), Qt::CaseInsensitive))
        t = rtl::StringReplace(t, QStringLiteral("payment s"), QStringLiteral("payment_s"),
                               rtl::ReplaceAll | rtl::IgnoreCase);
    // Blanks are removed only after the payment rewrite has used them. The result is upper-cased
    // so it meets the keywords, which parseKeywords upper-cases too.
    t.remove(u' ');
    return rtl::AnsiUpperCase(t);
}

// Keywords lose only blanks and dots, so " Pay Pal." and "PAYPAL" give the same keyword.
QStringList parseKeywords(const QString &MatchesAsString)
{
    QString k = rtl::AnsiUpperCase(MatchesAsString);
    k.remove(u' ');
    k.remove(u'.');
    return rtl::SplitCommaText(k);
}

// Callers pass the same few constant lists again and again (several per
// transaction), so recently parsed lists are kept per thread.
const QStringList &keywordsFor(const QString &MatchesAsString)
{
    struct Entry {
        QString text;
        QStringList keywords;
        bool used = false;
    };
    // Eight slots are filled round-robin. The reference returned points into a slot and stays
    // valid until eight more misses on this thread overwrite it.
    thread_local std::array<Entry, 8> cache;
    thread_local std::size_t next = 0;
    for (const Entry &e : cache)
        if (e.used && e.text.size() == MatchesAsString.size() && e.text == MatchesAsString)
            return e.keywords;
    Entry &e = cache[next];
    next = (next + 1) % cache.size();
    e.keywords = parseKeywords(MatchesAsString);
    e.text = MatchesAsString;
    e.used = true;
    return e.keywords;
}

bool passes(const QString &text, const QString &keyword, bool HasToBeExact, bool HastoStartWith)
{
    if (HasToBeExact)
        return keyword == text;
    // Outside exact tests an empty keyword never matches, because indexOf would find it at
    // position 0 of any text.
    if (keyword.isEmpty())
        return false;
    const qsizetype p = text.indexOf(keyword);
    return HastoStartWith ? p == 0 : p >= 0;
}

} // namespace

bool TMatchHelper::Match(const QString &s, const QString &MatchesAsString, bool HasToBeExact, bool HastoStartWith,
                         const QString &ExtraValue)
{
    const QString text = normalise(s);
    const QStringList &keywords = keywordsFor(MatchesAsString);
    for (const QString &keyword : keywords)
        if (passes(text, keyword, HasToBeExact, HastoStartWith))
            return true;

    const QString extra = rtl::AnsiUpperCase(ExtraValue);
    // The extra value is only upper-cased. It is skipped when the keyword list already holds it.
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
        // A line is tested only when it is longer than the best so far, so ties keep the earliest.
        // If "ABC" and "ABCDEF" both match, the result is 1.
        if ((result < 0 || line.size() > best.size())
            && Match(line, MatchesAsString, HasToBeExact, HastoStartWith, ExtraValue)) {
            result = i;
            best = line;
        }
    }
    // The upper-cased line is stored, and the case-insensitive check above finds it on the next
    // call that shares this list.
    if (result >= 0 && ExcludeList && !best.isEmpty() && !dry)
        ExcludeList->append(best);
    return result;
}
