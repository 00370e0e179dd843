/*
 * Checks the grid side of TParsedTransactionView: the 34-caption header, the shared
 * caption-to-position table that Header and RegisterParsedColumn fill, and the cells Row and
 * ColumnValue build from a transaction. Positions are global: registering a caption in any table
 * moves it, and when two captions share a position, ColumnValue answers for the one earlier in
 * caption order. Row and SetFormats switch the current formats between output and view patterns,
 * and the output format setters wait for the next SetFormats. Each test starts with no captions
 * registered and with the view's start formats, as two of the tests check.
 */
#include "core/model/ParsedTransaction.h"
#include "core/view/ParsedTransactionColumnNames.h"
#include "core/view/ParsedTransactionView.h"

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "tests/support/PinnedWorld.h"

#include <gtest/gtest.h>

#include <memory>

using View = TParsedTransactionView;

namespace {

class TransactionView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pinUSFormatSettings();
    }

    // Row 1, 5 January 2024, a withdrawal of 1234.5.
    static std::unique_ptr<TParsedTransaction> withdrawal()
    {
        auto T = std::make_unique<TParsedTransaction>();
        T->SetRow(1);
        T->SetDate(rtl::EncodeDate(2024, 1, 5));
        // With nothing in and 1234.5 out, Amount is -1234.5, Deposit stays empty and Withdrawal
        // shows 1234.50.
        T->SetAmountIn(0);
        T->SetAmountOut(1234.5);
        return T;
    }
};

} // namespace

TEST_F(TransactionView, HeaderRegistersItsCaptionsOnce)
{
    const QStringList &header = View::Header();
    ASSERT_EQ(header.size(), 34);
    EXPECT_EQ(header.at(0), "Row #");
    EXPECT_EQ(header.at(3), "Deposit");
    EXPECT_EQ(header.at(19), "DEBIT/CREDIT");
    EXPECT_EQ(header.at(33), "Split Category 6");
    EXPECT_EQ(View::ColumnCount(), 34);
    // Header registers each caption at its place in the list.
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::RowNo), 0);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Memo), 7);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::SplitCategory6), 33);
    // Captions outside the header stay unregistered.
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Notes), NoParsedColumn);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Billable), NoParsedColumn);

    // Another table takes "Memo" to position 2; a second Header call does not take it back.
    QStringList grid{"Debit", "Credit"};
    // RegisterParsedColumn appends the caption, so Memo takes index 2 after Debit and Credit.
    RegisterParsedColumn(grid, ColMemo);
    // Header returns the same list without registering again, so Memo stays at 2.
    EXPECT_EQ(&View::Header(), &header);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Memo), 2);
    auto T = withdrawal();
    T->SetMemo("lunch");
    // No caption maps to 7 any longer, so the cell is empty; at 2, Amount and Memo now share the
    // position.
    EXPECT_EQ(View::ColumnValue(T.get(), 7), "");
    EXPECT_EQ(View::ColumnValue(T.get(), 2), "-1,234.50"); // "Amount" comes first
}

TEST_F(TransactionView, RowInOutputFormats)
{
    auto T = withdrawal();
    View::Header();
    // True selects the output formats: no grouping and month/day/year dates.
    const QStringList row = View::Row(T.get(), true);
    ASSERT_EQ(row.size(), 34);
    EXPECT_EQ(row.at(0), "1");
    EXPECT_EQ(row.at(1), "01/05/2024");
    EXPECT_EQ(row.at(2), "-1234.50");
    EXPECT_EQ(row.at(3), "");
    EXPECT_EQ(row.at(4), "1234.50");
    // Columns 22 to 33 hold six amount and category pairs; with no splits, each amount is 0.00 and
    // each category empty.
    for (int part = 0; part < 6; ++part) {
        EXPECT_EQ(row.at(22 + 2 * part), "0.00") << part;
        EXPECT_EQ(row.at(23 + 2 * part), "") << part;
    }
    EXPECT_EQ(row.at(16), "0.000000"); // price
}

