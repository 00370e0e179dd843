/*
 * Checks the parsed-transaction column tables in full. The caption list holds 101 texts in a fixed
 * order, some of them repeated in a second group. FindParsedColumn and ParsedColumnCaption map
 * between captions and TParsedColumn values in both directions, and only a fixed set of captions
 * has a value. GetParsedColumnAttributes writes alignment and width only for captions in its own
 * table and leaves other records alone. The registration tests share positions through
 * RegisterParsedColumn and ParsedColumnIndex, so StartUnregistered relies on running before any
 * test that registers.
 */
#include "core/view/ParsedTransactionColumnNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

TEST(ColumnCaptions, OrderAndDuplicatesAtSamplePositions)
{
    const QStringList &captions = ParsedColumnCaptions();
    // Asserting the size first protects the fixed sample positions below.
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
    // Lookups compare the caption exactly: a lower-case "row #" and a "Date " with a trailing
    // blank both miss. Captions such as "Deposit" and "Billable?" exist in the list but have no
    // attribute entry.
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
        // The preset (width 99, right-aligned) is something no miss may change, so any write on a
        // miss shows up.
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

TEST(ColumnAttributes, ReusedRecordKeepsThePreviousCaptionsValues)
{
    TParsedColumnAttributes a;
    GetParsedColumnAttributes(ColBalance, a);
    // Deposit has no attribute entry, so the record still holds Balance's right alignment and
    // width 8.
    GetParsedColumnAttributes(ColDeposit, a);
    EXPECT_TRUE(a.RightAlign);
    EXPECT_EQ(a.Width, 8);
    // A second-group caption with a first-group text gets that caption's values.
    GetParsedColumnAttributes(ColMemAmount, a);
    EXPECT_EQ(a.Width, 7);
}

TEST(ColumnIndexBytes, StartUnregistered)
{
    // No column has a stored position before the registration tests run.
    for (int i = 0; i < ParsedColumnCount; ++i)
        EXPECT_EQ(ParsedColumnIndex(TParsedColumn(i)), NoParsedColumn) << i;
}

TEST(ColumnIndexBytes, CaptionsFindTheirByteByFirstOccurrence)
{
    TParsedColumn column;
    // Captions of the second group have no column value of their own. FindParsedColumn gives them
    // the column of their first occurrence, so ColMemDate resolves to Date.
    ASSERT_TRUE(FindParsedColumn("Split Category 3", column));
    EXPECT_EQ(column, TParsedColumn::SplitCategory3);
    ASSERT_TRUE(FindParsedColumn(ColMemDate, column));
    EXPECT_EQ(column, TParsedColumn::Date);
    EXPECT_EQ(ParsedColumnCaption(TParsedColumn::Billable), "Billable?");
    EXPECT_EQ(ParsedColumnCaption(TParsedColumn::InvItem), "Inv.Item");
    // Captions without a column value, a lower-case spelling and the empty string must all be
    // reported as not found.
    for (const char *none : {"Sell Type", "Debit", "Transferred", "Payee", "memo", ""})
        EXPECT_FALSE(FindParsedColumn(QString::fromUtf8(none), column)) << none;
}

TEST(ColumnIndexBytes, LaterRegistrationOverwritesAndCaptionsWithoutByteStillTakeAPosition)
{
    QStringList first;
    // RegisterParsedColumn appends the caption and returns the position it took.
    EXPECT_EQ(RegisterParsedColumn(first, ColDate), 0);
    // Debit has no column value, but it still occupies position 1, so Memo lands at 2.
    EXPECT_EQ(RegisterParsedColumn(first, ColDebit), 1);
    EXPECT_EQ(RegisterParsedColumn(first, ColMemo), 2);
    EXPECT_EQ(first, QStringList({"Date", "Debit", "Memo"}));
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Memo), 2);

    QStringList second;
    // A registration into another list overwrites the stored position for Memo only. Date's 0 from
    // the first list remains.
    RegisterParsedColumn(second, ColMemo);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Memo), 0);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Date), 0);
    // Amount was never registered, so it still reads NoParsedColumn.
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Amount), NoParsedColumn);
}

