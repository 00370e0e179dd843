#include "app/ui/SourceLayout.h"

#include "app/shell/DisplayText.h"
#include "platform/Parallel.h"
#include "platform/Text.h"

#include <QFontMetricsF>
#include <QTextLayout>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace {

constexpr int UnitsPerPixel = 64;

char16_t DrawnUnit(char16_t c)
{
    return ShownUnit(c);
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
// Row sums

namespace {

// Row sums are built in blocks of this many items at once, each block starting
// at a multiple of it (and so of 64, where the flags of a line share a word).
constexpr qsizetype SumBlock = qsizetype(1) << 16;

} // namespace

void TSourceLayout::TRowSums::Assign(std::vector<qint64> counts)
{
    // In place: item i takes in turn the sums of the items (i & (i + 1)) to
    // i. Within a block every item but its last adds itself to an item of the
    // same block, so the blocks are built at once; the last items of the
    // blocks then add themselves on, in order.
    FTree = std::move(counts);
    const qsizetype size = qsizetype(FTree.size());
    const qsizetype blocks = (size + SumBlock - 1) / SumBlock;
    const int pieces = std::max(1, std::min(rtl::PieceCount(size, 4 * SumBlock), int(blocks)));
    rtl::RunPieces(pieces, [&](int piece) {
        const rtl::TPieceBounds bounds = rtl::PieceBounds(size_t(blocks), pieces, piece);
        for (qsizetype block = qsizetype(bounds.First); block < qsizetype(bounds.Last); ++block) {
            const qsizetype first = block * SumBlock;
            const qsizetype last = std::min(size, first + SumBlock);
            for (qsizetype i = first; i + 1 < last; ++i) {
                if (const qsizetype up = i | (i + 1); up < last)
                    FTree[size_t(up)] += FTree[size_t(i)];
            }
        }
    });
    for (qsizetype i = SumBlock - 1; i < size; i += SumBlock) {
        if (const qsizetype up = i | (i + 1); up < size)
            FTree[size_t(up)] += FTree[size_t(i)];
    }
    FTotal = Before(size);
}

qint64 TSourceLayout::TRowSums::Before(qsizetype i) const
{
    qint64 sum = 0;
    for (qsizetype k = i - 1; k >= 0; k = (k & (k + 1)) - 1)
        sum += FTree[size_t(k)];
    return sum;
}

qint64 TSourceLayout::TRowSums::At(qsizetype i) const
{
    return Before(i + 1) - Before(i);
}

void TSourceLayout::TRowSums::Add(qsizetype i, qint64 delta)
{
    const qsizetype size = Size();
    for (qsizetype k = i; k < size; k |= k + 1)
        FTree[size_t(k)] += delta;
    FTotal += delta;
}

qsizetype TSourceLayout::TRowSums::Find(qint64 row) const
{
    // Takes whole items while their counts stay within `row`; every count is
    // at least 1, so the item after those taken holds it.
    const qsizetype size = Size();
    if (size <= 0)
        return 0;
    qsizetype taken = 0;
    for (qsizetype step = std::bit_floor(size_t(size)); step > 0; step /= 2) {
        if (taken + step <= size && FTree[size_t(taken + step - 1)] <= row) {
            taken += step;
            row -= FTree[size_t(taken - 1)];
        }
    }
    return std::min(taken, size - 1);
}

// ---------------------------------------------------------------------------
// Layout

namespace {

// How far past a wished stretch end a place where a cluster surely ends is looked for.
constexpr qsizetype StretchReach = TSourceLayout::Stretch / 4;
// What the estimates are taken from: so many lines, or places of a long line,
// so many units from each.
constexpr int SampleLines = 64;
constexpr int SamplePlaces = 16;
constexpr qsizetype SampleUnits = 512;

// Where a stretch wished to end at `at` ends: at the first sure end of a
// cluster soon after, or, in text without one, at `at` (never inside a
// surrogate pair).
qsizetype StretchEnd(QStringView text, qsizetype at)
{
    const qsizetype reach = std::min(text.size(), at + StretchReach);
    for (qsizetype end = at; end <= reach; ++end) {
        if (IsSureBreak(text, end))
            return end;
    }
    return rtl::SplitsSurrogatePair(text, at) ? at + 1 : at;
}

// The units of `text` that are not ASCII.
qsizetype OtherUnits(QStringView text)
{
    qsizetype other = 0;
    for (const QChar c : text)
        other += c.unicode() >= 0x80 ? 1 : 0;
    return other;
}

} // namespace

void TSourceLayout::Reset(const QStringList *lines, TTextWidths widths, int width)
{
    FLines = lines;
    FWidths = std::move(widths);
    FWidth = width;
    Count();
}

void TSourceLayout::SetWidth(int width)
{
    FWidth = width;
    if (FLines)
        Count();
}

void TSourceLayout::Clear()
{
    FLines = nullptr;
    FRows = TRowSums();
    FLaidOut.clear();
    FStretched.clear();
    FPartRows.fill(TPartRows());
}

void TSourceLayout::Count()
{
    FStretched.clear();
    FPartRows.fill(TPartRows());
    std::vector<qint64> rows(size_t(FLines->size()), 0);
    FLaidOut.assign(rows.size(), false);
    const std::vector<std::vector<qsizetype>> others = CountUniformLines(rows);
    EstimateOtherLines(rows, others);
    FRows.Assign(std::move(rows));
}

std::vector<std::vector<qsizetype>> TSourceLayout::CountUniformLines(std::vector<qint64> &rows)
{
    // The rows of lines of ASCII of one width follow from their lengths: they
    // are counted in pieces at once, each piece of whole blocks. The other
    // lines are noted per piece, each with the units that are not ASCII held
    // negated in its count until it is estimated.
    const qsizetype count = qsizetype(rows.size());
    const qsizetype blocks = (count + SumBlock - 1) / SumBlock;
    const int pieces = std::max(1, std::min(rtl::PieceCount(count, 16 * 1024), int(blocks)));
    std::vector<std::vector<qsizetype>> others{size_t(pieces)};
    rtl::RunPieces(pieces, [&](int piece) {
        const rtl::TPieceBounds bounds = rtl::PieceBounds(size_t(blocks), pieces, piece);
        const qsizetype last = std::min(count, qsizetype(bounds.Last) * SumBlock);
        for (qsizetype i = qsizetype(bounds.First) * SumBlock; i < last; ++i) {
            const QStringView text = Line(i);
            if (text.size() > LongLine) {
                others[size_t(piece)].push_back(i);
                continue;
            }
            const bool ascii = IsAsciiText(text);
            if (const qint64 uniform = UniformRows(text, ascii); uniform != Unmeasured) {
                rows[size_t(i)] = uniform;
                FLaidOut[size_t(i)] = true;
            } else {
                others[size_t(piece)].push_back(i);
                rows[size_t(i)] = -1 - (ascii ? 0 : OtherUnits(text));
            }
        }
    });
    // A line longer than a piece of work is tested in pieces of its own.
    for (std::vector<qsizetype> &lines : others) {
        std::erase_if(lines, [&](qsizetype line) {
            const QStringView text = Line(line);
            if (text.size() <= LongLine)
                return false;
            rows[size_t(line)] = UniformRows(text, IsAsciiTextInPieces(text));
            FLaidOut[size_t(line)] = rows[size_t(line)] != Unmeasured;
            return bool(FLaidOut[size_t(line)]);
        });
    }
    return others;
}

void TSourceLayout::EstimateOtherLines(std::vector<qint64> &rows, const std::vector<std::vector<qsizetype>> &others)
{
    MeasureSample(others);
    // Estimated in the pieces they were found in; the lines longer than a
    // stretch stretch by stretch.
    const int pieces = int(others.size());
    std::vector<std::vector<qsizetype>> stretched{size_t(pieces)};
    rtl::RunPieces(pieces, [&](int piece) {
        for (const qsizetype line : others[size_t(piece)]) {
            const qsizetype size = Line(line).size();
            if (size > Stretch)
                stretched[size_t(piece)].push_back(line);
            else
                rows[size_t(line)] = EstimatedRows(size, -1 - rows[size_t(line)]);
        }
    });
    for (const std::vector<qsizetype> &lines : stretched) {
        for (const qsizetype line : lines) {
            TStretches stretches = CutInStretches(Line(line));
            rows[size_t(line)] = stretches.Rows.Total();
            FStretched.emplace(line, std::move(stretches));
        }
    }
}

void TSourceLayout::MeasureSample(const std::vector<std::vector<qsizetype>> &others)
{
    // Widths of the clusters of a few places of the text, spread over it:
    // per unit of ASCII, per unit of other text, and per cluster.
    double asciiUnits = 0, asciiWidth = 0, otherUnits = 0, otherWidth = 0, clusters = 0;
    const auto measure = [&](QStringView text) {
        TClusterWalk walk(text);
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype next = walk.EndOf(at);
            const int width = FWidths.Cluster(text.sliced(at, next - at)).Width;
            const bool ascii = next - at == 1 && text[at].unicode() < 0x80;
            (ascii ? asciiUnits : otherUnits) += double(next - at);
            (ascii ? asciiWidth : otherWidth) += width;
            clusters += 1;
            at = next;
        }
    };
    const auto nth = [&others](qsizetype n) {
        for (const std::vector<qsizetype> &lines : others) {
            if (n < qsizetype(lines.size()))
                return lines[size_t(n)];
            n -= qsizetype(lines.size());
        }
        return qsizetype(0);
    };
    qsizetype count = 0;
    for (const std::vector<qsizetype> &lines : others)
        count += qsizetype(lines.size());
    const qsizetype taken = std::min<qsizetype>(count, SampleLines);
    for (qsizetype k = 0; k < taken; ++k) {
        const QStringView text = Line(nth(k * count / taken));
        const int places = text.size() > Stretch ? SamplePlaces : 1;
        for (int place = 0; place < places; ++place) {
            const qsizetype from = StretchEnd(text, text.size() / places * place);
            measure(text.sliced(from, std::min(SampleUnits, text.size() - from)));
        }
    }
    const int blank = FWidths.Ascii(u' ');
    FAsciiUnitWidth = asciiUnits > 0 ? asciiWidth / asciiUnits : blank;
    FOtherUnitWidth = otherUnits > 0 ? otherWidth / otherUnits : FAsciiUnitWidth;
    FClusterWidth = clusters > 0 ? (asciiWidth + otherWidth) / clusters : blank;
}

