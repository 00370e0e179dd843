/*
 * Tests how cell values become tab-separated text. FormatCellNumber and FormatCellDate each turn
 * one value into text, CellText chooses between them, and TabText lays out a whole TWorkbookSheet
 * once Finish has been called. The last test checks what that layout relies on in TWorkbookSheet:
 * its limits on position and text size, and the order and uniqueness of its entries.
 */
#include "platform/spreadsheet/TsvWriter.h"
#include "tests/platform/spreadsheet/SpreadsheetTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace rtl;

TEST(TsvWriter, NumbersInTheShortestFormThatReadsBack)
{
    // Plain notation runs from 1E-06 up to just below 1E+15. Outside that range the exponent form
    // is used, with a sign and at least two exponent digits. Negative zero prints as "0", and both
    // NaN and infinity become #NUM!.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {42, "42"},
        {-3, "-3"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1234.5, "1234.5"},
        {-12.25, "-12.25"},
        {1e-6, "0.000001"},
        {9.5e-7, "9.5E-07"},
        {999999999999999, "999999999999999"},
        {1e15, "1E+15"},
        {-1.5e20, "-1.5E+20"},
        {123456789.125, "123456789.125"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {std::numeric_limits<double>::quiet_NaN(), "#NUM!"},
        {std::numeric_limits<double>::infinity(), "#NUM!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatCellNumber(c.value), QString::fromLatin1(c.text));
    }
}

TEST(TsvWriter, DatesOfBothSystems)
{
    // Serial 60 is 2/29/1900, a day the 1900 system counts though it never existed, so 61 is
    // 3/1/1900. Serial 0 gives 1/0/1900. The 1904 system starts at 1/1/1904, so 43860 there equals
    // 45322 − 1462 in the 1900 system: both are 1/31/2024. Serials above 2958465 (12/31/9999) or
    // below 0 give no date. A fraction keeps its day unless it lies within half a millisecond of
    // the next midnight.
    const struct {
        double serial;
        bool date1904;
        const char *text; // nullptr: no date
    } cases[] = {
        {0, false, "1/0/1900"},
        {1, false, "1/1/1900"},
        {59, false, "2/28/1900"},
        {60, false, "2/29/1900"},
        {61, false, "3/1/1900"},
        {45322, false, "1/31/2024"},
        {45322.99, false, "1/31/2024"},
        {45322.9999999999, false, "2/1/2024"}, // within half a millisecond of midnight
        {2958465, false, "12/31/9999"},
        {2958466, false, nullptr},
        {-1, false, nullptr},
        {0, true, "1/1/1904"},
        {43860, true, "1/31/2024"},
        {-1, true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serial);
        QString text;
        const bool date = FormatCellDate(c.serial, c.date1904, text);
        EXPECT_EQ(date, c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(text, QString::fromLatin1(c.text));
        }
    }
    // A serial that is no date is written as the number.
    EXPECT_EQ(CellText(TCell::Number(-1, true), false), QStringLiteral("-1"));
}

TEST(TsvWriter, LinesCellsAndQuotes)
{
    // Only rows 2, 4 and 5 hold cells. The text starts at row 2, row 3 gives an empty line, and
    // each line starts at column A, so gaps before a value become empty fields. A cell holding a
    // tab, CR, LF or quote is quoted, with inner quotes doubled; apostrophes and commas are left
    // alone. The empty text cell at column 4 still adds its tab.
    TWorkbookSheet sheet;
    sheet.Add(2, 1, TCell::Text(QStringLiteral("plain")));
    sheet.Add(2, 3, TCell::Text(QStringLiteral("a\tb")));
    sheet.Add(4, 0, TCell::Text(QStringLiteral("say \"hi\"")));
    sheet.Add(4, 1, TCell::Text(QStringLiteral("cr\rlf\n")));
    sheet.Add(4, 2, TCell::Boolean(true));
    sheet.Add(4, 3, TCell::Error(QStringLiteral("#REF!")));
    sheet.Add(4, 4, TCell::Text(QString()));
    sheet.Add(5, 0, TCell::Text(QStringLiteral("'single' and , commas")));
    sheet.Finish();
    QString text;
    ASSERT_TRUE(TabText(sheet, text, 1000));
    EXPECT_EQ(text, QStringLiteral("\tplain\t\t\"a\tb\"\r\n"
                                   "\r\n"
                                   "\"say \"\"hi\"\"\"\t\"cr\rlf\n\"\tTRUE\t#REF!\t\r\n"
                                   "'single' and , commas\r\n"));

    TWorkbookSheet empty;
    // A sheet without cells gives empty text, and TabText still succeeds.
    empty.Finish();
    ASSERT_TRUE(TabText(empty, text, 1000));
    EXPECT_TRUE(text.isEmpty());
}

TEST(TsvWriter, RefusesATextBeyondItsLimit)
{
    // Far-apart cells cost tabs and line breaks that the sheet itself does not hold.
    TWorkbookSheet sheet;
    // Cells sit on rows 0, 10, …, 990. Each such line is 16383 tabs, "1" and CR LF, which is 16386
    // characters. Each of the 99 gaps holds nine empty lines of two characters. In all that is
    // 1,638,600 + 1,782 = 1,640,382, which lies between the two limits.
    for (std::uint32_t row = 0; row < 100; ++row)
        sheet.Add(row * 10, MaxSheetColumns - 1, TCell::Number(1));
    sheet.Finish();
    QString text;
    EXPECT_FALSE(TabText(sheet, text, 1000000));
    EXPECT_TRUE(TabText(sheet, text, 2000000));
    EXPECT_EQ(text.size(), 100 * (16383 + 1 + 2) + 99 * 9 * 2);
}

TEST(WorkbookSheet, KeepsTheLastCellOfAPositionAndItsLimits)
{
    // A position at MaxSheetRows or MaxSheetColumns is refused without filling the sheet, while
    // text longer than MaxSheetTextUnits is refused and marks the sheet full. Finish orders
    // entries by row, so (0,5) comes before (1,0), and the second Add at (1,0) replaces the first,
    // leaving two entries.
    TWorkbookSheet sheet;
    EXPECT_TRUE(sheet.Add(1, 0, TCell::Number(1)));
    EXPECT_TRUE(sheet.Add(0, 5, TCell::Number(2)));
    EXPECT_TRUE(sheet.Add(1, 0, TCell::Number(3)));
    EXPECT_FALSE(sheet.Add(MaxSheetRows, 0, TCell::Number(4)));
    EXPECT_FALSE(sheet.Add(0, MaxSheetColumns, TCell::Number(5)));
    EXPECT_FALSE(sheet.IsFull());
    EXPECT_FALSE(sheet.Add(0, 0, TCell::Text(QString(MaxSheetTextUnits + 1, u'x'))));
    EXPECT_TRUE(sheet.IsFull());
    sheet.Finish();
    ASSERT_EQ(sheet.Entries().size(), 2u);
    EXPECT_EQ(sheet.Entries()[0].FCell.FNumber, 2);
    EXPECT_EQ(sheet.Entries()[1].FCell.FNumber, 3);
}
