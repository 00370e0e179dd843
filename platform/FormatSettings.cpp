#include "FormatSettings.h"

namespace rtl {

FormatSettings &formatSettings()
{
    static FormatSettings settings;
    return settings;
}

void loadFormatSettings(const QLocale &locale)
{
    FormatSettings &fs = formatSettings();
    fs = FormatSettings{};
    (void)locale;
}

void initializeFormatSettings()
{
    loadFormatSettings(QLocale::system());
}

} // namespace rtl
