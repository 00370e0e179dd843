#include "platform/TextFile.h"

#include "platform/LineReading.h"
#include "platform/TextCodec.h"
#include "platform/VectorState.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <optional>

namespace rtl {

namespace {

// Appends the lines of `text` (a QStringView or a QByteArrayView), each made
// by `toLine` from its slice of the text; a break at the very end ends the last
// line without starting an empty one.
template <typename View, typename ToLine>
void appendLines(View text, QStringList &lines, ToLine toLine)
{
    const qsizetype size = text.size();
    const auto next = [text, size](char c, qsizetype from) {
        const qsizetype i = text.indexOf(c, from);
        return i < 0 ? size : i;
    };
    // The next LF and the next CR are each searched for again only once
    // passed, so text that breaks at only one of them is read once.
    qsizetype lf = -1, cr = -1;
    qsizetype start = 0;
    while (start < size) {
        if (lf < start)
            lf = next('\n', start);
        if (cr < start)
            cr = next('\r', start);
        const qsizetype end = std::min(lf, cr);
        lines.append(toLine(text.sliced(start, end - start)));
        start = end + 1;
        if (end == cr && start == lf) // CR LF is one break
            ++start;
    }
}

void appendLines(QStringView text, QStringList &lines)
{
    appendLines(text, lines, [](QStringView line) { return line.toString(); });
}

// Appends the lines of `text` as strings that share its storage instead of
// each holding a copy: a line is a slice of the text, and the break after it
// is overwritten with a NUL, so every line stays NUL-terminated as a QString
// of its own is (the text's own terminator ends a last line without break).
// A line that is changed detaches as any shared string does; the storage goes
// when the last line sharing it goes. Cuts exactly as appendLines(QStringView),
// in one pass over the text.
void appendSharedLines(QString text, QStringList &lines)
{
    char16_t *const chars = reinterpret_cast<char16_t *>(text.data()); // unshared: no copy
    char16_t *const end = chars + text.size();
    char16_t *start = chars;
    while (start < end) {
        char16_t *const stop = FindLineBreak(start, end);
        if (stop == start) {
            lines.append(QStringView(start, 0).toString()); // empty, not null
        } else {
            QString::DataPointer slice = text.data_ptr(); // one more reference to the text
            slice.setBegin(start);
            slice.size = stop - start;
            lines.append(QString(std::move(slice)));
        }
        if (stop == end)
            break;
        const bool crLf = *stop == u'\r' && stop + 1 < end && stop[1] == u'\n'; // one break
        *stop = u'\0';
        start = stop + (crLf ? 2 : 1);
    }
}

} // namespace

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    lines.reserve(text.count(u'\n') + 1);
    appendLines(text, lines);
    return lines;
}

namespace {

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

LoadStatus openForReading(QFile &file)
{
    if (!file.exists())
        return LoadStatus::NotFound;
    if (!file.open(QIODevice::ReadOnly))
        return LoadStatus::ReadError;
    return LoadStatus::Ok;
}

std::optional<QString> decodeUtf16(QByteArrayView bytes, bool littleEndian)
{
    // An odd byte count cannot be UTF-16.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const uchar *in = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar a = in[2 * i], b = in[2 * i + 1];
        out[i] = littleEndian ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
    }
    return text;
}

// UTF-16 breaks cannot be found in the bytes, so such a file is read whole.
LoadStatus readUtf16Lines(QFile &file, bool littleEndian, QStringList &lines)
{
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LoadStatus::ReadError;
    const std::optional<QString> text = decodeUtf16(bytes, littleEndian);
    if (!text)
        return LoadStatus::DecodeError;
    bytes = QByteArray(); // free the raw bytes before the lines are built
    appendSharedLines(std::move(*text), lines);
    return LoadStatus::Ok;
}

LoadStatus loadLines(const QString &path, QStringList &lines, TextEncoding *detected, qint64 pieceBytes)
{
    lines.clear();
    QFile file(path);
    const LoadStatus status = openForReading(file);
    if (status != LoadStatus::Ok)
        return status;
    const QByteArray head = file.peek(3);
    TextEncoding encoding = TextEncoding::Utf8;
    if (head.startsWith(Utf8Mark))
        encoding = TextEncoding::Utf8Bom;
    else if (head.startsWith("\xFF\xFE"))
        encoding = TextEncoding::Utf16LE;
    else if (head.startsWith("\xFE\xFF"))
        encoding = TextEncoding::Utf16BE;
    if (detected)
        *detected = encoding;
    switch (encoding) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        file.skip(2);
        return readUtf16Lines(file, encoding == TextEncoding::Utf16LE, lines);
    case TextEncoding::Utf8Bom:
        file.skip(3);
        break;
    default:
        break;
    }
    return ReadRestAsLines(file, {TCharset::Utf8, 0}, pieceBytes, lines);
}

LoadStatus loadLinesAnsi(const QString &path, QStringList &lines, int codePage, qint64 pieceBytes)
{
    lines.clear();
    QFile file(path);
    const LoadStatus status = openForReading(file);
    if (status != LoadStatus::Ok)
        return status;
    if (codePage == 0)
        codePage = AnsiCodePage();
    // A file with a UTF-8 mark that is no valid UTF-8 comes here; the mark is
    // still no part of its text.
    if (file.peek(3).startsWith(Utf8Mark))
        file.skip(3);
    const TCharset charset = IsMultiByteCodePage(codePage) ? TCharset::MultiByte : TCharset::SingleByte;
    return ReadRestAsLines(file, {charset, codePage}, pieceBytes, lines);
}

} // namespace

