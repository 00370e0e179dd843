#include "app/shell/DisplayText.h"

#include "platform/Text.h"

QString BoundedDisplayText(const QString &text)
{
    if (text.size() <= DisplayTextLimit)
        return text;
    return rtl::LeadingUnits(text, DisplayTextLimit) + QChar(0x2026);
}