TEST(ColumnIndexBytes, PositionsBeyond254AreNotStored)
{
    QStringList captions;
    for (int i = 0; i < 254; ++i)
        captions.append(QStringLiteral("x"));
    // 254 padding captions put Notes at position 254, the last one that is still stored.
    EXPECT_EQ(RegisterParsedColumn(captions, ColNotes), 254);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Notes), 254);
    // Storing 255 or a wrapped 256 would make the caption unregistered or column 0.
    EXPECT_EQ(RegisterParsedColumn(captions, ColMemo), 255);
    // Both calls still return their real positions, 255 and 256, even though neither position is
    // stored.
    EXPECT_EQ(RegisterParsedColumn(captions, ColDate), 256);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Memo), NoParsedColumn);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Date), NoParsedColumn);
}

TEST(ColumnCaptions, EveryTextInOrder)
{
    // The full caption list, in order, including the second group's repeats such as "Row", "Name",
    // "Date" and "Amount".
    const char *expected[] = {
        "Row #", "Account Type", "Account Name", "Account #", "Parent Acc. Name", "Parent Acc. #", "Date",
        "Settle Date", "Trade Date", "Sell Type", "Buy Type", "Initiated", "Name", "Name Type", "Memo",
        "Description", "Original Description", "Entry No.", "Is adjustment?", "Billable?", "In", "Out", "Debit",
        "Credit", "Amount", "Withdrawal", "Deposit", "Notes", "Balance", "Currency", "Doc #", "Unique Trans. ID",
        "Reference", "DEBIT/CREDIT", "Bank ID", "Branch ID", "FileName", "Cleared", "Address", "Category", "Tags",
        "Class", "Parent Class", "TransType", "Reimburse", "Investment Action", "Security Name", "Price",
        "Quantity of Shares", "Commission", "Transferred", "FI_ORG", "FI_ID", "Intu_BID", "Inv.Item", "Ticker",
        "Security ID", "Split 1", "Split 2", "Split 3", "Split 4", "Split 5", "Split 6", "Split Category 1",
        "Split Category 2", "Split Category 3", "Split Category 4", "Split Category 5", "Split Category 6",
        "Split", "Split In", "Split Out", "Row", "Name", "Description", "Type", "Budget", "Tax", "Tax Schedule",
        "Row", "Date", "Settle Date", "Trade Date", "Type", "Amount", "Split", "Split In", "Split Out",
        "Cleared status", "Payee", "Memo", "Address", "Category or Transfer/Class", "Dollar amount of split",
        "Amortization: First payment date", "Amortization: Total years for loan",
        "Amortization: Number of payments already made", "Amortization: Number of periods per year",
        "Amortization: Interest rate", "Amortization: Current loan balance",
        "Amortization: Original loan amount"};
    const QStringList &captions = ParsedColumnCaptions();
    // The size check comes first so the loop below cannot read past either list.
    ASSERT_EQ(captions.size(), int(std::size(expected)));
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(captions.at(i), QString::fromUtf8(expected[i])) << "position " << i + 1;
}