LoadStatus LoadLines(const QString &path, QStringList &lines, TextEncoding *detected)
{
    return loadLines(path, lines, detected, 0);
}

LoadStatus LoadLinesAnsi(const QString &path, QStringList &lines, int codePage)
{
    return loadLinesAnsi(path, lines, codePage, 0);
}

LoadStatus LoadLinesInPieces(const QString &path, QStringList &lines, qint64 pieceBytes)
{
    return loadLines(path, lines, nullptr, pieceBytes);
}

LoadStatus LoadLinesAnsiInPieces(const QString &path, QStringList &lines, int codePage, qint64 pieceBytes)
{
    return loadLinesAnsi(path, lines, codePage, pieceBytes);
}

namespace {

// Joins lines, each followed by LF, into texts of about 64K units and
// hands each to `consume`. A text always ends after an LF, so a character
// never straddles two texts and encoding them one by one equals encoding the
// whole joined text.
void forEachJoinedBlock(const QStringList &lines, const std::function<void(QStringView)> &consume)
{
    constexpr qsizetype BlockSize = 64 * 1024;
    QString block;
    block.reserve(BlockSize);
    for (const QString &line : lines) {
        block += line;
        block += u'\n';
        if (block.size() >= BlockSize) {
            consume(block);
            block.resize(0);
        }
    }
    if (!block.isEmpty())
        consume(block);
}

qsizetype joinedSize(const QStringList &lines)
{
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 1;
    return total;
}

// Line by line equals the joined text: a character never spans the LF between
// two lines, and an ASCII line is its own UTF-8.
QByteArray encodeUtf8Lines(const QStringList &lines, QByteArray out)
{
    out.reserve(out.size() + joinedSize(lines));
    for (const QString &line : lines) {
        if (IsAscii(line)) {
            const qsizetype at = out.size();
            out.resize(at + line.size());
            std::copy(line.utf16(), line.utf16() + line.size(), out.begin() + at);
        } else {
            out += line.toUtf8();
        }
        out += '\n';
    }
    return out;
}

QByteArray encodeUtf16Lines(const QStringList &lines, bool littleEndian)
{
    QByteArray out((joinedSize(lines) + 1) * 2, Qt::Uninitialized);
    uchar *o = reinterpret_cast<uchar *>(out.data());
    const auto put = [&o, littleEndian](char16_t c) {
        o[0] = uchar(littleEndian ? c & 0xFF : c >> 8);
        o[1] = uchar(littleEndian ? c >> 8 : c & 0xFF);
        o += 2;
    };
    put(0xFEFF);
    for (const QString &line : lines) {
        for (const QChar c : line)
            put(c.unicode());
        put(u'\n');
    }
    return out;
}

QByteArray encodeAnsiLines(const QStringList &lines, int codePage)
{
    if (!IsMultiByteCodePage(codePage)) {
        // One byte per unit at most: encode each line straight into place.
        const TSingleByteEncoder encoder(codePage);
        QByteArray out(joinedSize(lines), Qt::Uninitialized);
        char *o = out.data();
        for (const QString &line : lines) {
            o = encoder.Encode(line, o);
            *o++ = '\n';
        }
        out.truncate(o - out.constData());
        return out;
    }
    QByteArray out;
    forEachJoinedBlock(lines, [&out, codePage](QStringView text) { out += EncodeAnsi(text.toString(), codePage); });
    return out;
}

} // namespace

QByteArray EncodeLines(const QStringList &lines, TextEncoding encoding, int codePage)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return encodeUtf8Lines(lines, QByteArray());
    case TextEncoding::Utf8Bom:
        return encodeUtf8Lines(lines, QByteArray("\xEF\xBB\xBF", 3));
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return encodeUtf16Lines(lines, encoding == TextEncoding::Utf16LE);
    case TextEncoding::Ansi:
        return encodeAnsiLines(lines, codePage == 0 ? AnsiCodePage() : codePage);
    }
    return QByteArray();
}

bool SaveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    ClearUpperVectorState();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The buffered bytes are flushed here because commit() would take a write
    // that the disk cut short (full disk) for a whole one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool SaveLines(const QString &path, const QStringList &lines, TextEncoding encoding, QString *error,
               int codePage)
{
    return SaveBytes(path, EncodeLines(lines, encoding, codePage), error);
}

TStatementLines LoadStatementLines(const QString &path)
{
    ClearUpperVectorState();
    TStatementLines result;
    TextEncoding detected = TextEncoding::Utf8;
    result.Status = LoadLines(path, result.Lines, &detected);
    if (result.Status != LoadStatus::DecodeError)
        return result;
    // Its pairs of bytes read as single ones would only be garbage.
    if (detected == TextEncoding::Utf16LE || detected == TextEncoding::Utf16BE) {
        result.Status = LoadStatus::Undecodable;
        return result;
    }
    result.Ansi = true;
    if (LoadLinesAnsi(path, result.Lines, AnsiCodePage()) != LoadStatus::Ok) {
        result.Lines.clear();
        result.Status = LoadStatus::AnsiFailed;
        return result;
    }
    result.Status = LoadStatus::Ok;
    return result;
}

} // namespace rtl
