/*
 * Checks how parsed transactions become grid text: the column layout built from the column names,
 * the cell strings GetTransactionValue derives from a transaction and the current format settings,
 * the sign flip TMainWindowModel applies to amounts and split parts, and TTransactionTableModel,
 * which asks for each cell on request and passes its text through BoundedDisplayText. The fixture
 * sets an English locale with '.' and ',' separators and creates one account that every
 * transaction and split part refers to. The table-model tests depend on the window announcing its
 * row count through rowCountChanged, because adding transactions alone leaves the grid's row count
 * unchanged.
 */
#include "app/shell/DisplayText.h"
#include "app/shell/MainWindowModel.h"
#include "app/shell/TransactionGrid.h"
#include "app/shell/TransactionTableModel.h"
#include "core/model/ParsedTransaction.h"
#include "core/view/ParsedTransactionColumnNames.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "tests/support/Printers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The grid's columns by position, as the window lays them out.
enum GridColumn {
    // The values run from 0 to 25 and must follow the order of ColumnNames. The tests use them to
    // index both GetTransactionValue and the table model.
    RowNo, Date, Amount, Deposit, Withdrawal, Name, Category, Memo, DocNo, Address, Cleared, Reimburse,
    InvestmentAction, SecurityID, SecurityName, Ticker, Price, Quantity, Commission, DebitCredit, AccountName,
    AccountType, Split1, Split2, Split3, Split4
};

class TransactionGrid : public ::testing::Test
{
protected:
    // The settings are shared through rtl::FormatSettings(), so they are reloaded before each test
    // and the German test's changes do not carry into the next one. The separators are then set
    // explicitly, so the expected strings do not depend on the host's locale data.
    void SetUp() override
    {
        rtl::LoadFormatSettings(QLocale(QLocale::English, QLocale::UnitedStates));
        rtl::FormatSettings().DecimalSeparator = u'.';
        rtl::FormatSettings().ThousandSeparator = u',';
        // Fills ColumnNames, which the grid tests then pass to PopulateGridColumns.
        PopulateColumnsAndMappings(ColumnNames);
        FAccount = new TParsedAccount(QStringLiteral("grid.qfx")); // ends with the unit
        FAccount->SetAccountName(QStringLiteral("Everyday"));
        FAccount->SetAccountRawType(QStringLiteral("CHECKING"));
    }

    // A transaction of the test account, owned by `window`.
    TParsedTransaction *Add(TMainWindowModel &window, double amountIn, double amountOut)
    {
        auto *T = new TParsedTransaction(FAccount);
        // Amount shows amountIn minus amountOut: Add(window, 0, 12.5) shows -12.50.
        T->SetAmountIn(amountIn);
        T->SetAmountOut(amountOut);
        // Only the window's list grows here. A table model sees the new row only after
        // rowCountChanged.
        window.AddTransactionCallback(T);
        return T;
    }

    // A split part of `T` with that amount; parts live in their account.
    TParsedTransaction *AddPart(TParsedTransaction *T, double amount)
    {
        auto *part = new TParsedTransaction(FAccount);
        part->SetSplitAmount(amount);
        // Split columns show parts in the order they were added, so the first part added appears
        // as Split 1.
        T->AddSplitTransaction(part);
        return part;
    }

    QStringList ColumnNames;
    // Renaming this account after transactions were added changes their AccountName text, because
    // cells are read on each request.
    TParsedAccount *FAccount = nullptr;
};

