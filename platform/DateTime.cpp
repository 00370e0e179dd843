#include "platform/DateTime.h"

#include <QDate>
#include <QTime>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace rtl {

namespace {

constexpr qint64 MSecsPerDay = 86400000;

// Days from 1 Jan 1970 of a proleptic Gregorian date (valid for any year).
qint64 daysFromCivil(qint64 y, int m, int d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 z, int &year, int &month, int &day)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

const qint64 DeltaEpoch = daysFromCivil(1899, 12, 30);
constexpr double MinSerial = -693593.0; // 1 Jan 0001
constexpr double MaxSerial = 2958466.0; // the day after 31 Dec 9999

// Splits a value into its day number and the time of day in milliseconds; the
// integral part is the day and the fraction's absolute value the time, also for
// negative values.
bool splitValue(TDate date, qint64 &dayNumber, qint64 &msec)
{
    if (!std::isfinite(date) || date <= MinSerial - 1.0 || date >= MaxSerial)
        return false;
    const double whole = std::trunc(date);
    dayNumber = qint64(whole);
    msec = std::llround(std::fabs(date - whole) * double(MSecsPerDay));
    if (msec >= MSecsPerDay) {
        // A time that rounds to midnight belongs to the next day.
        msec -= MSecsPerDay;
        ++dayNumber;
    }
    if (dayNumber < qint64(MinSerial) || dayNumber >= qint64(MaxSerial))
        return false;
    return true;
}

std::function<QDateTime()> &clockFunction()
{
    static std::function<QDateTime()> f;
    return f;
}

std::function<quint32()> &tickFunction()
{
    static std::function<quint32()> f;
    return f;
}

std::function<int()> &utcOffsetFunction()
{
    static std::function<int()> f;
    return f;
}

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDate &result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    result = double(daysFromCivil(year, month, day) - DeltaEpoch);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDate &result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return false;
    result = double(((hour * 60 + minute) * 60 + second) * qint64(1000) + msec) / double(MSecsPerDay);
    return true;
}

TDate EncodeDate(int year, int month, int day)
{
    TDate d = 0;
    if (!TryEncodeDate(year, month, day, d))
        throw std::invalid_argument("invalid date");
    return d;
}

TDate EncodeTime(int hour, int minute, int second, int msec)
{
    TDate t = 0;
    if (!TryEncodeTime(hour, minute, second, msec, t))
        throw std::invalid_argument("invalid time");
    return t;
}

TDate EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const TDate d = EncodeDate(year, month, day);
    const TDate t = EncodeTime(hour, minute, second, msec);
    // Before day 0 the time still runs forward within the day: -1.25 is 29 Dec 1899 06:00.
    return d < 0 ? d - t : d + t;
}

bool TryDecodeDate(TDate date, int &year, int &month, int &day)
{
    qint64 dayNumber = 0, msec = 0;
    if (!splitValue(date, dayNumber, msec)) {
        year = month = day = 0;
        return false;
    }
    civilFromDays(dayNumber + DeltaEpoch, year, month, day);
    return true;
}

void DecodeDate(TDate date, int &year, int &month, int &day)
{
    TryDecodeDate(date, year, month, day);
}

void DecodeTime(TDate date, int &hour, int &minute, int &second, int &msec)
{
    qint64 dayNumber = 0, ms = 0;
    if (!splitValue(date, dayNumber, ms))
        ms = 0;
    hour = int(ms / 3600000);
    minute = int(ms / 60000 % 60);
    second = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

int YearOf(TDate date)
{
    int y, m, d;
    DecodeDate(date, y, m, d);
    return y;
}

int DayOfWeek(TDate date)
{
    qint64 dayNumber = 0, ms = 0;
    if (!splitValue(date, dayNumber, ms))
        return 0;
    // Day 0 (30 Dec 1899) was a Saturday.
    const qint64 w = ((dayNumber + 6) % 7 + 7) % 7; // 0 = Sunday
    return int(w) + 1;
}

namespace {

TDate encodeDateAndTime(int year, int month, int day, int msecOfDay)
{
    TDate date = 0, time = 0;
    if (!TryEncodeDate(year, month, day, date))
        return 0;
    TryEncodeTime(msecOfDay / 3600000, msecOfDay / 60000 % 60, msecOfDay / 1000 % 60, msecOfDay % 1000, time);
    return date < 0 ? date - time : date + time;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : (a - b + 1) / b;
}

// The local zone's offset from UTC at a UTC second. Zone changes fall on whole
// seconds, so one look-up serves every call within the same second; the
// look-up itself re-reads the zone, so a change of zone shows by the next second.
int localOffsetSecondsAt(qint64 utcSecond)
{
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local int cachedOffset = 0;
    if (utcSecond != cachedSecond) {
        cachedOffset = QDateTime::fromSecsSinceEpoch(utcSecond, Qt::LocalTime).offsetFromUtc();
        cachedSecond = utcSecond;
    }
    return cachedOffset;
}

// The system clock as local wall-clock milliseconds since 1970, the value
// QDateTime::currentDateTime() stands for, without its zone look-up per call.
qint64 localMSecsNow()
{
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    return utc + qint64(localOffsetSecondsAt(floorDiv(utc, 1000))) * 1000;
}

TDate fromLocalMSecs(qint64 localMSecs)
{
    const qint64 day = floorDiv(localMSecs, MSecsPerDay);
    int year, month, dayOfMonth;
    civilFromDays(day, year, month, dayOfMonth);
    return encodeDateAndTime(year, month, dayOfMonth, int(localMSecs - day * MSecsPerDay));
}

} // namespace

TDate FromQDateTime(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (!d.isValid())
        return 0;
    return encodeDateAndTime(d.year(), d.month(), d.day(), t.isValid() ? t.msecsSinceStartOfDay() : 0);
}

QDateTime ToQDateTime(TDate date)
{
    int y, m, d, h, n, s, z;
    if (!TryDecodeDate(date, y, m, d))
        return QDateTime();
    DecodeTime(date, h, n, s, z);
    return QDateTime(QDate(y, m, d), QTime(h, n, s, z));
}

TDate Now()
{
    const auto &clock = clockFunction();
    return clock ? FromQDateTime(clock()) : fromLocalMSecs(localMSecsNow());
}

TDate Today()
{
    return std::trunc(Now());
}

int CurrentYear()
{
    return YearOf(Now());
}

void SetClock(std::function<QDateTime()> clock)
{
    clockFunction() = std::move(clock);
}

quint32 GetTickCount()
{
    const auto &counter = tickFunction();
    if (counter)
        return counter();
    // steady_clock is CLOCK_MONOTONIC here: time since system start.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return quint32(std::uint64_t(ms));
}

void SetTickCounter(std::function<quint32()> counter)
{
    tickFunction() = std::move(counter);
}

int UtcOffsetMinutes()
{
    const auto &provider = utcOffsetFunction();
    if (provider)
        return provider();
    return localOffsetSecondsAt(floorDiv(QDateTime::currentMSecsSinceEpoch(), 1000)) / 60;
}

void SetUtcOffsetProvider(std::function<int()> provider)
{
    utcOffsetFunction() = std::move(provider);
}

} // namespace rtl
