#pragma once

#include "DateTime.h"

#include <QString>

namespace rtl {

// Formats a number by a pattern such as "0.00;-0.00" or ",0.00;-,0.00": a section
// for zero and positive values, after ";" one for negative values whose "-" is
// printed as written. "0" is a digit always written, "#" a digit written when
// significant, "." the place of the process-wide decimal separator, a "," before
// it groups by threes with the process-wide thousands separator, text in quotes
// is literal. Rounds half away from zero, judged on the 18-significant-digit
// decimal form; a value that rounds to zero prints with the first section.
QString FormatFloat(const QString &pattern, double value);

// Formats a date by a pattern: letters in either case; D/DD day, DDD/DDDD short/long
// day name, M/MM month, MMM/MMMM short/long month name of the process-wide settings,
// YY/YYYY year, H/HH hour, N/NN minute, S/SS second, Z/ZZZ milliseconds; text in
// double or single quotes is printed as written, an unpaired quote prints nothing
// further; "/" prints the process-wide date separator, ":" the time separator ":".
QString FormatDateTime(const QString &pattern, TDate date);

} // namespace rtl
