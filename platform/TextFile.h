#pragma once

#include <QString>
#include <QStringList>

namespace rtl {

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Ansi };

enum class LoadStatus {
    Ok,
    NotFound,    // the file does not exist
    ReadError,   // it exists but cannot be read
    DecodeError, // read, but the bytes are not valid in the detected encoding
    AnsiFailed,  // not valid in the detected encoding, and the ANSI re-read failed
    Undecodable, // not valid in the UTF-16 that its byte-order mark names (never re-read)
};

// Splits text into lines at CR LF, LF or CR; no empty last line after a final break.
QStringList SplitLines(const QString &text);

// Reads a file as lines: a byte-order mark selects UTF-8, UTF-16 LE or BE,
// otherwise strict UTF-8. `lines` is cleared first and left empty on failure.
LoadStatus LoadLines(const QString &path, QStringList &lines, TextEncoding *detected = nullptr);
// Reads a file as lines in a Windows code page (never a decode error). A
// UTF-8 byte-order mark at the start is no text and is left out.
LoadStatus LoadLinesAnsi(const QString &path, QStringList &lines, int codePage);

// A large file is read in pieces at once, each decoded and cut into lines on
// a thread of its own. These read any file in pieces of `pieceBytes` bytes,
// whatever its size, so tests can cut small files anywhere; the lines are
// the same as those of LoadLines and LoadLinesAnsi.
LoadStatus LoadLinesInPieces(const QString &path, QStringList &lines, qint64 pieceBytes);
LoadStatus LoadLinesAnsiInPieces(const QString &path, QStringList &lines, int codePage, qint64 pieceBytes);

// A statement file read into lines, and how the reading went.
struct TStatementLines {
    LoadStatus Status = LoadStatus::Ok; // never DecodeError: that leads to the ANSI re-read or Undecodable
    bool Ansi = false;                  // decoded in the ANSI code page
    QStringList Lines;                  // empty unless Status is Ok
};
// The one road for statement files: strict decoding by byte-order mark or
// UTF-8; only when that meets invalid bytes, once more in the ANSI code page.
// A UTF-16 mark is taken at its word: such a file that cannot be decoded is
// Undecodable, not read again as single bytes.
TStatementLines LoadStatementLines(const QString &path);

// The bytes of lines as saved: one LF after every line.
QByteArray EncodeLines(const QStringList &lines, TextEncoding encoding, int codePage = 0);
// Writes through QSaveFile, so a failed write leaves no truncated file.
// `codePage` 0 means AnsiCodePage(). Returns false with a reason on failure.
bool SaveLines(const QString &path, const QStringList &lines, TextEncoding encoding,
               QString *error = nullptr, int codePage = 0);
bool SaveBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace rtl