TEST_F(TransactionView, RowInViewFormatsKeepsThemCurrent)
{
    auto T = withdrawal();
    View::Header();
    // False selects the view formats, and Row leaves them current, so a later ColumnValue uses
    // them too.
    const QStringList row = View::Row(T.get(), false);
    EXPECT_EQ(row.at(1), "2024-Jan-05");
    EXPECT_EQ(row.at(2), "-1,234.50");
    EXPECT_EQ(row.at(4), "1,234.50");
    EXPECT_EQ(View::ColumnValue(T.get(), 1), "2024-Jan-05");

    // An output Row switches the current formats back.
    View::Row(T.get(), true);
    EXPECT_EQ(View::ColumnValue(T.get(), 1), "01/05/2024");
}

TEST_F(TransactionView, SettersWaitForSetFormats)
{
    auto T = withdrawal();
    View::Header();
    // The setters below change only the stored output patterns; cells keep the old ones until
    // SetFormats(true) runs again.
    View::SetFormats(true);
    View::SetOutputDateFormat("YYYY\"-\"MM\"-\"DD");
    View::SetOutputAmountFormat("0.0;-0.0");
    EXPECT_EQ(View::ColumnValue(T.get(), 1), "01/05/2024");
    EXPECT_EQ(View::ColumnValue(T.get(), 2), "-1234.50");
    View::SetFormats(true);
    EXPECT_EQ(View::ColumnValue(T.get(), 1), "2024-01-05");
    EXPECT_EQ(View::ColumnValue(T.get(), 2), "-1234.5");
    // False returns to the view patterns.
    View::SetFormats(false);
    EXPECT_EQ(View::ColumnValue(T.get(), 1), "2024-Jan-05");
}

TEST_F(TransactionView, ZeroAmountsLeaveDepositAndWithdrawalEmpty)
{
    TParsedTransaction T;
    // Zero is neither a deposit nor a withdrawal, so both of those cells stay empty.
    T.SetAmount(0);
    View::Header();
    const QStringList row = View::Row(&T, true);
    EXPECT_EQ(row.at(2), "0.00");
    EXPECT_EQ(row.at(3), "");
    EXPECT_EQ(row.at(4), "");
    EXPECT_EQ(row.at(1), "12/30/1899"); // a date never set
}

TEST_F(TransactionView, CellsOfColumnsOutsideTheHeader)
{
    // Columns a caller registers in a table of its own.
    auto account = new TParsedAccount("statement.ofx"); // destroyed by the unit's end
    account->SetAccountName("Checking");
    account->SetAccountRawType("CHECKING");
    TParsedTransaction T(account);
    T.SetRow(-3);
    T.SetEntry("E-7");
    T.SetIsAdjustment(false);
    T.SetBillable(true);
    T.SetReference("FIT-1");
    T.SetReference2("REF-2");
    T.SetRawClass("Home");
    T.SetParentClass("House");
    T.SetInvItem("Item 1");
    T.SetBalance(-9876.543);
    T.SetInitiatedDate(rtl::EncodeDate(2023, 12, 31));
    T.SetCommission(1.2);
    T.SetQuantity(12.3456789);
    T.SetMemo("m");
    T.SetPayee("p");
    T.SetCheckNum("101");
    T.SetTransType("DEBIT");

    struct Case {
        const QString *caption;
        const char *cell;
    };
    // UniqueTransID shows the value given to SetReference, Reference shows SetReference2's, and
    // Notes joins the memo to that second reference by a space; Description and Name both show the
    // payee.
    const Case cases[] = {
        {&ColRowNo, "-3"},
        {&ColEntryNo, "E-7"},
        {&ColIsAdjustment, ""},
        {&ColBillable, "yes"},
        {&ColAccountName, "Checking"},
        {&ColAccountType, "CHECKING"},
        {&ColUniqueTransID, "FIT-1"},
        {&ColReference, "REF-2"},
        {&ColNotes, "m REF-2"},
        {&ColDescription, "p"},
        {&ColName, "p"},
        {&ColDocNo, "101"},
        {&ColDebitCredit, "DEBIT"},
        {&ColClass, "Home"},
        {&ColParentClass, "House"},
        {&ColInvItem, "Item 1"},
        {&ColBalance, "-9876.54"},
        {&ColInitiated, "12/31/2023"},
        {&ColSettleDate, "12/30/1899"},
        {&ColCommission, "1.20"},
        {&ColQuantityOfShares, "12.345679"},
    };
    // Registered in case order, so column i holds the caption of cases[i].
    QStringList table;
    for (const Case &c : cases)
        RegisterParsedColumn(table, *c.caption);
    // Output formats: the balance -9876.543 rounds to -9876.54 without grouping, and the quantity
    // to six decimals.
    View::SetFormats(true);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(View::ColumnValue(&T, i), QString::fromUtf8(cases[i].cell)) << cases[i].caption->toStdString();

    // The billable cell reads the billable flag, not the adjustment flag.
    T.SetBillable(false);
    T.SetIsAdjustment(true);
    // Column 2 is the adjustment cell and column 3 the billable one, so swapping the two flags
    // swaps where yes appears.
    EXPECT_EQ(View::ColumnValue(&T, 2), "yes");
    EXPECT_EQ(View::ColumnValue(&T, 3), "");
}

