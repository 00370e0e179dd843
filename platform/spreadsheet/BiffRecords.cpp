/*
 * Reads the record stream of a BIFF8 workbook held in memory. TBiffRecordReader walks the records
 * one header at a time (a 16-bit type, then a 16-bit length, then the data) and hands out views
 * into the stream, never copies. TBiffContinuedData gathers a record and the CONTINUE records
 * after it into a list of views. It reads little-endian fields and strings across that list with
 * one cursor, the piece index FPiece and the offset FOffset inside it. The free Read functions
 * read a field at a fixed offset of one record, with bounds checks.
 */
#include "platform/spreadsheet/BiffRecords.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace rtl {

bool TBiffRecordReader::Seek(std::uint32_t offset)
{
    // An offset equal to the size is refused too, so a seek never lands on the very end of the
    // stream.
    if (qsizetype(offset) >= FStream.size())
        return false;
    FPosition = qsizetype(offset);
    return true;
}

bool TBiffRecordReader::PeekType(std::uint16_t &type) const
{
    return rtl::ReadU16(FStream, FPosition, type);
}

bool TBiffRecordReader::Next(TBiffRecord &record)
{
    std::uint16_t type = 0, length = 0;
    if (!rtl::ReadU16(FStream, FPosition, type) || !rtl::ReadU16(FStream, FPosition + 2, length)) {
        // A clean end (position exactly at the size) is no damage; only a few stray bytes too
        // short for a header are. With a 10-byte stream, position 10 ends cleanly, while position
        // 8 reads the type but not the length and is Damaged.
        FDamaged = FPosition < FStream.size();
        return false;
    }
    // The sum is done in qsizetype, so the largest length of 65535 cannot overflow it.
    if (FPosition + 4 + length > FStream.size()) {
        FDamaged = true;
        return false;
    }
    record.FType = type;
    record.FData = FStream.sliced(FPosition + 4, length);
    // Moves past the header and the data, so the position always advances by at least 4.
    FPosition += 4 + length;
    return true;
}

bool ReadU8(QByteArrayView data, qsizetype offset, std::uint8_t &value)
{
    if (offset < 0 || offset + 1 > data.size())
        return false;
    value = std::uint8_t(data[offset]);
    return true;
}

bool ReadU16(QByteArrayView data, qsizetype offset, std::uint16_t &value)
{
    if (offset < 0 || offset + 2 > data.size())
        return false;
    value = qFromLittleEndian<quint16>(data.data() + offset);
    return true;
}

bool ReadU32(QByteArrayView data, qsizetype offset, std::uint32_t &value)
{
    if (offset < 0 || offset + 4 > data.size())
        return false;
    value = qFromLittleEndian<quint32>(data.data() + offset);
    return true;
}

