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

    // Index of the longest line of `list` that matches, -1 when none. Lines held
    // by `ExcludeList` (nullptr for none) or matching `NegativeMatch` are
    // skipped; unless `dry`, the line found is appended to `ExcludeList`.
    static int MatchList(const QStringList &list, const QString &MatchesAsString, bool HasToBeExact,
                         bool HastoStartWith, const QString &ExtraValue, QStringList *ExcludeList,
                         const QString &NegativeMatch, bool NegativeMatchStart, bool dry);
};
