#include "app/ui/SourceClusters.h"
#include "app/ui/SourceLayout.h"
#include "tests/support/SourceClusters.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// The clusters of the Source tab beside the letters of the scripts that the
// text engine judges by syllables (Indic scripts, Thai, Tibetan, Myanmar,
// Khmer): the shared characters around them (digits, accents, pictographs,
// flags) keep their clusters whole, and a row ends only where a cluster does,
// wherever the walk over the line began.

namespace {

constexpr int Px = 64; // layout widths are in 1/64 px

QString Text(const char16_t *units)
{
    return QString::fromUtf16(units);
}

std::vector<qsizetype> ClusterStarts(const QString &text)
{
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; at < text.size(); at = ClusterEnd(text, at))
        starts.push_back(at);
    return starts;
}

// Widths by the first character of a cluster: 10 px, 20 px from U+1100 on, a mark 0.
TTextWidths TestWidths()
{
    std::array<int, 128> ascii;
    ascii.fill(10 * Px);
    return TTextWidths(ascii, [](QStringView cluster) {
        const char32_t first = cluster.toUcs4().value(0);
        const QChar::Category category = QChar::category(first);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining)
            return 0;
        return (first >= 0x1100 ? 20 : 10) * Px;
    });
}

// Every cluster draws nothing: a row of `width` px then ends at the last
// cluster that ends within `width` units of its start (the first at least),
// so the row ends over all widths show every cluster a walk from the row's
// start passes.
TTextWidths ZeroWidths()
{
    return TTextWidths(std::array<int, 128>{}, [](QStringView) { return 0; });
}

QStringList RowsOf(const QString &line, const TTextWidths &widths, int width)
{
    const QStringList lines{line};
    TSourceLayout layout;
    layout.Reset(&lines, widths, width * Px);
    QStringList rows;
    for (qint64 k = 0; k < layout.RowsOf(0); ++k) {
        const qsizetype start = layout.RowStart(0, k);
        rows << line.mid(start, layout.RowEnd(0, start) - start);
    }
    return rows;
}

std::string CodePointsOf(const QString &text)
{
    std::string names;
    for (const uint c : text.toUcs4())
        names += QStringLiteral("U+%1 ").arg(c, 4, 16, QLatin1Char('0')).toStdString();
    return names;
}

bool IsPictograph(char32_t c)
{
    return c >= 0x1F300 && c <= 0x1F5FF && !(c >= 0x1F3FB && c <= 0x1F3FF);
}

bool IsRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// The characters the grapheme rules join to the one before them whatever it
// is (but a control): marks, the joiner and skin tones.
bool Extends(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
           || category == QChar::Mark_Enclosing || c == 0x200D || (c >= 0x1F3FB && c <= 0x1F3FF);
}

// What is wrong with a boundary at `at`, a code point boundary inside `text`, or nothing.
QString FaultOfBoundary(const QList<uint> &text, qsizetype at)
{
    const char32_t before = text[at - 1];
    const char32_t after = text[at];
    if (Extends(after) && before != u'\t')
        return QStringLiteral("between a character and what extends it");
    if (IsRegionalIndicator(after)) {
        qsizetype indicators = 0;
        while (at - indicators > 0 && IsRegionalIndicator(text[at - indicators - 1]))
            ++indicators;
        if (indicators % 2 != 0)
            return QStringLiteral("between the halves of a flag");
    }
    if (before == 0x200D && IsPictograph(after)) {
        qsizetype base = at - 2;
        // Only marks that extend anything (not spacing ones, not another joiner) may come between.
        while (base >= 0 && Extends(text[base]) && text[base] != 0x200D
               && QChar::category(text[base]) != QChar::Mark_SpacingCombining)
            --base;
        if (base >= 0 && IsPictograph(text[base]))
            return QStringLiteral("inside a sequence of joined pictographs");
    }
    return QString();
}

// `text` cut into pieces of `size` units, the last one shorter.
QStringList Chunks(const QString &text, qsizetype size)
{
    QStringList chunks;
    for (qsizetype at = 0; at < text.size(); at += size)
        chunks << text.mid(at, size);
    return chunks;
}

const QString Acute = QString::fromUtf16(u"\u0301");
const QString Joiner = QString::fromUtf16(u"\u200D");
const QString Family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");

} // namespace

