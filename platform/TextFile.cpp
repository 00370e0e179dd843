#include "TextFile.h"

#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace rtl {

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    const char16_t *const begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = begin + text.size();
    lines.reserve(text.count(u'\n') + 1);
    const char16_t *start = begin;
    const char16_t *p = begin;
    while (p < end) {
        const char16_t c = *p;
        if (c != u'\n' && c != u'\r') {
            ++p;
            continue;
        }
        lines.append(QStringView(start, p - start).toString());
        ++p;
        if (c == u'\r' && p < end && *p == u'\n')
            ++p;
        start = p;
    }
    if (start < end)
        lines.append(QStringView(start, end - start).toString());
    return lines;
}

namespace {

LoadStatus readAll(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.exists())
        return LoadStatus::NotFound;
    if (!file.open(QIODevice::ReadOnly))
        return LoadStatus::ReadError;
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LoadStatus::ReadError;
    return LoadStatus::Ok;
}

bool startsWith(const QByteArray &bytes, const char *prefix, qsizetype n)
{
    return bytes.size() >= n && memcmp(bytes.constData(), prefix, size_t(n)) == 0;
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

} // namespace

LoadStatus LoadLines(const QString &path, QStringList &lines, TextEncoding *detected)
{
    lines.clear();
    QByteArray bytes;
    const LoadStatus status = readAll(path, bytes);
    if (status != LoadStatus::Ok)
        return status;
    std::optional<QString> text;
    TextEncoding encoding = TextEncoding::Utf8;
    if (startsWith(bytes, "\xEF\xBB\xBF", 3)) {
        encoding = TextEncoding::Utf8Bom;
        text = DecodeUtf8Strict(QByteArrayView(bytes).sliced(3));
    } else if (startsWith(bytes, "\xFF\xFE", 2)) {
        encoding = TextEncoding::Utf16LE;
        text = decodeUtf16(QByteArrayView(bytes).sliced(2), true);
    } else if (startsWith(bytes, "\xFE\xFF", 2)) {
        encoding = TextEncoding::Utf16BE;
        text = decodeUtf16(QByteArrayView(bytes).sliced(2), false);
    } else {
        text = DecodeUtf8Strict(bytes);
    }
    if (detected)
        *detected = encoding;
    if (!text)
        return LoadStatus::DecodeError;
    bytes = QByteArray(); // free the raw bytes before the lines are built
    lines = SplitLines(*text);
    return LoadStatus::Ok;
}

LoadStatus LoadLinesAnsi(const QString &path, QStringList &lines, int codePage)
{
    lines.clear();
    QByteArray bytes;
    const LoadStatus status = readAll(path, bytes);
    if (status != LoadStatus::Ok)
        return status;
    const QString text = DecodeAnsi(bytes, codePage);
    bytes = QByteArray();
    lines = SplitLines(text);
    return LoadStatus::Ok;
}

QByteArray EncodeLines(const QStringList &lines, TextEncoding encoding, int codePage)
{
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 1;
    QString text;
    text.reserve(total);
    for (const QString &line : lines) {
        text += line;
        text += u'\n';
    }
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool le = encoding == TextEncoding::Utf16LE;
        QByteArray out((text.size() + 1) * 2, Qt::Uninitialized);
        uchar *o = reinterpret_cast<uchar *>(out.data());
        o[0] = le ? 0xFF : 0xFE;
        o[1] = le ? 0xFE : 0xFF;
        const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = p[i];
            o[2 * i + 2] = uchar(le ? c & 0xFF : c >> 8);
            o[2 * i + 3] = uchar(le ? c >> 8 : c & 0xFF);
        }
        return out;
    }
    case TextEncoding::Ansi:
        return EncodeAnsi(text, codePage == 0 ? AnsiCodePage() : codePage);
    }
    return QByteArray();
}

bool SaveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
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

} // namespace rtl
