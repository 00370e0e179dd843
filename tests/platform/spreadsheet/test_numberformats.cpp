/*
 * Checks the two tests of whether a number format shows a date: IsDateFormatCode reads a format
 * code, and IsBuiltInDateFormat reads a built-in id.
 */
#include "platform/spreadsheet/NumberFormats.h"

#include <QString>

#include <gtest/gtest.h>

using namespace rtl;

TEST(NumberFormats, FormatCodesThatShowADate)
{
    // "m" or "mm" next to hours or seconds is minutes, but "mmm" is a month even beside AM/PM. A
    // "d" in quotes, or after a backslash, "_" or "*", is literal. A code whose quote or bracket
    // never closes shows no date.
    const struct {
        const char *code;
        bool date;
    } cases[] = {
        {"m/d/yyyy", true},
        {"dd.mm.yyyy", true},
        {"yyyy-mm-dd h:mm:ss", true},
        {"mmm", true},
        {"MMMM D, YYYY", true},
        {"[$-409]mmmm d, yyyy;@", true},
        {"[Red]dd/mm/yy", true},
        {"h:mm", false},
        {"hh:mm:ss AM/PM", false},
        {"mm:ss", false},
        {"h:mm a/p", false},
        {"mmm AM/PM", true},
        {"[h]:mm", false},
        {"[mm]:ss", false},
        {"General", false},
        {"0.00", false},
        {"#,##0.00;[Red]-#,##0.00", false},
        {"\"day\" 0", false},
        {"0\\d", false},
        {"_d0", false},
        {"*d0", false},
        {"@", false},
        {"", false},
        {"\"unclosed", false},
        {"[unclosed d", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(IsDateFormatCode(QString::fromLatin1(c.code)), c.date);
    }
}

TEST(NumberFormats, BuiltInDateFormats)
{
    for (int id : {14, 15, 16, 17, 22, 27, 30, 36, 50, 58})
        EXPECT_TRUE(IsBuiltInDateFormat(id)) << id;
    for (int id : {0, 1, 2, 9, 13, 18, 19, 20, 21, 23, 32, 45, 46, 47, 49, 59, 164, -1})
        EXPECT_FALSE(IsBuiltInDateFormat(id)) << id;
}
