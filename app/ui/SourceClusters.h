#pragma once

#include <QChar>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <array>
#include <optional>

// Where the clusters of the Source tab's rows end: the extended grapheme
// clusters of the text engine's boundary finder, judged so that a cluster is
// the same wherever a walk over the text began, also where the finder puts a
// boundary inside one (the shared characters beside letters of the scripts it
// judges by syllables: Indic scripts, Thai, Tibetan, Myanmar and Khmer; flags
// right after a pictograph).

// The longest cluster, in UTF-16 units: a longer grapheme cluster (a run of
// marks) is cut into clusters of this length, so that no text makes a row
// of one cluster without end.
inline constexpr qsizetype MaxCluster = 32;

// Where the cluster that starts at `at` ends: the extended grapheme cluster
// (a character with its marks, a pictograph sequence joined by U+200D, a
// flag), or for a letter of the Indic scripts, Thai, Tibetan, Myanmar or
// Khmer its syllable, as judged from `at` whatever comes before it, cut after
// MaxCluster units, never inside a surrogate pair.
qsizetype ClusterEnd(QStringView text, qsizetype at);

// True when a cluster ends at `at` whatever comes before: after a character
// that is extended by nothing but marks, joiners and the like, before one that
// extends nothing, or before a letter that the grapheme rules start a cluster
// with after it (a letter may still be a vowel sign or a jamo that joins on).
bool IsSureBreak(QStringView text, qsizetype at);

// Two characters below this are never one cluster (but for CR and LF, and a
// line holds no LF).
inline constexpr char16_t FirstCombining = 0x0300;

// True for the letters and signs of the commonest scripts that neither extend
// the character before them nor are extended by a simple character after
// them (no mark, joiner, jamo, prefix or surrogate among them): between two of
// them a cluster always ends.
inline bool IsSimpleUnit(char16_t c)
{
    return c < FirstCombining || (c >= 0x0370 && c <= 0x0482)  // Greek, Cyrillic letters
           || (c >= 0x05D0 && c <= 0x05EA)                     // Hebrew letters
           || (c >= 0x3000 && c <= 0x3029)                     // CJK punctuation
           || (c >= 0x3041 && c <= 0x3096)                     // Hiragana letters
           || (c >= 0x30A1 && c <= 0x30FC)                     // Katakana letters
           || (c >= 0x4E00 && c <= 0x9FFF)                     // CJK ideographs
           || (c >= 0xAC00 && c <= 0xD7A3)                     // Hangul syllables
           || (c >= 0xFF01 && c <= 0xFF5E);                    // full-width forms
}

// True when the cluster at `at` is its unit alone, known without a finder.
inline bool IsLoneUnit(QStringView text, qsizetype at)
{
    return IsSimpleUnit(text[at].unicode()) && (at + 1 == text.size() || IsSimpleUnit(text[at + 1].unicode()));
}

// A grapheme finder over a window of a text that starts where a cluster
// starts. Each window opened is twice as long as the one before, up to
// MaxWindow, so that each unit is looked at about twice.
class TGraphemeWindow
{
public:
    enum TKind {
        AsWritten, // as written: the finder judges the syllables of those scripts
        StoodIn, // their characters replaced by stand-ins: the plain rules throughout
    };
    explicit TGraphemeWindow(TKind kind)
        : FKind(kind)
    {
    }

    // True when the window judges the cluster at `at` as one opened at `at`
    // would: it starts there or before with a boundary there, and holds the
    // longest cluster after it and the code point after that.
    bool Holds(QStringView text, qsizetype at);
    void Open(QStringView text, qsizetype at);
    bool StartsAt(qsizetype at) const { return FFinder && FStart == at; }
    // A window opened next is the shortest again.
    void Close();
    // The first boundary after `at`, and the first at or after it.
    qsizetype Next(qsizetype at);
    qsizetype AtOrAfter(qsizetype at);

private:
    static constexpr qsizetype MinWindow = MaxCluster + 2;
    static constexpr qsizetype MaxWindow = 1024;

    // The window with every character of those scripts replaced by a stand-in.
    QStringView WithStandIns(QStringView window);

    TKind FKind;
    std::optional<QTextBoundaryFinder> FFinder;
    qsizetype FStart = 0;
    qsizetype FEnd = 0;
    qsizetype FSize = MinWindow;
    qsizetype FLastBoundary = 0; // the last boundary found, known without asking
    // Room for the finder's attributes of a window, so that it allocates none,
    // and for the window with stand-ins.
    std::array<unsigned char, (MaxWindow + 1) * 4> FAttributes;
    std::array<char16_t, MaxWindow> FStoodIn;
};

// Walks the clusters of a text from a place where one starts. A cluster is
// judged from its start alone, so that it is the same wherever the walk
// began: one that starts with a letter of the scripts judged by syllables is
// the syllable the finder makes there, up to where the plain rules allow a
// boundary; any other ends where the plain rules say. Finders are built only where a
// character and the next one are not both below U+0300 (nothing joins there).
// A cluster cut at MaxCluster units opens new windows at the cut, so that the
// next one is judged from there.
class TClusterWalk
{
public:
    explicit TClusterWalk(QStringView text)
        : FText(text)
    {
    }
    TClusterWalk(const TClusterWalk &) = delete;
    TClusterWalk &operator=(const TClusterWalk &) = delete;

    // Where the cluster at `at` ends; `at` is where the walk starts or where
    // the cluster before ended.
    qsizetype EndOf(qsizetype at) { return at < FText.size() && IsLoneUnit(FText, at) ? at + 1 : GraphemeEnd(at); }

private:
    qsizetype GraphemeEnd(qsizetype at);
    // Where the finder's syllable at `at` ends, and the first boundary of the
    // plain rules from there.
    qsizetype SyllableEnd(qsizetype at);
    qsizetype PlainBoundaryAfterSyllable(qsizetype at, qsizetype syllableEnd);
    // The window of the plain rules, holding the cluster at `at`.
    TGraphemeWindow &PlainWindow(qsizetype at);

    QStringView FText;
    TGraphemeWindow FPlain{TGraphemeWindow::StoodIn};
    TGraphemeWindow FSyllables{TGraphemeWindow::AsWritten};
};
