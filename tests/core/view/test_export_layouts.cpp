/*
 * Checks the four export layouts of TParsedTransactionView: each fixed header and the cells
 * MintRow, POSHRow, QBRow and XeroRow build from one transaction. The fixture's transaction is
 * dated 5 January 2024 and gets its amount per case. Table-driven cases show how the date
 * separator, the amount's sign and empty text fields decide each cell. Output formats and the date
 * separator live in shared settings, so a change made in one case carries into the next.
 */
#include "core/model/ParsedTransaction.h"
#include "core/view/ParsedTransactionView.h"

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "tests/support/PinnedWorld.h"

#include <gtest/gtest.h>

using View = TParsedTransactionView;

namespace {

class ExportLayouts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every expected string below assumes these pinned settings, starting with the '/'
        // separator.
        pinUSFormatSettings();
        T.SetDate(rtl::EncodeDate(2024, 1, 5));
    }

    TParsedTransaction T;
};

} // namespace

TEST_F(ExportLayouts, Headers)
{
    EXPECT_EQ(View::MintHeader(), QStringList({"Date", "Description", "Original Description", "Amount",
                                               "Transaction Type", "Category", "Account Name", "Labels", "Notes"}));
    EXPECT_EQ(View::POSHHeader(), QStringList({"tran_date", "tran_amount", "description"}));
    EXPECT_EQ(View::QBHeader(), QStringList({"Date", "Description", "Amount"}));
    EXPECT_EQ(View::XeroHeader(),
              QStringList({"Date", "Amount", "Payee", "Description", "Reference", "Check Number"}));
}

TEST_F(ExportLayouts, RowsUnderBothDateSeparators)
{
    struct Case {
        char16_t separator;
        double amount;
        const char *mintDate, *mintAmount, *mintType, *poshDate, *poshAmount, *qbDate, *qbAmount;
    };
    // Mint shows the month unpadded and the amount unsigned, moving the sign into Transaction
    // Type, where zero counts as debit; POSH puts the day first, while QB and Xero keep the sign.
    const Case cases[] = {
        {u'/', -12.5, "1/05/2024", "12.50", "debit", "05/01/2024", "-12.50", "01/05/2024", "-12.50"},
        {u'/', 12.5, "1/05/2024", "12.50", "credit", "05/01/2024", "12.50", "01/05/2024", "12.50"},
        {u'/', 0, "1/05/2024", "0.00", "debit", "05/01/2024", "0.00", "01/05/2024", "0.00"},
        // The output date format quotes its slashes; the fixed patterns follow the locale.
        {u'.', -12.5, "1.05.2024", "12.50", "debit", "05.01.2024", "-12.50", "01/05/2024", "-12.50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " " + char(c.separator));
        // The change stays for the cases after it, so the '.' case comes last.
        rtl::FormatSettings().DateSeparator = c.separator;
        T.SetAmount(c.amount);
        const QStringList mint = View::MintRow(&T);
        ASSERT_EQ(mint.size(), 9);
        EXPECT_EQ(mint.at(0), c.mintDate);
        EXPECT_EQ(mint.at(3), c.mintAmount);
        EXPECT_EQ(mint.at(4), c.mintType);
        const QStringList posh = View::POSHRow(&T);
        EXPECT_EQ(posh.at(0), c.poshDate);
        EXPECT_EQ(posh.at(1), c.poshAmount);
        const QStringList qb = View::QBRow(&T);
        EXPECT_EQ(qb.at(0), c.qbDate);
        EXPECT_EQ(qb.at(2), c.qbAmount);
        const QStringList xero = View::XeroRow(&T);
        // Xero's date and amount match QB's, as both use the output formats.
        EXPECT_EQ(xero.at(0), c.qbDate);
        EXPECT_EQ(xero.at(1), c.qbAmount);
    }
}

TEST_F(ExportLayouts, MintPayeeFallsBackToMemoThenRawCategory)
{
    struct Case {
        const char *payee, *memo, *category, *description;
    };
    // The trimmed payee comes first; a payee of only spaces passes to the memo, a whitespace memo
    // passes to the raw category, and all three empty give an empty cell.
    const Case cases[] = {
        {"  Cafe Rex ", "Coffee", "Food", "Cafe Rex"},
        {"   ", "Coffee", "Food", "Coffee"},
        {"", " \t", "Food", "Food"},
        {"", "", " Food ", " Food "}, // the category is taken as stored
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payee + std::string("|") + c.memo);
        // A fresh transaction per case, so no field from an earlier case leaks in.
        TParsedTransaction t;
        t.SetPayee(c.payee);
        t.SetMemo(c.memo);
        t.SetRawCategory(c.category);
        const QStringList mint = View::MintRow(&t);
        EXPECT_EQ(mint.at(1), c.description);
        EXPECT_EQ(mint.at(2), c.description);
    }
}

TEST_F(ExportLayouts, TextCells)
{
    auto account = new TParsedAccount("card.qfx"); // destroyed by the unit's end
    account->SetAccountName("Visa");
    TParsedTransaction t(account);
    t.SetDate(rtl::EncodeDate(2024, 1, 5));
    t.SetPayee("Shop");
    t.SetMemo("Gift");
    t.SetRawCategory("Presents");
    t.SetRawClass("Family");
    t.SetReference2("R2");
    t.SetCheckNum("101");
    t.SetAmount(-3);
    const QStringList mint = View::MintRow(&t);
    // From Category on: raw category, account name, raw class as the label, and memo joined to the
    // second reference by a space as the note.
    EXPECT_EQ(mint.mid(5), QStringList({"Presents", "Visa", "Family", "Gift R2"}));
    EXPECT_EQ(View::POSHRow(&t).at(2), "Gift R2");
    EXPECT_EQ(View::QBRow(&t).at(1), "Gift R2");
    EXPECT_EQ(View::XeroRow(&t).mid(2), QStringList({"Shop", "Gift", "R2", "101"}));
}

// Unlike ColumnValue, which waits for SetFormats, these rows use the new output formats at once;
// POSH keeps two decimals and Mint drops the sign.
TEST_F(ExportLayouts, OutputFormatsApplyAtOnceExceptToPOSH)
{
    T.SetAmount(-12.5);
    View::SetOutputAmountFormat("0.0;-0.0");
    // The quoted dashes stay literal, giving 2024-01-05 whatever the locale separator.
    View::SetOutputDateFormat("YYYY\"-\"MM\"-\"DD");
    EXPECT_EQ(View::POSHRow(&T).at(1), "-12.50");
    EXPECT_EQ(View::QBRow(&T), QStringList({"2024-01-05", "", "-12.5"}));
    EXPECT_EQ(View::XeroRow(&T).mid(0, 2), QStringList({"2024-01-05", "-12.5"}));
    EXPECT_EQ(View::MintRow(&T).at(3), "12.5");
}
