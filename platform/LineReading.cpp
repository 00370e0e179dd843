#include "platform/LineReading.h"

#include "platform/Parallel.h"
#include "platform/TextCodec.h"

#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace rtl {

namespace {

// A chunk of bytes is read into a buffer small enough to stay in cache while
// it is decoded.
constexpr qsizetype ReadChunkSize = 256 * 1024;
// Fewer bytes than this are not worth a thread of their own.
constexpr qint64 LeastBytesPerPiece = 1024 * 1024;
// The lines of a block of text share its reference count, an int; pieces no
// larger than this keep a block's lines far below its range.
constexpr qint64 MostBytesPerPiece = qint64(1) << 30;

// Where a block of bytes may end so that no line and no CR LF pair is cut:
// right after its last LF, else after its last CR that is not the final byte.
// 0 when the block holds no such break. The bytes before `from` are known to
// hold none.
qsizetype endOfLastCompleteLine(QByteArrayView bytes, qsizetype from)
{
    // memrchr rather than lastIndexOf: a file written as one line is searched
    // whole, and the C library's search is the vectorised one.
    const char *const begin = bytes.data() + from;
    if (const void *lf = memrchr(begin, '\n', size_t(bytes.size() - from)))
        return static_cast<const char *>(lf) - bytes.data() + 1;
    if (bytes.size() - from < 2)
        return 0;
    const void *cr = memrchr(begin, '\r', size_t(bytes.size() - from - 1));
    return cr ? static_cast<const char *>(cr) - bytes.data() + 1 : 0;
}

// The first CR or LF byte in [p, end), or `end`.
const char *findByteLineBreak(const char *p, const char *const end)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr));
        if (const int mask = _mm_movemask_epi8(hits))
            return p + std::countr_zero(unsigned(mask));
    }
#endif
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

// Widens the ASCII bytes at the front of [p, end) into UTF-16 units at `out`,
// as many as fit before `outEnd`; returns how many.
qsizetype widenAsciiRun(const char *const p, const char *const end, char16_t *const out, char16_t *const outEnd)
{
    const qsizetype size = std::min<qsizetype>(end - p, outEnd - out);
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; size - i >= 16; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(bytes) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < size && uchar(p[i]) < 0x80; ++i)
        out[i] = char16_t(p[i]);
    return i;
}

// Where the bytes from `p` on, which begin beyond ASCII, are best handed to
// the converter up to: the next run of ASCII long enough to be worth widening
// here (a single space between two words of another script is not).
const char *endOfNonAsciiSpan(const char *p, const char *const end)
{
#ifdef __SSE2__
    for (; end - p >= 16; p += 16) {
        if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))) == 0)
            return p;
    }
    return end;
#else
    while (p < end && uchar(*p) >= 0x80)
        ++p;
    return p;
#endif
}

// How many UTF-16 units UTF-8 bytes decode to, if they are valid: one for
// every byte that begins a character, two for one of four bytes.
qsizetype utf16Length(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    qsizetype units = 0;
#ifdef __SSE2__
    const __m128i belowLead = _mm_set1_epi8(char(0xC0)); // signed: the continuation bytes are below
    const __m128i fourLead = _mm_set1_epi8(char(0xF0));
    for (; end - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int continuation = _mm_movemask_epi8(_mm_cmplt_epi8(chunk, belowLead));
        const int four = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(chunk, fourLead), chunk));
        units += 16 - std::popcount(unsigned(continuation)) + std::popcount(unsigned(four));
    }
#endif
    for (; p < end; ++p) {
        const uchar c = uchar(*p);
        units += (c & 0xC0) != 0x80 ? 1 : 0;
        units += c >= 0xF0 ? 1 : 0;
    }
    return units;
}