// Pins each column's caption, right alignment and pixel width, and checks which TParsedColumn
// values have a grid position.
TEST_F(TransactionGrid, ColumnsCarryCaptionsAlignmentAndWidth)
{
    struct Expected {
        const char *caption;
        bool right;
        int pixels;
    };
    const Expected expected[] = {
        {"Row #", true, 65},        {"Date", false, 91},          {"Amount", true, 91},
        {"Deposit", true, 91},      {"Withdrawal", true, 91},     {"Name", false, 143},
        {"Category", false, 78},    {"Memo", false, 156},         {"Doc #", false, 52},
        {"Address", false, 130},    {"Cleared", false, 52},       {"Reimburse", false, 52},
        {"Investment Action", false, 52}, {"Security ID", false, 52}, {"Security Name", false, 52},
        {"Ticker", false, 52},      {"Price", true, 78},          {"Quantity of Shares", true, 130},
        {"Commission", true, 130},  {"DEBIT/CREDIT", false, 65},  {"Account Name", false, 156},
        {"Account Type", false, 156}, {"Split 1", true, 130},     {"Split 2", true, 130},
        {"Split 3", true, 130},     {"Split 4", true, 130},
    };
    const std::vector<TGridColumnSpec> specs = PopulateGridColumns(ColumnNames);
    ASSERT_EQ(ColumnNames.size(), 26);
    ASSERT_EQ(specs.size(), 26u);
    // Each spec's Caption must equal the matching entry of ColumnNames, so the header text and the
    // spec cannot drift apart.
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE(expected[i].caption);
        EXPECT_EQ(ColumnNames.at(i), QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(specs[size_t(i)].Caption, ColumnNames.at(i));
        EXPECT_EQ(specs[size_t(i)].RightAlign, expected[i].right);
        EXPECT_EQ(specs[size_t(i)].Width, expected[i].pixels);
    }
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::RowNo), 0);
    EXPECT_EQ(ParsedColumnIndex(TParsedColumn::Split4), 25);
    // Columns past Split 4, and Balance, have no grid position and map to NoParsedColumn rather
    // than to an index.
    for (TParsedColumn unregistered : {TParsedColumn::Split5, TParsedColumn::Split6, TParsedColumn::SplitCategory1,
                                       TParsedColumn::Balance})
        EXPECT_EQ(ParsedColumnIndex(unregistered), NoParsedColumn);
}

