/*
 * Shared helpers for the spreadsheet reader tests, covering fixture bytes from the test data
 * folder, sheet text for readable expectations, and TStoredZip, which assembles a zip package by
 * hand from name and data pairs. TStoredZip keeps entries in the order Add receives them. Bytes
 * writes each entry as a local header plus uncompressed data while collecting a central directory
 * entry that points back at that header's offset, then appends the directory and its end record.
 * Every multi-byte field goes through AppendU16 or AppendU32, which write little-endian as zip
 * requires.
 */
#pragma once

#include "platform/spreadsheet/TsvWriter.h"
#include "platform/spreadsheet/WorkbookSheet.h"
#include "tests/support/Printers.h"

#include "tests/support/TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <utility>
#include <vector>

namespace SpreadsheetTest {

inline QByteArray Fixture(const QString &name)
{
    QFile file(TestSupport::fixturePath(QStringLiteral("spreadsheet/") + name));
    // A missing or unreadable fixture gives an empty array rather than an error, so callers must
    // check for emptiness.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sheet's text with "\n" for each line break, for readable expectations.
inline QString Text(const rtl::TWorkbookSheet &sheet)
{
    QString text;
    // If TabText fails under the 1 << 30 limit, the marker text is returned instead of a partial
    // sheet.
    if (!rtl::TabText(sheet, text, 1 << 30))
        return QStringLiteral("<too large>");
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

inline void AppendU16(QByteArray &out, std::uint16_t value)
{
    char bytes[2];
    qToLittleEndian<quint16>(value, bytes);
    out.append(bytes, 2);
}

inline void AppendU32(QByteArray &out, std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

// A zip package of stored (uncompressed) entries, for parts written by hand.
class TStoredZip
{
public:
    TStoredZip &Add(const QByteArray &name, const QByteArray &data)
    {
        FEntries.emplace_back(name, data);
        return *this;
    }

    QByteArray Bytes() const
    {
        QByteArray out, directory;
        for (const auto &[name, data] : FEntries) {
            // Taken before the header is written, so the directory entry records where this
            // entry's local header starts.
            const std::uint32_t offset = std::uint32_t(out.size());
            const std::uint32_t crc = Crc32(data);
            out.append("PK\x03\x04", 4);
            // Version 20 needed, no flags, method 0 (stored) and a zero time and date; both sizes
            // are the data length, since nothing is compressed.
            AppendU16(out, 20);
            AppendU16(out, 0); // flags
            AppendU16(out, 0); // stored
            AppendU32(out, 0); // time, date
            AppendU32(out, crc);
            AppendU32(out, std::uint32_t(data.size()));
            AppendU32(out, std::uint32_t(data.size()));
            AppendU16(out, std::uint16_t(name.size()));
            AppendU16(out, 0);
            out += name;
            out += data;

            // Central directory entry: version made by and version needed, then the same fields as
            // the local header, followed by the local header's offset.
            directory.append("PK\x01\x02", 4);
            AppendU16(directory, 20);
            AppendU16(directory, 20);
            AppendU16(directory, 0);
            AppendU16(directory, 0);
            AppendU32(directory, 0);
            AppendU32(directory, crc);
            AppendU32(directory, std::uint32_t(data.size()));
            AppendU32(directory, std::uint32_t(data.size()));
            AppendU16(directory, std::uint16_t(name.size()));
            AppendU16(directory, 0); // extra
            AppendU16(directory, 0); // comment
            AppendU16(directory, 0); // disk
            AppendU16(directory, 0); // internal attributes
            AppendU32(directory, 0); // external attributes
            AppendU32(directory, offset);
            directory += name;
        }
        // Taken after all entries and before the directory, so the end record can point at the
        // directory.
        const std::uint32_t directoryOffset = std::uint32_t(out.size());
        out += directory;
        // End record: disk numbers zero, the entry count twice (this disk and total), the
        // directory size and offset, and no comment.
        out.append("PK\x05\x06", 4);
        AppendU16(out, 0);
        AppendU16(out, 0);
        AppendU16(out, std::uint16_t(FEntries.size()));
        AppendU16(out, std::uint16_t(FEntries.size()));
        AppendU32(out, std::uint32_t(directory.size()));
        AppendU32(out, directoryOffset);
        AppendU16(out, 0);
        return out;
    }

private:
    static std::uint32_t Crc32(const QByteArray &data)
    {
        // Bitwise reflected CRC-32 as zip uses it; 0u - (crc & 1u) is all ones when the low bit is
        // set and zero otherwise, so the polynomial is XORed in only then, with the usual
        // inversion at start and end.
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const char c : data) {
            crc ^= std::uint8_t(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }

    std::vector<std::pair<QByteArray, QByteArray>> FEntries;
};

} // namespace SpreadsheetTest