// How many bytes of `bytes` end with a whole UTF-8 sequence; a sequence cut
// off at the end waits for the bytes after it. Invalid bytes count as whole:
// they fail wherever they are decoded.
qsizetype completeUtf8Prefix(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, size); ++back) {
        const uchar c = uchar(bytes[size - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return back < length ? size - back : size;
    }
    return size;
}

// Where the bytes of a text come from.
struct TByteSource {
    QString Path;     // the file, opened again by each reader, so pieces read at once
    QByteArray Bytes; // or, when Path is empty, the bytes of a file that reads only once
    qint64 Begin = 0; // the text: [Begin, End), what follows any byte-order mark
    qint64 End = 0;
};

// Reads the bytes [from, to) of a source, a chunk at a time.
class TRangeReader
{
public:
    TRangeReader(const TByteSource &source, qint64 from, qint64 to) : FSource(source), FPos(from), FTo(to)
    {
        if (source.Path.isEmpty())
            return;
        FFile.setFileName(source.Path);
        FFailed = !FFile.open(QIODevice::ReadOnly) || !FFile.seek(from);
    }

    // The next chunk: the last `keep` bytes of the previous one, then about
    // ReadChunkSize new bytes, or as many new as kept ones when more are kept
    // (a line longer than a chunk), so a byte is moved only a few times.
    // False at the end of the range or when it cannot be read.
    bool Next(QByteArrayView &chunk, qsizetype keep = 0)
    {
        if (FFailed || FPos == FTo)
            return false;
        const qsizetype fresh = qsizetype(std::min<qint64>(std::max(ReadChunkSize, keep), FTo - FPos));
        FPos += fresh;
        if (FSource.Path.isEmpty()) {
            chunk = QByteArrayView(FSource.Bytes).sliced(FPos - fresh - keep, keep + fresh);
            return true;
        }
        if (FBuffer.size() < keep + fresh)
            FBuffer.resize(keep + fresh);
        std::memmove(FBuffer.data(), FBuffer.constData() + FChunkSize - keep, size_t(keep));
        for (qsizetype got = 0; got < fresh;) {
            const qint64 n = FFile.read(FBuffer.data() + keep + got, fresh - got);
            if (n <= 0) { // an error, or the file became shorter since its size was taken
                FFailed = true;
                return false;
            }
            got += qsizetype(n);
        }
        FChunkSize = keep + fresh;
        chunk = QByteArrayView(FBuffer.constData(), FChunkSize);
        return true;
    }

    // Whether the last chunk handed out ends the range.
    bool AtEnd() const { return FPos == FTo; }
    bool Failed() const { return FFailed; }

private:
    const TByteSource &FSource;
    QFile FFile;
    QByteArray FBuffer;
    qsizetype FChunkSize = 0; // the last chunk, at the front of FBuffer
    qint64 FPos;              // the first byte not read yet
    const qint64 FTo;
    bool FFailed = false;
};


// A place where the text is cut into pieces read at once. A hard cut is right
// after a line break, so no line and no CR LF pair is split, and it ends a block
// of text: the lines of a block share its storage. A soft cut splits a long
// line between two pieces of the same block, at the start of a character; it
// never follows a line break, as that would have been found as a hard cut, so
// a piece that continues a block always begins inside a line.
struct TCut {
    qint64 At = -1; // none when negative
    bool Hard = false;
    bool Failed = false; // the bytes could not be read
};

// The soft cut at or just after `from`, from the bytes that begin at from - 1.
TCut softCut(QByteArrayView bytes, qint64 from, TCharset charset)
{
    switch (charset) {
    case TCharset::SingleByte:
        return {from, false};
    case TCharset::Utf8:
        // A character is at most four bytes; past that the text is invalid anyway.
        for (qsizetype i = 1; i < std::min<qsizetype>(bytes.size(), 5); ++i) {
            if ((uchar(bytes[i]) & 0xC0) != 0x80)
                return {from + i - 1, false};
        }
        return {};
    case TCharset::MultiByte:
        break;
    }
    return {};
}

// The cut for the piece nominally beginning at `from`, the next one at `to`: the
// first hard cut at or after `from` and before `to`, else the soft cut.
TCut findCut(const TByteSource &source, TCharset charset, qint64 from, qint64 to)
{
    if (from <= source.Begin || from >= to)
        return {};
    TRangeReader reader(source, from - 1, std::min(to + 1, source.End));
    QByteArrayView chunk;
    qint64 chunkAt = from - 1; // where chunk[0] is in the source
    qsizetype keep = 0;
    TCut soft;
    while (reader.Next(chunk, keep)) {
        if (chunkAt == from - 1)
            soft = softCut(chunk, from, charset);
        const char *const end = chunk.data() + chunk.size();
        const char *const stop = findByteLineBreak(chunk.data(), end);
        const qint64 at = chunkAt + (stop - chunk.data());
        if (stop == end) {
            // Past one chunk the line is long, and a soft cut serves as well.
            if (soft.At >= 0)
                return soft;
            chunkAt += chunk.size();
            keep = 0;
            continue;
        }
        if (at >= to)
            return soft;
        if (*stop == '\n')
            return {at + 1, true};
        if (stop + 1 < end)
            return {stop[1] == '\n' ? at + 2 : at + 1, true};
        if (reader.AtEnd()) // a CR that ends the text
            return soft;
        // A CR that ends the chunk: read on with it, to see whether an LF follows.
        chunkAt += chunk.size() - 1;
        keep = 1;
    }
    if (reader.Failed())
        return {-1, false, true};
    return soft;
}

// A block of text: lines share its storage.
struct TBlock {
    QString Text;
    char16_t *Chars = nullptr; // Text's storage, written by its pieces at once
    int Ranges = 0;
};

// The bytes [From, To) of the text, decoded and cut into lines by one piece.
struct TRange {
    qint64 From = 0;
    qint64 To = 0;
    size_t Block = 0;
    qsizetype TextAt = 0;   // where its text begins in the block's text
    qsizetype TextSize = 0; // its units, once known
    LoadStatus Status = LoadStatus::Ok;
    qsizetype FirstBreak = -1;       // in the block's text, if it holds one
    qsizetype NextBreak = 0;         // where a line running past its end ends
    qsizetype Lines = 0;             // the lines that begin in it
    qsizetype FirstLine = 0; // the index of its first line among all lines

    qsizetype Bytes() const { return qsizetype(To - From); }
};

struct TPlan {
    std::vector<TBlock> Blocks;
    std::vector<TRange> Ranges;

    // Calls work(block, ranges) for every block with its ranges.
    template <typename Work>
    void ForEachBlock(Work work)
    {
        for (size_t i = 0; i < Ranges.size();) {
            TBlock &block = Blocks[Ranges[i].Block];
            work(block, std::span(Ranges).subspan(i, size_t(block.Ranges)));
            i += size_t(block.Ranges);
        }
    }
};

// The pieces the text is read in, between the cuts found near `pieces` equal
// parts of it. Every cut is optional: one that falls at or before the one
// before it, or at the text's end, is left out.
std::optional<TPlan> planPieces(const TByteSource &source, TCharset charset, int pieces)
{
    const qint64 size = source.End - source.Begin;
    std::vector<TCut> cuts(size_t(std::max(pieces - 1, 0)));
    RunPieces(int(cuts.size()), [&](int i) {
        const qint64 from = source.Begin + size * (i + 1) / pieces;
        const qint64 to = source.Begin + size * (i + 2) / pieces;
        cuts[size_t(i)] = findCut(source, charset, from, to);
    });
    TPlan plan;
    qint64 from = source.Begin;
    bool newBlock = true;
    const auto addRange = [&plan, &from, &newBlock](qint64 to) {
        if (newBlock)
            plan.Blocks.emplace_back();
        ++plan.Blocks.back().Ranges;
        plan.Ranges.push_back({from, to, plan.Blocks.size() - 1});
    };
    for (const TCut &cut : cuts) {
        if (cut.Failed)
            return std::nullopt;
        if (cut.At >= source.End || cut.At <= from)
            continue;
        addRange(cut.At);
        from = cut.At;
        newBlock = cut.Hard;
    }
    if (from < source.End)
        addRange(source.End);
    return plan;
}

// Gives every range its place in its block's text, and the blocks their
// storage. The ranges of a block shared by several are written at once, so
// each must know where its text begins: in UTF-8, they are measured first.
// A range alone in its block gets room for as many units as bytes, which it
// may grow (in a multi-byte code page) and shrinks once decoded.
bool placeRanges(const TByteSource &source, TCharset charset, TPlan &plan)
{
    std::atomic<bool> failed = false;
    RunPieces(int(plan.Ranges.size()), [&](int i) {
        TRange &range = plan.Ranges[size_t(i)];
        range.TextSize = range.Bytes();
        if (charset != TCharset::Utf8 || plan.Blocks[range.Block].Ranges == 1)
            return;
        TRangeReader reader(source, range.From, range.To);
        QByteArrayView chunk;
        qsizetype units = 0;
        while (reader.Next(chunk))
            units += utf16Length(chunk);
        range.TextSize = units;
        if (reader.Failed())
            failed = true;
    });
    if (failed)
        return false;
    plan.ForEachBlock([](TBlock &block, std::span<TRange> ranges) {
        qsizetype at = 0;
        for (TRange &range : ranges) {
            range.TextAt = at;
            at += range.TextSize;
        }
        block.Text = QString(at, Qt::Uninitialized);
        block.Chars = reinterpret_cast<char16_t *>(block.Text.data());
    });
    return true;
}

// Where one range writes its text: from its place in its block's text on. A
// range alone in its block may grow it, as no other piece writes to it.
class TTextOut
{
public:
    TTextOut(TBlock &block, const TRange &range)
        : FBlock(block), FAt(range.TextAt), FEnd(range.TextAt + range.TextSize), FMayGrow(block.Ranges == 1)
    {
    }

    char16_t *Text() const { return FBlock.Chars; }
    char16_t *Cursor() const { return FBlock.Chars + FAt; }
    char16_t *Limit() const { return FBlock.Chars + FEnd; }
    qsizetype At() const { return FAt; }
    void MoveTo(const char16_t *cursor) { FAt = cursor - FBlock.Chars; }

    // False when the units do not fit, which valid text always does.
    bool Append(const char16_t *units, qsizetype count)
    {
        if (FAt + count > FEnd) {
            if (!FMayGrow)
                return false;
            FBlock.Text.resize(std::max(FAt + count, 2 * FEnd));
            FBlock.Chars = reinterpret_cast<char16_t *>(FBlock.Text.data());
            FEnd = FBlock.Text.size();
        }
        std::copy(units, units + count, FBlock.Chars + FAt);
        FAt += count;
        return true;
    }

private:
    TBlock &FBlock;
    qsizetype FAt;
    qsizetype FEnd;
    const bool FMayGrow;
};

// Decodes the chunks of one range.
class TChunkDecoder
{
public:
    explicit TChunkDecoder(const TDecoding &decoding) : FDecoding(decoding), FUtf8(StrictUtf8Decoder()) {}

    // How many bytes of a chunk that is not the range's last can be decoded
    // now; the rest waits for the next chunk. The first `kept` bytes were left
    // from the chunk before.
    qsizetype CompletePrefix(QByteArrayView chunk, qsizetype kept) const
    {
        switch (FDecoding.Charset) {
        case TCharset::Utf8:
            return completeUtf8Prefix(chunk);
        case TCharset::SingleByte:
            return chunk.size();
        case TCharset::MultiByte:
            // The converter takes whole lines, as only there does a character surely end.
            return endOfLastCompleteLine(chunk, std::max<qsizetype>(kept - 1, 0));
        }
        return chunk.size();
    }

    // Decodes bytes onto the end of `out`; false when they are not valid text.
    bool Decode(QByteArrayView bytes, TTextOut &out)
    {
        if (FDecoding.Charset == TCharset::Utf8)
            return DecodeUtf8(bytes, out);
        const QString text = DecodeAnsi(bytes, FDecoding.CodePage);
        return out.Append(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
    }

private:
    // Strict UTF-8, as DecodeUtf8Strict reads it: runs of ASCII are widened
    // here, the bytes between them go through the converter. Writes no unit
    // beyond the text's own, as the next range may be writing there.
    bool DecodeUtf8(QByteArrayView bytes, TTextOut &out)
    {
        const char *p = bytes.data();
        const char *const end = p + bytes.size();
        char16_t *to = out.Cursor();
        char16_t *const limit = out.Limit();
        while (p < end) {
            const qsizetype ascii = widenAsciiRun(p, end, to, limit);
            p += ascii;
            to += ascii;
            if (p == end)
                break;
            if (uchar(*p) < 0x80)
                return false; // no room left: not valid text
            const char *const spanEnd = endOfNonAsciiSpan(p, end);
            FScratch.resize(size_t(FUtf8.requiredSpace(spanEnd - p)));
            const QChar *const decodedEnd = FUtf8.appendToBuffer(FScratch.data(), QByteArrayView(p, spanEnd));
            const qsizetype units = decodedEnd - FScratch.data();
            if (FUtf8.hasError() || units > limit - to)
                return false;
            to = std::copy_n(reinterpret_cast<const char16_t *>(FScratch.data()), units, to);
            p = spanEnd;
        }
        out.MoveTo(to);
        return true;
    }

    const TDecoding FDecoding;
    QStringDecoder FUtf8;
    std::vector<QChar> FScratch;
};

// Counts, while a range is decoded, the lines that begin in it: the first
// line of its block, and a line after every LF and every CR that no LF follows.
// A range that is not its block's first begins inside a line (see TCut).
class TLineCounter
{
public:
    explicit TLineCounter(TRange &range) : FRange(range) {}

    // Counts with the units [from, to) of the block's text newly decoded. A
    // break on the last of them is judged with the unit after it, once decoded.
    void Add(const char16_t *text, qsizetype from, qsizetype to)
    {
        if (from == 0 && to > 0)
            ++FRange.Lines;
        const char16_t *p = text + std::max(from - 1, FRange.TextAt);
        const char16_t *const end = text + to;
        while (true) {
            const char16_t *const stop = FindLineBreak(p, end);
            if (stop == end)
                return;
            if (FRange.FirstBreak < 0)
                FRange.FirstBreak = stop - text;
            if (stop + 1 == end)
                return;
            if (*stop == u'\n' || stop[1] != u'\n')
                ++FRange.Lines;
            p = stop + 1;
        }
    }

private:
    TRange &FRange;
};

// Decodes one range into its place in its block, a chunk at a time, counting
// its lines. Stops early when `stop` tells that another piece failed.
LoadStatus decodeRange(const TByteSource &source, const TDecoding &decoding, TRange &range, TBlock &block,
                       const std::atomic<bool> &stop)
{
    TRangeReader reader(source, range.From, range.To);
    TChunkDecoder decoder(decoding);
    TTextOut out(block, range);
    TLineCounter counter(range);
    QByteArrayView chunk;
    qsizetype keep = 0;
    while (reader.Next(chunk, keep)) {
        if (stop.load(std::memory_order_relaxed))
            return LoadStatus::Ok;
        const qsizetype complete = reader.AtEnd() ? chunk.size() : decoder.CompletePrefix(chunk, keep);
        const qsizetype from = out.At();
        if (!decoder.Decode(chunk.first(complete), out))
            return LoadStatus::DecodeError;
        counter.Add(out.Text(), from, out.At());
        keep = chunk.size() - complete;
    }
    if (reader.Failed())
        return LoadStatus::ReadError;
    // Text sharing its block fills its measured place exactly when valid.
    if (block.Ranges > 1 && out.At() != range.TextAt + range.TextSize)
        return LoadStatus::DecodeError;
    range.TextSize = out.At() - range.TextAt;
    return LoadStatus::Ok;
}

// Decodes every range at once; a read error anywhere before a decode error.
LoadStatus decodeRanges(const TByteSource &source, const TDecoding &decoding, TPlan &plan)
{
    std::atomic<bool> stop = false;
    RunPieces(int(plan.Ranges.size()), [&](int i) {
        TRange &range = plan.Ranges[size_t(i)];
        range.Status = decodeRange(source, decoding, range, plan.Blocks[range.Block], stop);
        if (range.Status != LoadStatus::Ok)
            stop = true;
    });
    LoadStatus status = LoadStatus::Ok;
    for (const TRange &range : plan.Ranges) {
        if (range.Status == LoadStatus::ReadError)
            return LoadStatus::ReadError;
        if (range.Status != LoadStatus::Ok)
            status = range.Status;
    }
    return status;
}

// Places the lines: each range's first among all, and where a line running
// past a range's end ends. Returns how many lines.
qsizetype placeLines(TPlan &plan)
{
    plan.ForEachBlock([](TBlock &block, std::span<TRange> ranges) {
        if (ranges.size() == 1) { // as many units as bytes were set aside
            block.Text.resize(ranges[0].TextSize); // smaller: stays in place
            block.Chars = reinterpret_cast<char16_t *>(block.Text.data());
        }
        qsizetype nextBreak = block.Text.size();
        for (size_t i = ranges.size(); i-- > 0;) {
            TRange &range = ranges[i];
            range.NextBreak = nextBreak;
            if (range.FirstBreak >= 0)
                nextBreak = range.FirstBreak;
        }
    });
    qsizetype total = 0;
    for (TRange &range : plan.Ranges) {
        range.FirstLine = total;
        total += range.Lines;
    }
    return total;
}

// Walks the lines that begin in a range: line(begin, stop) for each, where
// `stop` is the break that ends it, or the range's end when the line runs on
// into the next range; and lineBreak(at) for every break in the range that
// ends a line, in order. A CR LF pair is one break; a break at the very end
// starts no empty line. Reads the range's own units only.
template <typename Line, typename LineBreak>
void walkLines(char16_t *text, const TRange &range, Line line, LineBreak lineBreak)
{
    char16_t *const end = text + range.TextAt + range.TextSize;
    char16_t *p = text + range.TextAt;
    bool atLineStart = range.TextAt == 0;
    while (p < end) {
        char16_t *const stop = FindLineBreak(p, end);
        if (atLineStart)
            line(p, stop);
        if (stop == end)
            return;
        // A CR LF is one break; when its LF begins the next range, that range skips it.
        const bool crLf = *stop == u'\r' && stop + 1 < end && stop[1] == u'\n';
        lineBreak(stop);
        p = stop + (crLf ? 2 : 1);
        atLineStart = true;
    }
}

// Makes the lines of a range into its slots: slices of the block's text, each
// ended by a NUL written over its break, as a string of its own is (the last
// one without break by the text's own terminator). The slices do not count
// themselves in the block's references; the caller adds them all at once,
// from what this returns: the number of slices made. Every slot is filled and
// none beyond, whatever the count said, so a miscount could never write past
// the list or leave a reference uncounted.
qsizetype makeRangeLines(const TBlock &block, QTypedArrayData<char16_t> *header, const TRange &range, QString *slot)
{
    char16_t *const text = block.Chars;
    char16_t *const rangeEnd = text + range.TextAt + range.TextSize;
    QString *const slotEnd = slot + range.Lines;
    qsizetype slices = 0;
    walkLines(
        text, range,
        [&](char16_t *begin, char16_t *stop) {
            Q_ASSERT(slot < slotEnd);
            if (slot == slotEnd)
                return;
            char16_t *const end = stop < rangeEnd ? stop : text + range.NextBreak;
            if (end == begin) {
                new (slot++) QString(QStringView(begin, 0).toString()); // empty, not null
            } else {
                new (slot++) QString(QString::DataPointer(header, begin, end - begin));
                ++slices;
            }
        },
        [](char16_t *at) { *at = u'\0'; });
    Q_ASSERT(slot == slotEnd);
    while (slot < slotEnd)
        new (slot++) QString();
    return slices;
}

// The lines of every range, made at once straight into the list's storage.
QStringList makeLines(TPlan &plan, qsizetype total)
{
    if (total == 0)
        return {};
    std::vector<QTypedArrayData<char16_t> *> headers;
    for (TBlock &block : plan.Blocks)
        headers.push_back(block.Text.data_ptr().d_ptr());
    QArrayDataPointer<QString> storage(QTypedArrayData<QString>::allocate(total));
    QString *const first = storage.data();
    std::vector<qsizetype> rangeSlices(plan.Ranges.size(), 0);
    RunPieces(int(plan.Ranges.size()), [&](int i) {
        const TRange &range = plan.Ranges[size_t(i)];
        rangeSlices[size_t(i)] =
            makeRangeLines(plan.Blocks[range.Block], headers[range.Block], range, first + range.FirstLine);
    });
    storage.size = total;
    std::vector<qsizetype> slices(plan.Blocks.size(), 0);
    for (size_t i = 0; i < plan.Ranges.size(); ++i)
        slices[plan.Ranges[i].Block] += rangeSlices[i];
    for (size_t b = 0; b < plan.Blocks.size(); ++b)
        headers[b]->ref_.fetchAndAddRelaxed(int(slices[b]));
    return QStringList(std::move(storage));
}

// Reads the text of a source as lines, in `pieces` pieces at once, each
// decoded and cut into lines on its own thread: the lines read exactly as
// from decoding the whole text at once and cutting it.
LoadStatus readLines(const TByteSource &source, const TDecoding &decoding, int pieces, QStringList &lines)
{
    std::optional<TPlan> plan = planPieces(source, decoding.Charset, pieces);
    if (!plan || !placeRanges(source, decoding.Charset, *plan))
        return LoadStatus::ReadError;
    if (const LoadStatus status = decodeRanges(source, decoding, *plan); status != LoadStatus::Ok)
        return status;
    lines = makeLines(*plan, placeLines(*plan));
    return LoadStatus::Ok;
}

// Pieces of `pieceBytes` bytes, or with 0, as many as are worth a thread.
int pieceCount(qint64 bytes, qint64 pieceBytes)
{
    if (pieceBytes > 0)
        return int(std::clamp<qint64>((bytes + pieceBytes - 1) / pieceBytes, 1, std::numeric_limits<int>::max()));
    return int(std::max<qint64>(PieceCount(bytes, LeastBytesPerPiece), (bytes + MostBytesPerPiece - 1) / MostBytesPerPiece));
}

} // namespace

LoadStatus ReadRestAsLines(QFile &file, const TDecoding &decoding, qint64 pieceBytes, QStringList &lines)
{
    TByteSource source;
    if (file.isSequential() || file.size() == 0) {
        // A pipe, or a file that tells no size (as some system files): read as it comes.
        source.Bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return LoadStatus::ReadError;
        source.End = source.Bytes.size();
    } else {
        source.Path = file.fileName();
        source.Begin = file.pos();
        source.End = file.size();
    }
    const LoadStatus status = readLines(source, decoding, pieceCount(source.End - source.Begin, pieceBytes), lines);
    if (status != LoadStatus::Ok)
        lines = QStringList();
    return status;
}

} // namespace rtl
