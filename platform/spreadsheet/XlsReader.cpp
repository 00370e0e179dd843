/*
 * Reads the active sheet of an Excel 97-2003 workbook from its BIFF8 record stream. ReadGlobals
 * walks the globals substream first and collects into TBiffGlobals the sheet offsets, the first
 * active tab, the shared strings, the XF-to-format ids, the custom formats' date flags and the
 * date system. ReadBiffActiveSheet then seeks to the active sheet's BOF, and TSheetCellReader
 * turns that sheet's cell records into TWorkbookSheet cells, looking up strings and date formats
 * in those globals. A formula whose cached value is a string leaves a pending position, which the
 * STRING record after it fills. On failure the sheet is left empty and a reason is given.
 */
#include "platform/spreadsheet/XlsReader.h"

#include "platform/spreadsheet/BiffRecords.h"
#include "platform/spreadsheet/CompoundFile.h"
#include "platform/spreadsheet/NumberFormats.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rtl {

namespace {

namespace record {
// Record types by their id in the stream. The switches below ignore every other type.
constexpr std::uint16_t Formula = 0x0006;
constexpr std::uint16_t Eof = 0x000A;
constexpr std::uint16_t Date1904 = 0x0022;
constexpr std::uint16_t FilePass = 0x002F;
constexpr std::uint16_t Window1 = 0x003D;
constexpr std::uint16_t BoundSheet = 0x0085;
constexpr std::uint16_t MulRk = 0x00BD;
constexpr std::uint16_t MulBlank = 0x00BE;
constexpr std::uint16_t Xf = 0x00E0;
constexpr std::uint16_t Sst = 0x00FC;
constexpr std::uint16_t LabelSst = 0x00FD;
constexpr std::uint16_t Blank = 0x0201;
constexpr std::uint16_t Number = 0x0203;
constexpr std::uint16_t Label = 0x0204;
constexpr std::uint16_t BoolErr = 0x0205;
constexpr std::uint16_t String = 0x0207;
constexpr std::uint16_t Rk = 0x027E;
constexpr std::uint16_t Format = 0x041E;
constexpr std::uint16_t Bof = 0x0809;
// The BOF records of BIFF2, BIFF3 and BIFF4.
constexpr std::uint16_t Bof2 = 0x0009;
constexpr std::uint16_t Bof3 = 0x0209;
constexpr std::uint16_t Bof4 = 0x0409;
} // namespace record

// The version word of a BIFF8 BOF record, at offset 0 of its data; the substream type follows at
// offset 2.
constexpr std::uint16_t Biff8Version = 0x0600;
constexpr std::uint16_t GlobalsSubstream = 0x0005;

struct TSheetEntry {
    // Passed to the reader's Seek, so that the sheet's BOF is the next record read.
    std::uint32_t FOffset; // of its BOF record in the stream
};

struct TBiffGlobals {
    std::vector<TSheetEntry> FSheets;
    std::vector<QString> FStrings;
    // Indexed in the order the XF records appear, which is the index a cell record's xf field
    // uses.
    std::vector<std::uint16_t> FCellFormats; // by XF index: the number format id
    // A later FORMAT record with the same id replaces the earlier entry.
    std::unordered_map<std::uint16_t, bool> FCustomFormats; // id: whether it shows a date
    // Taken from the first WINDOW1 record that is long enough; FSeenWindow stops later ones from
    // replacing it.
    std::uint16_t FActiveTab = 0;
    bool FSeenWindow = false;
    bool FDate1904 = false;
};

// Sets the reason only when the caller asked for one, and always returns false, so callers can
// write "return Fail(...)".
bool Fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

const QString Damaged = QStringLiteral("the workbook is damaged");

// Any code not listed here is shown as "#N/A".
QString ErrorText(std::uint8_t code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    case 0x2B: return QStringLiteral("#GETTING_DATA");
    default: return QStringLiteral("#N/A");
    }
}

