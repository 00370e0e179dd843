#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace rtl {

// One record of a BIFF8 stream: its type and its data (a view into the stream).
struct TBiffRecord {
    std::uint16_t FType = 0;
    QByteArrayView FData;
};

constexpr std::uint16_t BiffContinue = 0x003C;

// Walks the records of a BIFF8 stream. Every step moves forward by at least
// the four bytes of a record header, so a damaged stream cannot make it loop.
class TBiffRecordReader
{
public:
    explicit TBiffRecordReader(QByteArrayView stream) : FStream(stream) {}

    // False when the offset lies outside the stream.
    bool Seek(std::uint32_t offset);
    // False at the end of the stream, or when the next record runs past it
    // (Damaged() then).
    bool Next(TBiffRecord &record);
    // The type of the next record, without moving; false at the end.
    bool PeekType(std::uint16_t &type) const;
    bool Damaged() const { return FDamaged; }

private:
    QByteArrayView FStream;
    qsizetype FPosition = 0;
    bool FDamaged = false;
};

// Little-endian fields of record data; false when the data is too short.
bool ReadU8(QByteArrayView data, qsizetype offset, std::uint8_t &value);
bool ReadU16(QByteArrayView data, qsizetype offset, std::uint16_t &value);
bool ReadU32(QByteArrayView data, qsizetype offset, std::uint32_t &value);
bool ReadF64(QByteArrayView data, qsizetype offset, double &value);

// The data of a record and of the CONTINUE records after it, read as one.
// Fields and skipped bytes run on across the pieces; the characters of a
// string that a piece boundary splits go on after a one-byte flag telling
// whether they continue as one or two bytes each.
class TBiffContinuedData
{
public:
    // Takes `first` and the CONTINUE records that follow it from `reader`.
    TBiffContinuedData(QByteArrayView first, TBiffRecordReader &reader);
    // Just the given pieces (for a string inside one record).
    explicit TBiffContinuedData(std::vector<QByteArrayView> pieces);

    bool AtEnd() const;
    bool ReadU8(std::uint8_t &value);
    bool ReadU16(std::uint16_t &value);
    bool ReadU32(std::uint32_t &value);
    bool Skip(std::uint32_t count);
    // `count` characters, starting as one byte each (Latin-1) or two (UTF-16 LE).
    bool ReadCharacters(std::uint32_t count, bool twoBytes, QString &text);
    // A string with a 16-bit character count and its flags: plain, rich
    // text or with phonetic data (the latter two skipped).
    bool ReadUnicodeString(QString &text);
    // A string with an 8-bit character count and no rich text.
    bool ReadShortUnicodeString(QString &text);

private:
    bool ReadBytes(char *out, std::uint32_t count);
    bool NextPiece();

    std::vector<QByteArrayView> FPieces;
    std::size_t FPiece = 0;
    qsizetype FOffset = 0;
};

} // namespace rtl
