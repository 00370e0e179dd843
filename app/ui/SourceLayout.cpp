#include "app/ui/SourceLayout.h"

#include "app/shell/DisplayText.h"
#include "platform/Parallel.h"
#include "platform/Text.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr int UnitsPerPixel = 64;
// Two characters below this are never one cluster (but for CR and LF, and a
// line holds no LF).
constexpr char16_t FirstCombining = 0x0300;

char16_t DrawnUnit(char16_t c)
{
    return ShownUnit(c);
}

// True for the letters and signs of the commonest scripts that neither extend
// the character before them nor are extended by a simple character after
// them (no mark, joiner, jamo, prefix or surrogate among them): between two of
// them a cluster always ends.
bool IsSimpleUnit(char16_t c)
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
bool IsLoneUnit(QStringView text, qsizetype at)
{
    return IsSimpleUnit(text[at].unicode()) && (at + 1 == text.size() || IsSimpleUnit(text[at + 1].unicode()));
}

// The letters of these scripts neither join nor change their form or order
// in a row: a cluster of them is drawn in a row as it is on its own. Shared
// characters (script Common or Inherited) are drawn in the font of the letters
// before them, which TRowWidth follows.
bool DrawnAsAlone(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Common:
    case QChar::Script_Inherited:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Armenian:
    case QChar::Script_Georgian:
    case QChar::Script_Hebrew:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
    case QChar::Script_Hangul:
        return true;
    default:
        return false;
    }
}

bool IsShared(QChar::Script script)
{
    return script == QChar::Script_Common || script == QChar::Script_Inherited;
}

int InUnits(qreal pixels)
{
    return int(std::lround(pixels * UnitsPerPixel));
}

// The scripts whose clusters the boundary finder judges by their syllables.
// In a run of their letters it also puts a boundary at every code unit of the
// shared characters around them (a digit's accent, a skin tone, either half
// of a flag or of a surrogate pair), so the clusters that do not start with
// one of their letters are judged by the plain rules, without them.
bool IsSyllabic(QChar::Script script)
{
    return (script >= QChar::Script_Devanagari && script <= QChar::Script_Sinhala) || script == QChar::Script_Thai
           || script == QChar::Script_Tibetan || script == QChar::Script_Myanmar || script == QChar::Script_Khmer;
}

// No character below this is of those scripts.
constexpr char16_t FirstSyllabic = 0x0900;

char32_t CodePointAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[at + 1]);
    return c.unicode();
}

bool IsRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// The first unit of every half of a flag.
constexpr char16_t FlagHalfHigh = 0xD83C;

// True unless the character before `at` is surely no pictograph: nothing
// before it, a character below U+00A9 or a half of a flag.
bool MayFollowPictograph(QStringView text, qsizetype at)
{
    if (at == 0)
        return false;
    const QChar before = text[at - 1];
    if (before.isLowSurrogate())
        return at < 2 || !IsRegionalIndicator(CodePointAt(text, at - 2));
    return before.unicode() >= 0x00A9;
}

bool IsMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing;
}

// Of the characters of the BMP, those of the scripts above and those of them
// that are letters (not marks), looked up once.
struct TSyllabicUnits {
    std::bitset<0x10000> Any;
    std::bitset<0x10000> Letters;
};

const TSyllabicUnits &SyllabicUnits()
{
    static const TSyllabicUnits units = [] {
        TSyllabicUnits found;
        for (char32_t c = FirstSyllabic; c < 0x10000; ++c) {
            if (!QChar::isSurrogate(c) && IsSyllabic(QChar::script(c))) {
                found.Any.set(c);
                found.Letters.set(c, !IsMark(c));
            }
        }
        return found;
    }();
    return units;
}

// True when the pair at `at`, a high surrogate, may be of those scripts: from
// U+1F000 on (pictographs, symbols, the ideographs of the later planes) none is.
bool MayBeSyllabicPair(char16_t high)
{
    return QChar::isHighSurrogate(high) && high < 0xD83C;
}

// True when a letter of those scripts (not a mark) is at `at`: the cluster
// there is the syllable the finder makes, with what the rules join to it.
bool StartsSyllable(QStringView text, qsizetype at)
{
    const char16_t unit = text[at].unicode();
    if (unit < FirstSyllabic)
        return false;
    if (!QChar::isSurrogate(unit))
        return SyllabicUnits().Letters[unit];
    if (!MayBeSyllabicPair(unit))
        return false;
    const char32_t c = CodePointAt(text, at);
    return IsSyllabic(QChar::script(c)) && !IsMark(c);
}

