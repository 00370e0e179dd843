#pragma once

#include "platform/DateTime.h"

#include <QString>

#include <optional>
#include <vector>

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

// A number pattern of FormatFloat read once, for writing many values. The
// separators are taken from the process-wide settings at each call.
class TNumberFormat
{
public:
    explicit TNumberFormat(const QString &pattern);
    // Appends what FormatFloat(pattern, value) returns.
    void AppendTo(QString &out, double value) const;
    // AppendTo by the general rules only, without the shortcut for values of
    // few decimals (for comparing the two).
    void AppendToGenerally(QString &out, double value) const;

    struct Section {
        QString prefix;  // literal text before the digits
        QString suffix;  // literal text after the digits
        int minIntegerDigits = 0;
        int minDecimals = 0;
        int maxDecimals = 0;
        bool grouping = false;
    };

private:
    void appendTo(QString &out, double value, bool generally) const;

    Section FPositive;
    std::optional<Section> FNegative; // none: the positive one behind a "-"
};

// A date pattern of FormatDateTime read once, for writing many dates. Names and
// the date separator are taken from the process-wide settings at each call.
class TDateTimeFormat
{
public:
    explicit TDateTimeFormat(const QString &pattern);
    // Appends what FormatDateTime(pattern, date) returns.
    void AppendTo(QString &out, TDate date) const;

    struct Part {
        char16_t field = 0; // 0: literal text; '/': the date separator; else D M Y H N S Z
        qsizetype count = 0;
        QString text;
    };

private:
    std::vector<Part> FParts;
    bool FNeedsTime = false;      // an hour, minute, second or millisecond
    bool FNeedsDayOfWeek = false; // a day name
};

} // namespace rtl
