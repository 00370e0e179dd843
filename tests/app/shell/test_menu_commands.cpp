/*
 * Tests the menu command that turns a chosen spreadsheet workbook into an IIF file beside it, and
 * the online-help command. Both run against a scripted desktop that plays back queued dialog
 * choices and Yes/No answers, and records the messages, busy-cursor state, open dialogs and URLs
 * they produce. ExcelToIIFCommand keeps one open-dialog state for a whole test and passes it to
 * ExcelToIIF along with the text of the file-name box. The command writes back into that state.
 * Each test queues the dialog outcome and any answer before the call, then checks the messages,
 * the files on disk and the dialog state afterwards.
 */
#include "tests/app/shell/ShellTestSupport.h"

#include "app/shell/MenuCommands.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The Downloads folder the scripted desktop reports; the dialog should start here when neither its
// own folder nor the box names an existing one.
const QString Downloads = QStringLiteral("/home/ann/Downloads");
// Bytes every IIF written from the sheets fixtures must start with: the header row, CRLF, then the
// first row's type, date and amount, each tab-separated. It is 46 bytes long. The tests compare
// only this prefix.
const QByteArray IIFHeader = "!TRNS\tDATE\tAMOUNT\tMEMO\r\nTRNS\t1/31/2024\t1234.5\t";

// Resolves a fixture under the spreadsheet subfolder of the shared test fixtures.
QString SpreadsheetFixture(const char *name)
{
    return TestSupport::fixturePath(QStringLiteral("spreadsheet/") + QString::fromLatin1(name));
}

// Sets up the dialog the command reuses and gives helpers to place workbooks and run the command
// against a given desktop.
class ExcelToIIFCommand : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The command must show this dialog with its title, filter and multi-select unchanged; the
        // starting-folder test checks them against these values.
        FDialog.Title = QStringLiteral("Please select a bank file to convert");
        FDialog.Filter = QStringLiteral("(QFX files)|*.qfx|(All Files) *.*|*.*");
        FDialog.MultiSelect = true;
    }

    // Copies a fixture to `relative` under the temporary folder, folders made.
    QString PutWorkbook(const char *fixture, const QString &relative)
    {
        const QString path = Path(relative);
        // Cases put workbooks in subfolders such as "c/v1.2/", so the folders are made first.
        QDir().mkpath(QFileInfo(path).path());
        // QFile::copy fails when the target exists, and one test copies several fixtures to the
        // same "jan.xlsx" in turn.
        QFile::remove(path);
        // EXPECT rather than ASSERT, so a missing fixture still returns the path and the test goes
        // on to show what the command does with it.
        EXPECT_TRUE(QFile::copy(SpreadsheetFixture(fixture), path)) << fixture;
        return path;
    }

    // Runs the command with `workbook` chosen in the dialog of `desktop`.
    void RunOn(TScriptedDesktop &desktop, const QString &workbook)
    {
        // Exactly one file is chosen. Tests that choose two queue their own choice.
        desktop.QueueOpenChoice({workbook});
        // With an empty box text, the dialog's starting folder comes from its InitialDir or from
        // Downloads.
        ExcelToIIF(FDialog, QString());
        // Fails when anything queued, such as a Yes/No answer for an overwrite question, was never
        // asked for.
        EXPECT_TRUE(desktop.ScriptUsedUp());
    }

    TOpenDialogState FDialog;
};

TEST_F(ExcelToIIFCommand, TheExtensionOfTheFileNameGivesWayToIIF)
{
    // Only the last name's extension is replaced. A dot in a folder ("v1.2") is no extension, a
    // name without one gets ".IIF" appended, and a trailing dot becomes ".IIF". Of several dots
    // only the last counts ("jan.backup.xlsx" gives "jan.backup.IIF"). The new suffix is always
    // upper-case.
    const std::pair<const char *, const char *> names[] = {
        {"/Users/ann/Books/jan.xlsx", "/Users/ann/Books/jan.IIF"},
        {"/Users/ann/Books/jan", "/Users/ann/Books/jan.IIF"},
        {"/Users/ann/v1.2/jan", "/Users/ann/v1.2/jan.IIF"},
        {"/Users/ann/v1.2/jan.xls", "/Users/ann/v1.2/jan.IIF"},
        {"/Users/ann/jan.backup.xlsx", "/Users/ann/jan.backup.IIF"},
        {"/Users/ann/jan.", "/Users/ann/jan.IIF"},
        {"jan.xlsx", "jan.IIF"},
    };
    for (const auto &[workbook, iif] : names)
        EXPECT_EQ(IIFFileName(QString::fromLatin1(workbook)), QString::fromLatin1(iif)) << workbook;
}