// A character the plain rules treat as they treat `c`, a character of those
// scripts, of a script the finder does not judge by syllables; as many code
// units long. Their letters stand for themselves: the finder's syllables
// already join to them what their scripts join.
char32_t StandIn(char32_t c)
{
    const bool wide = QChar::requiresSurrogates(c);
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return wide ? 0x101FD : 0x0300; // a Phaistos disc mark, a grave accent
    case QChar::Mark_SpacingCombining:
        return wide ? 0x11000 : 0x1B04; // a Brahmi and a Balinese spacing mark
    default:
        return wide ? 0x10000 : u'x'; // a Linear B and a Latin letter
    }
}

// True where a syllable that ends at `at` ends its cluster too, as no plain
// rule joins what follows to it: a character below U+0300 or another letter.
bool IsPlainBoundary(QStringView text, qsizetype at)
{
    const char16_t next = text[at].unicode();
    return next < FirstCombining || (!QChar::isSurrogate(next) && StartsSyllable(text, at));
}

// True when the character at `at`, below U+0300, is a cluster of its own as a
// letter of those scripts follows it.
bool IsLoneBeforeSyllable(QStringView text, qsizetype at)
{
    return text[at].unicode() < FirstCombining && text[at] != u'\r' && at + 1 < text.size()
           && StartsSyllable(text, at + 1);
}

// A grapheme finder over a window of a text that starts where a cluster
// starts. Each window opened is twice as long as the one before, up to
// MaxWindow, so that each unit is looked at about twice.
class TGraphemeWindow
{
public:
    enum TKind {
        AsWritten, // the finder judges the syllables of the scripts above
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

