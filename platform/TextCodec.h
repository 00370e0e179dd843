#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace rtl {

// "The ANSI code page": the Windows code page of the user's locale language.
int CodePageForLanguage(QLocale::Language language);
// The same, telling Traditional from Simplified Chinese and Latin from Cyrillic
// script where a language is written in both.
int CodePageForLocale(const QLocale &locale);
int AnsiCodePage();             // of QLocale::system(), unless set
void SetAnsiCodePage(int codePage); // 0: back to the system's

// Strict decoding: nullopt when the bytes are not valid in that encoding.
std::optional<QString> DecodeUtf8Strict(QByteArrayView bytes);
// The converter DecodeUtf8Strict reads with, for decoding in pieces: a
// byte-order mark is the caller's business, so it is kept as text.
QStringDecoder StrictUtf8Decoder();
// `codePage` 0 means AnsiCodePage(); an unknown one reads and writes as 1252.
// Every byte decodes in a Windows code page (the undefined 1252 bytes as C1 controls).
QString DecodeAnsi(QByteArrayView bytes, int codePage);
// A character the code page cannot hold is written as "?".
QByteArray EncodeAnsi(const QString &text, int codePage);
// Whether `codePage` (0: AnsiCodePage()) is written through a multi-byte
// converter; every other code page encodes with TSingleByteEncoder.
bool IsMultiByteCodePage(int codePage);

// Encodes into a single-byte code page exactly as EncodeAnsi, but into memory
// the caller provides, so a long run of texts needs no allocation per text.
// `codePage` 0 means AnsiCodePage(); an unknown or multi-byte one encodes as 1252.
class TSingleByteEncoder
{
public:
    explicit TSingleByteEncoder(int codePage);
    // Writes at most text.size() bytes from `out` on; returns the end of what it wrote.
    char *Encode(QStringView text, char *out) const;

private:
    const uchar *FFromUnicode;
};

// Whether no byte, or no UTF-16 unit, is above 0x7F.
bool IsAscii(QByteArrayView bytes);
bool IsAscii(QStringView text);

// 7-bit ASCII: every UTF-16 code unit without an ASCII form becomes "?".
QByteArray EncodeAscii7(const QString &text);

} // namespace rtl