bool ReadF64(QByteArrayView data, qsizetype offset, double &value)
{
    if (offset < 0 || offset + 8 > data.size())
        return false;
    const quint64 bits = qFromLittleEndian<quint64>(data.data() + offset);
    // Copies the little-endian bits into the double instead of casting pointers, which gives the
    // IEEE value without aliasing trouble.
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

TBiffContinuedData::TBiffContinuedData(QByteArrayView first, TBiffRecordReader &reader)
{
    FPieces.push_back(first);
    std::uint16_t type = 0;
    TBiffRecord record;
    // Stops at the first record that is not CONTINUE and leaves the reader on it, so the caller's
    // next Next() returns that record. A damaged CONTINUE also ends the gathering.
    while (reader.PeekType(type) && type == BiffContinue && reader.Next(record))
        FPieces.push_back(record.FData);
}

TBiffContinuedData::TBiffContinuedData(std::vector<QByteArrayView> pieces) : FPieces(std::move(pieces))
{
    // Keeps at least one piece, so FPieces[FPiece] is valid in every reader below.
    if (FPieces.empty())
        FPieces.emplace_back();
}

bool TBiffContinuedData::NextPiece()
{
    if (FPiece + 1 >= FPieces.size())
        return false;
    ++FPiece;
    FOffset = 0;
    return true;
}

bool TBiffContinuedData::AtEnd() const
{
    // Empty CONTINUE pieces hold nothing, so the data is at its end only when the current piece
    // and all later pieces have no bytes left.
    for (std::size_t piece = FPiece; piece < FPieces.size(); ++piece)
        if ((piece == FPiece ? FPieces[piece].size() - FOffset : FPieces[piece].size()) > 0)
            return false;
    return true;
}

bool TBiffContinuedData::ReadBytes(char *out, std::uint32_t count)
{
    while (count > 0) {
        // A null `out` makes this a skip. Reads run across pieces: 6 bytes with 4 left in this
        // piece take 4, then 2 from the next one.
        const qsizetype available = FPieces[FPiece].size() - FOffset;
        if (available == 0) {
            if (!NextPiece())
                return false;
            continue;
        }
        const qsizetype take = std::min<qsizetype>(available, count);
        if (out) {
            std::memcpy(out, FPieces[FPiece].data() + FOffset, size_t(take));
            out += take;
        }
        FOffset += take;
        count -= std::uint32_t(take);
    }
    return true;
}

bool TBiffContinuedData::ReadU8(std::uint8_t &value)
{
    char byte = 0;
    if (!ReadBytes(&byte, 1))
        return false;
    value = std::uint8_t(byte);
    return true;
}

bool TBiffContinuedData::ReadU16(std::uint16_t &value)
{
    char bytes[2];
    if (!ReadBytes(bytes, 2))
        return false;
    value = qFromLittleEndian<quint16>(bytes);
    return true;
}

bool TBiffContinuedData::ReadU32(std::uint32_t &value)
{
    char bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    value = qFromLittleEndian<quint32>(bytes);
    return true;
}

bool TBiffContinuedData::Skip(std::uint32_t count)
{
    return ReadBytes(nullptr, count);
}

bool TBiffContinuedData::ReadCharacters(std::uint32_t count, bool twoBytes, QString &text)
{
    text.clear();
    bool atStart = true;
    while (count > 0) {
        qsizetype available = FPieces[FPiece].size() - FOffset;
        if (available == 0) {
            // The characters go on in the next piece, after their flag byte.
            if (!NextPiece())
                return false;
            std::uint8_t flags = 0;
            if (!ReadU8(flags))
                return false;
            // Each new piece starts with a flag byte, and bit 0 resets the character width. A
            // string can begin in Latin-1 and go on as UTF-16.
            twoBytes = flags & 0x01;
            available = FPieces[FPiece].size() - FOffset;
        }
        const int width = twoBytes ? 2 : 1;
        const qsizetype fit = std::min<qsizetype>(available / width, count);
        // A width of 2 with one byte left means a character is cut in two, which fails. A piece
        // that held only its flag byte loops on to the next piece.
        if (fit == 0) {
            if (available > 0)
                return false; // half a character before a boundary
            continue;
        }
        const char *bytes = FPieces[FPiece].data() + FOffset;
        // Reserves once, capped by the bytes of this piece, so a huge count in damaged data cannot
        // reserve more memory than the data holds.
        if (atStart)
            text.reserve(std::min<qsizetype>(count, available));
        atStart = false;
        for (qsizetype i = 0; i < fit; ++i)
            text += twoBytes ? QChar(qFromLittleEndian<quint16>(bytes + 2 * i)) : QChar(uchar(bytes[i]));
        FOffset += fit * width;
        count -= std::uint32_t(fit);
    }
    return true;
}

bool TBiffContinuedData::ReadUnicodeString(QString &text)
{
    std::uint16_t count = 0;
    std::uint8_t flags = 0;
    if (!ReadU16(count) || !ReadU8(flags))
        return false;
    std::uint16_t runs = 0;
    std::uint32_t phoneticBytes = 0;
    // Order matters: the run count comes before the phonetic size, and both come before the
    // characters. The runs (4 bytes each, so 3 runs skip 12) and the phonetic block follow the
    // text.
    if ((flags & 0x08) && !ReadU16(runs))
        return false;
    if ((flags & 0x04) && !ReadU32(phoneticBytes))
        return false;
    if (!ReadCharacters(count, flags & 0x01, text))
        return false;
    return Skip(4u * runs) && Skip(phoneticBytes);
}

bool TBiffContinuedData::ReadShortUnicodeString(QString &text)
{
    std::uint8_t count = 0, flags = 0;
    // Only bit 0 of the flags is used; this form has no rich-text or phonetic parts.
    return ReadU8(count) && ReadU8(flags) && ReadCharacters(count, flags & 0x01, text);
}

} // namespace rtl