    // The window with every character of those scripts replaced by its stand-in.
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

bool TGraphemeWindow::Holds(QStringView text, qsizetype at)
{
    if (!FFinder || at < FStart || (at + MinWindow > FEnd && FEnd < text.size()))
        return false;
    if (at == FLastBoundary)
        return true;
    FFinder->setPosition(at - FStart);
    return FFinder->isAtBoundary();
}

void TGraphemeWindow::Open(QStringView text, qsizetype at)
{
    FStart = at;
    FEnd = std::min(text.size(), at + FSize);
    FSize = std::min(2 * FSize, MaxWindow);
    FLastBoundary = at;
    QStringView window = text.sliced(FStart, FEnd - FStart);
    if (FKind == StoodIn)
        window = WithStandIns(window);
    FFinder.emplace(QTextBoundaryFinder::Grapheme, window, FAttributes.data(), qsizetype(FAttributes.size()));
}

QStringView TGraphemeWindow::WithStandIns(QStringView window)
{
    const char16_t *const units = window.utf16();
    const qsizetype size = window.size();
    // Most windows hold no unit as high as those scripts: a plain reduction tells.
    char16_t bits = 0;
    for (qsizetype i = 0; i < size; ++i)
        bits |= units[i];
    if (bits < FirstSyllabic)
        return window;
    const std::bitset<0x10000> &syllabicUnits = SyllabicUnits().Any;
    const auto syllabic = [&](qsizetype i) {
        const char16_t unit = units[i];
        if (unit < FirstSyllabic)
            return false;
        if (!QChar::isSurrogate(unit))
            return syllabicUnits[unit];
        return MayBeSyllabicPair(unit) && IsSyllabic(QChar::script(CodePointAt(window, i)));
    };
    qsizetype i = 0;
    while (i < size && !syllabic(i))
        ++i;
    if (i == size)
        return window;
    std::copy(units, units + size, FStoodIn.begin());
    for (; i < size; ++i) {
        if (!syllabic(i))
            continue;
        const char32_t c = CodePointAt(window, i);
        const char32_t standIn = StandIn(c);
        if (QChar::requiresSurrogates(c)) {
            FStoodIn[size_t(i)] = QChar::highSurrogate(standIn);
            FStoodIn[size_t(++i)] = QChar::lowSurrogate(standIn);
        } else {
            FStoodIn[size_t(i)] = char16_t(standIn);
        }
    }
    return QStringView(FStoodIn.data(), size);
}

void TGraphemeWindow::Close()
{
    FFinder.reset();
    FSize = MinWindow;
}

qsizetype TGraphemeWindow::Next(qsizetype at)
{
    FFinder->setPosition(at - FStart);
    FLastBoundary = FStart + FFinder->toNextBoundary();
    return FLastBoundary;
}

qsizetype TGraphemeWindow::AtOrAfter(qsizetype at)
{
    FFinder->setPosition(at - FStart);
    FLastBoundary = FFinder->isAtBoundary() ? at : FStart + FFinder->toNextBoundary();
    return FLastBoundary;
}

// Walks the clusters of a text from a place where one starts. A cluster is
// judged from its start alone, so that it is the same wherever the walk
// began: one that starts with a letter of the scripts above is the syllable
// the finder makes there, up to where the plain rules allow a boundary; any
// other ends where the plain rules say. Finders are built only where a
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

qsizetype TClusterWalk::GraphemeEnd(qsizetype at)
{
    const qsizetype size = FText.size();
    if (at >= size)
        return size;
    qsizetype end = 0;
    if (StartsSyllable(FText, at))
        end = PlainBoundaryAfterSyllable(at, SyllableEnd(at));
    else if (IsLoneBeforeSyllable(FText, at))
        end = at + 1;
    else
        end = PlainWindow(at).Next(at);
    qsizetype cut = at + MaxCluster;
    if (end > cut) {
        if (rtl::SplitsSurrogatePair(FText, cut))
            --cut;
        end = cut;
        FPlain.Close();
        FSyllables.Close();
    }
    return end;
}

qsizetype TClusterWalk::PlainBoundaryAfterSyllable(qsizetype at, qsizetype syllableEnd)
{
    if (syllableEnd >= FText.size() || syllableEnd > at + MaxCluster)
        return std::min(syllableEnd, FText.size());
    if (IsPlainBoundary(FText, syllableEnd))
        return syllableEnd;
    return PlainWindow(at).AtOrAfter(syllableEnd);
}

TGraphemeWindow &TClusterWalk::PlainWindow(qsizetype at)
{
    // Right after a pictograph the finder pairs the halves of flags wrongly:
    // a flag there is judged from its own start, in a short window.
    if (FText[at] == FlagHalfHigh && IsRegionalIndicator(CodePointAt(FText, at)) && MayFollowPictograph(FText, at)
        && !FPlain.StartsAt(at))
        FPlain.Close();
    if (!FPlain.Holds(FText, at))
        FPlain.Open(FText, at);
    return FPlain;
}

qsizetype TClusterWalk::SyllableEnd(qsizetype at)
{
    if (!FSyllables.Holds(FText, at))
        FSyllables.Open(FText, at);
    return FSyllables.Next(at);
}

// The widths of the clusters of one row, one after the other, as the text
// engine draws them: shared characters (digits, blanks, punctuation) in the
// font of the letters before them, and before the row's first letter in the
// font of that letter (the wider of the two where it is not known yet, as
// the row may end before it).
class TRowWidth
{
public:
    TRowWidth(const TTextWidths &widths, QStringView text, qsizetype start, qsizetype most)
        : FWidths(widths)
        , FText(text)
        , FStart(start)
        , FMost(most)
    {
    }

    // The width of the cluster [at, next) and whether it may shape otherwise in the row.
    TTextWidths::TClusterMeasure Next(qsizetype at, qsizetype next)
    {
        const QStringView cluster = FText.sliced(at, next - at);
        TTextWidths::TClusterMeasure measure = FWidths.Cluster(cluster);
        if (!measure.Shared) {
            FLetter = cluster;
            FScript = measure.Script;
            return measure;
        }
        if (!FLetter.isEmpty()) {
            measure.Width = FWidths.After(FScript, FLetter, cluster);
        } else if (const auto [script, letter] = FirstLetter(); !letter.isEmpty()) {
            measure.Width = std::max(measure.Width, FWidths.After(script, letter, cluster));
        }
        return measure;
    }

