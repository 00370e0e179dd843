/*
 * Tests the shell's QIF conversion. It covers how file names are proposed and then forced to the
 * QIF extension, the save dialog and the overwrite question, and that a failed save leaves
 * existing files alone and shows one message. It also checks what the written file holds for runs
 * of accounts, securities, date patterns and flipped amounts. Transactions come from the Convert
 * fixture's helpers, and the written files are read back from disk with FileLines.
 */
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include "app/shell/FilePaths.h"

#include "core/qif/QIFParser.h"
#include "platform/DateTime.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The one message text every failed save is expected to show.
const QString CannotSave = QStringLiteral("Cannot save to this file");

// The position of name in the list AddQIFTargets builds, or -1 for an unknown name. SaveQIFFile
// and QIFTargetChange take this index.
int TargetIndex(const QString &name)
{
    QStringList targets;
    AddQIFTargets(&targets);
    return int(targets.indexOf(name));
}

// Latin-1 keeps one character per byte. Dropping the empty piece after a trailing newline turns
// "a\nb\n" into ["a", "b"].
QStringList FileLines(const QByteArray &bytes)
{
    QStringList lines = QString::fromLatin1(bytes).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class Convert : public ShellTest
{
protected:
    // A transaction of `A`, owned by `window`.
    TParsedTransaction *Add(TMainWindowModel &window, TParsedAccount *A, double amount)
    {
        auto *T = new TParsedTransaction(A);
        // 13/24 of a day puts the time at 13:00; the expected date lines carry only the day.
        T->SetDate(rtl::EncodeDate(2018, 12, 31) + 13.0 / 24);
        T->SetAmount(amount);
        window.AddTransactionCallback(T);
        return T;
    }
    TParsedAccount *Account(const QString &name, const QString &type = QStringLiteral("Bank"))
    {
        auto *A = new TParsedAccount(QStringLiteral("c.qfx")); // ends with the unit
        A->SetAccountName(name);
        A->SetTargetAccountRawType(type);
        return A;
    }
};

TEST_F(Convert, NamingRules)
{
    struct Proposal {
        const char *box;
        const char *proposed;
        const char *folder;
    };
    // A .qfx name keeps its base name and gets ".QIF". A name already ending in .qif, in any
    // letter case, gets "-new" before the extension. Only the last dot starts an extension
    // ("chase.checking.qfx"), and a dot in a folder name does not ("/a/v1.2/report"). The folder
    // part keeps its trailing slash and is empty when the name has no folder.
    const Proposal proposals[] = {
        {"/Users/ann/Downloads/export.qfx", "export.QIF", "/Users/ann/Downloads/"},
        {"/Users/ann/Downloads/May.qif", "May-new.QIF", "/Users/ann/Downloads/"},
        {"/data/Bank/May.QIF", "May-new.QIF", "/data/Bank/"},
        {"/data/Bank/May.qfx", "May.QIF", "/data/Bank/"},
        {"/data/Bank/chase.checking.qfx", "chase.checking.QIF", "/data/Bank/"},
        {"/data/Bank/chase.checking.qif", "chase.checking-new.QIF", "/data/Bank/"},
        {"/a/v1.2/report", "report.QIF", "/a/v1.2/"},
        {"statement", "statement.QIF", ""},
        {"", ".QIF", ""},
    };
    for (const Proposal &p : proposals) {
        SCOPED_TRACE(p.box);
        EXPECT_EQ(TMainWindowModel::ProposedQIFFileName(QString::fromUtf8(p.box)), QString::fromUtf8(p.proposed));
        EXPECT_EQ(FolderPart(QString::fromUtf8(p.box)), QString::fromUtf8(p.folder));
    }

    struct Forced {
        const char *chosen;
        const char *written;
    };
    // Any other extension, or none, becomes ".QIF". A name ending in .qif in any case is kept
    // exactly as typed, and a trailing dot counts as an empty extension that is replaced.
    const Forced forced[] = {
        {"/out/report", "/out/report.QIF"},
        {"/out/report.txt", "/out/report.QIF"},
        {"/a/v1.2/report", "/a/v1.2/report.QIF"},
        {"/out/chase.checking.qfx", "/out/chase.checking.QIF"},
        {"/out/May.qif", "/out/May.qif"}, // the dialog asked about this very file
        {"/out/May.QiF", "/out/May.QiF"},
        {"/out/report.", "/out/report.QIF"},
    };
    for (const Forced &f : forced) {
        SCOPED_TRACE(f.chosen);
        EXPECT_EQ(TMainWindowModel::ForcedQIFFileName(QString::fromUtf8(f.chosen)), QString::fromUtf8(f.written));
    }
}

TEST_F(Convert, TheDialogProposesAndTheChosenNameGetsTheExtension)
{
    TMainWindowModel window;
    Add(window, Account(QStringLiteral("Everyday")), -12.5);
    FDesktop.QueueSaveChoice(Path(QStringLiteral("out.txt")));

    // The dialog opens in the input's folder and proposes "May-new.QIF". The chosen "out.txt" is
    // written as "out.QIF", and "out.txt" is never created.
    EXPECT_TRUE(window.Convert(QStringLiteral("/data/Bank/May.QIF"), 2, QStringLiteral("MM/DD/YYYY")));
    ASSERT_EQ(FDesktop.SaveDialogsShown().size(), 1u);
    const TSaveDialogState &shown = FDesktop.SaveDialogsShown().front();
    EXPECT_EQ(shown.InitialDir, "/data/Bank/");
    EXPECT_EQ(shown.FileName, "May-new.QIF");
    EXPECT_EQ(shown.Filter, "(*.QIF)|*.QIF");
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out.txt"))));
    const QStringList lines = FileLines(FileBytes(Path(QStringLiteral("out.QIF"))));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "!Type:Bank");
    EXPECT_TRUE(lines.contains("D12/31'2018")); // the target's own pattern
    EXPECT_TRUE(FDesktop.Messages().empty());
}