qint64 TSourceLayout::EstimatedRows(qsizetype units, qsizetype other) const
{
    if (units <= 0)
        return 1;
    const double width = double(units - other) * FAsciiUnitWidth + double(other) * FOtherUnitWidth;
    // A row ends short of the width by about half a cluster.
    const double room = std::max({1.0, FWidth / 2.0, FWidth - FClusterWidth / 2});
    const qint64 byWidth = qint64(std::ceil(width / room));
    const qint64 byUnits = (units + MaxRowUnits() - 1) / MaxRowUnits();
    return std::max<qint64>({1, byWidth, byUnits});
}

TSourceLayout::TStretches TSourceLayout::CutInStretches(QStringView text) const
{
    TStretches stretches;
    for (qsizetype end = StretchEnd(text, Stretch); end < text.size(); end = StretchEnd(text, end + Stretch))
        stretches.Ends.push_back(end);
    stretches.Ends.push_back(text.size());
    const qsizetype count = qsizetype(stretches.Ends.size());
    std::vector<qint64> rows(size_t(count), 0);
    const int pieces = rtl::PieceCount(count, 64);
    rtl::RunPieces(pieces, [&](int piece) {
        const rtl::TPieceBounds bounds = rtl::PieceBounds(size_t(count), pieces, piece);
        for (size_t j = bounds.First; j < bounds.Last; ++j) {
            const qsizetype from = j > 0 ? stretches.Ends[j - 1] : 0;
            const QStringView stretch = text.sliced(from, stretches.Ends[j] - from);
            rows[j] = EstimatedRows(stretch.size(), OtherUnits(stretch));
        }
    });
    stretches.Rows.Assign(std::move(rows));
    stretches.LaidOut.assign(size_t(count), false);
    stretches.Left = count;
    return stretches;
}

