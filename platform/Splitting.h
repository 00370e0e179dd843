#pragma once

#include <QString>
#include <QStringList>

namespace rtl {

// Comma text: items separated by ","; an item beginning with a double quote runs
// to the matching closing quote, may hold commas and loses its quotes (two quotes
// inside stand for one); an unquoted item ends at "," or a control character;
// control characters between items are skipped; ",," and a leading or trailing
// "," give empty items; text right after a closing quote starts another item.
QStringList SplitCommaText(const QString &text);

// Delimited text with `delimiter` and the double quote as quote character, not
// strict: characters U+0001..U+0020 at the start and after each item are
// skipped; an item ends at the delimiter or at any character U+0001..U+0020
// (U+0000 counts with them, so it neither cuts the text short nor stalls);
// an item beginning with a quote runs to the closing quote; an empty item
// between two delimiters stays, a leading delimiter gives an empty first item
// and a trailing one an empty last item.
QStringList SplitDelimitedText(const QString &text, QChar delimiter);

} // namespace rtl
