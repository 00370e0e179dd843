/*
 * Makes cells through the TCell factories and gathers them in a TWorkbookSheet. Readers call Add
 * for each cell in file order, then call Finish once; Finish sorts the entries by row and column
 * and keeps only the last cell added at each position.
 */
#include "platform/spreadsheet/WorkbookSheet.h"

#include <algorithm>

namespace rtl {

TCell TCell::Text(const QString &text)
{
    TCell cell;
    cell.FKind = TCellKind::Text;
    cell.FText = text;
    return cell;
}

TCell TCell::Number(double value, bool isDate)
{
    TCell cell;
    cell.FKind = TCellKind::Number;
    cell.FNumber = value;
    cell.FIsDate = isDate;
    return cell;
}

TCell TCell::Boolean(bool value)
{
    TCell cell;
    cell.FKind = TCellKind::Boolean;
    // Stored as 1 or 0 in FNumber, which CellText tests against zero.
    cell.FNumber = value ? 1 : 0;
    return cell;
}

TCell TCell::Error(const QString &text)
{
    TCell cell;
    cell.FKind = TCellKind::Error;
    cell.FText = text;
    return cell;
}

bool TWorkbookSheet::Add(std::uint32_t row, std::uint32_t column, TCell cell)
{
    // A bad position leaves FFull unset, so callers can use IsFull to tell a damaged file from a
    // sheet that is too large.
    if (row >= MaxSheetRows || column >= MaxSheetColumns)
        return false;
    if (FEntries.size() >= MaxSheetCells || FTextUnits + cell.FText.size() > MaxSheetTextUnits) {
        FFull = true;
        return false;
    }
    FTextUnits += cell.FText.size();
    FEntries.push_back({row, column, std::move(cell)});
    return true;
}

void TWorkbookSheet::Finish()
{
    const auto position = [](const TEntry &a, const TEntry &b) {
        return a.FRow != b.FRow ? a.FRow < b.FRow : a.FColumn < b.FColumn;
    };
    // A stable sort keeps cells at one position in the order they were added. For example, "a" and
    // then "b" added at (0,1) stay a, b, so the backward walk below meets and keeps b.
    std::stable_sort(FEntries.begin(), FEntries.end(), position);
    // Of equal positions keep the last: walk backwards, keeping the first seen.
    std::vector<TEntry> kept;
    kept.reserve(FEntries.size());
    for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) {
        if (!kept.empty() && kept.back().FRow == it->FRow && kept.back().FColumn == it->FColumn)
            continue;
        kept.push_back(std::move(*it));
    }
    std::reverse(kept.begin(), kept.end());
    FEntries = std::move(kept);
}

} // namespace rtl
