#pragma once

#include "core/recognition/DateHelper.h"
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

// The date recognition tests' day: 15 June 2026, 09:30. The listener puts the
// system clock back after every test.
inline void pinRecognitionClock()
{
    rtl::SetClock([] { return QDateTime(QDate(2026, 6, 15), QTime(9, 30)); });
}

// US settings, and date recognition started afresh under them.
inline void restartDateRecognitionInUS()
{
    rtl::LoadFormatSettings(QLocale(QLocale::English, QLocale::UnitedStates));
    DateHelperUnit::Finalize();
    DateHelperUnit::Initialize();
}

// US settings with "/" dates, "." decimals and "," thousands, whatever the locale data says.
inline void pinUSFormatSettings()
{
    rtl::LoadFormatSettings(QLocale(QLocale::English, QLocale::UnitedStates));
    rtl::FormatSettings().DateSeparator = u'/';
    rtl::FormatSettings().DecimalSeparator = u'.';
    rtl::FormatSettings().ThousandSeparator = u',';
}