// An RK value: a 30-bit integer or the high 32 bits of a double, perhaps
// to be divided by 100.
double DecodeRk(std::uint32_t rk)
{
    // When bit 1 is set, the upper 30 bits are a signed integer, and the arithmetic shift keeps
    // the sign: rk 0x0A gives 2, and rk 0x0B, with bit 0 set, gives 0.02. Otherwise the masked
    // bits become the high half of a double whose low 32 bits are zero: rk 0x3FF00000 gives 1.0,
    // and 0x3FF00001 gives 0.01.
    double value = 0;
    if (rk & 0x02) {
        value = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// Checks a BOF record: BIFF8, of the expected substream type when given.
bool CheckBof(const TBiffRecord &bof, std::optional<std::uint16_t> substream, QString *error)
{
    // The older BOF ids are refused with their own reason before the version is read.
    if (bof.FType == record::Bof2 || bof.FType == record::Bof3 || bof.FType == record::Bof4)
        return Fail(error, QStringLiteral("a workbook of Excel 4.0 or older is not read"));
    std::uint16_t version = 0, type = 0;
    // A BOF shorter than 4 bytes, or a record of another type where a BOF must be, counts as
    // damage.
    if (bof.FType != record::Bof || !ReadU16(bof.FData, 0, version) || !ReadU16(bof.FData, 2, type))
        return Fail(error, Damaged);
    if (version != Biff8Version)
        return Fail(error, QStringLiteral("a workbook of Excel 5.0/95 or older is not read"));
    // Sheet BOFs pass nullopt, so their substream type is not checked.
    if (substream && type != *substream)
        return Fail(error, Damaged);
    return true;
}

bool ReadSharedStrings(const TBiffRecord &sst, TBiffRecordReader &reader, TBiffGlobals &globals, QString *error)
{
    TBiffContinuedData data(sst.FData, reader);
    std::uint32_t total = 0, unique = 0;
    if (!data.ReadU32(total) || !data.ReadU32(unique))
        return Fail(error, Damaged);
    qint64 units = 0;
    // The declared count only bounds the loop; every string read consumes bytes.
    for (std::uint32_t i = 0; i < unique && !data.AtEnd(); ++i) {
        QString text;
        if (!data.ReadUnicodeString(text))
            return Fail(error, Damaged);
        units += text.size();
        // Bounded as an .xlsx's are: by their text and by their count, as a
        // string of a few bytes takes many more in memory.
        if (units > MaxSheetTextUnits || globals.FStrings.size() >= MaxSheetCells)
            return Fail(error, QStringLiteral("the shared strings are too large"));
        globals.FStrings.push_back(std::move(text));
    }
    return true;
}

bool ReadGlobals(TBiffRecordReader &reader, TBiffGlobals &globals, QString *error)
{
    TBiffRecord current;
    // The stream must open with the globals BOF.
    if (!reader.Next(current))
        return Fail(error, Damaged);
    if (!CheckBof(current, GlobalsSubstream, error))
        return false;
    // If the records run out before the globals' EOF, the loop ends and the call falls through to
    // the damaged result at the end.
    while (reader.Next(current)) {
        const QByteArrayView data = current.FData;
        switch (current.FType) {
        case record::Eof:
            return true;
        case record::FilePass:
            return Fail(error, QStringLiteral("the workbook is encrypted"));
        case record::Date1904: {
            std::uint16_t flag = 0;
            // The read's result is ignored: a short record leaves the flag at 0, which means the
            // 1900 date system.
            ReadU16(data, 0, flag);
            globals.FDate1904 = flag != 0;
            break;
        }
        case record::Window1:
            // The active tab is at offset 10. If a WINDOW1 record is too short, FSeenWindow stays
            // false and the next WINDOW1 is tried.
            if (!globals.FSeenWindow && ReadU16(data, 10, globals.FActiveTab))
                globals.FSeenWindow = true;
            break;
        case record::BoundSheet: {
            std::uint32_t offset = 0;
            // FSheets follows the order of the BOUNDSHEET records, and FActiveTab is an index into
            // that order.
            if (!ReadU32(data, 0, offset))
                return Fail(error, Damaged);
            globals.FSheets.push_back({offset});
            break;
        }
        case record::Sst:
            if (!ReadSharedStrings(current, reader, globals, error))
                return false;
            break;
        case record::Xf: {
            std::uint16_t format = 0;
            // The XF's number format id is at offset 2.
            if (!ReadU16(data, 2, format))
                return Fail(error, Damaged);
            globals.FCellFormats.push_back(format);
            break;
        }
        case record::Format: {
            std::uint16_t id = 0;
            QString code;
            // The format string starts after the 2-byte id. Clamping the slice start to the size
            // gives a short record an empty view, so the string read fails and the record counts
            // as damage.
            TBiffContinuedData text({data.sliced(std::min<qsizetype>(2, data.size()))});
            if (!ReadU16(data, 0, id) || !text.ReadUnicodeString(code))
                return Fail(error, Damaged);
            globals.FCustomFormats[id] = IsDateFormatCode(code);
            break;
        }
        default:
            break;
        }
    }
    return Fail(error, Damaged); // the globals end without EOF
}

// Reads the cells of the sheet whose BOF is the reader's next record.
class TSheetCellReader
{
public:
    // Holds references: the globals and the sheet must outlive the reader.
    TSheetCellReader(const TBiffGlobals &globals, TWorkbookSheet &sheet) : FGlobals(globals), FSheet(sheet) {}

    bool Read(TBiffRecordReader &reader, QString *error)
    {
        TBiffRecord current;
        if (!reader.Next(current))
            return Fail(error, Damaged);
        if (!CheckBof(current, std::nullopt, error))
            return false;
        // Each nested BOF raises the depth and each EOF lowers it. Records inside nested
        // substreams are skipped, and the EOF that brings the depth back to 0 ends the sheet.
        int depth = 1; // a chart inside the sheet is a substream of its own
        while (reader.Next(current)) {
            if (current.FType == record::Bof) {
                ++depth;
            } else if (current.FType == record::Eof) {
                if (--depth == 0)
                    return true;
            } else if (depth == 1 && !ReadCell(current, reader)) {
                // FFailure is set only when the sheet refuses a cell. A record that fails for any
                // other reason reports damage.
                return Fail(error, FFailure.isEmpty() ? Damaged : FFailure);
            }
        }
        return Fail(error, Damaged); // the sheet ends without EOF
    }

private:
    bool IsDate(std::uint16_t xf) const
    {
        // An XF index past the XF records read is not treated as a date.
        if (xf >= FGlobals.FCellFormats.size())
            return false;
        const std::uint16_t format = FGlobals.FCellFormats[xf];
        const auto custom = FGlobals.FCustomFormats.find(format);
        // A FORMAT record for an id decides whether it shows a date before the built-in ids are
        // consulted.
        return custom != FGlobals.FCustomFormats.end() ? custom->second : IsBuiltInDateFormat(format);
    }

    bool Add(std::uint32_t row, std::uint32_t column, TCell cell)
    {
        if (FSheet.Add(row, column, std::move(cell)))
            return true;
        // IsFull tells a sheet over its limits from a position outside the sheet.
        FFailure = FSheet.IsFull() ? QStringLiteral("the sheet is too large") : Damaged;
        return false;
    }

    bool ReadCell(const TBiffRecord &current, TBiffRecordReader &reader)
    {
        const QByteArrayView data = current.FData;
        std::uint16_t row = 0, column = 0, xf = 0;
        // Read once for all types. A STRING record has no such header, so its value is not used
        // there.
        const bool cellHeader = ReadU16(data, 0, row) && ReadU16(data, 2, column) && ReadU16(data, 4, xf);
        switch (current.FType) {
        case record::String: {
            // A STRING record not preceded by a string-valued formula is ignored.
            if (!FPendingString)
                return true;
            FPendingString = false;
            QString text;
            TBiffContinuedData continued(data, reader);
            // The pending flag is already cleared, so a second STRING record is ignored.
            return continued.ReadUnicodeString(text) && Add(FPendingRow, FPendingColumn, TCell::Text(text));
        }
        case record::Number: {
            double value = 0;
            // Every cell record clears the pending flag. Only records this switch ignores may
            // stand between a formula and its STRING record.
            FPendingString = false;
            return cellHeader && ReadF64(data, 6, value) && Add(row, column, TCell::Number(value, IsDate(xf)));
        }
        case record::Rk: {
            std::uint32_t rk = 0;
            FPendingString = false;
            return cellHeader && ReadU32(data, 6, rk)
                   && Add(row, column, TCell::Number(DecodeRk(rk), IsDate(xf)));
        }
        case record::MulRk: {
            FPendingString = false;
            if (!cellHeader)
                return false;
            // Pairs of XF and RK from the first column on, then the last column.
            const qsizetype count = (data.size() - 6) / 6;
            for (qsizetype i = 0; i < count; ++i) {
                std::uint16_t cellXf = 0;
                std::uint32_t rk = 0;
                ReadU16(data, 4 + 6 * i, cellXf);
                ReadU32(data, 6 + 6 * i, rk);
                // Columns count on from the first column. A column past the sheet limit makes Add
                // refuse the cell, and the record counts as damage.
                if (!Add(row, std::uint32_t(column + i), TCell::Number(DecodeRk(rk), IsDate(cellXf))))
                    return false;
            }
            return true;
        }
        case record::LabelSst: {
            std::uint32_t index = 0;
            FPendingString = false;
            // An index past the strings read counts as damage.
            if (!cellHeader || !ReadU32(data, 6, index) || index >= FGlobals.FStrings.size())
                return false;
            return Add(row, column, TCell::Text(FGlobals.FStrings[index]));
        }
        case record::Label: {
            FPendingString = false;
            QString text;
            // The string starts after the 6-byte cell header.
            TBiffContinuedData string({data.sliced(std::min<qsizetype>(6, data.size()))});
            return cellHeader && string.ReadUnicodeString(text) && Add(row, column, TCell::Text(text));
        }
        case record::BoolErr: {
            std::uint8_t value = 0, isError = 0;
            FPendingString = false;
            if (!cellHeader || !ReadU8(data, 6, value) || !ReadU8(data, 7, isError))
                return false;
            // Byte 7 chooses between an error and a boolean. Byte 6 holds the error code or the
            // boolean value.
            return Add(row, column, isError ? TCell::Error(ErrorText(value)) : TCell::Boolean(value != 0));
        }
        case record::Formula:
            FPendingString = false;
            return cellHeader && ReadFormula(data, row, column, xf);
        case record::Blank:
        case record::MulBlank:
            // Blank cells carry only formatting. Their positions stay without a cell and are
            // written as empty fields.
            FPendingString = false; // no value to keep
            return true;
        default:
            return true;
        }
    }

    // The value last calculated: a number, or by its marker a string (in the
    // STRING record that follows), a boolean, an error or an empty text.
    bool ReadFormula(QByteArrayView data, std::uint16_t row, std::uint16_t column, std::uint16_t xf)
    {
        std::uint16_t marker = 0;
        std::uint8_t kind = 0, value = 0;
        // The cached result lies in bytes 6 to 13. When the two bytes at offset 12 are 0xFFFF,
        // byte 6 is the result's kind and byte 8 its value; otherwise all 8 bytes are a double.
        // The read at offset 12 requires the record to be at least 14 bytes long.
        if (!ReadU16(data, 12, marker) || !ReadU8(data, 6, kind) || !ReadU8(data, 8, value))
            return false;
        if (marker != 0xFFFF) {
            double number = 0;
            // The read at offset 12 succeeded, so bytes 6 to 13 exist.
            ReadF64(data, 6, number);
            return Add(row, column, TCell::Number(number, IsDate(xf)));
        }
        switch (kind) {
        case 0:
            // The string itself comes in the STRING record that follows, so only the position is
            // kept here.
            FPendingString = true;
            FPendingRow = row;
            FPendingColumn = column;
            return true;
        case 1:
            return Add(row, column, TCell::Boolean(value != 0));
        case 2:
            return Add(row, column, TCell::Error(ErrorText(value)));
        case 3:
            // Kept as an empty text cell, unlike a BLANK record, which keeps none.
            return Add(row, column, TCell::Text(QString()));
        default:
            // A result of any other kind keeps no cell.
            return true;
        }
    }

    const TBiffGlobals &FGlobals;
    TWorkbookSheet &FSheet;
    QString FFailure;
    // Set only by a string-valued formula and cleared by every other cell record. FPendingRow and
    // FPendingColumn hold where the STRING record's text goes.
    bool FPendingString = false;
    std::uint16_t FPendingRow = 0;
    std::uint16_t FPendingColumn = 0;
};

} // namespace

bool ReadBiffActiveSheet(QByteArrayView stream, TWorkbookSheet &sheet, QString *error)
{
    // Reset first, so every failure path leaves an empty sheet.
    sheet = TWorkbookSheet();
    TBiffRecordReader reader(stream);
    TBiffGlobals globals;
    if (!ReadGlobals(reader, globals, error))
        return false;
    if (globals.FSheets.empty())
        return Fail(error, QStringLiteral("the workbook has no sheets"));
    // An active tab past the sheets read falls back to the first sheet.
    const std::size_t active = globals.FActiveTab < globals.FSheets.size() ? globals.FActiveTab : 0;
    if (!reader.Seek(globals.FSheets[active].FOffset))
        return Fail(error, Damaged);
    // Copied so that the writer reads date serials in the workbook's date system.
    sheet.FDate1904 = globals.FDate1904;
    TSheetCellReader cells(globals, sheet);
    if (!cells.Read(reader, error)) {
        // Cells read before the failure are dropped.
        sheet = TWorkbookSheet();
        return false;
    }
    // Sorts the cells and keeps the last one at each position.
    sheet.Finish();
    return true;
}

bool ReadXlsActiveSheet(const QByteArray &file, TWorkbookSheet &sheet, QString *error)
{
    sheet = TWorkbookSheet();
    QByteArray stream;
    // The BIFF records are parsed only when the workbook stream was taken from the file.
    return ReadWorkbookStream(file, stream, error) && ReadBiffActiveSheet(stream, sheet, error);
}

} // namespace rtl
