/*
 * Tests TMainWindowModel, the window's logic without its widgets. Browse takes files from the
 * scripted open dialog, starts a new selection from empty lists, reads each file through a
 * replaceable import function, and fills the transaction list plus one mapping row per account
 * label. A TWindowRecorder watches what the model reports: the files loaded, row counts, Source
 * text and mapping rows. Other groups cover rereading a file in another date order, filling in
 * security details, merging accounts whose labels differ only in letter case, and building mapping
 * rows from type codes and stored keys. Edits to a row reach storage only when editing ends.
 */
#include "tests/app/shell/ShellTestSupport.h"

#include "core/recognition/DateHelper.h"
#include "core/importing/ParserHelper.h"
#include "platform/DateTime.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QStringEncoder>

#include <stdexcept>

namespace {

// The message expected for a selected file that cannot be found; the missing-file case expects it
// in place of the general load failure.
const QString RenameMessage = QStringLiteral("Please rename the file, so it does not have accented characters.");

// Gives a date as year-month-day with the month and day padded to two digits; year 2013, month 1,
// day 2 gives "2013-01-02".
QString DateText(TDate date)
{
    int year = 0, month = 0, day = 0;
    rtl::DecodeDate(date, year, month, day);
    return QStringLiteral("%1-%2-%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

// Gives the payees in the model's list order, so tests can check both which transactions were
// loaded and their order.
QStringList Payees(const TMainWindowModel &window)
{
    QStringList payees;
    for (const auto &T : window.Transactions())
        payees << T->Payee();
    return payees;
}

QStringList Dates(const TMainWindowModel &window)
{
    QStringList dates;
    for (const auto &T : window.Transactions())
        dates << DateText(T->Date());
    return dates;
}

// Counts the readings while importing as the program does.
struct TCountingImport {
    int Calls = 0;
    // The lambda captures this, so the TCountingImport must outlive any model that was given the
    // function.
    TMainWindowModel::TImportFunction Function()
    {
        return [this](QStringList &list, const QString &filename, const TLoadCallback &load,
                      const TImportItemCallback &item, const TImportResetCallback &reset, const QString &order) {
            ++Calls;
            // Passes empty category and memorized callbacks and an empty final string, so only the
            // reading itself is counted and nothing else is wired in.
            return TParserHelper::GetImportTransactions(list, filename, load, item, TImportCategoryItemCallback(),
                                                        TImportMemorizedItemCallback(), reset, order, QString());
        };
    }
};

using Loading = ShellTest;

TEST_F(Loading, ThreeFilesLoadInTheDialogsOrderIntoOneList)
{
    TMainWindowModel window;
    TWindowRecorder seen(window);
    const QStringList files{Fixture("savings.qif"), Fixture("card.qif"), Fixture("month_first.qif")};
    // The three files are queued as one choice, so a single open dialog loads them all.
    FDesktop.QueueOpenChoice(files);

    ASSERT_TRUE(window.Browse());
    // Loaded follows the order of the dialog's selection.
    EXPECT_EQ(seen.Loaded, files);
    EXPECT_EQ(Payees(window), QStringList({"From savings", "By card", "First", "Second", "Third"}));
    EXPECT_EQ(seen.RowCount(), 5);
    EXPECT_EQ(seen.Source.first(), "!Type:Bank"); // the third file's lines
    EXPECT_EQ(seen.Source.size(), 13);
    // There are five transactions but only three rows: one row per account label, not one per
    // transaction.
    ASSERT_EQ(seen.Rows.size(), 3u);
    EXPECT_EQ(seen.Rows[0].Label, "Savings");
    EXPECT_EQ(seen.Rows[1].Label, "Card");
    EXPECT_EQ(seen.Rows[1].TypeText, "CCard");
    EXPECT_TRUE(FDesktop.Messages().empty());
    // One dialog serves the whole selection, and loading shows no message.
    EXPECT_EQ(FDesktop.OpenDialogsShown().size(), 1u);
}

TEST_F(Loading, ACancelledDialogChangesNothing)
{
    TMainWindowModel window;
    FDesktop.QueueOpenChoice({Fixture("savings.qif")});
    ASSERT_TRUE(window.Browse());
    // The recorder is attached only after the first load, so it sees only what the cancelled
    // Browse reports, and that is nothing.
    TWindowRecorder seen(window);
    FDesktop.QueueOpenCancel();
    EXPECT_FALSE(window.Browse());
    EXPECT_EQ(window.TransactionCount(), 1);
    EXPECT_EQ(window.MappedAccounts().size(), 1u);
    EXPECT_TRUE(seen.RowCounts.empty());
    EXPECT_EQ(seen.SourceChanges, 0);
}

TEST_F(Loading, EncodingsOfTheFileAreRecognised)
{
    // A single-byte code page, UTF-16 with its mark, UTF-8 with its mark.
    rtl::SetAnsiCodePage(1252); // the fixture's, whatever the machine's
    const QString cp1252 = TestSupport::fixturePath(QStringLiteral("platform_cp1252_statement.qif"));
    const QString text = QStringLiteral("!Type:Bank\nD12/31/2018\nPCaf\u00e9 M\u00fcller\nT-12.50\n^\n");
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QString utf16 = Path(QStringLiteral("utf16.qif"));
    // The WriteBom flag puts the UTF-16 byte-order mark before the little-endian text.
    PutFile(utf16, toUtf16.encode(text));
    const QString utf8 = Path(QStringLiteral("utf8bom.qif"));
    PutFile(utf8, "\xEF\xBB\xBF" + text.toUtf8());
    // A UTF-8 mark before bytes that are no UTF-8: read again in the ANSI code page, mark left out.
    const QString markedCp1252 = Path(QStringLiteral("bom_cp1252.qif"));
    PutFile(markedCp1252, "\xEF\xBB\xBF" + FileBytes(cp1252));

    for (const QString &path : {cp1252, utf16, utf8, markedCp1252}) {
        SCOPED_TRACE(path.toStdString());
        // A fresh model for each file, so each load starts from an empty list.
        TMainWindowModel window;
        TWindowRecorder seen(window);
        FDesktop.QueueOpenChoice({path});
        ASSERT_TRUE(window.Browse());
        ASSERT_EQ(window.TransactionCount(), 1);
        // Only the start of the payee is compared, so the check holds for every one of the four
        // files.
        EXPECT_TRUE(window.Transaction(0)->Payee().startsWith(QStringLiteral("Caf\u00e9 M\u00fcller")));
        EXPECT_EQ(seen.Source.first(), "!Type:Bank"); // no mark in the text
        EXPECT_TRUE(FDesktop.Messages().empty());
    }
}

TEST_F(Loading, FailedReadsAreReportedOnce)
{
    const QString missing = Path(QStringLiteral("gone.qif"));
    const QString folder = Path(QStringLiteral("folder.qif"));
    // The folder has a statement-like name, so it reaches the reader and fails there and not at
    // the missing-file check.
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QString path;
        QStringList messages;
        int sourceChanges; // a missing file still empties the Source tab
    };
    // UTF-16 by its mark, but an odd number of bytes: not read again as single bytes.
    const QString brokenUtf16 = Path(QStringLiteral("broken16.qif"));
    // The byte count 23 is odd, so the UTF-16 text cannot end on a whole two-byte unit.
    PutFile(brokenUtf16, QByteArray("\xFF\xFE!\0T\0y\0p\0e\0:\0B\0a\0n\0k\0\n", 23));
    const Case cases[] = {
        {missing, {RenameMessage}, 1},
        {folder, {QStringLiteral("Could not load file ") + folder}, 0},
        {brokenUtf16, {QStringLiteral("Could not load file ") + brokenUtf16}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Messages are read from this desktop made for the case, so the model must use the most
        // recently installed desktop and not the fixture's.
        TScriptedDesktop desktop;
        TMainWindowModel window;
        TWindowRecorder seen(window);
        // The failing file comes first, so the card file after it shows that one failure does not
        // stop the rest of the selection.
        desktop.QueueOpenChoice({c.path, Fixture("card.qif")});
        ASSERT_TRUE(window.Browse());
        EXPECT_EQ(desktop.MessageTexts(), c.messages);
        // Loading the card file changes Source once. The missing file adds one more change; the
        // folder and the broken file add none.
        EXPECT_EQ(seen.SourceChanges, c.sourceChanges + 1);
        // The next file of the selection is loaded all the same.
        EXPECT_EQ(Payees(window), QStringList({"By card"}));
    }
}

TEST_F(Loading, AccountsOfOneLabelMergeWithoutRegardToCase)
{
    TMainWindowModel window;
    TWindowRecorder seen(window);
    // The second file's account label differs from the first only in letter case.
    FDesktop.QueueOpenChoice({Fixture("savings.qif"), Fixture("savings_upper.qif")});
    ASSERT_TRUE(window.Browse());
    ASSERT_EQ(window.TransactionCount(), 2);
    // The labels match once case is folded, so the second transaction moves to the first account.
    EXPECT_EQ(window.Transaction(1)->Account(), window.Transaction(0)->Account());
    ASSERT_EQ(seen.Rows.size(), 1u);
    EXPECT_EQ(seen.Rows[0].Label, "Savings");
    // After the merge, the surviving account's own list holds the transactions from both files.
    EXPECT_EQ(window.Transaction(0)->Account()->Transactions().Count(), 2);
}

TEST_F(Loading, StatementsOfOneAccountShareARowUnlessTheFirstWasNamed)
{
    {
        // Two statements of one account id in one file: one account, one row.
        TMainWindowModel window;
        TWindowRecorder seen(window);
        FDesktop.QueueOpenChoice({Fixture("two_statements_one_account.ofx")});
        ASSERT_TRUE(window.Browse());
        ASSERT_EQ(window.TransactionCount(), 2);
        EXPECT_EQ(window.Transaction(0)->Account(), window.Transaction(1)->Account());
        ASSERT_EQ(seen.Rows.size(), 1u);
        // The row's label is the account id, and "Checking" is the name the row gives it.
        EXPECT_EQ(seen.Rows[0].Label, "555001");
        EXPECT_EQ(seen.Rows[0].NameText, "Checking");
    }
    {
        // The same account in two files: the first is named when its row is
        // built, which changes its label, so the second gets a row of its own.
        TMainWindowModel window;
        TWindowRecorder seen(window);
        FDesktop.QueueOpenChoice({Fixture("one_statement.ofx"), Fixture("one_statement.ofx")});
        ASSERT_TRUE(window.Browse());
        ASSERT_EQ(seen.Rows.size(), 2u);
        EXPECT_EQ(seen.Rows[0].NameText, "Checking");
        EXPECT_EQ(seen.Rows[1].Label, "555001");
        // The default name gets the row number as a suffix from row 1 on, as in the mapping cases
        // further down.
        EXPECT_EQ(seen.Rows[1].NameText, "Checking1");
        EXPECT_NE(window.Transaction(0)->Account(), window.Transaction(1)->Account());

        // A new selection starts from an empty list: row 0 again.
        FDesktop.QueueOpenChoice({Fixture("one_statement.ofx")});
        ASSERT_TRUE(window.Browse());
        ASSERT_EQ(seen.Rows.size(), 1u);
        // Index 0 shows that the rows of the earlier selection were cleared before the new ones
        // were built.
        EXPECT_EQ(seen.Rows[0].Index, 0);
        EXPECT_EQ(window.TransactionCount(), 1);
    }
}

TEST_F(Loading, TheEncodingBoxReloadsOnlyTheNamedFile)
{
    TMainWindowModel window;
    TWindowRecorder seen(window);
    // With nothing loaded, a reload with an empty name changes no rows.
    window.EncodingChange(QString());
    EXPECT_TRUE(seen.RowCounts.empty());

    FDesktop.QueueOpenChoice({Fixture("savings.qif"), Fixture("card.qif")});
    ASSERT_TRUE(window.Browse());
    ASSERT_EQ(window.TransactionCount(), 2);
    // Reloading the last file replaces the whole list with that file's transactions alone, so one
    // transaction and one row remain.
    window.EncodingChange(seen.Loaded.last());
    EXPECT_EQ(Payees(window), QStringList({"By card"}));
    EXPECT_EQ(seen.RowCount(), 1);
    ASSERT_EQ(seen.Rows.size(), 1u);
    EXPECT_EQ(seen.Rows[0].Label, "Card");
}

TEST_F(Loading, AnImportErrorIsShownAndWhatWasLoadedStaysVisible)
{
    TMainWindowModel window;
    TWindowRecorder seen(window);
    TCountingImport real;
    // A reader that hands over one transaction of a new account and then fails.
    window.SetImportFunction([&real](QStringList &list, const QString &filename, const TLoadCallback &load,
                                     const TImportItemCallback &item, const TImportResetCallback &reset,
                                     const QString &order) {
        // Every other file goes through the real reader, wrapped in the counter.
        if (!filename.endsWith(QStringLiteral("broken.qif")))
            return real.Function()(list, filename, load, item, reset, order);
        auto *account = new TParsedAccount(filename);
        account->SetAccountName(QStringLiteral("Broken"));
        auto *T = new TParsedTransaction(account);
        T->SetPayee(QStringLiteral("Half read"));
        // The half-read transaction is handed to the model before the throw, and the test expects
        // it to stay in the list afterwards.
        item(T);
        // The exception's text is the message the user sees.
        throw std::runtime_error("The statement is damaged");
    });
    const QString broken = Path(QStringLiteral("broken.qif"));
    PutFile(broken, "!Type:Bank\n");
    FDesktop.QueueOpenChoice({Fixture("savings.qif"), broken, Fixture("card.qif")});

    ASSERT_TRUE(window.Browse());
    EXPECT_EQ(FDesktop.MessageTexts(), QStringList({"The statement is damaged"}));
    // The files before it stay, the one after it is not loaded.
    EXPECT_EQ(Payees(window), QStringList({"From savings", "Half read"}));
    // Only savings and broken were loaded. The card file after the failure is never read.
    EXPECT_EQ(seen.Loaded.size(), 2);
    // Nothing in the list is left out of the grid or the mapping panel.
    EXPECT_EQ(seen.RowCount(), 2);
    ASSERT_EQ(seen.Rows.size(), 2u);
    EXPECT_EQ(seen.Rows[1].Label, "Broken");

    // The encoding reload is guarded the same way.
    window.EncodingChange(broken);
    EXPECT_EQ(FDesktop.MessageTexts().size(), 2);
    EXPECT_EQ(Payees(window), QStringList({"Half read"}));
    EXPECT_EQ(seen.RowCount(), 1);
}

TEST_F(Loading, EachFileIsReadInTheDateOrderItsDatesProve)
{
    struct Case {
        const char *file;
        int windowOrder; // position of the hidden date-order list
        QStringList dates;
        int readings;
    };
    // Readings count how often the file was read. Two readings mean the window's order was refuted
    // by the dates and the file was read again. By this table, index 0 is the order
    // month_first.qif fits, 1 that of day_first.qif, and 2 that of year_first.qif. The dates in
    // ambiguous.qif prove no order, so it is read once in the window's order: 2013-01-02 under 0
    // and 2013-02-01 under 1.
    const Case cases[] = {
        {"day_first.qif", 0, {"2013-10-23", "2013-10-11", "2013-10-11", "1993-07-25"}, 2},
        {"day_first.qif", 1, {"2013-10-23", "2013-10-11", "2013-10-11", "1993-07-25"}, 1},
        {"month_first.qif", 0, {"2013-10-23", "2013-10-11", "1993-07-25"}, 1},
        {"month_first.qif", 1, {"2013-10-23", "2013-10-11", "1993-07-25"}, 2},
        {"ambiguous.qif", 0, {"2013-01-02", "2013-03-04"}, 1},
        {"ambiguous.qif", 1, {"2013-02-01", "2013-04-03"}, 1},
        {"year_first.qif", 0, {"2013-10-23", "2013-10-11"}, 2},
        {"year_first.qif", 2, {"2013-10-23", "2013-10-11"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.file << " in order " << c.windowOrder);
        TMainWindowModel window;
        TWindowRecorder seen(window);
        TCountingImport counting;
        window.SetImportFunction(counting.Function());
        window.SetDateOrderIndex(c.windowOrder);
        // ParsedAccounts is a shared list that is not cleared between cases. A growth of exactly
        // one proves the first reading's account was dropped before the second reading.
        const int accountsBefore = int(ParsedAccounts().size());
        FDesktop.QueueOpenChoice({Fixture(QString::fromUtf8(c.file))});
        ASSERT_TRUE(window.Browse());
        EXPECT_EQ(Dates(window), c.dates);
        EXPECT_EQ(counting.Calls, c.readings);
        EXPECT_EQ(seen.RowCount(), int(c.dates.size()));
        // The first reading left nothing behind: one account, one row.
        EXPECT_EQ(int(ParsedAccounts().size()), accountsBefore + 1);
        EXPECT_EQ(seen.Rows.size(), 1u);
    }
}

TEST_F(Loading, ASecondReadingLeavesNoPartOfTheFirstBehind)
{
    TMainWindowModel window;
    FDesktop.QueueOpenChoice({Fixture("day_first.qif")});
    ASSERT_TRUE(window.Browse());
    ASSERT_EQ(window.TransactionCount(), 4);
    // Index 2 is the third record, the one with two split parts.
    TParsedTransaction *split = window.Transaction(2);
    ASSERT_EQ(split->Split().size(), 2);
    EXPECT_EQ(DateText(split->Split().at(0)->Date()), "2013-10-11");
    // Four records and the two parts of the third, once.
    EXPECT_EQ(split->Account()->Transactions().Count(), 6);
}

TEST_F(Loading, FilesOfOneSelectionKeepTheirOwnOrdersAndTheUsersOrderReturns)
{
    // The user's format is set before loading. Each file is read in the order its own dates prove,
    // and the user's format comes back afterwards.
    TDateHelper::SetPreferredDateFormat(QStringLiteral("D/M/Y"));
    TMainWindowModel window;
    FDesktop.QueueOpenChoice({Fixture("day_first.qif"), Fixture("month_first.qif"), Fixture("ambiguous.qif")});
    ASSERT_TRUE(window.Browse());
    EXPECT_EQ(Dates(window), QStringList({"2013-10-23", "2013-10-11", "2013-10-11", "1993-07-25", "2013-10-23",
                                          "2013-10-11", "1993-07-25", "2013-01-02", "2013-03-04"}));
    // The restored format is reported in lower case, and no rescan is left pending.
    EXPECT_EQ(TDateHelper::PreferredDateFormat(), "d/m/y");
    EXPECT_FALSE(TDateHelper::RescanNeeded());
}

TEST_F(Loading, SecurityDetailsAreCompletedByNameOnly)
{
    // This entry is found only by security id and type.
    RegisterSecurityLookup(QStringLiteral("037833100"), QStringLiteral("CUSIP"), QStringLiteral("Apple"),
                           QStringLiteral("AAPL"));
    RegisterSecurityLookup(QStringLiteral("Acme"), QStringLiteral("ACM"), QString());
    auto *account = new TParsedAccount(QStringLiteral("x.qfx"));
    TMainWindowModel window;
    auto *byId = new TParsedTransaction(account);
    byId->SetSecurityID(QStringLiteral("037833100"));
    byId->SetSecurityType(QStringLiteral("CUSIP"));
    window.AddTransactionCallback(byId);
    auto *byName = new TParsedTransaction(account);
    // The name differs from the registered "Acme" only in letter case, and the lookup still finds
    // it.
    byName->SetSecurityName(QStringLiteral("ACME"));
    window.AddTransactionCallback(byName);

    window.PopulateMoreTransactionDetails();
    // The transaction that matches only by id keeps its id and type, since only name lookups
    // complete details.
    EXPECT_EQ(byId->SecurityID(), "037833100"); // never erased
    EXPECT_EQ(byId->SecurityType(), "CUSIP");
    EXPECT_EQ(byName->Ticker(), "ACM");
}

// A list of runs of accounts whose labels repeat in another letter case,
// with transactions naming securities known by name, by another spelling,
// unknown, or already with a ticker.
struct TPiecesScene {
    std::vector<TParsedAccount *> Accounts;

    explicit TPiecesScene(TMainWindowModel &window)
    {
        // All six accounts have id "7", and their names fold to three labels: checking, savings
        // and brokerage.
        const char *const names[] = {"Checking", "Savings", "CHECKING", "Brokerage", "checking", "savings"};
        for (const char *name : names) {
            auto *A = new TParsedAccount(QStringLiteral("scene.qif"));
            A->SetAccountName(QString::fromUtf8(name));
            A->SetAccountID(QStringLiteral("7"));
            Accounts.push_back(A);
        }
        const char *const securities[] = {"", "Acme", " acme ", "Unknown", "Globex"};
        // Each pair is an account index and a count of transactions. The counts add up to 31, so
        // rows run from 1 to 31, and the runs of different accounts interleave.
        const int runs[][2] = {{0, 3}, {1, 2}, {2, 4}, {3, 5}, {0, 1}, {4, 3}, {5, 2}, {3, 4}, {2, 1}, {1, 6}};
        int row = 0;
        for (const auto &run : runs) {
            for (int k = 0; k < run[1]; ++k) {
                auto *T = new TParsedTransaction(Accounts[size_t(run[0])]);
                T->SetRow(++row);
                // The security name cycles with row % 5: row 1 gets "Acme", row 2 " acme ", row 3
                // "Unknown", row 4 "Globex", and row 5 an empty name.
                T->SetSecurityName(QString::fromUtf8(securities[row % 5]));
                // Rows 7, 14, 21 and 28 already have a ticker, so completing details must leave
                // them alone.
                if (row % 7 == 0)
                    T->SetTicker(QStringLiteral("OWN"));
                window.AddTransactionCallback(T);
            }
        }
        // A transaction with no account, which the label merge has to skip.
        auto *loose = new TParsedTransaction();
        loose->SetSecurityName(QStringLiteral("Acme"));
        window.AddTransactionCallback(loose);
    }

    // Per transaction its account's position and its security fields; per
    // account its list.
    QStringList State(const TMainWindowModel &window) const
    {
        // The loose transaction has no account, so find reaches the end and its position is
        // printed as 6.
        QStringList state;
        for (const auto &T : window.Transactions())
            state << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(std::find(Accounts.begin(), Accounts.end(), T->Account()) - Accounts.begin())
                         .arg(T->SecurityName(), T->SecurityID(), T->SecurityType(), T->Ticker());
        // Each account's row list shows which transactions it holds after merging, and in what
        // order.
        for (TParsedAccount *A : Accounts) {
            QStringList rows;
            for (TParsedTransaction *T : A->Transactions())
                rows << QString::number(T->Row());
            state << rows.join(u',');
        }
        return state;
    }
};

TEST_F(Loading, ListsSearchedInPiecesAreCompletedAndMergedAsOneByOne)
{
    RegisterSecurityLookup(QStringLiteral("ACME"), QStringLiteral("ACM"), QStringLiteral("Stock"));
    RegisterSecurityLookup(QStringLiteral("Globex"), QString(), QStringLiteral("Fund"));

    // Each transaction on its own, as the rules state it.
    TMainWindowModel expectedWindow;
    TWindowRecorder expectedRows(expectedWindow);
    TPiecesScene expected(expectedWindow);
    // The reference fills in details only for transactions that have a security name and no ticker
    // yet.
    for (const auto &T : expectedWindow.Transactions())
        if (!T->SecurityName().isEmpty() && T->Ticker().isEmpty())
            T->PopulateSecurityByName();
    // Labels are case-folded, and the first account seen in list order keeps each label. The
    // transactions of later accounts with the same label move to that first account.
    QHash<QString, TParsedAccount *> firstByLabel;
    std::vector<TParsedAccount *> inOrder;
    for (const auto &T : expectedWindow.Transactions()) {
        if (!T->Account())
            continue;
        const QString label = T->Account()->AccountLabel().toCaseFolded();
        if (!firstByLabel.contains(label)) {
            firstByLabel.insert(label, T->Account());
            inOrder.push_back(T->Account());
        }
        T->SwitchAccount(firstByLabel.value(label));
    }
    // Rows are built in the order each label was first seen.
    for (TParsedAccount *A : inOrder)
        expectedWindow.AddAccountMapping(A);
    ASSERT_EQ(expectedRows.Rows.size(), 3u);

    // The one-by-one reference must match every piece count; 100 is more pieces than the scene's
    // 32 transactions.
    for (int pieces : {1, 2, 3, 7, 100}) {
        SCOPED_TRACE(pieces);
        TMainWindowModel window;
        TWindowRecorder rows(window);
        TPiecesScene scene(window);
        window.PopulateMoreTransactionDetails(pieces);
        window.UpdateAccountMapping(pieces);
        // State covers account positions, security fields and each account's list, so both the
        // completion and the merge must match the reference.
        EXPECT_EQ(scene.State(window), expected.State(expectedWindow));
        ASSERT_EQ(rows.Rows.size(), expectedRows.Rows.size());
        for (size_t i = 0; i < rows.Rows.size(); ++i)
            EXPECT_EQ(rows.Rows[i].Label, expectedRows.Rows[i].Label);
    }
}

TEST_F(Loading, TheResetCallbackMovesTheDateOrderAndEmptiesTheLists)
{
    TMainWindowModel window;
    // Index 2 is set before loading, so the change below can be seen to move it back to 0.
    window.SetDateOrderIndex(2);
    FDesktop.QueueOpenChoice({Fixture("card.qif")});
    ASSERT_TRUE(window.Browse());
    window.ChangeDateFormat();
    EXPECT_EQ(window.DateOrderIndex(), 0);
    EXPECT_EQ(window.TransactionCount(), 0);
    EXPECT_TRUE(window.MappedAccounts().empty());
    // After the reset, LoadingProgress is still expected to return true.
    EXPECT_TRUE(window.LoadingProgress(1, 50));
}

// ---------------------------------------------------------------------------

class Mapping : public ShellTest
{
protected:
    TParsedAccount *Account(quint8 code, const QString &name = QString())
    {
        // Every account from this helper has id "42", and only its type code and name vary.
        auto *A = new TParsedAccount(QStringLiteral("m.ofx")); // ends with the unit
        A->SetAccountType(code);
        A->SetAccountName(name);
        A->SetAccountID(QStringLiteral("42"));
        return A;
    }
    // Reads the storage file as text, so a test can prove a step wrote nothing by comparing the
    // text before and after.
    QString IniText() const { return QString::fromUtf8(FileBytes(Storage().FileName())); }
};

TEST_F(Mapping, RowsTakeTypeAndNameFromTheCodeAndTheStoredKeys)
{
    struct Case {
        const char *what;
        int before;      // rows built first
        quint8 code;
        const char *name; // the account's own name
        const char *storedType;
        const char *storedName;
        const char *expectedName;
        const char *expectedType;
        const char *expectedTarget; // the account's QIF name afterwards
    };
    // Traced cases: code 2 gives CreditCard at row 0 and CreditCard2 at row 2, whatever type is
    // stored. For code 1 the stored "Invst" applies. A stored "cash" comes out as "Cash", and code
    // 7 with a stored "Savings" ends as Bank. An account's own name beats the stored name and
    // leaves the target empty, and so does a stored name with blanks.
    const Case cases[] = {
        {"credit card in row 0", 0, 2, "", nullptr, nullptr, "CreditCard", "CCard", "CreditCard"},
        {"credit card in row 2", 2, 2, "", nullptr, nullptr, "CreditCard2", "CCard", "CreditCard2"},
        {"code beats stored type", 0, 2, "", "Invst", nullptr, "CreditCard", "CCard", "CreditCard"},
        {"stored type for a bank", 0, 1, "", "Invst", nullptr, "Checking", "Invst", "Checking"},
        {"stored cash", 0, 0, "", "cash", nullptr, "Checking", "Cash", "Checking"},
        {"stored Savings", 0, 7, "", "Savings", nullptr, "Checking", "Bank", "Checking"},
        {"cash and investment", 1, 3, "", nullptr, nullptr, "Cash1", "Cash", "Cash1"},
        {"investment", 0, 4, "", "Bank", nullptr, "Investments", "Invst", "Investments"},
        {"own name wins", 0, 1, "Joint", nullptr, "Other", "Joint", "Bank", ""},
        {"stored name with blanks", 0, 1, "", nullptr, "  Holiday  ", "  Holiday  ", "Bank", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int row = c.before;
        // The keys are per row number, so a case with two rows built first reads the keys for row
        // 2.
        const QString typeKey = QStringLiteral("DefaultAccountType%1").arg(row);
        const QString nameKey = QStringLiteral("DefaultAccountName%1").arg(row);
        // Both keys are deleted first, so a value stored by an earlier case cannot leak into this
        // one.
        Storage().DeleteValue(typeKey);
        Storage().DeleteValue(nameKey);
        if (c.storedType)
            Storage().WriteString(typeKey, QString::fromUtf8(c.storedType));
        if (c.storedName)
            Storage().WriteString(nameKey, QString::fromUtf8(c.storedName));
        const QString iniBefore = IniText();

        TMainWindowModel window;
        TWindowRecorder seen(window);
        // Bank accounts named Other0, Other1 and so on fill the earlier rows, so the row under
        // test lands at index before.
        for (int i = 0; i < c.before; ++i)
            window.AddAccountMapping(Account(AccountTypeCode::Bank, QStringLiteral("Other%1").arg(i)));
        TParsedAccount *A = Account(c.code, QString::fromUtf8(c.name));
        const QString label = A->AccountLabel();
        const auto built = window.AddAccountMapping(A);
        ASSERT_TRUE(built.has_value());
        EXPECT_EQ(built->Index, row);
        EXPECT_EQ(built->Label, label);
        EXPECT_EQ(built->NameText, QString::fromUtf8(c.expectedName));
        EXPECT_EQ(built->TypeText, QString::fromUtf8(c.expectedType));
        EXPECT_EQ(A->AccountName(), QString::fromUtf8(c.expectedName));
        EXPECT_EQ(A->TargetAccountName(), QString::fromUtf8(c.expectedTarget));
        EXPECT_EQ(A->TargetAccountRawType(), QString::fromUtf8(c.expectedType));
        ASSERT_EQ(seen.Rows.size(), size_t(c.before + 1));
        EXPECT_EQ(seen.Rows.back().NameText, built->NameText);
        // Building rows writes no key; a second request builds nothing.
        EXPECT_EQ(IniText(), iniBefore);
        // Asking again for an account that already has a row returns nothing and adds no row.
        EXPECT_FALSE(window.AddAccountMapping(A).has_value());
        EXPECT_EQ(window.MappedAccounts().size(), size_t(c.before + 1));
    }
}

TEST_F(Mapping, ANameLongerThanTheBoxHoldsIsCutAndBecomesTheTargetName)
{
    const QString x255(255, u'x');
    const QString emoji = QString::fromUtf8("\U0001F600"); // one surrogate pair
    struct Case {
        const char *what;
        QString name;       // the account's own name
        QString storedName; // the row's stored name
        QString expectedName;
        QString expectedTarget;
    };
    // The limit is 255 characters. A name of exactly 255 is shown whole and leaves the target
    // empty. For the cut names: 300 characters are cut to 255. A surrogate pair that would be
    // split at 255 is dropped whole, leaving 254. With 250 characters and 10 blanks, the box keeps
    // 5 blanks and the target drops them. A long stored name is cut the same way.
    const Case cases[] = {
        {"at the limit", x255, QString(), x255, QString()},
        {"longer", QString(300, u'y'), QString(), QString(255, u'y'), QString(255, u'y')},
        {"a pair across the cut", QString(254, u'z') + emoji + u'z', QString(), QString(254, u'z'), QString(254, u'z')},
        {"blanks at the cut", QString(250, u'w') + QString(10, u' ') + u'w', QString(),
         QString(250, u'w') + QString(5, u' '), QString(250, u'w')},
        {"a stored name", QString(), QString(300, u'v'), QString(255, u'v'), QString(255, u'v')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Storage().WriteString(QStringLiteral("DefaultAccountName0"), c.storedName);
        TMainWindowModel window;
        TWindowRecorder seen(window);
        TParsedAccount *A = Account(AccountTypeCode::Bank, c.name);
        const auto built = window.AddAccountMapping(A);
        ASSERT_TRUE(built.has_value());
        EXPECT_EQ(built->NameText, c.expectedName);
        EXPECT_EQ(A->TargetAccountName(), c.expectedTarget);
        ASSERT_EQ(seen.Rows.size(), 1u);
        EXPECT_EQ(seen.Rows.front().NameText, c.expectedName);
    }
}

TEST_F(Mapping, TheQIFNamesALongAccountAsItsBoxShowsIt)
{
    const int target = 1; // a target with account blocks
    for (const qsizetype length : {qsizetype(255), qsizetype(300)}) {
        SCOPED_TRACE(length);
        const QByteArray name(length, 'n');
        const QString statement = Path(QStringLiteral("long.qif"));
        // The account block names the account with 255 or 300 characters, and one bank transaction
        // follows it.
        PutFile(statement, "!Account\nN" + name + "\nTBank\n^\n!Type:Bank\nD01/04/2013\nT-3.00\nPShop\n^\n");
        TMainWindowModel window;
        FDesktop.QueueOpenChoice({statement});
        ASSERT_TRUE(window.Browse());
        const QString out = Path(QStringLiteral("long.QIF"));
        FDesktop.QueueSaveChoice(out);
        ASSERT_TRUE(window.Convert(statement, target, QStringLiteral("MM/DD/YYYY")));
        const QByteArray written = FileBytes(out);
        // On failure, the first 400 bytes of the written file are printed to help find the
        // problem.
        EXPECT_TRUE(written.contains("\nN" + name.left(255) + "\n")) << written.left(400).toStdString();
        EXPECT_FALSE(written.contains(QByteArray(256, 'n')));
    }
}

TEST_F(Mapping, EditsReachTheAccountAtOnceAndTheStoreWhenEditingEnds)
{
    TMainWindowModel window;
    TParsedAccount *A = Account(AccountTypeCode::Bank);
    window.AddAccountMapping(A);
    ASSERT_EQ(A->TargetAccountName(), "Checking");
    const QString iniBefore = IniText();

    // While typing, the target takes the trimmed text but storage is untouched; the last text, "
    // Savings ", becomes "Savings".
    window.MappingNameEdited(0, QStringLiteral(" Sav"));
    window.MappingNameEdited(0, QStringLiteral(" Savings "));
    EXPECT_EQ(A->TargetAccountName(), "Savings");
    EXPECT_EQ(IniText(), iniBefore);

    window.edQIFAccountMappingChange(0, QStringLiteral(" Savings "));
    EXPECT_EQ(A->TargetAccountName(), "Savings");
    // When editing ends, storage keeps the text exactly as typed, blanks included, while the
    // account keeps the trimmed name.
    EXPECT_EQ(Storage().ReadString(QStringLiteral("DefaultAccountName0"), QString()), " Savings ");

    window.AccountTypeMappingChange(0, QStringLiteral("Cash"));
    EXPECT_EQ(A->TargetAccountRawType(), "Cash");
    EXPECT_EQ(Storage().ReadString(QStringLiteral("DefaultAccountType0"), QString()), "Cash");

    // A cleared box gives the writer back the account's own name.
    window.edQIFAccountMappingChange(0, QString());
    EXPECT_EQ(A->TargetAccountName(), QString());
    EXPECT_EQ(Storage().ReadString(QStringLiteral("DefaultAccountName0"), QStringLiteral("x")), QString());

    // Rows that do not exist change nothing.
    const QString iniAfter = IniText();
    // With only row 0 built, rows -1, 1 and 5 do not exist, and edits to them write nothing and
    // change no account.
    for (int row : {-1, 1, 5}) {
        window.MappingNameEdited(row, QStringLiteral("Ghost"));
        window.edQIFAccountMappingChange(row, QStringLiteral("Ghost"));
        window.AccountTypeMappingChange(row, QStringLiteral("Invst"));
    }
    EXPECT_EQ(IniText(), iniAfter);
    EXPECT_EQ(A->TargetAccountRawType(), "Cash");
}

TEST_F(Mapping, ANameTypedButNotConfirmedIsTheNameConverted)
{
    TMainWindowModel window;
    FDesktop.QueueOpenChoice({Fixture("card.qif")});
    ASSERT_TRUE(window.Browse());
    // The name is never confirmed with edQIFAccountMappingChange, yet saving uses it with the
    // trailing blank trimmed.
    window.MappingNameEdited(0, QStringLiteral("Visa "));
    const QString out = Path(QStringLiteral("out.QIF"));
    ASSERT_TRUE(window.SaveQIFFile(out, 1, QStringLiteral("MM/DD/YYYY"))); // a target with account blocks
    EXPECT_TRUE(FileBytes(out).contains("\nNVisa\n")) << FileBytes(out).toStdString();
}

TEST_F(Mapping, ClearingTheListsEmptiesTheRows)
{
    TMainWindowModel window;
    TWindowRecorder seen(window);
    FDesktop.QueueOpenChoice({Fixture("savings.qif"), Fixture("card.qif")});
    ASSERT_TRUE(window.Browse());
    ASSERT_EQ(seen.Rows.size(), 2u);
    TParsedAccount *first = window.MappedAccounts().front();
    // Clearing empties the rows and the mapped accounts. The accounts stay in ParsedAccounts, but
    // with no transactions.
    window.ClearListView();
    EXPECT_TRUE(seen.Rows.empty());
    EXPECT_TRUE(window.MappedAccounts().empty());
    EXPECT_EQ(seen.RowCount(), 0);
    EXPECT_TRUE(ParsedAccounts().contains(first)); // the accounts stay
    EXPECT_FALSE(first->HasTransactions());
}

} // namespace
