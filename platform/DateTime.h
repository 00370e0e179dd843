#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <functional>

// The date type the model works with: days since 30 December 1899 (day 0), the
// fraction is the time of day. Negative values count days before 1899 (the
// fraction still adds time forward within the day, as -1.25 is 29 Dec 1899 06:00).
using TDate = double;

namespace rtl {

// Proleptic Gregorian calendar, years 1..9999.
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDate &result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDate &result);
// Throws std::invalid_argument when the parts do not form a date or time.
TDate EncodeDate(int year, int month, int day);
TDate EncodeTime(int hour, int minute, int second, int msec);
TDate EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
// A value outside years 1..9999 (or not a number) decodes to 0/0/0 and 0:00.
void DecodeDate(TDate date, int &year, int &month, int &day);
bool TryDecodeDate(TDate date, int &year, int &month, int &day);
void DecodeTime(TDate date, int &hour, int &minute, int &second, int &msec);
int YearOf(TDate date);
int DayOfWeek(TDate date); // 1 = Sunday .. 7 = Saturday

TDate FromQDateTime(const QDateTime &dt); // local wall-clock fields
QDateTime ToQDateTime(TDate date);

// The clock: local now, today and the current year. Tests pin it.
TDate Now();
TDate Today();
int CurrentYear();
void SetClock(std::function<QDateTime()> clock); // empty: the system clock

// Millisecond tick counter since system start, wrapping at 32 bits.
quint32 GetTickCount();
void SetTickCounter(std::function<quint32()> counter); // empty: the system counter

// The local time zone's current offset from UTC, in minutes (east positive).
int UtcOffsetMinutes();
void SetUtcOffsetProvider(std::function<int()> provider); // empty: the system zone

} // namespace rtl
