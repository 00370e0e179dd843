#pragma once

#include "platform/spreadsheet/WorkbookSheet.h"

#include <QByteArray>
#include <QString>

namespace rtl {

// Reads the active sheet (the workbook view's active tab, else the first
// sheet) of an Office Open XML workbook held in memory: shared and inline
// strings (rich-text runs joined), numbers, booleans, errors by their text,
// formulas by their cached values, dates by their cells' number formats.
// False with a reason when the package or one of its parts cannot be read.
bool ReadXlsxActiveSheet(const QByteArray &bytes, TWorkbookSheet &sheet, QString *error);

} // namespace rtl
