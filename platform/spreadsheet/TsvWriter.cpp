#include "platform/spreadsheet/TsvWriter.h"

#include "platform/DateTime.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace rtl {

QString FormatCellNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0"); // also -0
    char buffer[400]; // fixed notation of a magnitude below 1e15 or above 1e-6 fits easily
    const double magnitude = std::fabs(value);
    const bool plain = magnitude >= 1e-6 && magnitude < 1e15;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    if (result.ec != std::errc())
        return QStringLiteral("#NUM!");
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!plain)
        text.replace(u'e', u'E');
    return text;
}

bool FormatCellDate(double serial, bool date1904, QString &text)
{
    if (!std::isfinite(serial) || serial < 0)
        return false;
    // The day the value falls on once its time is rounded to the millisecond.
    double day = std::floor(serial + 0.5 / 86400000.0);
    if (date1904)
        day += 1462;
    if (day >= 2958466) // after 31 December 9999
        return false;
    if (!date1904 && day < 61) {
        // That system counts a 29 February 1900, so its days before 1 March
        // lie one later than the calendar's; its day 0 is shown as 1/0/1900.
        if (day == 60 || day == 0) {
            text = day == 60 ? QStringLiteral("2/29/1900") : QStringLiteral("1/0/1900");
            return true;
        }
        day += 1;
    }
    int year = 0, month = 0, dayOfMonth = 0;
    if (!TryDecodeDate(day, year, month, dayOfMonth))
        return false;
    text = QStringLiteral("%1/%2/%3").arg(month).arg(dayOfMonth).arg(year);
    return true;
}

QString CellText(const TCell &cell, bool date1904)
{
    switch (cell.FKind) {
    case TCellKind::Empty:
        return QString();
    case TCellKind::Text:
    case TCellKind::Error:
        return cell.FText;
    case TCellKind::Boolean:
        return cell.FNumber != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TCellKind::Number:
        if (cell.FIsDate) {
            QString text;
            if (FormatCellDate(cell.FNumber, date1904, text))
                return text;
        }
        return FormatCellNumber(cell.FNumber);
    }
    return QString();
}

namespace {

bool NeedsQuotes(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\t' || u == '\r' || u == '\n' || u == '"')
            return true;
    }
    return false;
}

void AppendCell(QString &out, const QString &text)
{
    if (!NeedsQuotes(text)) {
        out += text;
        return;
    }
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

// The units of the text without its cells' own texts: the line breaks and the
// tabs, which a sheet of far-apart cells makes many of.
qint64 SeparatorUnits(const std::vector<TWorkbookSheet::TEntry> &entries)
{
    if (entries.empty())
        return 0;
    qint64 units = 2 * (qint64(entries.back().FRow) - entries.front().FRow + 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool lastOfRow = i + 1 == entries.size() || entries[i + 1].FRow != entries[i].FRow;
        if (lastOfRow)
            units += entries[i].FColumn;
    }
    return units;
}

} // namespace

bool TabText(const TWorkbookSheet &sheet, QString &text, qint64 maxUnits)
{
    text.clear();
    const auto &entries = sheet.Entries();
    if (entries.empty())
        return true;
    // Cell texts: the sheet's texts plus at most 2 quotes and doubled quotes
    // each, and numbers of at most 24 units; checked as the text grows.
    if (SeparatorUnits(entries) + sheet.TextUnits() > maxUnits)
        return false;

    std::uint32_t row = entries.front().FRow;
    std::uint32_t column = 0;
    for (const auto &entry : entries) {
        for (; row < entry.FRow; ++row) {
            text += QStringLiteral("\r\n");
            column = 0;
        }
        for (; column < entry.FColumn; ++column)
            text += u'\t';
        AppendCell(text, CellText(entry.FCell, sheet.FDate1904));
        if (text.size() > maxUnits)
            return false;
    }
    text += QStringLiteral("\r\n");
    return true;
}

} // namespace rtl
