#pragma once

#include <QByteArray>
#include <QString>

namespace rtl {

// The workbook stream of an OLE2 compound file held in memory (libgsf):
// "Workbook", as Excel 97 and later write it. A file with only the "Book"
// stream of the older formats is refused, as is every damaged file. False
// with a reason on failure.
bool ReadWorkbookStream(const QByteArray &file, QByteArray &stream, QString *error);

} // namespace rtl
