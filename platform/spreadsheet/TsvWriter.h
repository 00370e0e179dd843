#pragma once

#include "platform/spreadsheet/WorkbookSheet.h"

#include <QByteArray>
#include <QString>

namespace rtl {

// A number as the shortest decimal that reads back to the same value: plain
// digits for magnitudes from 1e-6 to below 1e15 ("5", "0.1", "-12.25"),
// otherwise with an exponent ("1E+15", "1.5E-07"). "." is the decimal point
// whatever the locale, as the importers of the text expect.
QString FormatCellNumber(double value);
// A date serial of the workbook's date system as m/d/yyyy. The time of day is
// dropped (the text carries dates only). In the 1900 system serial 60 is the
// 29 February 1900 that system counts and serials below it name the day they
// name there (1 is 1/1/1900, 0 is 1/0/1900). False when the serial is no day
// of years 1900..9999 (the caller writes it as a number then).
bool FormatCellDate(double serial, bool date1904, QString &text);
// The text a cell is written as, before quoting.
QString CellText(const TCell &cell, bool date1904);

// The sheet as tab-separated text: one line per row from the first used row to
// the last (rows between without cells are empty lines), the cells of a row
// from column A up to its last used cell, separated by tabs. A cell holding a
// tab, a line break or a double quote is written in double quotes with its
// quotes doubled. Lines end in CR LF, the line break of the programs that
// import the text; the last line too. False when the text would exceed
// `maxUnits` UTF-16 units (a sheet of far-apart cells).
bool TabText(const TWorkbookSheet &sheet, QString &text, qint64 maxUnits);

} // namespace rtl