    // True when ASCII that follows is drawn as wide as it measures on its own.
    bool AsciiAsAlone()
    {
        if (!FLetter.isEmpty())
            return FScript == QChar::Script_Latin;
        return FirstLetter().second.isEmpty();
    }
    // ASCII has been taken in one step: a letter in it makes the row Latin.
    void AsciiTaken(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to; ++i) {
            if (const char16_t c = FText[i].unicode(); (c | 0x20) >= u'a' && (c | 0x20) <= u'z') {
                FLetter = FText.sliced(i, 1);
                FScript = QChar::Script_Latin;
                return;
            }
        }
    }

private:
    // The row's first letter of a script other than Latin, looked for once
    // among the units a row can hold; empty when the first letter is Latin.
    std::pair<QChar::Script, QStringView> FirstLetter()
    {
        if (!FLookedAhead) {
            FLookedAhead = true;
            TClusterWalk clusters(FText);
            for (qsizetype i = FStart; i < std::min(FText.size(), FMost);) {
                const qsizetype next = clusters.EndOf(i);
                const QStringView cluster = FText.sliced(i, next - i);
                const TTextWidths::TClusterMeasure measure = FWidths.Cluster(cluster);
                if (!measure.Shared) {
                    if (measure.Script != QChar::Script_Latin)
                        FAhead = {measure.Script, cluster};
                    break;
                }
                i = next;
            }
        }
        return FAhead;
    }

    const TTextWidths &FWidths;
    QStringView FText;
    qsizetype FStart;
    qsizetype FMost;
    QStringView FLetter; // the last letter's cluster in the row
    QChar::Script FScript = QChar::Script_Common;
    bool FLookedAhead = false;
    std::pair<QChar::Script, QStringView> FAhead{QChar::Script_Common, QStringView()};
};

} // namespace

// ---------------------------------------------------------------------------
// Widths

TTextWidths::TTextWidths(const std::array<int, 128> &ascii, TMeasure measure, TMayShape mayShape, TShapeRow shapeRow,
                         TMeasureAfter measureAfter)
    : FAscii(ascii)
    , FMeasure(std::move(measure))
    , FMayShape(std::move(mayShape))
    , FShapeRow(std::move(shapeRow))
    , FMeasureAfter(std::move(measureAfter))
{
    const int blank = FAscii[u' '];
    for (char16_t c = 0; c < 128; ++c) {
        if (DrawnUnit(c) == u' ')
            FAscii[c] = blank;
    }
    const bool uniform = std::all_of(FAscii.begin(), FAscii.end(), [blank](int w) { return w == blank; });
    FUniformAscii = uniform && blank > 0 ? blank : 0;
}

TTextWidths TTextWidths::OfFont(const QFont &font)
{
    const QFontMetricsF metrics(font);
    std::array<int, 128> ascii{};
    for (char16_t c = 0; c < 128; ++c)
        ascii[c] = InUnits(metrics.horizontalAdvance(QChar(c)));
    return TTextWidths(
        ascii,
        // Measured as a text, so the fonts that the drawing falls back to count.
        [metrics](QStringView cluster) { return InUnits(metrics.horizontalAdvance(DrawnText(cluster))); },
        [](QStringView cluster) {
            const QList<uint> drawn = DrawnText(cluster).toUcs4();
            return !std::all_of(drawn.begin(), drawn.end(), [](uint c) { return DrawnAsAlone(c); });
        },
        [font](QStringView row) {
            const std::unique_ptr<QTextLayout> shaped = ShapedRow(row, font);
            return shaped->lineCount() > 0 ? InUnits(shaped->lineAt(0).horizontalAdvance()) : 0;
        },
        [metrics](QStringView letter, QStringView shared) {
            const QString drawn = DrawnText(letter);
            return InUnits(metrics.horizontalAdvance(drawn + DrawnText(shared)) - metrics.horizontalAdvance(drawn));
        });
}

TTextWidths::TClusterMeasure TTextWidths::Measured(QStringView cluster) const
{
    if (cluster.size() == 1) {
        const char16_t c = cluster[0].unicode();
        // Most text is made of single characters: kept by their code, no key built.
        if (FSingles.empty())
            FSingles.assign(0x10000, TClusterMeasure{-1, false});
        TClusterMeasure &single = FSingles[c];
        if (single.Width < 0)
            single = Measure(cluster);
        return single;
    }
    if (cluster == FLastMeasured)
        return FLastMeasure;
    FLastMeasured = cluster.toString();
    auto found = FMeasured.constFind(FLastMeasured);
    if (found == FMeasured.constEnd())
        found = FMeasured.insert(FLastMeasured, Measure(cluster));
    FLastMeasure = *found;
    return FLastMeasure;
}

TTextWidths::TClusterMeasure TTextWidths::Measure(QStringView cluster) const
{
    const QChar::Script script = QChar::script(cluster.toUcs4().value(0));
    return {FMeasure ? std::max(0, FMeasure(cluster)) : 0, FMayShape && FMayShape(cluster), IsShared(script), script};
}