TEST(SourceClusters, ClustersFollowTheGraphemeRulesAndAreCutAfterALimit)
{
    struct Case {
        const char *name;
        QString text;
        QStringList clusters;
    };
    const QString flagFr = QString::fromUtf16(u"\U0001F1EB\U0001F1F7");
    const QString regionalX = QString::fromUtf16(u"\U0001F1FD");
    const QString tremolo = QString::fromUtf16(u"\U0001D167"); // a combining mark beyond the BMP
    const QString smile = QString::fromUtf16(u"\U0001F600");
    const QString thousandMarks = u'e' + QString(1000, Acute[0]);
    const Case cases[] = {
        {"letter and marks", QString::fromUtf16(u"e\u0301\u0302x"), {QString::fromUtf16(u"e\u0301\u0302"), "x"}},
        {"pictographs joined", Family + u'a', {Family, "a"}},
        {"letters after a joiner", u'a' + Joiner + u'a' + Joiner + u'a', {u'a' + Joiner, u'a' + Joiner, "a"}},
        {"flags in pairs", flagFr + flagFr + regionalX, {flagFr, flagFr, regionalX}},
        {"skin tone", QString::fromUtf16(u"\U0001F44D\U0001F3FD!"), {QString::fromUtf16(u"\U0001F44D\U0001F3FD"), "!"}},
        {"hangul jamo", QString::fromUtf16(u"\u1100\u1161\u11A8\u1100"), {QString::fromUtf16(u"\u1100\u1161\u11A8"), QString::fromUtf16(u"\u1100")}},
        {"wide characters", QString::fromUtf16(u"日本"), {QString::fromUtf16(u"日"), QString::fromUtf16(u"本")}},
        {"a run of marks cut after the limit", thousandMarks, Chunks(thousandMarks, MaxCluster)},
        {"a surrogate pair at the limit stays whole", u'e' + QString(MaxCluster - 2, Acute[0]) + tremolo + tremolo + tremolo,
         {u'e' + QString(MaxCluster - 2, Acute[0]), tremolo + tremolo + tremolo}},
        {"a surrogate pair among Indic letters stays whole", QString::fromUtf16(u"\u0915") + smile + QString::fromUtf16(u"\u0915"),
         {QString::fromUtf16(u"\u0915"), smile, QString::fromUtf16(u"\u0915")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TestSupport::Clusters(c.text), c.clusters);
    }
}

TEST(SourceClusters, CharactersOfTheCommonScriptsEndTheirClusterAsTheGraphemeRulesSay)
{
    // Letters of common scripts are taken one at a time without asking the
    // rules; whatever follows them, the cluster must end where the rules say.
    const char16_t firsts[] = {u'a', 0x00E9, 0x02FF, 0x0391, 0x0482, 0x05D0, 0x05EA, 0x3000, 0x3029, 0x3041,
                               0x3096, 0x30A1, 0x30FC, 0x4E00, 0x9FFF, 0xAC00, 0xAC01, 0xD7A3, 0xFF01, 0xFF5E};
    const char16_t nexts[] = {u'b',   0x00E9, 0x0301, 0x0483, 0x05B0, 0x05D1, 0x0E33, 0x11A8, 0x1160,
                              0x200C, 0x200D, 0x302A, 0x3099, 0x309B, 0x4E01, 0xAC00, 0xFE0F, 0xFF9E};
    for (const char16_t first : firsts) {
        for (const char16_t next : nexts) {
            const QString text = QString(QChar(first)) + QChar(next) + u'z';
            QTextBoundaryFinder rules(QTextBoundaryFinder::Grapheme, text);
            EXPECT_EQ(ClusterEnd(text, 0), rules.toNextBoundary())
                << std::hex << int(first) << " " << int(next);
        }
    }
}
TEST(SourceClusters, SharedCharactersStayWholeBesideLettersJudgedBySyllables)
{
    struct Case {
        const char *name;
        QString text;
        QStringList clusters;
    };
    const QString thumbTone = Text(u"\U0001F44D\U0001F3FD");
    const QString flag = Text(u"\U0001F1EB\U0001F1F7");
    const QString family = Text(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const Case cases[] = {
        {"a digit's accent before a Devanagari letter", Text(u"1\u0301 \u0915"), {Text(u"1\u0301"), " ", Text(u"\u0915")}},
        {"a skin tone after a Devanagari letter", Text(u"\u0915 ") + thumbTone, {Text(u"\u0915"), " ", thumbTone}},
        {"a flag between Thai letters", Text(u"\u0E01") + flag + flag + Text(u"\u0E01"), {Text(u"\u0E01"), flag, flag, Text(u"\u0E01")}},
        {"joined pictographs after a Khmer letter", Text(u"\u1780") + family + u'x', {Text(u"\u1780"), family, "x"}},
        {"a keycap after a Tibetan letter", Text(u"\u0F40" "1\uFE0F\u20E3"), {Text(u"\u0F40"), Text(u"1\uFE0F\u20E3")}},
        {"an accented letter after a Myanmar letter", Text(u"\u1000e\u0301\u0302"), {Text(u"\u1000"), Text(u"e\u0301\u0302")}},
        {"a Sinhala archaic numeral", Text(u"\u0D9A\U000111E1\u0D9A"), {Text(u"\u0D9A"), Text(u"\U000111E1"), Text(u"\u0D9A")}},
        {"an accent on a Devanagari letter", Text(u"\u0915\u0301x"), {Text(u"\u0915\u0301"), "x"}},
        {"a Devanagari vowel sign on a digit", Text(u"1\u093E\u0915"), {Text(u"1\u093E"), Text(u"\u0915")}},
        // The letters themselves keep their syllables.
        {"a Devanagari conjunct", Text(u"\u0915\u094D\u0937\u093F\u0915"), {Text(u"\u0915\u094D\u0937\u093F"), Text(u"\u0915")}},
        {"Thai letters and their vowels", Text(u"\u0E23\u0E49\u0E32\u0E01\u0E33 12"),
         {Text(u"\u0E23\u0E49"), Text(u"\u0E32"), Text(u"\u0E01\u0E33"), " ", "1", "2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TestSupport::Clusters(c.text), c.clusters);
    }
}

TEST(SourceClusters, ARowEndsWhereAClusterEnds)
{
    struct Case {
        const char *name;
        QString line;
        int width;
        QStringList rows;
    };
    const QString thumbTone = Text(u"\U0001F44D\U0001F3FD");
    const Case cases[] = {
        {"an accent stays with its digit", Text(u"1\u0301 \u0915"), 7, {Text(u"1\u0301"), " ", Text(u"\u0915")}},
        {"a skin tone stays with its pictograph", Text(u"\u0915 ") + thumbTone + Text(u"\u0915"), 40,
         {Text(u"\u0915 ") + thumbTone, Text(u"\u0915")}},
        {"a flag stays whole", Text(u"\u0E01\u0E01\U0001F1EB\U0001F1F7\u0E01"), 40,
         {Text(u"\u0E01\u0E01\U0001F1EB\U0001F1F7"), Text(u"\u0E01")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowsOf(c.line, TestWidths(), c.width), c.rows);
    }
}

TEST(SourceClusters, RandomMixesKeepTheirClustersWholeAndTheSameWhereverTheWalkStarts)
{
    // Shared characters, and letters and marks of the scripts judged by syllables.
    const QStringList pieces{
        Text(u"1"), Text(u" "), Text(u"\t"), Text(u"a"), Text(u"\u65E5"), Text(u"\u0964"), Text(u"\u0301"),
        Text(u"\u0302"), Text(u"\u20E3"), Text(u"\uFE0F"), Text(u"\u200D"), Text(u"\u200C"),
        Text(u"\U0001F44D"), Text(u"\U0001F3FD"), Text(u"\U0001F468"), Text(u"\U0001F469"),
        Text(u"\U0001F1EB"), Text(u"\U0001F1F7"), Text(u"\u0915"), Text(u"\u094D"), Text(u"\u093F"),
        Text(u"\u0E01"), Text(u"\u0E33"), Text(u"\u0E34"), Text(u"\u0F40"), Text(u"\u0F71"), Text(u"\u1000"),
        Text(u"\u103A"), Text(u"\u1780"), Text(u"\u17D2"), Text(u"\u0D9A"), Text(u"\U000111E1"),
    };
    std::mt19937 random(2712);
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 12);
    const TTextWidths zero = ZeroWidths();
    for (int round = 0; round < 400; ++round) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text += pieces[piece(random)];
        SCOPED_TRACE(CodePointsOf(text));
        const std::vector<qsizetype> starts = ClusterStarts(text);

        // No boundary splits a surrogate pair, a character and its marks, a
        // flag or joined pictographs.
        for (const qsizetype start : starts)
            ASSERT_FALSE(text[start].isLowSurrogate()) << start;
        const QList<uint> codePoints = text.toUcs4();
        qsizetype codePoint = 0;
        for (qsizetype unit = 0; unit < text.size(); unit += QChar::requiresSurrogates(codePoints[codePoint]) ? 2 : 1, ++codePoint) {
            if (unit > 0 && std::binary_search(starts.begin(), starts.end(), unit)) {
                EXPECT_EQ(FaultOfBoundary(codePoints, codePoint).toStdString(), "") << unit;
            }
        }

        // A walk from any cluster start ends each row at the last cluster end
        // that fits, so a walk and ClusterEnd see the same clusters.
        std::vector<qsizetype> ends(starts.begin() + 1, starts.end());
        ends.push_back(text.size());
        const QStringList lines{text};
        for (int width = 1; width <= text.size(); ++width) {
            TSourceLayout layout;
            layout.Reset(&lines, zero, width * Px);
            for (const qsizetype start : starts) {
                const auto first = std::upper_bound(ends.begin(), ends.end(), start);
                const auto beyond = std::upper_bound(ends.begin(), ends.end(), start + width);
                const qsizetype expected = beyond > first ? *std::prev(beyond) : *first;
                ASSERT_EQ(layout.RowEnd(0, start), expected) << "from " << start << " in " << width;
            }
        }
    }
}
