#pragma once

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <QDateTime>
#include <QLocale>

// The fixed world the OFX writer's tests write in: US settings, "." as decimal
// separator, 15 March 2024 10:20:30.456 and the given zone. The test listener
// puts the system clock and zone back after every test.
inline void pinOFXWriterWorld(int utcOffsetMinutes)
{
    rtl::LoadFormatSettings(QLocale(QLocale::English, QLocale::UnitedStates));
    rtl::FormatSettings().DecimalSeparator = u'.';
    rtl::SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30, 456)); });
    rtl::SetUtcOffsetProvider([utcOffsetMinutes] { return utcOffsetMinutes; });
}
