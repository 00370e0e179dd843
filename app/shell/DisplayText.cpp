#include "app/shell/DisplayText.h"

#include "platform/Text.h"

#include <algorithm>

char16_t ShownUnit(char16_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return u' ';
    switch (c) {
    case 0x2028: // line and paragraph separators end a line of the text engine
    case 0x2029:
    case 0xFFFC: // an object mark takes a negative width and draws nothing
        return u' ';
    case 0x00AD: // a soft hyphen shows as a hyphen at the end of a line
        return 0xFEFF;
    default:
        return c;
    }
}

QString ShownText(QString text)
{
    // Most texts hold nothing to change: they stay shared, not copied.
    const auto changes = [](QChar c) { return ShownUnit(c.unicode()) != c.unicode(); };
    const qsizetype first = std::find_if(text.cbegin(), text.cend(), changes) - text.cbegin();
    if (first == text.size())
        return text;
    QChar *const units = text.data(); // detaches the text from its other owners
    for (qsizetype i = first; i < text.size(); ++i)
        units[i] = QChar(ShownUnit(units[i].unicode()));
    return text;
}

QString BoundedDisplayText(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return ShownText(text);
    return ShownText(rtl::LeadingUnits(text, limit)) + QChar(0x2026);
}
