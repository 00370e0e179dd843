#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace rtl {

// What a cell holds once read; formulas are kept as the value last calculated.
enum class TCellKind : std::uint8_t { Empty, Text, Number, Boolean, Error };

struct TCell {
    TCellKind FKind = TCellKind::Empty;
    bool FIsDate = false;  // a number shown through a date format
    double FNumber = 0;    // Number, and Boolean as 0 or 1
    QString FText;         // Text, and the error's text ("#N/A" ...)

    static TCell Text(const QString &text);
    static TCell Number(double value, bool isDate = false);
    static TCell Boolean(bool value);
    static TCell Error(const QString &text);
};

// The limits of the largest sheet either format can hold, and of what one read
// may gather, so that no declared size in a file decides an allocation.
constexpr std::uint32_t MaxSheetRows = 1048576;
constexpr std::uint32_t MaxSheetColumns = 16384;
constexpr std::size_t MaxSheetCells = 16u * 1024 * 1024;
constexpr qint64 MaxSheetTextUnits = 128 * 1024 * 1024;

// The cells of one sheet (the active one of a workbook), kept sparse: a row or
// a column that a file names costs nothing until a cell is in it.
class TWorkbookSheet
{
public:
    struct TEntry {
        std::uint32_t FRow;
        std::uint32_t FColumn;
        TCell FCell;
    };

    // Zero-based row and column. False, with the cell not kept, when the
    // position lies outside the sheet limits or the sheet is full.
    bool Add(std::uint32_t row, std::uint32_t column, TCell cell);
    // Puts the cells in row and column order; of two at one position the one
    // added last stays. Called once after reading, before Entries().
    void Finish();

    const std::vector<TEntry> &Entries() const { return FEntries; }
    bool IsFull() const { return FFull; }
    qint64 TextUnits() const { return FTextUnits; }

    bool FDate1904 = false; // the workbook counts its dates from 1 January 1904

private:
    std::vector<TEntry> FEntries;
    qint64 FTextUnits = 0;
    bool FFull = false;
};

} // namespace rtl
