#pragma once

#include "platform/spreadsheet/WorkbookSheet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace rtl {

// Reads the active sheet of an Excel 97-2003 workbook (BIFF8 in an OLE2
// compound file) held in memory. Older BIFF versions and encrypted workbooks
// are refused. False with a reason on failure.
bool ReadXlsActiveSheet(const QByteArray &file, TWorkbookSheet &sheet, QString *error);

// The same from the workbook stream itself: the globals (sheets, the active
// one, shared strings, formats, date system), then the cells of the active
// sheet, formulas by their cached values.
bool ReadBiffActiveSheet(QByteArrayView stream, TWorkbookSheet &sheet, QString *error);

} // namespace rtl
