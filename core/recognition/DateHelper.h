#pragma once

#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

// The year given to dates written without one. Other units read and write it
// directly; set at start to the current year.
extern int DefaultYear;

// Date recognition and the process-wide date-order state. A date order is
// "m/d/y", "d/m/y" or "y/m/d"; operations that compare orders look only at the
// first letter, ignoring its case.
class TDateHelper
{
public:
    TDateHelper() = delete;

    // --- recognition ---

    // Reads the date in `s`, trying the order `aDateFormat` first (empty: the
    // preferred order) and then the other two. `YearToUse` is the year for a
    // date without one: 0 means DefaultYear, negative refuses such dates.
    // True with the date (at 13:00) in `aDate`, or false with `aDate` 0. May
    // record the confirmed date order.
    static bool ConvertDate(const QString &s, TDate &aDate, const QString &aDateFormat, int YearToUse);
    // As above with the current date order.
    static bool ConvertDate(const QString &s, TDate &aDate, int YearToUse);
    // ConvertDate by the general rules only, without the shortcut for plain
    // numeric dates; both must always agree.
    static bool ConvertDateGenerally(const QString &s, TDate &aDate, const QString &aDateFormat, int YearToUse);
    // ConvertDate with YearToUse 0, result only; `ignorealphas` has no effect.
    static bool IsDate(const QString &s, bool ignorealphas);
    // Month names of other languages replaced by English ones.
    static QString MonthToEnglish(const QString &s);
    // The month (1..12) whose name or abbreviation the text begins with; 0 when none.
    static int LocateMonth(const QString &s);
    static bool HasMonth(const QString &s);

    // --- dates in free text ---

    static bool FindDate(const QString &s, TDate &d1);
    static bool FindDateRange(const QString &s, TDate &d1, TDate &d2);
    static bool TwoDatesTogether(const QString &s, QString &d1, QString &d2);

    // --- date-order state ---

    // The unit's own lists: callers must not keep them past finalize or, for
    // the separators, past the next ConsiderDotAsSeparator.
    static const QStringList &GetDefaultDateFormats();
    static const QStringList &GetDateSeparators();
    // Entry `i` (below 0 counts as 0) of `list`, or of the default list when
    // `list` is nullptr; empty when out of range.
    static QString GetDateFormatByIndex(int i, const QStringList *list = nullptr);
    static int GetDateFormatIndex(const QString &aShortDateFormat);
    static QString GetCurrentDateFormat();
    static QString PreferredDateFormat();
    static void SetPreferredDateFormat(const QString &s);
    static QString ConfirmedDateFormat();
    static void SetConfirmedDateFormat(const QString &s);
    static void SetConfirmedAsPreferredDateFormat();
    static bool RescanNeeded();
    // Quotes every character except the pattern letters D, M and Y.
    static QString NormalizeDateFormat(const QString &s);
    static void InitCurrentYear();
    static void SetCurrentYear(const int y);
    static int CurrentYear();
    static void ConsiderDotAsSeparator(bool value);
    static bool IsDotConsideredAsSeparator();
};

namespace DateHelperUnit {
void Initialize();
void Finalize();
}
