#pragma once

#include <QString>
#include <QStringList>

// Keyword tests that are blind to letter case, blanks, most punctuation and
// currency signs. Stateless.
class TMatchHelper
{
public:
    TMatchHelper() = delete;

    // True when a keyword of the comma-text list `MatchesAsString` (or
    // `ExtraValue`, when not empty) matches the normalised `s`: the whole text
    // when `HasToBeExact`, otherwise anywhere in it, or at its start when
    // `HastoStartWith`.
    static bool Match(const QString &s, const QString &MatchesAsString, bool HasToBeExact, bool HastoStartWith,
                      const QString &ExtraValue = QString());

    // The text as Match compares it, for testing one text against several lists.
    static QString Normalise(const QString &s);
    // False when no keyword of the list can match at the start of `s`, decided
    // without normalising where possible; true does not mean a match.
    static bool MayStartWith(const QString &s, const QString &MatchesAsString);
    // Match without `ExtraValue`, for a text already passed through Normalise.
    static bool MatchNormalised(const QString &normalised, const QString &MatchesAsString, bool HasToBeExact,
                                bool HastoStartWith);

    // Whether a keyword of the list matches the normalised `s` at its start,
    // and whether one matches it whole: Match(s, list, false, true) and
    // Match(s, list, true, true) at once, read only as far into `s` as a
    // keyword can still decide.
    struct TStartMatch {
        bool StartsWith = false;
        bool Exact = false;
    };
    static TStartMatch MatchStart(const QString &s, const QString &MatchesAsString);

    // Index of the longest line of `list` that matches, -1 when none. Lines held
    // by `ExcludeList` (nullptr for none) or matching `NegativeMatch` are
    // skipped; unless `dry`, the line found is appended to `ExcludeList`.
    static int MatchList(const QStringList &list, const QString &MatchesAsString, bool HasToBeExact,
                         bool HastoStartWith, const QString &ExtraValue, QStringList *ExcludeList,
                         const QString &NegativeMatch, bool NegativeMatchStart, bool dry);
};
