#include "app/ui/SourceLayout.h"

#include "platform/Parallel.h"

#include <QFontMetricsF>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <utility>

namespace {

constexpr char32_t ZeroWidthJoiner = 0x200D;
// No character below this combines with the one before it.
constexpr char16_t FirstCombining = 0x0300;

bool IsControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

bool Combines(char32_t c)
{
    if (c == ZeroWidthJoiner)
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The code point at `i` and where the next one starts.
char32_t CodePointAt(QStringView text, qsizetype i, qsizetype &next)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        next = i + 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    next = i + 1;
    return c;
}

// The width of the cluster at `i`, and where the next one starts.
int Advance(const TTextWidths &widths, QStringView text, qsizetype i, qsizetype &next)
{
    const char16_t c = text[i].unicode();
    if (c < 0x80 && (i + 1 == text.size() || text[i + 1].unicode() < FirstCombining)) {
        next = i + 1;
        return widths.Ascii(c);
    }
    next = ClusterEnd(text, i);
    return widths.Cluster(text.sliced(i, next - i));
}

} // namespace

// ---------------------------------------------------------------------------
// Widths

TTextWidths::TTextWidths(const std::array<int, 128> &ascii, TMeasure measure)
    : FAscii(ascii)
    , FMeasure(std::move(measure))
{
    const int blank = FAscii[u' '];
    for (char16_t c = 0; c < 128; ++c) {
        if (IsControl(c))
            FAscii[c] = blank;
    }
    const bool uniform = std::all_of(FAscii.begin(), FAscii.end(), [blank](int w) { return w == blank; });
    FUniformAscii = uniform && blank > 0 ? blank : 0;
}

TTextWidths TTextWidths::OfFont(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const auto inUnits = [](qreal pixels) { return int(std::lround(pixels * 64)); };
    std::array<int, 128> ascii{};
    for (char16_t c = 0; c < 128; ++c)
        ascii[c] = inUnits(metrics.horizontalAdvance(QChar(c)));
    // Measured as a text, so the fonts that the drawing falls back to count.
    return TTextWidths(ascii, [metrics, inUnits](QStringView cluster) {
        return inUnits(metrics.horizontalAdvance(DrawnText(cluster)));
    });
}

int TTextWidths::Cluster(QStringView cluster) const
{
    if (cluster.size() == 1) {
        const char16_t c = cluster[0].unicode();
        if (c < 128)
            return FAscii[c];
        // Most text is made of single characters: kept by their code, no key built.
        if (FSingles.empty())
            FSingles.assign(0x10000, -1);
        int &width = FSingles[c];
        if (width < 0)
            width = FMeasure ? std::max(0, FMeasure(cluster)) : 0;
        return width;
    }
    const QString key = cluster.toString();
    auto found = FMeasured.constFind(key);
    if (found == FMeasured.constEnd())
        found = FMeasured.insert(key, FMeasure ? std::max(0, FMeasure(cluster)) : 0);
    return *found;
}

qsizetype ClusterEnd(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return text.size();
    qsizetype end = at;
    char32_t previous = CodePointAt(text, at, end);
    while (end < text.size()) {
        if (text[end].unicode() < FirstCombining && previous != ZeroWidthJoiner)
            break;
        qsizetype next = end;
        const char32_t c = CodePointAt(text, end, next);
        if (previous != ZeroWidthJoiner && !Combines(c))
            break;
        previous = c;
        end = next;
    }
    return end;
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
    QString drawn = text.toString();
    for (QChar &c : drawn) {
        if (IsControl(c.unicode()))
            c = u' ';
    }
    return drawn;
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
    int x = 0;
    qsizetype i = start;
    while (i < size) {
        qsizetype next = i;
        const int width = Advance(FWidths, text, i, next);
        // A cluster wider than the row still gets a row of its own.
        if (x + width > FWidth && i > start)
            break;
        x += width;
        i = next;
    }
    return i;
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

int TSourceLayout::XOf(qsizetype line, qsizetype rowStart, qsizetype offset) const
{
    const QStringView text = Line(line);
    int x = 0;
    for (qsizetype i = rowStart; i < offset && i < text.size();) {
        qsizetype next = i;
        x += Advance(FWidths, text, i, next);
        i = next;
    }
    return x;
}
