/*
 * Tests how the main window's settings are read from and written to the shared settings store, and
 * how stored paths are handed to the open and save dialogs. The fixture gives every test a new
 * temporary folder as the storage base and binds the store there. It also gives the scripted
 * desktop a downloads folder, which an empty load path falls back to. ReadWindowSettings takes the
 * current window's geometry as defaults, and WriteWindowSettings lays the twelve keys over
 * whatever an earlier run left. Tests inspect the result through the file's bytes, through
 * Storage() reads, or through a second TStorage used as a reference. One test uses neither the
 * fixture nor InitStorage, to show how an unbound store behaves.
 */
#include "app/shell/WindowSettings.h"

#include "app/shell/Storage.h"
#include "core/qif/QIFParser.h"
#include "tests/support/ScriptedDesktop.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class WindowSettingsTest : public ::testing::Test
{
protected:
    // The ASSERT stops SetUp and skips the test if the temporary folder could not be made, so no
    // store is ever based on a path that does not exist. The helper unit is initialised before the
    // base folder is set and the store is bound.
    void SetUp() override
    {
        ASSERT_TRUE(FTemp.isValid());
        SettingsHelperUnit::Initialize();
        SetStorageBaseFolder(FTemp.path());
        InitStorage(QStringLiteral("Tarnwick"));
        // Only the dialog tests read this folder: a stored load path that is empty opens the
        // dialog here.
        FDesktop.SetDownloadsFolder(QStringLiteral("/home/ann/Downloads"));
    }
    // Finalising after each test leaves the helper unit uninitialised, so the next SetUp starts it
    // afresh.
    void TearDown() override { SettingsHelperUnit::Finalize(); }

    // Gives an empty array when the settings file cannot be opened, so a missing file fails the
    // byte comparisons instead of stopping the test.
    QByteArray AppFileBytes() const
    {
        QFile file(Storage().FileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FTemp;
    TScriptedDesktop FDesktop;
};

// Plays the part of the open window. Width is never set, and the first-start test shows FormWidth
// read back as 0 when no width is stored.
TWindowSettingsDefaults CurrentWindow()
{
    TWindowSettingsDefaults current;
    current.Left = 11;
    current.Top = 22;
    current.Height = 584;
    return current;
}

} // namespace

TEST_F(WindowSettingsTest, AFirstStartGivesTheWindowsOwnState)
{
    // The store is empty here, so every field is either a default or a value taken from
    // CurrentWindow.
    const TWindowSettings settings = ReadWindowSettings(CurrentWindow());
    EXPECT_TRUE(settings.LoadPath.isEmpty());
    EXPECT_TRUE(settings.SavePath.isEmpty());
    EXPECT_EQ(settings.FormWidth, 0);
    EXPECT_EQ(settings.FormLeft, 11);
    EXPECT_EQ(settings.FormTop, 22);
    EXPECT_EQ(settings.FormHeight, 584);
    EXPECT_FALSE(settings.Maximized);
    EXPECT_TRUE(settings.OpenAfterSave);
    EXPECT_FALSE(settings.SwitchPayeeDescription);
    EXPECT_FALSE(settings.NoBodyDetection);
    // Reading writes nothing.
    EXPECT_EQ(AppFileBytes(), QByteArray("\xEF\xBB\xBF"));
}

TEST_F(WindowSettingsTest, ClosingWritesTheTwelveKeysInOrderAndTheyReadBack)
{
    TWindowSettings written;
    written.LoadPath = QStringLiteral("/home/ann/bank/march.qfx");
    written.SavePath = QStringLiteral("/home/ann/out/march.qif");
    written.FileTarget = QStringLiteral("YNAB");
    written.OutputQIFDateFormat = QStringLiteral("DD/MM/YYYY");
    written.FormLeft = -8;
    written.FormTop = 40;
    written.FormWidth = 1024;
    written.FormHeight = 700;
    written.Maximized = true;
    written.OpenAfterSave = false;
    written.SwitchPayeeDescription = true;
    written.NoBodyDetection = true;
    WriteWindowSettings(written);

    // Key case follows the file's own spelling: FileTarget, Maximized and OpenAfterSave keep their
    // capitals and the rest are lower case. Booleans are written as 1 and 0, and the section ends
    // with a blank line after the UTF-8 byte-order mark and [main].
    EXPECT_EQ(AppFileBytes(), QByteArray("\xEF\xBB\xBF[main]\n"
                                         "loadpath=/home/ann/bank/march.qfx\n"
                                         "savepath=/home/ann/out/march.qif\n"
                                         "FileTarget=YNAB\n"
                                         "outputqifdateformat=DD/MM/YYYY\n"
                                         "formleft=-8\nformtop=40\nformwidth=1024\nformheight=700\n"
                                         "Maximized=1\nOpenAfterSave=0\nswitchpayeedescription=1\nnobodydetection=1\n\n"));

    // The stored width of 1024 is not zero, so the stored left, top and height replace
    // CurrentWindow's 11, 22 and 584.
    const TWindowSettings read = ReadWindowSettings(CurrentWindow());
    EXPECT_EQ(read.LoadPath, written.LoadPath);
    EXPECT_EQ(read.SavePath, written.SavePath);
    EXPECT_EQ(read.FileTarget, written.FileTarget);
    EXPECT_EQ(read.OutputQIFDateFormat, written.OutputQIFDateFormat);
    EXPECT_EQ(read.FormLeft, -8);
    EXPECT_EQ(read.FormTop, 40);
    EXPECT_EQ(read.FormWidth, 1024);
    EXPECT_EQ(read.FormHeight, 700);
    EXPECT_TRUE(read.Maximized);
    EXPECT_FALSE(read.OpenAfterSave);
    EXPECT_TRUE(read.SwitchPayeeDescription);
    EXPECT_TRUE(read.NoBodyDetection);
}

// Closing writes the file once, and it holds what a write per key leaves:
// the keys of an earlier run keep their lines, new ones follow in order.
TEST_F(WindowSettingsTest, ClosingWritesTheFileOnceWithTheBytesOfAWritePerKey)
{
    // These keys stand for an earlier run, and MapAccountName0 is not one of the twelve. The lines
    // that already exist must keep their places, and their values must be updated where they
    // stand.
    Storage().WriteString(QStringLiteral("MapAccountName0"), QStringLiteral("Checking"));
    Storage().WriteString(QStringLiteral("formwidth"), QStringLiteral("640"));
    Storage().WriteString(QStringLiteral("loadpath"), QStringLiteral("/old.qfx"));
    // The reference store works on a byte-for-byte copy of the seeded file, so both files start
    // from the same lines.
    TStorage perKey;
    const QString reference = FTemp.filePath(QStringLiteral("reference.ini"));
    ASSERT_TRUE(QFile::copy(Storage().FileName(), reference));
    perKey.AssignFile(reference);

    TWindowSettings settings;
    // The apostrophe, quotes, brackets and asterisk check that a value reaches the file exactly as
    // written, which the startsWith check below confirms.
    settings.LoadPath = QStringLiteral("/home/ann/it's \"quoted\" [*].ofx");
    settings.SavePath = QStringLiteral("/home/ann/out.QIF");
    settings.FileTarget = QStringLiteral("YNAB");
    settings.FormLeft = -8;
    settings.FormWidth = 1024;
    settings.FormHeight = 700;
    // A single extra file write shows that the twelve keys are flushed together, not once for each
    // key.
    const int writesBefore = Storage().FileWrites();
    WriteWindowSettings(settings);
    EXPECT_EQ(Storage().FileWrites(), writesBefore + 1);

    // The reference writes the same keys one at a time, in the same order, with the defaults of
    // the fields left unset (top 0, Maximized false, OpenAfterSave true). It leaves out
    // outputqifdateformat because the format is empty, and an empty selection leaves a stored
    // value untouched, as the next test shows.
    perKey.WriteString(QStringLiteral("loadpath"), settings.LoadPath);
    perKey.WriteString(QStringLiteral("savepath"), settings.SavePath);
    perKey.WriteString(QStringLiteral("FileTarget"), settings.FileTarget);
    perKey.WriteInteger(QStringLiteral("formleft"), -8);
    perKey.WriteInteger(QStringLiteral("formtop"), 0);
    perKey.WriteInteger(QStringLiteral("formwidth"), 1024);
    perKey.WriteInteger(QStringLiteral("formheight"), 700);
    perKey.WriteBoolean(QStringLiteral("Maximized"), false);
    perKey.WriteBoolean(QStringLiteral("OpenAfterSave"), true);
    perKey.WriteBoolean(QStringLiteral("switchpayeedescription"), false);
    perKey.WriteBoolean(QStringLiteral("nobodydetection"), false);
    // Flushing writes the reference to disk before its bytes are read back.
    perKey.Flush();
    QFile written(reference);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(AppFileBytes(), written.readAll());
    // formwidth and loadpath keep their earlier lines and take the new values there. The new keys,
    // starting with savepath, follow after the last existing line.
    EXPECT_TRUE(AppFileBytes().startsWith("\xEF\xBB\xBF[main]\nMapAccountName0=Checking\nformwidth=1024\n"
                                          "loadpath=/home/ann/it's \"quoted\" [*].ofx\nsavepath="));
}

TEST_F(WindowSettingsTest, NothingSelectedLeavesTheStoredTargetAndFormat)
{
    Storage().WriteString(QStringLiteral("FileTarget"), QStringLiteral("MYOB"));
    Storage().WriteString(QStringLiteral("outputqifdateformat"), QStringLiteral("YYYY-MM-DD"));
    // A default TWindowSettings has an empty target and an empty format, and neither of them
    // overwrites the stored value.
    WriteWindowSettings(TWindowSettings{});
    const TWindowSettings read = ReadWindowSettings(CurrentWindow());
    EXPECT_EQ(read.FileTarget, QStringLiteral("MYOB"));
    EXPECT_EQ(read.OutputQIFDateFormat, QStringLiteral("YYYY-MM-DD"));
}

TEST_F(WindowSettingsTest, AWidthOfZeroIgnoresTheStoredGeometry)
{
    Storage().WriteInteger(QStringLiteral("formwidth"), 0);
    Storage().WriteInteger(QStringLiteral("formheight"), 999);
    Storage().WriteInteger(QStringLiteral("formleft"), 300);
    Storage().WriteInteger(QStringLiteral("formtop"), 200);
    // A stored width of zero sets aside the stored height, left and top, even though they are
    // present, and CurrentWindow's 584, 11 and 22 are used instead.
    const TWindowSettings zero = ReadWindowSettings(CurrentWindow());
    EXPECT_EQ(zero.FormWidth, 0);
    EXPECT_EQ(zero.FormHeight, 584);
    EXPECT_EQ(zero.FormLeft, 11);
    EXPECT_EQ(zero.FormTop, 22);

    // With a width, a geometry key that is missing keeps the current value.
    Storage().WriteInteger(QStringLiteral("formwidth"), 900);
    // Once the width is 900, the stored height and left apply. Only the deleted top falls back to
    // CurrentWindow's 22.
    Storage().DeleteValue(QStringLiteral("formtop"));
    const TWindowSettings sized = ReadWindowSettings(CurrentWindow());
    EXPECT_EQ(sized.FormWidth, 900);
    EXPECT_EQ(sized.FormHeight, 999);
    EXPECT_EQ(sized.FormLeft, 300);
    EXPECT_EQ(sized.FormTop, 22);
}

TEST_F(WindowSettingsTest, HandEditedGeometryNearTheIntegerLimitsIsReadWithinBounds)
{
    struct Case {
        const char *stored;
        int read;
    };
    // Values beyond MaxStoredGeometry in either direction are clamped to that bound with their
    // sign kept, up to the ends of the int range. Values within the bound, such as 1200 and -40,
    // are read as they are.
    const Case cases[] = {
        {"2147483647", MaxStoredGeometry},  {"-2147483648", -MaxStoredGeometry}, {"16777216", MaxStoredGeometry},
        {"-16777215", -MaxStoredGeometry}, {"1200", 1200},                       {"-40", -40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // All four keys get the same text, so each field shows the same clamping.
        for (const char *key : {"formwidth", "formheight", "formleft", "formtop"})
            Storage().WriteString(QString::fromLatin1(key), QString::fromLatin1(c.stored));
        const TWindowSettings settings = ReadWindowSettings(CurrentWindow());
        EXPECT_EQ(settings.FormWidth, c.read);
        EXPECT_EQ(settings.FormHeight, c.read);
        EXPECT_EQ(settings.FormLeft, c.read);
        EXPECT_EQ(settings.FormTop, c.read);
    }
}

TEST(FindComboItem, MatchesWithoutRegardToCase)
{
    QStringList targets;
    // The target list comes from the program itself. The two ASSERTs below check the name and the
    // position at index 2 that the cases rely on.
    AddQIFTargets(&targets);
    const QStringList dateFormats{QStringLiteral("MM/DD'YYYY"), QStringLiteral("MM/DD/YYYY"), QStringLiteral("DD/MM/YYYY"),
                                  QStringLiteral("YYYY/MM/DD"), QStringLiteral("DD/MMM/YYYY"), QStringLiteral("YYYY-MM-DD")};
    struct Case {
        const QStringList *Items;
        const char *Stored;
        int DefaultIndex;
        int Expected;
    };
    // A lookup ignores case. An unknown or empty stored target gives DefaultQIFTargetIndex, and an
    // unmatched date format is expected to give index 0, the first format.
    const Case cases[] = {
        {&targets, "ynab", DefaultQIFTargetIndex, int(targets.indexOf(QStringLiteral("YNAB")))},
        {&targets, "Quicken 2015-16 for PC", DefaultQIFTargetIndex, 2},
        {&targets, "no longer a target", DefaultQIFTargetIndex, DefaultQIFTargetIndex},
        {&targets, "", DefaultQIFTargetIndex, DefaultQIFTargetIndex},
        {&dateFormats, "dd/mmm/yyyy", DefaultOutputDateFormatIndex, 4},
        {&dateFormats, "YYYY-MM-DD", DefaultOutputDateFormatIndex, 5},
        {&dateFormats, "D/M/Y", DefaultOutputDateFormatIndex, 0},
    };
    ASSERT_GE(targets.indexOf(QStringLiteral("YNAB")), 0);
    ASSERT_EQ(targets.value(2), QStringLiteral("Quicken 2015-16 for PC"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stored);
        EXPECT_EQ(FindComboItem(*c.Items, QString::fromUtf8(c.Stored), c.DefaultIndex), c.Expected);
    }
}

TEST_F(WindowSettingsTest, TheLastFileKeepsItsFolderAcrossStartsEvenWhenTheDialogIsCancelled)
{
    struct Case {
        const char *Stored;
        const char *InitialDir;
        const char *FileName;
        const char *WrittenBack; // after a run in which the dialog was never confirmed
    };
    // ApplyLoadPath puts the folder, with its trailing slash, in InitialDir and the name in
    // FileName. An empty path gives the downloads folder and no name, and a bare name gives an
    // empty folder. LoadPathOf joins the two back together, so a run whose dialog was never
    // confirmed writes back what was stored.
    const Case cases[] = {
        {"/home/ann/bank/march.qfx", "/home/ann/bank/", "march.qfx", "/home/ann/bank/march.qfx"},
        {"", "/home/ann/Downloads", "", ""},
        {"march.qfx", "", "march.qfx", "march.qfx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stored);
        TOpenDialogState dialog;
        ApplyLoadPath(QString::fromUtf8(c.Stored), dialog);
        EXPECT_EQ(dialog.InitialDir, QString::fromUtf8(c.InitialDir));
        EXPECT_EQ(dialog.FileName, QString::fromUtf8(c.FileName));
        EXPECT_EQ(LoadPathOf(dialog), QString::fromUtf8(c.WrittenBack));
    }

    // A confirmed choice is written as the full path of its first file.
    FDesktop.QueueOpenChoice({QStringLiteral("/media/card/april.qfx"), QStringLiteral("/media/card/may.qfx")});
    TOpenDialogState dialog;
    ApplyLoadPath(QStringLiteral("/home/ann/bank/march.qfx"), dialog);
    // The scripted desktop answers with the queued two-file choice. Only the first file's full
    // path becomes the load path that is written and read back.
    ASSERT_TRUE(Desktop()->ExecuteOpen(dialog));
    TWindowSettings settings;
    settings.LoadPath = LoadPathOf(dialog);
    WriteWindowSettings(settings);
    EXPECT_EQ(ReadWindowSettings(CurrentWindow()).LoadPath, QStringLiteral("/media/card/april.qfx"));
}

TEST_F(WindowSettingsTest, TheSaveDialogGetsTheFolderAndNameOfSavePath)
{
    TSaveDialogState dialog;
    // This works like the load path, except that clearing it below leaves both fields empty
    // instead of falling back to the downloads folder.
    ApplySavePath(QStringLiteral("/home/ann/out/march.qif"), dialog);
    EXPECT_EQ(dialog.InitialDir, QStringLiteral("/home/ann/out/"));
    EXPECT_EQ(dialog.FileName, QStringLiteral("march.qif"));
    // Applying an empty path clears the folder and name that the previous call set.
    ApplySavePath(QString(), dialog);
    EXPECT_TRUE(dialog.InitialDir.isEmpty());
    EXPECT_TRUE(dialog.FileName.isEmpty());
}

// No InitStorage runs here, so the store is unbound. The width of 640 is never written, and the
// read gives 0, as on a first start.
TEST(WindowSettingsUnbound, AnUnboundStoreReadsDefaultsAndClosingWritesNothing)
{
    SettingsHelperUnit::Initialize();
    TWindowSettings settings;
    settings.FormWidth = 640;
    WriteWindowSettings(settings);
    EXPECT_EQ(ReadWindowSettings(CurrentWindow()).FormWidth, 0);
    SettingsHelperUnit::Finalize();
}