TEST_F(TransactionView, SplitCells)
{
    TParsedTransaction parent;
    auto food = std::make_unique<TParsedTransaction>();
    food->SetRawCategory("Food");
    food->SetSplitAmount(-30);
    auto fuel = std::make_unique<TParsedTransaction>();
    fuel->SetRawCategory("Fuel");
    fuel->SetSplitAmount(-12.5);
    // Splits fill the pairs from column 22 in the order added; the third pair, with no split,
    // shows 0.00 and an empty category.
    parent.AddSplitTransaction(food.get());
    parent.AddSplitTransaction(fuel.get());
    View::Header();
    const QStringList row = View::Row(&parent, true);
    EXPECT_EQ(row.mid(22, 6), QStringList({"-30.00", "Food", "-12.50", "Fuel", "0.00", ""}));
}

TEST_F(TransactionView, FirstCaptionInTableOrderWinsASharedPosition)
{
    auto T = withdrawal();
    QStringList a{}, b{};
    RegisterParsedColumn(a, ColMemo);
    // Both tables put their one caption at 0; Date comes before Memo in caption order, so column 0
    // shows the date.
    RegisterParsedColumn(b, ColDate);
    View::SetFormats(true);
    EXPECT_EQ(View::ColumnValue(T.get(), 0), "01/05/2024");
}

TEST_F(TransactionView, ColumnNumbersThatCannotBeColumnsGiveEmptyText)
{
    auto T = withdrawal();
    // No caption is registered: every byte holds 255.
    for (int n : {255, -1, 256, 1000, 0})
        EXPECT_EQ(View::ColumnValue(T.get(), n), "") << n;
    View::Header();
    // Positions run from 0 to 33, so 34 is past the header.
    EXPECT_EQ(View::ColumnValue(T.get(), 34), "");
    // 255 must still give nothing, even though every caption left outside the header holds that
    // value.
    EXPECT_EQ(View::ColumnValue(T.get(), 255), "");
}

TEST_F(TransactionView, RowAndColumnCountBuildTheHeaderWhenNeeded)
{
    auto T = withdrawal();
    // Row builds and registers the header itself when Header has not been called.
    const QStringList row = View::Row(T.get(), true);
    ASSERT_EQ(row.size(), 34);
    EXPECT_EQ(row.at(0), "1");
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::RowNo), 0);
}

TEST_F(TransactionView, ColumnCountBuildsTheHeaderWhenNeeded)
{
    EXPECT_EQ(View::ColumnCount(), 34);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::SplitCategory6), 33);
}

TEST_F(TransactionView, ExistingRowIsEmptiedAndRefilled)
{
    auto T = withdrawal();
    QStringList existing{"old", "cells", "here"};
    // Row clears the given list, fills it and returns it, so the three old cells are gone.
    QStringList &row = View::Row(T.get(), true, existing);
    EXPECT_EQ(&row, &existing);
    ASSERT_EQ(existing.size(), 34);
    EXPECT_EQ(existing.at(0), "1");
}

TEST_F(TransactionView, RightColumns)
{
    const QStringList &right = View::RightColumns();
    ASSERT_EQ(right.size(), 16);
    EXPECT_EQ(right.first(), "Row #");
    EXPECT_EQ(right.at(7), "Withdrawal");
    EXPECT_EQ(right.last(), "Split 6");
    // The same list object comes back on each call, and building it registers nothing, so RowNo
    // stays unplaced.
    EXPECT_EQ(&View::RightColumns(), &right);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::RowNo), NoParsedColumn);
}

