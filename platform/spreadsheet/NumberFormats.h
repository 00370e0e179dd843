#pragma once

#include <QStringView>

namespace rtl {

// Whether a built-in number format (by its id, the same in both workbook
// formats) shows a date: day, month or year. Formats that show only a time
// of day are not dates.
bool IsBuiltInDateFormat(int formatId);
// Whether a format code shows a date: it has a day, month or year token
// outside quoted text, escapes and brackets. An "m" next to an hour or a
// second is minutes, not a month.
bool IsDateFormatCode(QStringView code);

} // namespace rtl