qint64 TSourceLayout::UniformRows(QStringView text, bool ascii) const
{
    if (text.isEmpty())
        return 1;
    const qsizetype columns = UniformColumns();
    return columns > 0 && ascii ? (text.size() + columns - 1) / columns : Unmeasured;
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
    return FRows.Find(row);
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

// ---------------------------------------------------------------------------
// Parts of lines

bool TSourceLayout::IsUniformLong(qsizetype line) const
{
    return Line(line).size() > Stretch && !FStretched.contains(line);
}

qsizetype TSourceLayout::PartCount(qsizetype line) const
{
    const auto found = FStretched.find(line);
    return found == FStretched.end() ? 1 : qsizetype(found->second.Ends.size());
}

TSourceLayout::TPart TSourceLayout::PartOf(qsizetype line, qsizetype index) const
{
    const auto found = FStretched.find(line);
    if (found == FStretched.end())
        return {0, Line(line).size(), 0};
    const std::vector<qsizetype> &ends = found->second.Ends;
    return {index > 0 ? ends[size_t(index - 1)] : 0, ends[size_t(index)], index};
}

TSourceLayout::TPart TSourceLayout::PartAt(qsizetype line, qsizetype offset) const
{
    const auto found = FStretched.find(line);
    if (found == FStretched.end())
        return {0, Line(line).size(), 0};
    const std::vector<qsizetype> &ends = found->second.Ends;
    const qsizetype index = std::min<qsizetype>(std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin(),
                                                qsizetype(ends.size()) - 1);
    return PartOf(line, index);
}

qint64 TSourceLayout::RowsBefore(qsizetype line, qsizetype index) const
{
    const auto found = FStretched.find(line);
    return found == FStretched.end() ? 0 : found->second.Rows.Before(index);
}

const std::vector<qsizetype> &TSourceLayout::RowStarts(qsizetype line, qsizetype index)
{
    TPartRows *slot = &FPartRows[0];
    for (TPartRows &kept : FPartRows) {
        if (kept.Line == line && kept.Index == index) {
            kept.Used = ++FUses;
            return kept.Starts;
        }
        if (kept.Used < slot->Used)
            slot = &kept;
    }
    const TPart part = PartOf(line, index);
    const QStringView text = Line(line).first(part.To);
    slot->Line = line;
    slot->Index = index;
    slot->Used = ++FUses;
    slot->Starts.clear();
    ++FPartsLaidOut;
    qsizetype start = part.From;
    do {
        slot->Starts.push_back(start);
        start = NextRowStart(text, start);
    } while (start < part.To);
    LayOut(line, index, qint64(slot->Starts.size()));
    return slot->Starts;
}

void TSourceLayout::LayOut(qsizetype line, qsizetype index, qint64 rows)
{
    const auto found = FStretched.find(line);
    if (found == FStretched.end()) {
        if (!FLaidOut[size_t(line)]) {
            FRows.Add(line, rows - FRows.At(line));
            FLaidOut[size_t(line)] = true;
        }
        return;
    }
    TStretches &stretches = found->second;
    if (stretches.LaidOut[size_t(index)])
        return;
    const qint64 delta = rows - stretches.Rows.At(index);
    stretches.Rows.Add(index, delta);
    FRows.Add(line, delta);
    stretches.LaidOut[size_t(index)] = true;
    if (--stretches.Left == 0)
        FLaidOut[size_t(line)] = true;
}

// ---------------------------------------------------------------------------
// Rows

qint64 TSourceLayout::RowsOf(qsizetype line)
{
    // Only the parts not laid out yet: the row starts of a few parts are
    // kept, so asking for every part again would lay out a long line anew.
    if (!FLaidOut[size_t(line)]) {
        const auto found = FStretched.find(line);
        for (qsizetype index = 0; index < PartCount(line); ++index) {
            if (found == FStretched.end() || !found->second.LaidOut[size_t(index)])
                RowStarts(line, index);
        }
    }
    return FRows.At(line);
}

qsizetype TSourceLayout::RowStart(qsizetype line, qint64 k)
{
    const qint64 rows = RowsOf(line);
    if (k <= 0)
        return 0;
    if (k >= rows)
        return Line(line).size();
    if (IsUniformLong(line))
        return qsizetype(k) * UniformColumns();
    const auto found = FStretched.find(line);
    const qsizetype index = found == FStretched.end() ? 0 : found->second.Rows.Find(k);
    return RowStarts(line, index)[size_t(k - RowsBefore(line, index))];
}

qsizetype TSourceLayout::RowEnd(qsizetype line, qsizetype start) const
{
    return NextRowStart(Line(line).first(PartAt(line, start).To), start);
}

qint64 TSourceLayout::RowOf(qsizetype line, qsizetype offset)
{
    RowsOf(line);
    return IndexOf(RowAt(line, offset)) - FirstRowOf(line);
}

int TSourceLayout::XOf(qsizetype line, qsizetype rowStart, qsizetype offset) const
{
    const QStringView text = Line(line).first(PartAt(line, rowStart).To);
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

TSourceLayout::TRow TSourceLayout::RowAt(qsizetype line, qsizetype offset)
{
    if (FRows.Size() == 0)
        return TRow();
    line = std::clamp<qsizetype>(line, 0, FRows.Size() - 1);
    offset = std::clamp<qsizetype>(offset, 0, Line(line).size());
    if (IsUniformLong(line)) {
        const qsizetype columns = UniformColumns();
        return {line, std::min<qsizetype>(offset / columns, qsizetype(FRows.At(line)) - 1) * columns};
    }
    const std::vector<qsizetype> &starts = RowStarts(line, PartAt(line, offset).Index);
    return {line, *std::prev(std::upper_bound(starts.begin(), starts.end(), offset))};
}

qint64 TSourceLayout::IndexOf(TRow row)
{
    const qint64 first = FRows.Before(row.Line);
    if (IsUniformLong(row.Line))
        return first + row.Start / UniformColumns();
    const TPart part = PartAt(row.Line, row.Start);
    const std::vector<qsizetype> &starts = RowStarts(row.Line, part.Index);
    const qint64 inPart = std::upper_bound(starts.begin(), starts.end(), row.Start) - starts.begin() - 1;
    return first + RowsBefore(row.Line, part.Index) + inPart;
}

TSourceLayout::TRow TSourceLayout::RowOfIndex(qint64 index)
{
    if (FRows.Size() == 0)
        return TRow();
    index = std::clamp<qint64>(index, 0, RowCount() - 1);
    const qsizetype line = FRows.Find(index);
    qint64 k = index - FRows.Before(line);
    if (IsUniformLong(line))
        return {line, qsizetype(std::min(k, FRows.At(line) - 1)) * UniformColumns()};
    qsizetype part = 0;
    if (const auto found = FStretched.find(line); found != FStretched.end()) {
        part = found->second.Rows.Find(k);
        k -= found->second.Rows.Before(part);
    }
    const std::vector<qsizetype> &starts = RowStarts(line, part);
    return {line, starts[size_t(std::min<qint64>(k, qint64(starts.size()) - 1))]};
}

TSourceLayout::TRow TSourceLayout::LastRow()
{
    if (FRows.Size() == 0)
        return TRow();
    const qsizetype line = FRows.Size() - 1;
    if (IsUniformLong(line))
        return {line, qsizetype(FRows.At(line) - 1) * UniformColumns()};
    return {line, RowStarts(line, PartCount(line) - 1).back()};
}

qint64 TSourceLayout::Move(TRow &row, qint64 count)
{
    qint64 moved = 0;
    while (moved < count) {
        const qsizetype size = Line(row.Line).size();
        const qsizetype end = RowEnd(row.Line, row.Start);
        if (end < size) {
            row.Start = end;
        } else if (row.Line + 1 < FRows.Size()) {
            row = {row.Line + 1, 0};
        } else {
            break;
        }
        ++moved;
    }
    while (moved < -count) {
        if (row.Start == 0) {
            if (row.Line == 0)
                break;
            --row.Line;
            row.Start = IsUniformLong(row.Line) ? qsizetype(FRows.At(row.Line) - 1) * UniformColumns()
                                                : RowStarts(row.Line, PartCount(row.Line) - 1).back();
            ++moved;
            continue;
        }
        const qint64 wanted = -count - moved;
        if (IsUniformLong(row.Line)) {
            const qsizetype columns = UniformColumns();
            const qint64 back = std::min<qint64>(wanted, row.Start / columns);
            row.Start -= qsizetype(back) * columns;
            moved += back;
            continue;
        }
        TPart part = PartAt(row.Line, row.Start);
        if (row.Start == part.From) {
            // The last row of the stretch before.
            row.Start = RowStarts(row.Line, part.Index - 1).back();
            ++moved;
            continue;
        }
        const std::vector<qsizetype> &starts = RowStarts(row.Line, part.Index);
        const qint64 at = std::lower_bound(starts.begin(), starts.end(), row.Start) - starts.begin();
        const qint64 back = std::min(wanted, at);
        row.Start = starts[size_t(at - back)];
        moved += back;
    }
    return moved;
}

qint64 TSourceLayout::LayOutFrom(TRow row, qint64 count)
{
    qint64 seen = 0;
    for (;;) {
        const qsizetype line = row.Line;
        TPart part{0, Line(line).size(), 0};
        if (IsUniformLong(line)) {
            seen += FRows.At(line) - row.Start / UniformColumns();
        } else if (row.Start == 0 && FLaidOut[size_t(line)] && !FStretched.contains(line)) {
            seen += FRows.At(line);
        } else {
            part = PartAt(line, row.Start);
            const std::vector<qsizetype> &starts = RowStarts(line, part.Index);
            seen += starts.end() - std::lower_bound(starts.begin(), starts.end(), row.Start);
        }
        if (seen >= count)
            return count;
        if (part.To < Line(line).size())
            row = {line, part.To};
        else if (line + 1 < FRows.Size())
            row = {line + 1, 0};
        else
            return seen;
    }
}