TEST_F(TransactionView, StartFormats)
{
    auto T = withdrawal();
    View::Header();
    // Current formats start as the view set.
    EXPECT_EQ(View::ColumnValue(T.get(), 1), "2024-Jan-05");
    T->SetPrice(1234.5);
    // The start formats are the view ones, so the price is grouped and has six decimals.
    EXPECT_EQ(View::ColumnValue(T.get(), 16), "1,234.500000");
    View::SetFormats(true);
    EXPECT_EQ(View::ColumnValue(T.get(), 16), "1234.500000");
}

TEST_F(TransactionView, EveryHeaderCaptionAndItsCell)
{
    auto account = new TParsedAccount("statement.ofx"); // destroyed by the unit's end
    account->SetAccountName("Checking");
    account->SetAccountRawType("CHECKING");
    TParsedTransaction T(account);
    T.SetRow(7);
    T.SetDate(rtl::EncodeDate(2024, 3, 15));
    // Money in alone makes Amount and Deposit equal and leaves Withdrawal empty.
    T.SetAmountIn(1234.5);
    T.SetAmountOut(0);
    // The Name cell shows the mapped payee.
    T.SetMappedPayee("Shop");
    T.SetRawCategory("Food");
    T.SetMemo("lunch");
    T.SetCheckNum("101");
    T.SetAddress("1 Main St");
    T.SetCleared("X");
    T.SetReimbursed("R");
    T.SetInvestmentAction("Buy");
    T.SetSecurityID("US0001");
    T.SetSecurityName("Fund A");
    T.SetTicker("FNDA");
    T.SetPrice(1234.5);
    T.SetQuantity(2);
    T.SetCommission(1.5);
    T.SetTransType("CREDIT");

    struct Cell {
        const char *caption;
        const char *text;
    };
    const Cell cells[] = {
        {"Row #", "7"},
        {"Date", "2024-Mar-15"},
        {"Amount", "1,234.50"},
        {"Deposit", "1,234.50"},
        {"Withdrawal", ""},
        {"Name", "Shop"},
        {"Category", "Food"},
        {"Memo", "lunch"},
        {"Doc #", "101"},
        {"Address", "1 Main St"},
        {"Cleared", "X"},
        {"Reimburse", "R"},
        {"Investment Action", "Buy"},
        {"Security ID", "US0001"},
        {"Security Name", "Fund A"},
        {"Ticker", "FNDA"},
        {"Price", "1,234.500000"},
        {"Quantity of Shares", "2.000000"},
        {"Commission", "1.50"},
        {"DEBIT/CREDIT", "CREDIT"},
        {"Account Name", "Checking"},
        {"Account Type", "CHECKING"},
        {"Split 1", "0.00"},
        {"Split Category 1", ""},
        {"Split 2", "0.00"},
        {"Split Category 2", ""},
        {"Split 3", "0.00"},
        {"Split Category 3", ""},
        {"Split 4", "0.00"},
        {"Split Category 4", ""},
        {"Split 5", "0.00"},
        {"Split Category 5", ""},
        {"Split 6", "0.00"},
        {"Split Category 6", ""},
    };
    const QStringList &header = View::Header();
    ASSERT_EQ(header.size(), int(std::size(cells)));
    const QStringList row = View::Row(&T, false);
    ASSERT_EQ(row.size(), int(std::size(cells)));
    for (int i = 0; i < header.size(); ++i) {
        SCOPED_TRACE(cells[i].caption);
        EXPECT_EQ(header.at(i), QString::fromUtf8(cells[i].caption));
        TParsedColumn column;
        // FindParsedColumn maps caption text back to its column, whose index must equal the
        // caption's place in the header.
        ASSERT_TRUE(FindParsedColumn(header.at(i), column));
        EXPECT_EQ(ParsedColumnIndex(column), i);
        EXPECT_EQ(row.at(i), QString::fromUtf8(cells[i].text));
    }
}

TEST_F(TransactionView, RightColumnsInOrder)
{
    EXPECT_EQ(View::RightColumns(),
              QStringList({"Row #", "Debit", "Credit", "Amount", "Price", "Quantity of Shares", "Commission",
                           "Withdrawal", "Deposit", "Balance", "Split 1", "Split 2", "Split 3", "Split 4",
                           "Split 5", "Split 6"}));
}
