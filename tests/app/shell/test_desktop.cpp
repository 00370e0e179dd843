/*
 * Tests the shell's desktop layer: message boxes, opening an address, the downloads folder and the
 * open and save dialogs, all of which go through the desktop object returned by Desktop(). A
 * TScriptedDesktop installs itself as that object while it lives. It hands out queued answers and
 * dialog choices in order, and it records every message, address and dialog state, so a test can
 * check both what was shown and what came back. With no desktop installed, MesBox returns MrNone
 * and the downloads folder comes from the platform's writable download location. DialogStart is a
 * plain function, tested on real folders inside a temporary directory.
 */
#include "app/shell/Desktop.h"
#include "tests/support/ScriptedDesktop.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(MesBox, OnlyTheBitFourAsksYesOrNo)
{
    struct Case {
        int Flags;
        bool Question;
    };
    // Only flags that contain the 4 bit ask a question. Both 68 (64 + 4) and 4 do, so they take
    // the queued MrYes. The values 64, 0 and 67 (64 + 1 + 2) do not, so MesBox returns MrOk and
    // takes nothing from the script.
    const Case cases[] = {{68, true}, {4, true}, {64, false}, {0, false}, {64 + 1 + 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Flags);
        // The desktop is built inside the loop, so each case starts with an empty log and script,
        // and the desktop uninstalls itself at the end of the iteration.
        TScriptedDesktop desktop;
        if (c.Question)
            desktop.QueueAnswer(MrYes);
        const TModalResult answer = MesBox(QStringLiteral("Save?"), c.Flags);
        EXPECT_EQ(answer, c.Question ? MrYes : MrOk);
        ASSERT_EQ(desktop.Messages().size(), 1u);
        EXPECT_EQ(desktop.Messages()[0].Text, QStringLiteral("Save?"));
        EXPECT_EQ(desktop.Messages()[0].Flags, c.Flags);
        // For the question cases this proves the queued answer was taken. For the others it proves
        // nothing was queued, so none was needed.
        EXPECT_TRUE(desktop.ScriptUsedUp());
    }
}

TEST(MesBox, AnswersInTheOrderScripted)
{
    TScriptedDesktop desktop;
    desktop.QueueAnswer(MrNo);
    desktop.QueueAnswer(MrYes);
    EXPECT_EQ(MesBox(QStringLiteral("first"), 68), MrNo);
    // Queued answers are handed out first in, first out. A notice with flags 64 takes none of
    // them, so "second" still gets MrYes after it.
    MesBox(QStringLiteral("a notice between"), 64);
    EXPECT_EQ(MesBox(QStringLiteral("second"), 68), MrYes);
    EXPECT_EQ(desktop.MessageTexts(),
              QStringList({QStringLiteral("first"), QStringLiteral("a notice between"), QStringLiteral("second")}));
}

TEST(Desktop, WithoutADesktopNothingIsShownOrOpened)
{
    // The test needs Desktop() to be null, so it only holds when no scripted desktop from another
    // test is still alive.
    ASSERT_EQ(Desktop(), nullptr);
    EXPECT_EQ(MesBox(QStringLiteral("Yes?"), 68), MrNone);
    // No check follows: with no desktop installed, the call only has to return without opening
    // anything.
    BrowseURL(QStringLiteral("https://example.org/"));
    QString folder = QStringLiteral("unchanged");
    // The "unchanged" text must be replaced, since the check below compares the result with the
    // platform location.
    GetDownloadsFolder(folder);
    // A trailing slash is allowed only when the whole path is a single character such as "/".
    EXPECT_FALSE(folder.endsWith(QLatin1Char('/')) && folder.size() > 1);
    QString expected = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The expected path loses its trailing slashes in the same way, but a lone "/" is kept.
    while (expected.size() > 1 && expected.endsWith(QLatin1Char('/')))
        expected.chop(1);
    EXPECT_EQ(folder, expected);
}

TEST(Desktop, ScriptedDesktopUninstallsItselfWhenItEnds)
{
    {
        TScriptedDesktop desktop;
        // Construction alone installs the desktop, and leaving the inner scope uninstalls it.
        EXPECT_EQ(Desktop(), &desktop);
    }
    EXPECT_EQ(Desktop(), nullptr);
}

TEST(BrowseURL, HandsTheAddressOverWhole)
{
    TScriptedDesktop desktop;
    // The address contains a space and a double quote, and it must be recorded exactly as passed,
    // with no splitting or escaping.
    const QString address = QStringLiteral("https://example.org/support/tarnwick?q=a b\"c");
    BrowseURL(address);
    EXPECT_EQ(desktop.OpenedUrls(), QStringList({address}));
}

