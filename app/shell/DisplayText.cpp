#include "app/shell/DisplayText.h"

#include <algorithm>

QString LeadingUnits(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    if (limit > 0 && text.at(limit - 1).isHighSurrogate() && text.at(limit).isLowSurrogate())
        --limit;
    return text.left(std::max<qsizetype>(limit, 0));
}

QString BoundedDisplayText(const QString &text)
{
    if (text.size() <= DisplayTextLimit)
        return text;
    return LeadingUnits(text, DisplayTextLimit) + QChar(0x2026);
}