TEST_F(ExcelToIIFCommand, WritesTheActiveSheetBesideTheWorkbookAndSaysSo)
{
    struct Case {
        const char *fixture;
        const char *workbook;
        const char *iif;
    };
    // Each case has its own folder, so the count of two files per folder sees no files left by
    // other cases. The last case copies an .xls file under an .xlsx name.
    const Case cases[] = {
        {"sheets.xlsx", "a/jan.xlsx", "a/jan.IIF"},
        {"sheets.xls", "b/jan", "b/jan.IIF"},            // no extension
        {"sheets.xlsx", "c/v1.2/jan", "c/v1.2/jan.IIF"}, // the dot of a folder is no extension
        {"sheets.xls", "d/jan.xlsx", "d/jan.IIF"},       // the format is told by the content
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.workbook);
        const QString workbook = PutWorkbook(c.fixture, QString::fromLatin1(c.workbook));
        const QString iif = Path(QString::fromLatin1(c.iif));
        // A desktop per case, so its message list starts empty for each workbook.
        TScriptedDesktop desktop;
        RunOn(desktop, workbook);

        ASSERT_EQ(desktop.Messages().size(), 1u);
        // The notice names the full output path, not only the file name.
        EXPECT_EQ(desktop.Messages()[0].Text, iif + QStringLiteral(" is created."));
        EXPECT_EQ(desktop.Messages()[0].Flags, MbInformation);
        EXPECT_TRUE(FileBytes(iif).startsWith(IIFHeader));
        // Just the workbook and the IIF: the command leaves no other file in the folder.
        EXPECT_EQ(QDir(QFileInfo(workbook).path()).entryList(QDir::Files).size(), 2);
        // The dialog keeps the workbook's name for the next use and for closing.
        EXPECT_EQ(FDialog.FileName, workbook);
    }
}

TEST_F(ExcelToIIFCommand, OnlyTheFirstChosenFileIsConverted)
{
    const QString first = PutWorkbook("sheets.xlsx", QStringLiteral("jan.xlsx"));
    const QString second = PutWorkbook("sheets.xls", QStringLiteral("feb.xls"));
    // Two files are chosen although only the first is used.
    FDesktop.QueueOpenChoice({first, second});
    ExcelToIIF(FDialog, QString());

    EXPECT_EQ(FDesktop.MessageTexts(), QStringList{Path(QStringLiteral("jan.IIF")) + QStringLiteral(" is created.")});
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("feb.IIF"))));
}

TEST_F(ExcelToIIFCommand, AnExistingIIFFileIsReplacedOnlyOnYes)
{
    const QString workbook = PutWorkbook("sheets.xlsx", QStringLiteral("jan.xlsx"));
    const QString iif = Path(QStringLiteral("jan.IIF"));
    const QString question = QStringLiteral("File ") + iif + QStringLiteral(" exists. Overwrite?");

    // An existing output makes the command ask before writing.
    PutFile(iif, "old content");
    {
        TScriptedDesktop desktop;
        // On No the command stops after the question, showing nothing more and leaving the old
        // bytes.
        desktop.QueueAnswer(MrNo);
        RunOn(desktop, workbook);
        ASSERT_EQ(desktop.Messages().size(), 1u) << "nothing after the question";
        EXPECT_EQ(desktop.Messages()[0].Text, question);
        EXPECT_EQ(desktop.Messages()[0].Flags, MbYesNo);
        EXPECT_EQ(FileBytes(iif), QByteArray("old content"));
    }

    // On Yes the messages are the question, then the created notice, and the file now holds the
    // new output.
    FDesktop.QueueAnswer(MrYes);
    RunOn(FDesktop, workbook);
    EXPECT_EQ(FDesktop.MessageTexts(), QStringList({question, iif + QStringLiteral(" is created.")}));
    EXPECT_TRUE(FileBytes(iif).startsWith(IIFHeader));
}

