/*
 * Tests the binary .xls reader on streams built record by record, and on whole files. The helpers
 * assemble the stream. Record puts a type and a 16-bit length before the data. Cell gives row,
 * column and format index. Workbook joins a globals substream with one substream per sheet and
 * writes each sheet's start into its BOUNDSHEET record. Read runs ReadBiffActiveSheet on such a
 * stream and returns the sheet's text, or "<error>" with the reason; the whole-file tests call
 * ReadXlsActiveSheet directly.
 */
#include "platform/spreadsheet/XlsReader.h"
#include "tests/platform/spreadsheet/SpreadsheetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace rtl;
using namespace SpreadsheetTest;

namespace {

QByteArray U16(std::uint16_t value)
{
    QByteArray out;
    AppendU16(out, value);
    return out;
}

QByteArray U32(std::uint32_t value)
{
    QByteArray out;
    AppendU32(out, value);
    return out;
}

QByteArray F64(double value)
{
    char bytes[8];
    // Copies the double's eight bytes as the host stores them.
    std::memcpy(bytes, &value, 8);
    return QByteArray(bytes, 8);
}

QByteArray Record(std::uint16_t type, const QByteArray &data)
{
    // Every record is therefore four bytes longer than its data, and Workbook relies on this to
    // find the offset fields.
    return U16(type) + U16(std::uint16_t(data.size())) + data;
}

QByteArray Cell(std::uint16_t row, std::uint16_t column, std::uint16_t xf = 0)
{
    return U16(row) + U16(column) + U16(xf);
}

// Characters as stored: one byte each, or UTF-16 LE after the flag 1.
QByteArray Chars(const QString &text, bool twoBytes)
{
    if (!twoBytes)
        return text.toLatin1();
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// A string with a 16-bit count and its flags byte.
QByteArray String16(const QString &text, bool twoBytes = false)
{
    // The count is in characters, not bytes, so a two-byte string of n characters carries 2n bytes
    // after the flag.
    return U16(std::uint16_t(text.size())) + char(twoBytes ? 1 : 0) + Chars(text, twoBytes);
}

QByteArray Bof(std::uint16_t substream, std::uint16_t version = 0x0600)
{
    // The data is the version, the substream type and twelve zero bytes. Here 0x0005 marks the
    // globals, 0x0010 a sheet and 0x0020 a chart, and version 0x0500 marks the older file.
    return Record(0x0809, U16(version) + U16(substream) + QByteArray(12, '\0'));
}

const QByteArray Eof = Record(0x000A, {});

QByteArray Window1(std::uint16_t activeTab)
{
    // The active tab follows ten zero bytes of data.
    return Record(0x003D, QByteArray(10, '\0') + U16(activeTab) + QByteArray(6, '\0'));
}

QByteArray Number(std::uint16_t row, std::uint16_t column, double value, std::uint16_t xf = 0)
{
    return Record(0x0203, Cell(row, column, xf) + F64(value));
}

QByteArray FormulaRecord(std::uint16_t row, std::uint16_t column, const QByteArray &result)
{
    // After the cell position come the eight-byte result, further zeroed fields, and a formula of
    // three bytes whose length is given as 3.
    return Record(0x0006, Cell(row, column) + result + U16(0) + U32(0) + U16(3) + QByteArray("\x1E\x01\x00", 3));
}

QByteArray FormulaMarker(std::uint8_t kind, std::uint8_t value = 0)
{
    // A result ending in 0xFFFF is no number. Its first byte picks the kind and its third carries
    // a value. The formula test shows the kinds: 0 is a string in a later record, 1 a boolean, 2
    // an error, 3 an empty result.
    return QByteArray(1, char(kind)) + '\0' + char(value) + QByteArray(3, '\0') + "\xFF\xFF";
}

// A workbook stream: the globals (BOF, `globals`, one BOUNDSHEET per sheet,
// EOF), then each sheet's substream (BOF, its records, EOF).
QByteArray Workbook(const QByteArray &globals, const std::vector<QByteArray> &sheets)
{
    QByteArray head = Bof(0x0005) + globals;
    const qsizetype boundSheetsAt = head.size();
    for (size_t i = 0; i < sheets.size(); ++i)
        head += Record(0x0085, U32(0) + '\0' + '\0' + char(1) + '\0' + char('A' + i));
    head += Eof;
    QByteArray body;
    for (size_t i = 0; i < sheets.size(); ++i) {
        // The offset is where this sheet's BOF will begin: all of head, whose size the same-length
        // replace leaves unchanged, plus the earlier sheets. For one sheet after empty globals it
        // is a 20-byte BOF plus 13 plus a 4-byte EOF, which is 37.
        const QByteArray offset = U32(std::uint32_t(head.size() + body.size()));
        // i * 13 + 4 skips the earlier BOUNDSHEET records and this one's header to land on its
        // offset field.
        head.replace(boundSheetsAt + qsizetype(i) * 13 + 4, 4, offset);
        body += Bof(0x0010) + sheets[i] + Eof;
    }
    return head + body;
}

QString Read(QByteArrayView stream, QString *error = nullptr)
{
    TWorkbookSheet sheet;
    QString reason;
    if (!ReadBiffActiveSheet(stream, sheet, &reason)) {
        if (error)
            *error = reason;
        return QStringLiteral("<error>");
    }
    return Text(sheet);
}

} // namespace

TEST(XlsReader, ActiveSheetOfAWorkbookWithEveryKindOfCell)
{
    TWorkbookSheet sheet;
    QString error;
    ASSERT_TRUE(ReadXlsActiveSheet(Fixture(QStringLiteral("sheets.xls")), sheet, &error)) << error.toStdString();
    const QString expected = QString::fromUtf8("!TRNS\tDATE\tAMOUNT\tMEMO\n"
                                               "TRNS\t1/31/2024\t1234.5\tZürich\n"
                                               "0.1\t-12.25\t42\t1E+20\t1.5E-07\t123456789012345\t7\t-3\n"
                                               "TRUE\tFALSE\tΩmega\t日本\n"
                                               "\n"
                                               "\"tab\there\"\t\"line\nbreak\"\t\"say \"\"hi\"\"\"\t\t\tfar\n"
                                               "1/1/1900\t2/28/1900\t2/29/1900\t3/1/1900\n")
                             + QString(9000, u'a') + u'\n' + QString(8000, u'b') + QString(300, u'Ω')
                             + QStringLiteral("\nend\n");
    EXPECT_EQ(Text(sheet), expected);
}

TEST(XlsReader, RefusesOlderDamagedAndForeignFiles)
{
    for (const char *name : {"biff5_book.xls", "cut_off.xls", "sheets.xlsx", "text.xlsx"}) {
        SCOPED_TRACE(name);
        TWorkbookSheet sheet;
        QString error;
        EXPECT_FALSE(ReadXlsActiveSheet(Fixture(QString::fromLatin1(name)), sheet, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    TWorkbookSheet sheet;
    QString error;
    ReadXlsActiveSheet(Fixture(QStringLiteral("biff5_book.xls")), sheet, &error);
    // The refusal of the older file names that version in its message.
    EXPECT_TRUE(error.contains(QStringLiteral("Excel 5.0/95"))) << error.toStdString();
}

TEST(XlsReader, FormulasByTheirCachedValues)
{
    // The string of a formula follows in a STRING record (after a shared
    // formula record), its characters running on into a CONTINUE record as two bytes each.
    const QByteArray sheet =
        FormulaRecord(0, 0, F64(2.5)) + FormulaRecord(0, 1, FormulaMarker(0)) + Record(0x04BC, QByteArray(10, '\0'))
        + Record(0x0207, U16(10) + '\0' + "hello") + Record(0x003C, '\x01' + Chars(QString::fromUtf8("Ωorld"), true))
        + FormulaRecord(0, 2, FormulaMarker(1, 1)) + FormulaRecord(0, 3, FormulaMarker(2, 0x07))
        + FormulaRecord(0, 4, FormulaMarker(3)) + Number(0, 5, 1)
        // A string result whose STRING record never comes leaves the cell empty.
        + FormulaRecord(1, 0, FormulaMarker(0)) + Number(1, 1, 3);
    // The STRING record claims ten characters but holds only five one-byte ones. The leading flag
    // 1 of the CONTINUE record switches the remaining five to two bytes each.
    EXPECT_EQ(Read(Workbook({}, {sheet})), QString::fromUtf8("2.5\thelloΩorld\tTRUE\t#DIV/0!\t\t1\n\t3\n"));
}

TEST(XlsReader, NumbersLabelsBooleansAndErrors)
{
    const std::uint32_t half = 0x3FE00000u; // the high half of 0.5
    const QByteArray sheet =
        Record(0x027E, Cell(0, 0) + U32((42u << 2) | 2)) + Record(0x027E, Cell(0, 1) + U32((std::uint32_t(-1225) << 2) | 3))
        + Record(0x027E, Cell(0, 2) + U32(half)) + Record(0x027E, Cell(0, 3) + U32(half | 1))
        + Record(0x00BD, U16(1) + U16(1) + U16(0) + U32((7u << 2) | 2) + U16(0) + U32(half) + U16(2))
        + Record(0x0204, Cell(2, 0) + String16(QString::fromUtf8("Ωlabel"), true))
        + Record(0x0205, Cell(2, 1) + '\0' + '\0') + Record(0x0205, Cell(2, 2) + '\x2A' + '\x01')
        + Record(0x0201, Cell(2, 5)) + Record(0x00BE, U16(2) + U16(6) + U16(0) + U16(0) + U16(7));
    // In the four-byte numbers the low two bits are flags. With 2 set, the rest is an integer: (42
    // << 2) | 2 gives 42. With 1 also set, that integer is divided by 100: -1225 gives -12.25.
    // With neither set, the rest is the high half of a double: half gives 0.5, and half | 1 gives
    // 0.005. The bytes 0x2A, 0x01 read as #N/A, and 0, 0 as FALSE. Cells at columns 5 to 7 of row
    // 3 have no value and add no tabs.
    EXPECT_EQ(Read(Workbook({}, {sheet})),
              QString::fromUtf8("42\t-12.25\t0.5\t0.005\n\t7\t0.5\nΩlabel\tFALSE\t#N/A\n"));
}

TEST(XlsReader, SharedStringsAcrossContinueRecords)
{
    // Plain; rich text (runs skipped); with phonetic data (skipped); one
    // whose characters go on after a CONTINUE flag switching to two bytes
    // each; one whose runs are split by the boundary.
    const QByteArray first = U32(5) + U32(5) + String16(QStringLiteral("plain"))
                             + U16(4) + '\x08' + U16(1) + "rich" + QByteArray(4, 'r')
                             + U16(5) + '\x04' + U32(3) + "ext.." + QByteArray(3, 'e')
                             + U16(5) + '\0' + "abc";
    // The fourth string declares five characters but holds only "abc" before the boundary; after a
    // flag byte 1 it continues with two two-byte ones. The fifth declares two runs of four bytes
    // each, eight bytes that the boundary splits into five and three.
    const QByteArray second = '\x01' + Chars(QString::fromUtf8("ΩΩ"), true) + U16(4) + '\x08' + U16(2) + "runs"
                              + QByteArray(5, 'r');
    const QByteArray third = QByteArray(3, 'r');
    // Flag 0x08 puts a 16-bit run count before the characters and four bytes per run after them.
    // Flag 0x04 puts a 32-bit size before the characters and that many phonetic bytes after them.
    // Both extras are skipped.
    const QByteArray globals = Record(0x00FC, first) + Record(0x003C, second) + Record(0x003C, third);
    QByteArray sheet;
    for (std::uint16_t i = 0; i < 5; ++i)
        sheet += Record(0x00FD, Cell(0, i) + U32(i));
    // The sheet refers to strings 0 to 4 in columns A to E.
    EXPECT_EQ(Read(Workbook(globals, {sheet})), QString::fromUtf8("plain\trich\text..\tabcΩΩ\truns\n"));
}

TEST(XlsReader, SharedStringsAreBoundedInCountAsThoseOfAnXlsx)
{
    // Empty strings take three bytes each in the file; one more than a sheet
    // may hold cells, in as many CONTINUE records as they need.
    const std::uint32_t count = std::uint32_t(MaxSheetCells) + 1;
    const QByteArray empty = U16(0) + '\0';
    // 2700 empty strings make 8100 bytes of data per record, within the record's 16-bit length.
    constexpr std::uint32_t PerRecord = 2700;
    QByteArray globals = Record(0x00FC, U32(count) + U32(count) + empty.repeated(PerRecord));
    // CONTINUE records carry the rest, and the last one holds only what remains of count.
    for (std::uint32_t done = PerRecord; done < count; done += PerRecord)
        globals += Record(0x003C, empty.repeated(std::min(PerRecord, count - done)));
    QString error;
    EXPECT_EQ(Read(Workbook(globals, {Number(0, 0, 1)}), &error), QStringLiteral("<error>"));
    EXPECT_EQ(error, QStringLiteral("the shared strings are too large"));
}

TEST(XlsReader, DatesByFormatAndDateSystem)
{
    // Format 14, a built-in date, is redefined here as "0", so cells using it show numbers: a
    // format in the file wins over the built-in meaning.
    const QByteArray formats = Record(0x041E, U16(164) + String16(QStringLiteral("dd/mm/yyyy")))
                               + Record(0x041E, U16(165) + String16(QStringLiteral("0.00")))
                               + Record(0x041E, U16(14) + String16(QStringLiteral("0")));
    QByteArray xfs;
    // XF records 0 to 4 carry formats 0, 15, 164, 165 and 14 in their second field.
    for (const std::uint16_t format : {0, 15, 164, 165, 14})
        xfs += Record(0x00E0, U16(0) + U16(format) + QByteArray(16, '\0'));
    QByteArray sheet;
    // Only XFs 1 and 2 (formats 15 and 164) show a date. XF 5 does not exist, so its value stays a
    // number.
    for (std::uint16_t xf = 0; xf < 6; ++xf)
        sheet += Number(0, xf, 45322, xf);
    EXPECT_EQ(Read(Workbook(formats + xfs, {sheet})), QStringLiteral("45322\t1/31/2024\t1/31/2024\t45322\t45322\t45322\n"));
    // A record of type 0x0022 holding 1 selects the 1904 system, where serial 0 is 1/1/1904.
    EXPECT_EQ(Read(Workbook(Record(0x0022, U16(1)) + xfs, {Number(0, 0, 0, 1) + Number(0, 1, 43860, 1)})),
              QStringLiteral("1/1/1904\t1/31/2024\n"));
}

TEST(XlsReader, TheActiveSheetAndNestedSubstreams)
{
    // A chart inside a sheet is a substream of its own: its records are no cells.
    const QByteArray chart = Bof(0x0020) + Number(5, 5, 99) + Eof;
    // The records around the chart in the second sheet are still read, so the chart's EOF ends
    // only the chart.
    const std::vector<QByteArray> sheets = {Number(0, 0, 1), Number(0, 0, 2) + chart + Number(1, 0, 3)};
    EXPECT_EQ(Read(Workbook(Window1(1), sheets)), QStringLiteral("2\n3\n"));
    // Tab 9 names no sheet, so the first sheet is read, as it is with no WINDOW1 at all.
    EXPECT_EQ(Read(Workbook(Window1(9), sheets)), QStringLiteral("1\n"));
    EXPECT_EQ(Read(Workbook({}, sheets)), QStringLiteral("1\n"));
    // Only the first WINDOW1 counts.
    EXPECT_EQ(Read(Workbook(Window1(1) + Window1(0), sheets)), QStringLiteral("2\n3\n"));
}

TEST(XlsReader, RefusesOlderVersionsEncryptionAndDamage)
{
    const QByteArray good = Workbook({}, {Number(0, 0, 1)});
    // Cutting the stream at the sheet's BOF and appending a Number record leaves the sheet offset
    // pointing at no BOF.
    const qsizetype sheetBof = good.indexOf(Bof(0x0010));
    struct Case {
        const char *name;
        QByteArray stream;
        const char *reason; // part of the message, when it names one
    };
    // Cutting 4 bytes drops the final EOF. Cutting 6 also takes two bytes of the Number record
    // before it, so that record's length reaches past the end. The cut-short string declares 9
    // characters and holds 3. The 0x00BD case spans columns 16383 to 16384, one past the last
    // column.
    const Case cases[] = {
        {"Excel 5.0/95", Bof(0x0005, 0x0500) + Eof, "Excel 5.0/95"},
        {"Excel 4.0", Record(0x0409, U16(0) + U16(0x0010)) + Eof, "Excel 4.0"},
        {"encrypted", Workbook(Record(0x002F, U16(1) + QByteArray(52, '\0')), {Number(0, 0, 1)}), "encrypted"},
        {"empty", QByteArray(), nullptr},
        {"no sheets", Workbook({}, {}), "no sheets"},
        {"globals without EOF", Bof(0x0005) + Number(0, 0, 1), nullptr},
        {"a sheet without EOF", good.left(good.size() - 4), nullptr},
        {"a record running past the stream", good.left(good.size() - 6), nullptr},
        {"a sheet offset beyond the stream",
         Bof(0x0005) + Record(0x0085, U32(5000) + QByteArray("\0\0\1\0A", 5)) + Eof, nullptr},
        {"a sheet offset that is no BOF", good.left(sheetBof) + Number(0, 0, 1) + Eof, nullptr},
        {"a shared string that is not there", Workbook({}, {Record(0x00FD, Cell(0, 0) + U32(0))}), nullptr},
        {"a shared string cut short", Workbook(Record(0x00FC, U32(1) + U32(1) + U16(9) + '\0' + "abc"), {}), nullptr},
        {"a cell beyond the last column",
         Workbook({}, {Record(0x00BD, U16(0) + U16(16383) + U16(0) + U32(2) + U16(0) + U32(2) + U16(16384))}), nullptr},
        {"a cell record too short", Workbook({}, {Record(0x0203, Cell(0, 0))}), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(Read(c.stream, &error), QStringLiteral("<error>"));
        EXPECT_FALSE(error.isEmpty());
        if (c.reason) {
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.reason))) << error.toStdString();
        }
    }
}
