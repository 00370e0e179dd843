#include "app/ui/SourceClusters.h"

#include "platform/Text.h"

#include <algorithm>
#include <bitset>

namespace {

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
                found.Letters.set(c, !QChar::isMark(c));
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
    return IsSyllabic(QChar::script(c)) && !QChar::isMark(c);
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

} // namespace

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

qsizetype ClusterEnd(QStringView text, qsizetype at)
{
    return TClusterWalk(text).EndOf(at);
}

bool IsSureBreak(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return true;
    const char16_t before = text[at - 1].unicode();
    const char16_t after = text[at].unicode();
    if (!IsSimpleUnit(before) || before == u'\r')
        return false;
    if (IsSimpleUnit(after))
        return true;
    if (QChar::isSurrogate(after) || !QChar::isLetter(after))
        return false;
    QTextBoundaryFinder pair(QTextBoundaryFinder::Grapheme, text.sliced(at - 1, 2));
    pair.setPosition(1);
    return pair.isAtBoundary();
}