int TTextWidths::After(QChar::Script script, QStringView letter, QStringView shared) const
{
    if (script == QChar::Script_Latin || !FMeasureAfter)
        return Cluster(shared).Width;
    // Kept by the script, whose font draws them, and the shared characters.
    TAfterScript &kept = FAfter[int(script)];
    const auto measure = [&] { return std::max(0, FMeasureAfter(letter, shared)); };
    if (shared.size() == 1) {
        if (kept.Singles.empty())
            kept.Singles.assign(0x10000, -1);
        int &width = kept.Singles[shared[0].unicode()];
        if (width < 0)
            width = measure();
        return width;
    }
    const QString key = shared.toString();
    auto found = kept.Clusters.constFind(key);
    if (found == kept.Clusters.constEnd())
        found = kept.Clusters.insert(key, measure());
    return *found;
}

int TTextWidths::Row(QStringView row) const
{
    // Bounded, so that text that never repeats does not pile rows up.
    constexpr qsizetype MaxShapedKept = 1 << 14;
    const QString key = row.toString();
    auto found = FShaped.constFind(key);
    if (found == FShaped.constEnd()) {
        if (FShaped.size() >= MaxShapedKept)
            FShaped.clear();
        found = FShaped.insert(key, FShapeRow(row));
    }
    return *found;
}

qsizetype ClusterEnd(QStringView text, qsizetype at)
{
    return TClusterWalk(text).EndOf(at);
}

bool IsAsciiText(QStringView text)
{
    // No early exit: the loop is a plain reduction the compiler vectorises.
    char16_t bits = 0;
    for (const QChar c : text)
        bits |= c.unicode();
    return bits < 0x80;
}

qsizetype AsciiRunEnd(QStringView text, qsizetype from)
{
    const char16_t *const begin = text.utf16();
    const char16_t *const end = begin + text.size();
    const char16_t *p = begin + from;
#ifdef __SSE2__
    const __m128i notAscii = _mm_set1_epi16(short(0xFF80));
    for (; end - p >= 8; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, notAscii), _mm_setzero_si128()));
        if (ascii != 0xFFFF)
            return qsizetype(p - begin) + std::countr_one(unsigned(ascii)) / 2;
    }
#endif
    while (p < end && *p < 0x80)
        ++p;
    return qsizetype(p - begin);
}

// A whole statement can be one line: its test is shared out among the processors.
bool IsAsciiTextInPieces(QStringView text)
{
    const int pieces = rtl::PieceCount(text.size(), 1 << 20);
    std::vector<char> ascii(size_t(pieces), 0);
    rtl::RunPieces(pieces, [text, pieces, &ascii](int piece) {
        const rtl::TPieceBounds bounds = rtl::PieceBounds(size_t(text.size()), pieces, piece);
        ascii[size_t(piece)] = IsAsciiText(text.sliced(qsizetype(bounds.First), qsizetype(bounds.Last - bounds.First)));
    });
    return std::all_of(ascii.begin(), ascii.end(), [](char a) { return a != 0; });
}

QString DrawnText(QStringView text)
{
    return ShownText(text.toString());
}

std::unique_ptr<QTextLayout> ShapedRow(QStringView row, const QFont &font)
{
    auto layout = std::make_unique<QTextLayout>(DrawnText(row), font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid())
        line.setNumColumns(int(row.size()));
    layout->endLayout();
    return layout;
}

// ---------------------------------------------------------------------------
// Layout

