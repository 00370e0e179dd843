#pragma once

#include "platform/spreadsheet/WorkbookSheet.h"

#include <QByteArrayView>
#include <QString>

namespace rtl {

enum class TWorkbookFormat { Unknown, Xlsx, Xls };

// The format by the file's first bytes, whatever its name: a zip package
// ("PK\3\4") is an Office Open XML workbook, an OLE2 compound file an
// Excel 97-2003 one.
TWorkbookFormat DetectWorkbookFormat(QByteArrayView bytes);

// No workbook larger than this is read.
constexpr qint64 MaxWorkbookFileBytes = 512 * 1024 * 1024;

// Reads the active sheet of the workbook at `workbookPath`. False with a
// reason when the file cannot be read, is no workbook of a format read here,
// is damaged or too large.
bool ReadActiveSheet(const QString &workbookPath, TWorkbookSheet &sheet, QString *error = nullptr);

// The active sheet's tab-separated text (TabText) in the ANSI code page, a
// character it cannot hold written as "?". `codePage` 0 is AnsiCodePage().
bool EncodeTabText(const TWorkbookSheet &sheet, QByteArray &bytes, QString *error = nullptr, int codePage = 0);

// Reads the workbook's active sheet and writes it to `outputPath` as
// tab-separated text in the ANSI code page. The output is written whole to a
// new file that then takes the place of any old one, so a failure leaves an
// existing file as it was. False with a reason on any failure.
bool SaveActiveSheetAsTabText(const QString &workbookPath, const QString &outputPath, QString *error = nullptr);

} // namespace rtl