TEST_F(ExcelToIIFCommand, AFileThatIsNoReadableWorkbookGetsOneMessageAndWritesNothing)
{
    // An old IIF file beside it is neither asked about nor touched.
    const QString iif = Path(QStringLiteral("jan.IIF"));
    PutFile(iif, "old content");
    // Text under a workbook name, a damaged file, a cut-off file, an older-format book, and
    // nullptr for a path inside a folder that does not exist. Each must end in the same message.
    for (const char *fixture : std::initializer_list<const char *>{"text.xlsx", "damaged.xlsx", "cut_off.xls",
                                                                   "biff5_book.xls", nullptr}) {
        SCOPED_TRACE(fixture ? fixture : "missing file");
        // The nullptr case never creates "gone/", so the chosen file is missing.
        const QString workbook =
            fixture ? PutWorkbook(fixture, QStringLiteral("jan.xlsx")) : Path(QStringLiteral("gone/jan.xlsx"));
        TScriptedDesktop desktop;
        RunOn(desktop, workbook);

        ASSERT_EQ(desktop.Messages().size(), 1u);
        EXPECT_EQ(desktop.Messages()[0].Text, CannotOpenExcelMessage);
        EXPECT_EQ(desktop.Messages()[0].Flags, MbInformation);
        // Only one message was shown, so no overwrite question came before the failure and the old
        // file keeps its bytes.
        EXPECT_EQ(FileBytes(iif), QByteArray("old content"));
        // The chosen name is kept in the dialog even when conversion fails.
        EXPECT_EQ(FDialog.FileName, workbook);
    }
    // Only the start and end of the message are pinned, so its middle can change without breaking
    // the test.
    EXPECT_TRUE(CannotOpenExcelMessage.startsWith(QStringLiteral("It looks like I cannot open this excel file. ")));
    EXPECT_TRUE(CannotOpenExcelMessage.endsWith(QStringLiteral("and click Paste from clipboard here.")));
}

TEST_F(ExcelToIIFCommand, AnOutputThatCannotBeWrittenGetsTheSameMessage)
{
    const QString workbook = PutWorkbook("sheets.xlsx", QStringLiteral("jan.xlsx"));
    // A folder of the output's name: the question comes, the writing fails.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("jan.IIF"))));
    FDesktop.QueueAnswer(MrYes);
    RunOn(FDesktop, workbook);

    ASSERT_EQ(FDesktop.Messages().size(), 2u);
    EXPECT_EQ(FDesktop.Messages()[1].Text, CannotOpenExcelMessage);
    // The folder is not removed by the failed write.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("jan.IIF"))).isDir());
}

TEST_F(ExcelToIIFCommand, AWriteThatFailsHalfwayLeavesTheOldFileWhole)
{
    const QString workbook = PutWorkbook("sheets.xlsx", QStringLiteral("jan.xlsx"));
    const QString iif = Path(QStringLiteral("jan.IIF"));
    PutFile(iif, "old content");
    FDesktop.QueueAnswer(MrYes);
    {
        // Room for the old file, not for the new one.
        TFileSizeLimit limit(32);
        // When no limit can be set the test stops, because without the limit it could not fail.
        ASSERT_TRUE(limit.IsSet());
        RunOn(FDesktop, workbook);
    }
    ASSERT_EQ(FDesktop.Messages().size(), 2u);
    EXPECT_EQ(FDesktop.Messages()[1].Text, CannotOpenExcelMessage);
    EXPECT_EQ(FileBytes(iif), QByteArray("old content"));
    // Only the workbook and the old IIF remain, so a failed write leaves no partial file, and the
    // old bytes are whole.
    EXPECT_EQ(QDir(FTemp.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("jan.IIF"), QStringLiteral("jan.xlsx")}));
}