TEST_F(TransactionGrid, CellTextsInAnEnglishLocale)
{
    TMainWindowModel window;
    TParsedTransaction *withdrawal = Add(window, 0, 12.5);
    withdrawal->SetRow(7);
    // The 13/24 fraction adds 13:00, but the date column shows only the day.
    withdrawal->SetDate(rtl::EncodeDate(2018, 12, 31) + 13.0 / 24);
    // Leading and trailing blanks are kept, because GetTransactionValue does not trim.
    withdrawal->SetPayee(QStringLiteral("  Corner Shop "));
    withdrawal->SetRawCategory(QStringLiteral("Food"));
    withdrawal->SetMemo(QStringLiteral("memo"));
    withdrawal->SetCheckNum(QStringLiteral("101"));
    withdrawal->SetTransType(QStringLiteral("DEBIT"));
    TParsedTransaction *zero = Add(window, 0, 0);
    zero->SetDate(rtl::EncodeDate(2019, 3, 5));
    TParsedTransaction *trade = Add(window, 1234.5, 0);
    trade->SetQuantity(1234.5);
    trade->SetPrice(12.5);
    // At two decimals, -7.125 is a tie, and the expected -7.13 rounds it away from zero.
    trade->SetCommission(-7.125);
    trade->SetSecurityName(QStringLiteral("ACME"));
    trade->SetTicker(QStringLiteral("ACM"));

    struct Case {
        TParsedTransaction *T;
        int column;
        const char *text;
    };
    // Money columns use two decimals with grouping, while Price and Quantity use six. Deposit and
    // Withdrawal stay empty when their side is zero, so a zero transaction shows 0.00 under Amount
    // and nothing in either side. Split columns without a part show 0.00.
    const Case cases[] = {
        {withdrawal, RowNo, "7"},
        {withdrawal, Date, "2018-Dec-31"},
        {withdrawal, Amount, "-12.50"},
        {withdrawal, Deposit, ""},
        {withdrawal, Withdrawal, "12.50"},
        {withdrawal, Name, "  Corner Shop "},
        {withdrawal, Category, "Food"},
        {withdrawal, Memo, "memo"},
        {withdrawal, DocNo, "101"},
        {withdrawal, DebitCredit, "DEBIT"},
        {withdrawal, AccountName, "Everyday"},
        {withdrawal, AccountType, "CHECKING"},
        {withdrawal, Price, "0.000000"},
        {withdrawal, Split1, "0.00"},
        {withdrawal, Split4, "0.00"},
        {zero, Date, "2019-Mar-05"},
        {zero, Amount, "0.00"},
        {zero, Deposit, ""},
        {zero, Withdrawal, ""},
        {zero, Commission, "0.00"},
        {trade, Amount, "1,234.50"},
        {trade, Deposit, "1,234.50"},
        {trade, Quantity, "1,234.500000"},
        {trade, Price, "12.500000"},
        {trade, Commission, "-7.13"},
        {trade, SecurityName, "ACME"},
        {trade, Ticker, "ACM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "column " << c.column << " expects " << c.text);
        EXPECT_EQ(GetTransactionValue(c.column, c.T), QString::fromUtf8(c.text));
    }
    // Any index outside 0 to 25 gives empty text instead of a cell.
    for (int outside : {-1, 26, 254, 255, 1000})
        EXPECT_EQ(GetTransactionValue(outside, withdrawal), QString());
}

TEST_F(TransactionGrid, DateZeroAndATransactionWithoutAccount)
{
    TParsedTransaction loose; // no account
    // A default transaction has date zero, which shows as 1899-Dec-30, the day the date serial
    // counts from.
    EXPECT_EQ(GetTransactionValue(Date, &loose), "1899-Dec-30");
    // Without an account, both account columns give empty text.
    EXPECT_EQ(GetTransactionValue(AccountName, &loose), QString());
    EXPECT_EQ(GetTransactionValue(AccountType, &loose), QString());
    EXPECT_EQ(GetTransactionValue(Split2, &loose), "0.00");
}

TEST_F(TransactionGrid, GermanLocaleGroupsAndNamesMonthsItsWay)
{
    rtl::LoadFormatSettings(QLocale(QLocale::German, QLocale::Germany));
    // These guards confirm that the German data really differs, so the checks below would catch
    // English formats fixed in the code.
    ASSERT_EQ(rtl::FormatSettings().DecimalSeparator, u',');
    ASSERT_EQ(rtl::FormatSettings().ThousandSeparator, u'.');
    // Index 2 is March in this zero-based table.
    const QString march = rtl::FormatSettings().ShortMonthNames[2];
    ASSERT_NE(march, "Mar");
    rtl::FormatSettings().DateSeparator = u'.'; // plays no part in the date column

    TMainWindowModel window;
    TParsedTransaction *T = Add(window, 1234.5, 0);
    T->SetDate(rtl::EncodeDate(2019, 3, 5));
    T->SetQuantity(12.5);
    // 1234.5 is grouped with '.' and uses ',' before the decimals.
    EXPECT_EQ(GetTransactionValue(Amount, T), "1.234,50");
    EXPECT_EQ(GetTransactionValue(Deposit, T), "1.234,50");
    EXPECT_EQ(GetTransactionValue(Quantity, T), "12,500000");
    // The date column keeps '-' and the year-month-day order, taking only the month name from the
    // locale.
    EXPECT_EQ(GetTransactionValue(Date, T), "2019-" + march + "-05");
}

TEST_F(TransactionGrid, ChangeAmountSignFlipsAndTwoFlipsRestore)
{
    TMainWindowModel window;
    TParsedTransaction *T = Add(window, 100, 0);
    AddPart(T, 40);
    AddPart(T, -15.5);
    QSignalSpy repaints(&window, &TMainWindowModel::valuesChanged);

    // One call flips the transaction's amount and each of its parts, and emits valuesChanged once.
    window.ChangeAmountSign();
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(GetTransactionValue(Amount, T), "-100.00");
    EXPECT_EQ(GetTransactionValue(Deposit, T), QString());
    // The flipped -100 moves to the withdrawal side, where it shows as 100.00, and Deposit
    // empties.
    EXPECT_EQ(GetTransactionValue(Withdrawal, T), "100.00");
    EXPECT_EQ(GetTransactionValue(Split1, T), "-40.00");
    EXPECT_EQ(GetTransactionValue(Split2, T), "15.50");
    // Only two parts exist, so Split 3 still shows 0.00 after the flip.
    EXPECT_EQ(GetTransactionValue(Split3, T), "0.00");

    // A second flip brings back every original text.
    window.ChangeAmountSign();
    EXPECT_EQ(repaints.count(), 2);
    EXPECT_EQ(GetTransactionValue(Amount, T), "100.00");
    EXPECT_EQ(GetTransactionValue(Deposit, T), "100.00");
    EXPECT_EQ(GetTransactionValue(Withdrawal, T), QString());
    EXPECT_EQ(GetTransactionValue(Split1, T), "40.00");
    EXPECT_EQ(GetTransactionValue(Split2, T), "-15.50");
}

TEST_F(TransactionGrid, ChangeAmountSignOnAnEmptyListOnlyRepaints)
{
    TMainWindowModel window;
    TTransactionTableModel grid(&window, PopulateGridColumns(ColumnNames));
    QSignalSpy repaints(&window, &TMainWindowModel::valuesChanged);
    QSignalSpy cellsChanged(&grid, &QAbstractItemModel::dataChanged);
    // valuesChanged is emitted even when there are no transactions.
    window.ChangeAmountSign();
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(cellsChanged.count(), 0); // nothing to ask again
    EXPECT_EQ(grid.rowCount(), 0);
}

TEST_F(TransactionGrid, TableModelAsksEveryCellOnDemand)
{
    TMainWindowModel window;
    TTransactionTableModel grid(&window, PopulateGridColumns(ColumnNames));
    // Fatal mode stops the test at the first breach of the item-model contract, which the tester
    // checks on every signal the grid emits.
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(grid.columnCount(), 26);
    EXPECT_EQ(grid.headerData(4, Qt::Horizontal).toString(), "Withdrawal");
    EXPECT_EQ(grid.rowCount(), 0);

    TParsedTransaction *first = Add(window, 0, 12.5);
    Add(window, 3, 0);
    EXPECT_EQ(grid.rowCount(), 0) << "the row count follows the window, not the list";
    // Once rowCountChanged carries the window's count of 2, the grid reports two rows.
    emit window.rowCountChanged(window.TransactionCount());
    ASSERT_EQ(grid.rowCount(), 2);

    EXPECT_EQ(grid.data(grid.index(0, Amount)).toString(), "-12.50");
    EXPECT_EQ(grid.data(grid.index(1, Deposit)).toString(), "3.00");
    // Masking to the horizontal bits ignores any vertical alignment. Right-aligned columns give
    // AlignTrailing and the others give AlignLeading.
    EXPECT_EQ(grid.data(grid.index(0, Amount), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignTrailing);
    EXPECT_EQ(grid.data(grid.index(0, Name), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeading);
    // Grid cells are read-only.
    EXPECT_FALSE(grid.flags(grid.index(0, Name)) & Qt::ItemIsEditable);

    // Nothing is cached: a changed transaction shows at the next request.
    first->SetPayee(QStringLiteral("Later"));
    EXPECT_EQ(grid.data(grid.index(0, Name)).toString(), "Later");

    QSignalSpy cellsChanged(&grid, &QAbstractItemModel::dataChanged);
    window.ChangeAmountSign();
    // The flip is reported as one dataChanged over the whole grid, from (0, 0) to (1, 25) for two
    // rows of 26 columns.
    ASSERT_EQ(cellsChanged.count(), 1);
    EXPECT_EQ(cellsChanged.at(0).at(0).toModelIndex(), grid.index(0, 0));
    EXPECT_EQ(cellsChanged.at(0).at(1).toModelIndex(), grid.index(1, 25));
    EXPECT_EQ(grid.data(grid.index(0, Amount)).toString(), "12.50");

    // Clearing the list drops the grid to zero rows.
    window.ClearListView();
    EXPECT_EQ(grid.rowCount(), 0);
}

TEST(DisplayText, ALongTextIsCutToItsHeadWithAnEllipsis)
{
    const QString emoji = QString::fromUtf8("\U0001F600"); // one surrogate pair
    const QString x255(255, u'x');
    struct Case {
        const char *what;
        QString text;
        QString shown;
    };
    // BoundedDisplayText keeps at most 256 UTF-16 units and appends an ellipsis after a cut. With
    // 255 x's, the two-unit emoji would span units 256 and 257, so the whole pair is dropped. With
    // 254 x's, the pair ends on unit 256 and is kept.
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"short", QStringLiteral("Corner Shop"), QStringLiteral("Corner Shop")},
        {"at the limit", QString(256, u'x'), QString(256, u'x')},
        {"one over", QString(257, u'x'), QString(256, u'x') + u'\u2026'},
        {"a pair across the cut", x255 + emoji + u'y', x255 + u'\u2026'},
        {"a pair ending at the cut", QString(254, u'x') + emoji + u'y', QString(254, u'x') + emoji + u'\u2026'},
        {"accents on one letter", u'a' + QString(1000000, QChar(0x301)), u'a' + QString(255, QChar(0x301)) + u'\u2026'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The accent case keeps 'a' plus 255 of a million combining marks, because the cut counts
        // units, not whole letters.
        EXPECT_EQ(BoundedDisplayText(c.text), c.shown);
    }
}

// Every character shows on the view's one line: what would end the line or
// draw nothing shows as a blank, a soft hyphen as nothing, one unit for one.
TEST(DisplayText, EveryCharacterShowsOnOneLineUnitForUnit)
{
    const QString emoji = QString::fromUtf8("\U0001F600");
    struct Case {
        const char *what;
        QString text;
        QString shown;
    };
    // Each replacement is one unit for one, so lengths and the cut position are unchanged. A soft
    // hyphen becomes U+FEFF rather than being removed.
    const Case cases[] = {
        {"line separator", QStringLiteral("Pay\u2028ee"), QStringLiteral("Pay ee")},
        {"both separators", QStringLiteral("Line\u2028Sep\u2029Account"), QStringLiteral("Line Sep Account")},
        {"NULs", QStringLiteral("Payee") + QChar(0) + QStringLiteral("with") + QChar(0) + QStringLiteral("nuls"),
         QStringLiteral("Payee with nuls")},
        {"C0, DEL, C1 and NEL", QStringLiteral("a\tb\rc\x1b" "d\x7f" "e\u0080f\u0085g\u009f"),
         QStringLiteral("a b c d e f g ")},
        {"object mark", QStringLiteral("x\uFFFCy"), QStringLiteral("x y")},
        {"soft hyphens draw nothing", QStringLiteral("soft\u00ADhy\u00ADphen\u00AD"),
         QStringLiteral("soft\uFEFFhy\uFEFFphen\uFEFF")},
        // Neighbours of the units above, marks, pairs and bidi controls stay as they are.
        {"kept", QStringLiteral(" ~\u00A0\u00AC\u00AE\u2027\u202A\u202E\uFFFB\uFFFD\u0301") + emoji,
         QStringLiteral(" ~\u00A0\u00AC\u00AE\u2027\u202A\u202E\uFFFB\uFFFD\u0301") + emoji},
        // Cut first, then shown: the head of a run of separators is blanks.
        {"2,000 line separators", QString(2000, QChar(0x2028)) + QStringLiteral("Shop"),
         QString(256, u' ') + u'\u2026'},
        {"a soft hyphen at the cut", QString(255, u'x') + QStringLiteral("\u00ADyz"),
         QString(255, u'x') + QStringLiteral("\uFEFF\u2026")},
    };
    // With 255 x's, the soft hyphen is unit 256: it becomes U+FEFF and the ellipsis follows it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BoundedDisplayText(c.text), c.shown);
        // No soft hyphen survives in any result.
        EXPECT_FALSE(BoundedDisplayText(c.text).contains(QChar(0x00AD)));
    }
    // The tooltip's longer bound: a 1,024-character label whole, a longer text cut.
    const QString label = QStringLiteral("ACCT\u2028") + QString(1019, u'W');
    // 'ACCT', the separator and 1,019 W's make 1,024 units, which is within the tooltip bound, so
    // only the separator changes.
    EXPECT_EQ(BoundedDisplayText(label, ToolTipTextLimit), QStringLiteral("ACCT ") + QString(1019, u'W'));
    // The 5,000 NULs are cut to 4,096 units, and each one then shows as a blank.
    EXPECT_EQ(BoundedDisplayText(QString(5000, QChar(0)), ToolTipTextLimit), QString(4096, u' ') + u'\u2026');
}

TEST_F(TransactionGrid, TheTableModelShowsEveryCharacterOnOneLineAndTheTransactionKeepsThem)
{
    TMainWindowModel window;
    TTransactionTableModel grid(&window, PopulateGridColumns(ColumnNames));
    const QString payee = QStringLiteral("Pay\u2028ee");
    const QString memo = QStringLiteral("Payee") + QChar(0) + QStringLiteral("with") + QChar(0) + QStringLiteral("nuls");
    const QString checkNum = QStringLiteral("soft\u00ADhy\u00ADphen\u00AD");
    TParsedTransaction *T = Add(window, 0, 3);
    T->SetPayee(payee);
    T->SetMemo(memo);
    T->SetCheckNum(checkNum);
    // The account is renamed after the transaction was added, and the grid still shows the new
    // name when it next asks.
    FAccount->SetAccountName(QStringLiteral("Line\u2028Sep\u2029Account"));
    emit window.rowCountChanged(window.TransactionCount());

    struct Case {
        int column;
        QString whole;
        QString shown;
    };
    for (const Case &c : {Case{Name, payee, QStringLiteral("Pay ee")}, Case{Memo, memo, QStringLiteral("Payee with nuls")},
                          Case{DocNo, checkNum, QStringLiteral("soft\uFEFFhy\uFEFFphen\uFEFF")},
                          Case{AccountName, QStringLiteral("Line\u2028Sep\u2029Account"),
                               QStringLiteral("Line Sep Account")}}) {
        SCOPED_TRACE(c.column);
        // Only the grid applies BoundedDisplayText. GetTransactionValue and the getters still
        // return the stored text unchanged.
        EXPECT_EQ(grid.data(grid.index(0, c.column)).toString(), c.shown);
        EXPECT_EQ(GetTransactionValue(c.column, T), c.whole);
    }
    EXPECT_EQ(T->Payee(), payee);
    EXPECT_EQ(T->Memo(), memo);
}

TEST_F(TransactionGrid, TheTableModelShowsTheHeadOfALongTextAndTheTransactionKeepsItWhole)
{
    TMainWindowModel window;
    TTransactionTableModel grid(&window, PopulateGridColumns(ColumnNames));
    // A million combining marks give a text far beyond the 256-unit bound.
    const QString accents(1000000, QChar(0x301));
    TParsedTransaction *T = Add(window, 0, 3);
    T->SetPayee(u'b' + accents);
    T->SetMemo(u'c' + accents);
    emit window.rowCountChanged(window.TransactionCount());

    const QString head(255, QChar(0x301));
    struct Case {
        int column;
        QString whole;
        QString shown;
    };
    // In the grid each text is cut to its letter, 255 marks and an ellipsis, while
    // GetTransactionValue returns the whole text.
    for (const Case &c : {Case{Name, u'b' + accents, u'b' + head + u'\u2026'},
                          Case{Memo, u'c' + accents, u'c' + head + u'\u2026'}}) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(grid.data(grid.index(0, c.column)).toString(), c.shown);
        EXPECT_EQ(GetTransactionValue(c.column, T), c.whole);
    }
}

} // namespace