void TSourceLayout::Reset(const QStringList *lines, TTextWidths widths, int width)
{
    FLines = lines;
    FWidths = std::move(widths);
    FWidth = width;
    FCheckpoints.clear();
    const qsizetype count = lines->size();
    FRowStart.assign(size_t(count) + 1, 0);

    // The rows of lines of ASCII of one width follow from their lengths: they
    // are counted in pieces at once, and each piece sums its own. The other
    // lines are noted there and measured one after the other here.
    const int pieces = rtl::PieceCount(count, 16 * 1024);
    std::vector<qint64> pieceRows(size_t(pieces), 0);
    std::vector<std::vector<qsizetype>> unmeasured{size_t(pieces)};
    const auto bounds = [count, pieces](int piece) { return rtl::PieceBounds(size_t(count), pieces, piece); };
    rtl::RunPieces(pieces, [&](int piece) {
        qint64 sum = 0;
        for (size_t i = bounds(piece).First; i < bounds(piece).Last; ++i) {
            const QStringView text = Line(qsizetype(i));
            const qint64 rows = text.size() > LongLine ? Unmeasured : UniformRows(text, IsAsciiText(text));
            FRowStart[i] = rows;
            if (rows == Unmeasured)
                unmeasured[size_t(piece)].push_back(qsizetype(i));
            else
                sum += rows;
        }
        pieceRows[size_t(piece)] = sum;
    });
    for (int piece = 0; piece < pieces; ++piece) {
        for (const qsizetype line : unmeasured[size_t(piece)]) {
            const QStringView text = Line(line);
            qint64 rows = text.size() > LongLine ? UniformRows(text, IsAsciiTextInPieces(text)) : Unmeasured;
            if (rows == Unmeasured)
                rows = CountRows(line);
            FRowStart[size_t(line)] = rows;
            pieceRows[size_t(piece)] += rows;
        }
    }
    // Rows become first rows: each piece from where the pieces before it end.
    std::vector<qint64> pieceStart(size_t(pieces) + 1, 0);
    for (int piece = 0; piece < pieces; ++piece)
        pieceStart[size_t(piece) + 1] = pieceStart[size_t(piece)] + pieceRows[size_t(piece)];
    rtl::RunPieces(pieces, [&](int piece) {
        qint64 row = pieceStart[size_t(piece)];
        for (size_t i = bounds(piece).First; i < bounds(piece).Last; ++i)
            row += std::exchange(FRowStart[i], row);
    });
    FRowStart.back() = pieceStart.back();
}

qint64 TSourceLayout::UniformRows(QStringView text, bool ascii) const
{
    if (text.isEmpty())
        return 1;
    const qsizetype columns = UniformColumns();
    return columns > 0 && ascii ? (text.size() + columns - 1) / columns : Unmeasured;
}

void TSourceLayout::Clear()
{
    FLines = nullptr;
    FRowStart.clear();
    FCheckpoints.clear();
}

qsizetype TSourceLayout::UniformColumns() const
{
    const int each = FWidths.UniformAscii();
    return each > 0 ? std::max<qsizetype>(1, FWidth / each) : 0;
}

qsizetype TSourceLayout::MaxRowUnits() const
{
    return std::max<qsizetype>({FWidth / UnitsPerPixel, UniformColumns(), 1});
}

qsizetype TSourceLayout::LineOfRow(qint64 row) const
{
    const auto found = std::upper_bound(FRowStart.begin(), FRowStart.end() - 1, row);
    return std::max<qsizetype>(0, qsizetype(found - FRowStart.begin()) - 1);
}

qsizetype TSourceLayout::NextRowStart(QStringView text, qsizetype start) const
{
    const qsizetype size = text.size();
    if (start >= size)
        return size;
    if (const qsizetype columns = UniformColumns(); columns > 0) {
        const qsizetype end = std::min(size, start + columns);
        // The character after the row must not combine with its last one.
        const qsizetype checked = std::min(size, end + 1);
        if (AsciiRunEnd(text.first(checked), start) == checked)
            return end;
    }
    const qsizetype most = start + MaxRowUnits();
    const int each = FWidths.UniformAscii();
    TClusterWalk clusters(text);
    TRowWidth widths(FWidths, text, start, most);
    int x = 0;
    bool mayShape = false;
    qsizetype end = start;
    while (end < size) {
        if (each > 0 && end < most && widths.AsciiAsAlone()) {
            // ASCII of one width, each unit followed by ASCII and within the
            // units a row holds, is taken in one step, as many units as fit.
            const qsizetype run = AsciiRunEnd(text.first(std::min(size, most + 1)), end) - 1 - end;
            const qsizetype taken = std::max<qsizetype>(0, std::min<qsizetype>(run, (FWidth - x) / each));
            x += int(taken) * each;
            widths.AsciiTaken(end, end + taken);
            end += taken;
            if (taken < run && end > start)
                break;
        }
        const qsizetype next = clusters.EndOf(end);
        const TTextWidths::TClusterMeasure cluster = widths.Next(end, next);
        // A cluster wider than the row still gets a row of its own.
        if (end > start && (x + cluster.Width > FWidth || next > most))
            break;
        x += cluster.Width;
        mayShape = mayShape || cluster.MayShape;
        end = next;
    }
    if (mayShape && FWidths.ShapesRows() && FWidths.Row(text.sliced(start, end - start)) > FWidth)
        return ShapedRowEnd(text, start, end);
    return end;
}