TEST_F(Convert, ACancelledDialogWritesNothing)
{
    TMainWindowModel window;
    FDesktop.QueueSaveCancel();
    // A cancelled dialog makes Convert return false, leaves no .QIF file in the folder and shows
    // no message.
    EXPECT_FALSE(window.Convert(Path(QStringLiteral("in.qfx")), 2, QString()));
    EXPECT_TRUE(QDir(FTemp.path()).entryList({QStringLiteral("*.QIF")}).isEmpty());
    EXPECT_TRUE(FDesktop.Messages().empty());
}

TEST_F(Convert, NoTransactionsGiveAnEmptyFile)
{
    TMainWindowModel window;
    FDesktop.QueueSaveChoice(Path(QStringLiteral("empty")));
    // An empty input path proposes ".QIF", as in NamingRules. With no transactions the written
    // file has zero bytes.
    EXPECT_TRUE(window.Convert(QString(), 2, QString()));
    EXPECT_EQ(FDesktop.SaveDialogsShown().front().FileName, ".QIF");
    const QFileInfo written(Path(QStringLiteral("empty.QIF")));
    EXPECT_TRUE(written.exists());
    EXPECT_EQ(written.size(), 0);
}

TEST_F(Convert, AnotherFileOfTheFinalNameIsReplacedOnlyWhenTheUserSaysYes)
{
    const QString existing = Path(QStringLiteral("out.QIF"));
    const QString question = QStringLiteral("File ") + existing + QStringLiteral(" exists. Overwrite?");
    // Each round starts from the same existing file. The question is asked because the chosen
    // "out.txt" became the different, already existing name "out.QIF". MrNo keeps the file and
    // makes Convert return false; MrYes replaces it.
    for (TModalResult answer : {MrNo, MrYes}) {
        SCOPED_TRACE(int(answer));
        PutFile(existing, "keep me\n");
        TScriptedDesktop desktop;
        TMainWindowModel window;
        Add(window, Account(QStringLiteral("Everyday")), 5);
        desktop.QueueSaveChoice(Path(QStringLiteral("out.txt")));
        desktop.QueueAnswer(answer);

        EXPECT_EQ(window.Convert(Path(QStringLiteral("in.qfx")), 2, QString()), answer == MrYes);
        ASSERT_EQ(desktop.Messages().size(), 1u);
        EXPECT_EQ(desktop.Messages().front().Text, question);
        EXPECT_EQ(desktop.Messages().front().Flags, MbYesNo);
        EXPECT_EQ(FileBytes(existing) == "keep me\n", answer == MrNo);
    }
    // A chosen name that is already the final one was asked about by the dialog.
    TScriptedDesktop desktop;
    TMainWindowModel window;
    // The chosen name is already final, so no question is asked. This window has no transactions,
    // so the file is overwritten with nothing.
    desktop.QueueSaveChoice(existing);
    EXPECT_TRUE(window.Convert(Path(QStringLiteral("in.qfx")), 2, QString()));
    EXPECT_TRUE(desktop.Messages().empty());
    EXPECT_EQ(QFileInfo(existing).size(), 0);
}

TEST_F(Convert, AFailedSaveKeepsWhatWasThereAndSaysSo)
{
    // A folder that bears the target's name makes the write fail even though its parent folder
    // exists.
    const QString folderAsFile = Path(QStringLiteral("taken.QIF"));
    ASSERT_TRUE(QDir().mkpath(folderAsFile));
    for (const QString &target : {Path(QStringLiteral("no/such/folder/out.QIF")), folderAsFile}) {
        SCOPED_TRACE(target.toStdString());
        TScriptedDesktop desktop;
        TMainWindowModel window;
        Add(window, Account(QStringLiteral("Everyday")), 5);
        EXPECT_FALSE(window.SaveQIFFile(target, 2, QString()));
        EXPECT_EQ(desktop.MessageTexts(), QStringList({CannotSave}));
    }
    // The failed save created no folder along the missing path, and the folder in the way is still
    // a folder.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("no"))));
    EXPECT_TRUE(QFileInfo(folderAsFile).isDir());
}

