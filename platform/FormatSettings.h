#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

#include <array>
#include <utility>

namespace rtl {

// The process-wide format settings that amounts, dates and month names are read
// and written with. Filled from the user's locale at start; code and tests may
// change any field.
struct TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QString ShortDateFormat = QStringLiteral("M/d/yyyy");
    std::array<QString, 12> ShortMonthNames; // index 0 is January
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames; // index 0 is Sunday
    std::array<QString, 7> LongDayNames;
};

TFormatSettings &FormatSettings();

// Fills the settings from a locale (the system locale at program start); the
// C locale gives the US English settings.
void LoadFormatSettings(const QLocale &locale);
// Start of the program: the settings of QLocale::system().
void InitializeFormatSettings();

// Sets a value for one scope and restores the previous one on every exit,
// exceptions included. A setting that already holds the value is not written
// at all, so threads that each set what one outer scope has set only read it.
template <typename T>
class TScopedSetting
{
public:
    TScopedSetting(T &target, T value) : FTarget(target), FChanged(!(target == value))
    {
        if (FChanged)
            FSaved = std::exchange(target, std::move(value));
    }
    ~TScopedSetting()
    {
        if (FChanged)
            FTarget = std::move(FSaved);
    }
    TScopedSetting(const TScopedSetting &) = delete;
    TScopedSetting &operator=(const TScopedSetting &) = delete;

private:
    T &FTarget;
    const bool FChanged;
    T FSaved{};
};

} // namespace rtl