TEST_F(ExcelToIIFCommand, TheBusyCursorShowsWhileItWorksAndNeverOverAMessage)
{
    struct Case {
        const char *name;
        const char *fixture;
        bool oldFile;
        TModalResult answer;
        int messages;
    };
    // The cases cover writing a new file, replacing after Yes, keeping after No, and failing on an
    // unreadable workbook. Each case uses its own folder, so "written" and "no workbook" get no
    // overwrite question.
    const Case cases[] = {
        {"written", "sheets.xlsx", false, MrNone, 1},
        {"replaced", "sheets.xls", true, MrYes, 2},
        {"kept", "sheets.xlsx", true, MrNo, 1},
        {"no workbook", "text.xlsx", false, MrNone, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QString::fromLatin1(c.name) + u'/';
        const QString workbook = PutWorkbook(c.fixture, folder + QStringLiteral("jan.xlsx"));
        if (c.oldFile)
            PutFile(Path(folder + QStringLiteral("jan.IIF")), "old content");
        TScriptedDesktop desktop;
        if (c.answer != MrNone)
            desktop.QueueAnswer(c.answer);
        RunOn(desktop, workbook);

        // The cursor was shown at least once and every show was taken back, on the failure and No
        // paths too.
        EXPECT_GE(desktop.BusyShown(), 1);
        EXPECT_EQ(desktop.BusyDepth(), 0) << "taken back on the way out";
        ASSERT_EQ(desktop.Messages().size(), size_t(c.messages));
        // The overwrite question and the final notice both appear with the busy cursor off.
        for (const TScriptedDesktop::TMessage &message : desktop.Messages())
            EXPECT_FALSE(message.WhileBusy) << qPrintable(message.Text);
    }

    // A cancelled dialog never shows it.
    FDesktop.QueueOpenCancel();
    // Cancelling returns before any work, so the cursor never appears.
    ExcelToIIF(FDialog, QString());
    EXPECT_EQ(FDesktop.BusyShown(), 0);
}

TEST_F(ExcelToIIFCommand, ACancelledDialogEndsSilently)
{
    FDesktop.QueueOpenCancel();
    ExcelToIIF(FDialog, QString());
    // One dialog, then nothing: a cancel shows no message.
    EXPECT_EQ(FDesktop.OpenDialogsShown().size(), 1u);
    EXPECT_TRUE(FDesktop.Messages().empty());
}

TEST_F(ExcelToIIFCommand, TheDialogStartsInTheBoxsFolderElseInDownloads)
{
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("Books"))));
    // A symbolic link to Books. The expected folder stays "Linked/", so the path typed in the box
    // is used as it is and not resolved to Books.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("Books")), Path(QStringLiteral("Linked"))));
    struct Case {
        const char *startFolder; // the dialog's before the command
        QString box;             // the file-name box's text
        QString expectedFolder;
        QString expectedName;
    };
    const QString kept = QStringLiteral("/kept/");
    // With no start folder, an empty or blank box keeps the dialog's "old.qfx" and Downloads. A
    // box naming a file in an existing folder gives that folder, with a trailing slash, and the
    // box's file name. A missing folder or a bare name gives Downloads but still the box's name. A
    // start folder already set always wins.
    const Case cases[] = {
        {"", QString(), Downloads, QStringLiteral("old.qfx")},
        {"", QStringLiteral(" \t "), Downloads, QStringLiteral("old.qfx")},
        {"", Path(QStringLiteral("Books/jan.xlsx")), Path(QStringLiteral("Books/")), QStringLiteral("jan.xlsx")},
        {"", Path(QStringLiteral("Linked/jan.xlsx")), Path(QStringLiteral("Linked/")), QStringLiteral("jan.xlsx")},
        {"", Path(QStringLiteral("missing/jan.xlsx")), Downloads, QStringLiteral("jan.xlsx")},
        {"", QStringLiteral("jan.xlsx"), Downloads, QStringLiteral("jan.xlsx")},
        {"/kept/", Path(QStringLiteral("Books/jan.xlsx")), kept, QStringLiteral("jan.xlsx")},
        {"/kept/", Path(QStringLiteral("missing/jan.xlsx")), kept, QStringLiteral("jan.xlsx")},
        {"/kept/", QString(), kept, QStringLiteral("old.qfx")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box.toStdString() + " from '" + c.startFolder + "'");
        TScriptedDesktop desktop;
        desktop.SetDownloadsFolder(Downloads);
        FDialog.InitialDir = QString::fromLatin1(c.startFolder);
        // The preset name is what the dialog keeps when the box gives none.
        FDialog.FileName = QStringLiteral("old.qfx");
        // Cancelling ends the command at the dialog, so only the dialog's shown state is checked.
        desktop.QueueOpenCancel();
        ExcelToIIF(FDialog, c.box);

        ASSERT_EQ(desktop.OpenDialogsShown().size(), 1u);
        const TOpenDialogState &shown = desktop.OpenDialogsShown()[0];
        EXPECT_EQ(shown.InitialDir, c.expectedFolder);
        EXPECT_EQ(shown.FileName, c.expectedName);
        // The statements' dialog is reused as it is.
        EXPECT_EQ(shown.Title, FDialog.Title);
        EXPECT_EQ(shown.Filter, FDialog.Filter);
        EXPECT_TRUE(shown.MultiSelect);
        EXPECT_TRUE(desktop.Messages().empty());
    }
}

TEST(OnlineHelpCommand, OpensTheMakersSupportPage)
{
    TScriptedDesktop desktop;
    // OnlineHelp takes no desktop, yet this local desktop records what it does.
    OnlineHelp();
    // Exactly one page is opened and no message is shown.
    EXPECT_EQ(desktop.OpenedUrls(), QStringList{QStringLiteral("https://heldmark.com/support/tarnwick")});
    EXPECT_TRUE(desktop.Messages().empty());
}

} // namespace