TEST(GetDownloadsFolder, AsksTheInstalledDesktop)
{
    TScriptedDesktop desktop;
    // The desktop's answer is passed through unchanged, with no trailing slash added or removed.
    desktop.SetDownloadsFolder(QStringLiteral("/home/ann/Downloads"));
    QString folder;
    GetDownloadsFolder(folder);
    EXPECT_EQ(folder, QStringLiteral("/home/ann/Downloads"));
}

TEST(ScriptedDesktop, DialogsRecordTheirStateAndTakeTheScriptedChoice)
{
    TScriptedDesktop desktop;
    // These scripted choices are used by the dialogs in the order they were queued: two files for
    // the first open dialog, a cancel for the second, and one name for the save dialog.
    desktop.QueueOpenChoice({QStringLiteral("/in/a.qfx"), QStringLiteral("/in/b.qfx")});
    desktop.QueueOpenCancel();
    desktop.QueueSaveChoice(QStringLiteral("/out/x.qif"));

    TOpenDialogState open;
    open.InitialDir = QStringLiteral("/in/");
    open.FileName = QStringLiteral("old.qfx");
    // On success FileName takes the first chosen file and Files holds the whole selection, here
    // two entries.
    ASSERT_TRUE(Desktop()->ExecuteOpen(open));
    EXPECT_EQ(open.FileName, QStringLiteral("/in/a.qfx"));
    EXPECT_EQ(open.Files.size(), 2);
    // A cancel returns false and leaves FileName as the earlier choice left it.
    EXPECT_FALSE(Desktop()->ExecuteOpen(open));
    EXPECT_EQ(open.FileName, QStringLiteral("/in/a.qfx"));
    EXPECT_FALSE(Desktop()->ExecuteOpen(open)); // nothing scripted: cancelled

    // Each call records a copy of the state as it was on entry. Entry 0 shows the caller's
    // "old.qfx", and entry 1 shows the name the first choice left behind.
    ASSERT_EQ(desktop.OpenDialogsShown().size(), 3u);
    EXPECT_EQ(desktop.OpenDialogsShown()[0].FileName, QStringLiteral("old.qfx"));
    EXPECT_EQ(desktop.OpenDialogsShown()[0].InitialDir, QStringLiteral("/in/"));
    EXPECT_EQ(desktop.OpenDialogsShown()[1].FileName, QStringLiteral("/in/a.qfx"));

    TSaveDialogState save;
    ASSERT_TRUE(Desktop()->ExecuteSave(save));
    EXPECT_EQ(save.FileName, QStringLiteral("/out/x.qif"));
    EXPECT_EQ(desktop.SaveDialogsShown().size(), 1u);
    // The queue is empty here because all three scripted choices were used; the third open dialog
    // found nothing left and counted as a cancel.
    EXPECT_TRUE(desktop.ScriptUsedUp());
}

// A file name that holds a full path opens the dialog in that file's folder;
// a bare name, or a path whose folder is gone, opens the start folder, and a
// start folder that is gone gives way to the fallback.
TEST(DialogStart, AFullPathOpensItsOwnFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("start")));
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("bank")));
    // The folders end with '/', so the expected Folder values carry the slash too.
    const QString start = temp.filePath(QStringLiteral("start")) + u'/';
    const QString bank = temp.filePath(QStringLiteral("bank")) + u'/';
    const QString gone = temp.filePath(QStringLiteral("gone")) + u'/';
    struct Case {
        QString InitialDir;
        QString FileName;
        QString Folder;
        QString Name;
    };
    // Traced cases: a full path into an existing folder opens that folder, and quotes in the name
    // are kept. A bare name opens the start folder. A folder that is gone falls back to the start
    // folder and keeps only the name. A relative path "bank/may.qfx" opens the start folder with
    // just "may.qfx". A start folder that is gone, with no name, gives "/fallback". An empty start
    // folder still lets a full path open its own folder.
    const Case cases[] = {
        {start, bank + QStringLiteral("it's \"april\".qfx"), bank, QStringLiteral("it's \"april\".qfx")},
        {start, QStringLiteral("march.qfx"), start, QStringLiteral("march.qfx")},
        {start, gone + QStringLiteral("may.qfx"), start, QStringLiteral("may.qfx")},
        {start, QStringLiteral("bank/may.qfx"), start, QStringLiteral("may.qfx")},
        {gone, QString(), QStringLiteral("/fallback"), QString()},
        {QString(), bank + QStringLiteral("x.qfx"), bank, QStringLiteral("x.qfx")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.FileName.toStdString());
        const TDialogStart opened = DialogStart(c.InitialDir, c.FileName, QStringLiteral("/fallback"));
        EXPECT_EQ(opened.Folder, c.Folder);
        EXPECT_EQ(opened.Name, c.Name);
    }
}
