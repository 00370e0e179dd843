/*
 * Checks the table of parsed-transaction column captions and its two lookups. The caption list has
 * 101 texts in a fixed order, with some texts repeated in a second group.
 * GetParsedColumnAttributes fills alignment and width from an exact caption match. The
 * column-index tests cover FindParsedColumn and ParsedColumnCaption, which map between captions
 * and TParsedColumn values. They also cover the shared positions that RegisterParsedColumn stores
 * and ParsedColumnIndex reads back, which only fit below 255. StartUnregistered passes only if no
 * earlier test in the process has registered a column.
 */
#include "ParsedTransactionColumnNames.h"

#include <gtest/gtest.h>

TEST(ColumnCaptions, OrderAndDuplicatesAtSamplePositions)
{
    const QStringList &captions = ParsedColumnCaptions();
    // The size is asserted first so the sample positions below cannot index past the end.
    ASSERT_EQ(captions.size(), 101);
    EXPECT_EQ(captions.at(0), "Row #");
    EXPECT_EQ(captions.at(19), "Billable?");
    EXPECT_EQ(captions.at(33), "DEBIT/CREDIT");
    EXPECT_EQ(captions.at(68), "Split Category 6");
    EXPECT_EQ(captions.at(69), "Split");
    EXPECT_EQ(captions.at(92), "Category or Transfer/Class");
    EXPECT_EQ(captions.at(100), "Amortization: Original loan amount");
    // The second group repeats texts of the first as captions of their own.
    EXPECT_EQ(captions.count("Date"), 2);
    EXPECT_EQ(captions.count("Row"), 2);
    EXPECT_EQ(captions.count("Name"), 2);
}

TEST(ColumnAttributes, LookupIsExactAndLeavesUnknownCaptionsAlone)
{
    struct Case {
        const char *caption;
        bool found;
        bool rightAlign;
        int width;
    };
    const Case cases[] = {
        {"Row #", true, true, 5},
        {"Date", true, false, 7},
        {"Amount", true, true, 7},
        {"Debit", true, true, 7},
        {"Name Type", true, false, 11},
        {"Doc #", true, false, 4},
        {"Balance", true, true, 8},
        {"Quantity of Shares", true, true, 10},
        {"DEBIT/CREDIT", true, false, 5},
        {"Account #", true, false, 12},
        {"Split 6", true, true, 10},
        {"row #", false, false, 0},
        {"Date ", false, false, 0},
        {"Deposit", false, false, 0},
        {"Withdrawal", false, false, 0},
        {"Split Category 1", false, false, 0},
        {"Billable?", false, false, 0},
        {"", false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        // The record is preset to width 99 and right-aligned. A caption with no entry must leave
        // both fields exactly as preset.
        TParsedColumnAttributes a = ParsedColumnAttributes(99, true);
        GetParsedColumnAttributes(QString::fromUtf8(c.caption), a);
        if (c.found) {
            EXPECT_EQ(a.RightAlign, c.rightAlign);
            EXPECT_EQ(a.Width, c.width);
        } else {
            EXPECT_TRUE(a.RightAlign);
            EXPECT_EQ(a.Width, 99);
        }
    }
}

// Deposit has no entry of its own, so the record keeps Balance's values, right-aligned and width
// 8.
TEST(ColumnAttributes, ReusedRecordKeepsThePreviousCaptionsValues)
{
    TParsedColumnAttributes a;
    GetParsedColumnAttributes(ColBalance, a);
    GetParsedColumnAttributes(ColDeposit, a);
    EXPECT_TRUE(a.RightAlign);
    EXPECT_EQ(a.Width, 8);
    // A second-group caption with a first-group text gets that caption's values.
    GetParsedColumnAttributes(ColMemAmount, a);
    EXPECT_EQ(a.Width, 7);
}

TEST(ColumnIndexBytes, StartUnregistered)
{
    // Every column must read NoParsedColumn until something is registered.
    for (int i = 0; i < ParsedColumnCount; ++i)
        EXPECT_EQ(ParsedColumnIndex(TParsedColumn(i)), NoParsedColumn) << i;
}

TEST(ColumnIndexBytes, CaptionsFindTheirByteByFirstOccurrence)
{
    TParsedColumn column;
    ASSERT_TRUE(FindParsedColumn("Split Category 3", column));
    EXPECT_EQ(column, TParsedColumn::SplitCategory3);
    // The second-group "Date" caption resolves to the Date column, the column of its first
    // occurrence in the list.
    ASSERT_TRUE(FindParsedColumn(ColMemDate, column));
    EXPECT_EQ(column, TParsedColumn::Date);
    EXPECT_EQ(ParsedColumnCaption(TParsedColumn::Billable), "Billable?");
    EXPECT_EQ(ParsedColumnCaption(TParsedColumn::InvItem), "Inv.Item");
    // "Sell Type", "Debit", "Transferred" and "Payee" are real captions without a column value.
    // "memo" fails because the lookup is case-sensitive.
    for (const char *none : {"Sell Type", "Debit", "Transferred", "Payee", "memo", ""})
        EXPECT_FALSE(FindParsedColumn(QString::fromUtf8(none), column)) << none;
}

TEST(ColumnIndexBytes, LaterRegistrationOverwritesAndCaptionsWithoutByteStillTakeAPosition)
{
    // Each registration appends the caption and returns its position in the list.
    QStringList first;
    EXPECT_EQ(RegisterParsedColumn(first, ColDate), 0);
    // Debit has no column value, yet it still takes position 1, which pushes Memo to 2.
    EXPECT_EQ(RegisterParsedColumn(first, ColDebit), 1);
    EXPECT_EQ(RegisterParsedColumn(first, ColMemo), 2);
    EXPECT_EQ(first, QStringList({"Date", "Debit", "Memo"}));
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Memo), 2);

    QStringList second;
    RegisterParsedColumn(second, ColMemo);
    // Registering into a new list overwrites Memo's stored position. Date keeps the 0 from the
    // first list, and Amount was never registered.
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Memo), 0);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Date), 0);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Amount), NoParsedColumn);
}

TEST(ColumnIndexBytes, PositionsBeyond254AreNotStored)
{
    QStringList captions;
    for (int i = 0; i < 254; ++i)
        captions.append(QStringLiteral("x"));
    // After 254 padding entries, position 254 is the highest that is still stored.
    EXPECT_EQ(RegisterParsedColumn(captions, ColNotes), 254);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Notes), 254);
    // Storing 255 or a wrapped 256 would make the caption unregistered or column 0.
    EXPECT_EQ(RegisterParsedColumn(captions, ColMemo), 255);
    EXPECT_EQ(RegisterParsedColumn(captions, ColDate), 256);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Memo), NoParsedColumn);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Date), NoParsedColumn);
}