qsizetype TSourceLayout::ShapedRowEnd(QStringView text, qsizetype start, qsizetype end) const
{
    std::vector<qsizetype> ends;
    TClusterWalk clusters(text);
    do {
        ends.push_back(clusters.EndOf(ends.empty() ? start : ends.back()));
    } while (ends.back() < end);
    // The last end is known to be too wide, and the first one stays.
    size_t fits = 0;
    size_t tooWide = ends.size() - 1;
    while (tooWide - fits > 1) {
        const size_t middle = fits + (tooWide - fits) / 2;
        if (FWidths.Row(text.sliced(start, ends[middle] - start)) <= FWidth)
            fits = middle;
        else
            tooWide = middle;
    }
    return ends[fits];
}

qint64 TSourceLayout::CountRows(qsizetype line)
{
    const QStringView text = Line(line);
    const qsizetype columns = UniformColumns();
    std::vector<qsizetype> checkpoints;
    qint64 rows = 0;
    qsizetype start = 0;
    do {
        // Full rows of ASCII of one width, each followed by ASCII, are
        // passed in one step; a long line is mostly made of them.
        if (const qsizetype ascii = columns > 0 ? AsciiRunEnd(text, start) : start; ascii - start > columns) {
            const qint64 passed = (ascii - start - 1) / columns;
            for (qint64 row = (rows + CheckpointEvery - 1) / CheckpointEvery * CheckpointEvery; row < rows + passed;
                 row += CheckpointEvery) {
                if (row > 0)
                    checkpoints.push_back(start + qsizetype(row - rows) * columns);
            }
            rows += passed;
            start += qsizetype(passed) * columns;
            continue;
        }
        if (rows > 0 && rows % CheckpointEvery == 0)
            checkpoints.push_back(start);
        start = NextRowStart(text, start);
        ++rows;
    } while (start < text.size());
    if (!checkpoints.empty())
        FCheckpoints.emplace(line, std::move(checkpoints));
    return rows;
}

qsizetype TSourceLayout::RowStart(qsizetype line, qint64 k) const
{
    const QStringView text = Line(line);
    if (k <= 0)
        return 0;
    qsizetype start = 0;
    qint64 row = 0;
    const auto found = FCheckpoints.find(line);
    if (found != FCheckpoints.end()) {
        const qint64 passed = std::min<qint64>(k / CheckpointEvery, qint64(found->second.size()));
        if (passed > 0) {
            start = found->second[size_t(passed - 1)];
            row = passed * CheckpointEvery;
        }
    } else if (RowsOf(line) > CheckpointEvery) {
        // A long line without checkpoints is ASCII of one width throughout.
        return std::min(text.size(), qsizetype(k) * UniformColumns());
    }
    for (; row < k && start < text.size(); ++row)
        start = NextRowStart(text, start);
    return start;
}

qsizetype TSourceLayout::RowEnd(qsizetype line, qsizetype start) const
{
    return NextRowStart(Line(line), start);
}

qint64 TSourceLayout::RowOf(qsizetype line, qsizetype offset) const
{
    const QStringView text = Line(line);
    const qint64 rows = RowsOf(line);
    qsizetype start = 0;
    qint64 row = 0;
    const auto found = FCheckpoints.find(line);
    if (found != FCheckpoints.end()) {
        const std::vector<qsizetype> &starts = found->second;
        const qint64 passed = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin();
        if (passed > 0) {
            start = starts[size_t(passed - 1)];
            row = passed * CheckpointEvery;
        }
    } else if (rows > CheckpointEvery) {
        // A long line without checkpoints is ASCII of one width throughout.
        return std::min<qint64>(rows - 1, offset / UniformColumns());
    }
    for (; row + 1 < rows; ++row) {
        start = NextRowStart(text, start);
        if (start > offset)
            break;
    }
    return row;
}

int TSourceLayout::XOf(qsizetype line, qsizetype rowStart, qsizetype offset) const
{
    const QStringView text = Line(line);
    TClusterWalk clusters(text);
    TRowWidth widths(FWidths, text, rowStart, rowStart + MaxRowUnits());
    int x = 0;
    for (qsizetype i = rowStart; i < offset && i < text.size();) {
        const qsizetype next = clusters.EndOf(i);
        x += widths.Next(i, next).Width;
        i = next;
    }
    return x;
}