TEST_F(Convert, AFailedSaveLeavesAnExistingFileWhole)
{
    const QString existing = Path(QStringLiteral("out.QIF"));
    PutFile(existing, "the old file\n");
    TMainWindowModel window;
    TParsedAccount *everyday = Account(QStringLiteral("Everyday"));
    for (int i = 0; i < 5; ++i)
        Add(window, everyday, 5);
    {
        // A disk that fills up while the new file is written.
        TFileSizeLimit fullDisk(64);
        // The limit holds only inside this block and must have taken effect for the test to mean
        // anything.
        ASSERT_TRUE(fullDisk.IsSet());
        EXPECT_FALSE(window.SaveQIFFile(existing, 2, QString()));
    }
    // Once the block ends, exactly one message was shown and the old contents are intact.
    EXPECT_EQ(FDesktop.MessageTexts(), QStringList({CannotSave}));
    EXPECT_EQ(FileBytes(existing), "the old file\n");
}

TEST_F(Convert, RunsOfAccountsAndSecuritiesAssembleOnce)
{
    TMainWindowModel window;
    TParsedAccount *a = Account(QStringLiteral("A"));
    TParsedAccount *b = Account(QStringLiteral("B"));
    Add(window, a, 1)->SetSecurityName(QStringLiteral("Acme"));
    window.Transaction(0)->SetTicker(QStringLiteral("ACM"));
    Add(window, b, 2)->SetSecurityName(QStringLiteral("ACME"));
    window.Transaction(1)->SetTicker(QStringLiteral("ACM"));
    Add(window, a, 3);
    const QString out = Path(QStringLiteral("runs.QIF"));
    ASSERT_TRUE(window.SaveQIFFile(out, TargetIndex(QStringLiteral("Quicken 2017 for PC")), QString()));

    const QStringList lines = FileLines(FileBytes(out));
    EXPECT_EQ(lines.count("!Type:Bank"), 3);
    EXPECT_EQ(lines.count("!ACCOUNT"), 3);
    EXPECT_EQ(lines.count("NA"), 2);
    EXPECT_EQ(lines.count("!Type:Security"), 1);
    EXPECT_TRUE(lines.contains("NAcme"));
    EXPECT_FALSE(lines.contains("NACME"));
    EXPECT_EQ(lines.first(), "!Option:AutoSwitch");
}

TEST_F(Convert, TheTargetDecidesTheDatePattern)
{
    struct Case {
        const char *target;
        bool combo;
        const char *label;
        const char *dateLine; // with "YYYY-MM-DD" chosen in the combo
    };
    // Targets that show the combo use its "YYYY-MM-DD". Targets with a fixed pattern ignore the
    // combo and show their pattern as the label, so MYOB writes 2018-12-31 as "D31/12/18".
    const Case cases[] = {
        {"YNAB", true, "", "D2018-12-31"},
        {"MS Money or other", true, "", "D2018-12-31"},
        {"MYOB", false, "DD/MM/YY", "D31/12/18"},
        {"Quicken 2015-16 for PC", false, "MM/DD'YYYY", "D12/31'2018"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const int index = TargetIndex(QString::fromUtf8(c.target));
        ASSERT_GE(index, 0);
        const TMainWindowModel::TDateFormatDisplay display = TMainWindowModel::QIFTargetChange(index);
        EXPECT_EQ(display.ShowDateCombo, c.combo);
        EXPECT_EQ(display.FixedPattern, QString::fromUtf8(c.label));

        TMainWindowModel window;
        Add(window, Account(QStringLiteral("Everyday")), -1);
        const QString out = Path(QStringLiteral("dates.QIF"));
        ASSERT_TRUE(window.SaveQIFFile(out, index, QStringLiteral("YYYY-MM-DD")));
        EXPECT_TRUE(FileLines(FileBytes(out)).contains(QString::fromUtf8(c.dateLine)));
    }
}

TEST_F(Convert, TheFileCarriesFlippedAmounts)
{
    TMainWindowModel window;
    Add(window, Account(QStringLiteral("Everyday")), -12.5);
    // ChangeAmountSign turns -12.5 into 12.5, which the file writes with two decimals as "T12.50".
    window.ChangeAmountSign();
    const QString out = Path(QStringLiteral("flipped.QIF"));
    ASSERT_TRUE(window.SaveQIFFile(out, 2, QString()));
    EXPECT_TRUE(FileLines(FileBytes(out)).contains("T12.50"));
}

} // namespace