TEST(ColumnIndexBytes, ExactlyTheseCaptionsOwnAByteInCaptionOrder)
{
    // The captions that have a column value, listed in column order. Captions without one, such as
    // "Sell Type", are left out.
    const char *withByte[] = {
        "Row #", "Account Type", "Account Name", "Account #", "Parent Acc. Name", "Parent Acc. #", "Date",
        "Settle Date", "Trade Date", "Initiated", "Name", "Name Type", "Memo", "Description", "Entry No.",
        "Is adjustment?", "Billable?", "Amount", "Withdrawal", "Deposit", "Notes", "Balance", "Currency", "Doc #",
        "Unique Trans. ID", "Reference", "DEBIT/CREDIT", "Bank ID", "Cleared", "Address", "Category", "Class",
        "Parent Class", "Reimburse", "Investment Action", "Security Name", "Price", "Quantity of Shares",
        "Commission", "Inv.Item", "Ticker", "Security ID", "Split 1", "Split 2", "Split 3", "Split 4", "Split 5",
        "Split 6", "Split Category 1", "Split Category 2", "Split Category 3", "Split Category 4",
        "Split Category 5", "Split Category 6"};
    // ParsedColumnCount must equal this list's length, so no column is missing from the list and
    // no column is added without it.
    ASSERT_EQ(ParsedColumnCount, int(std::size(withByte)));
    for (int i = 0; i < ParsedColumnCount; ++i) {
        SCOPED_TRACE(withByte[i]);
        // Checks both directions for each column: the column's caption is the i-th text, and
        // looking that text up returns column i.
        EXPECT_EQ(ParsedColumnCaption(TParsedColumn(i)), QString::fromUtf8(withByte[i]));
        TParsedColumn column;
        ASSERT_TRUE(FindParsedColumn(QString::fromUtf8(withByte[i]), column));
        EXPECT_EQ(int(column), i);
    }
    // Every other caption of the list has no byte.
    TParsedColumn column;
    // Captions are compared by text, so second-group repeats such as "Date" are skipped, because
    // their text owns a column value. Only captions whose text has no column value are checked
    // here.
    for (const QString &caption : ParsedColumnCaptions()) {
        if (!std::any_of(std::begin(withByte), std::end(withByte),
                         [&](const char *c) { return caption == QString::fromUtf8(c); })) {
            EXPECT_FALSE(FindParsedColumn(caption, column)) << caption.toStdString();
        }
    }
}

TEST(ColumnAttributes, EveryEntryOfTheTable)
{
    struct Entry {
        const char *caption;
        bool rightAlign;
        int width;
    };
    // The whole attribute table. Its entries are not in caption-list order, and "Credit" and
    // "Notes" have entries even though they were not among the sample lookups.
    const Entry entries[] = {
        {"Row #", true, 5},           {"Date", false, 7},
        {"Amount", true, 7},          {"Debit", true, 7},
        {"Credit", true, 7},          {"Name", false, 11},
        {"Name Type", false, 11},     {"Memo", false, 12},
        {"Notes", false, 12},         {"Description", false, 12},
        {"Doc #", false, 4},          {"Balance", true, 8},
        {"Unique Trans. ID", false, 8}, {"Address", false, 10},
        {"Category", false, 6},       {"Cleared", false, 4},
        {"Reimburse", false, 4},      {"Investment Action", false, 4},
        {"Security ID", false, 4},    {"Security Name", false, 4},
        {"Ticker", false, 4},         {"Price", true, 6},
        {"Quantity of Shares", true, 10}, {"Commission", true, 10},
        {"Initiated", false, 6},      {"Settle Date", false, 6},
        {"Trade Date", false, 6},     {"Currency", false, 7},
        {"Bank ID", false, 6},        {"DEBIT/CREDIT", false, 5},
        {"Account Name", false, 12},  {"Account Type", false, 12},
        {"Account #", false, 12},     {"Split 1", true, 10},
        {"Split 2", true, 10},        {"Split 3", true, 10},
        {"Split 4", true, 10},        {"Split 5", true, 10},
        {"Split 6", true, 10},
    };
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.caption);
        // Start from the opposite values so both fields must be written.
        TParsedColumnAttributes a = ParsedColumnAttributes(-1, !e.rightAlign);
        GetParsedColumnAttributes(QString::fromUtf8(e.caption), a);
        EXPECT_EQ(a.RightAlign, e.rightAlign);
        EXPECT_EQ(a.Width, e.width);
    }
    // Captions of the list without an entry keep the record as it was.
    int unchanged = 0;
    for (const QString &caption : ParsedColumnCaptions()) {
        if (std::any_of(std::begin(entries), std::end(entries),
                        [&](const Entry &e) { return caption == QString::fromUtf8(e.caption); }))
            continue;
        // The preset (width -7, right-aligned) must survive the lookup for every caption without
        // an entry.
        TParsedColumnAttributes a = ParsedColumnAttributes(-7, true);
        GetParsedColumnAttributes(caption, a);
        EXPECT_EQ(a.Width, -7) << caption.toStdString();
        EXPECT_TRUE(a.RightAlign) << caption.toStdString();
        ++unchanged;
    }
    // This guards the loop above: at least one caption must fall outside the table, or the
    // unchanged-record check would pass without testing anything.
    EXPECT_GT(unchanged, 0);
}
