/*
 * Tests the INI-style settings store. An unbound store answers only defaults. InitStorage binds
 * the application file and a maker-wide file, and the store offers typed reads and writes, string
 * lists kept in their own section, several text encodings, values cleaned of line breaks, problems
 * reported through a notifier, and write holds that put many changes into one file write.
 * StorageTest gives each test a temporary base folder, initialises the settings unit, and collects
 * every notifier text in FToldTexts so tests can count the reports. Tests check the file's exact
 * bytes: each rewrite starts with the byte-order mark and ends every section with a blank line.
 */
#include "app/shell/Storage.h"

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

namespace {

// The UTF-8 byte-order mark that every file the store writes as UTF-8 starts with.
const QByteArray Bom("\xEF\xBB\xBF");

// A missing or unopenable file reads as empty, the same as an empty file.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Gives 0 when stat fails. Tests use the inode to tell whether a file was replaced by a new one.
ino_t Inode(const QString &path)
{
    struct stat status {};
    // stat needs the path as local 8-bit bytes, which QFile::encodeName gives.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Makes the parent folders first. A failing ASSERT here returns only from this helper, not from
// the test.
void PutFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

class StorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FTemp.isValid());
        // The base folder and the notifier are set after Initialize, and every later InitStorage
        // in a test uses them.
        SettingsHelperUnit::Initialize();
        SetStorageBaseFolder(FTemp.path());
        // Each problem text is appended, so a repeated report of the same problem shows as a
        // second entry.
        SetStorageProblemNotifier([this](const QString &text) { FToldTexts << text; });
    }
    // Tests that call Finalize themselves, to see the writes made at closing, are finalised again
    // here.
    void TearDown() override { SettingsHelperUnit::Finalize(); }

    QString Path(const QString &relative) const { return FTemp.path() + u'/' + relative; }

    // A store bound to a file in the temporary folder holding `bytes`.
    TStorage &BoundTo(const QByteArray &bytes, const QString &name = QStringLiteral("s.ini"))
    {
        PutFile(Path(name), bytes);
        Storage().AssignFile(Path(name));
        return Storage();
    }

    QTemporaryDir FTemp;
    // The order of entries is the order the notifier was called.
    QStringList FToldTexts;
};

} // namespace

TEST_F(StorageTest, UnboundStoreAnswersDefaultsAndWritesNothing)
{
    TStorage &store = Storage();
    store.WriteString(QStringLiteral("loadpath"), QStringLiteral("/x"));
    store.WriteInteger(QStringLiteral("formwidth"), 5);
    store.WriteStringList(QStringLiteral("list"), {QStringLiteral("a")});
    store.DeleteValue(QStringLiteral("loadpath"));
    // Neither the writes nor the flush create anything while no file is bound.
    store.Flush();
    EXPECT_EQ(store.ReadString(QStringLiteral("loadpath"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("formwidth"), 9), 9);
    EXPECT_TRUE(store.ReadBoolean(QStringLiteral("b"), true));
    EXPECT_EQ(store.ReadFloat(QStringLiteral("f"), 2.5), 2.5);
    EXPECT_FALSE(store.ValueStored(QStringLiteral("formwidth")));
    QStringList untouched{QStringLiteral("keep")};
    // An unbound store leaves the caller's list as it was; a bound store with the key absent
    // empties it.
    store.ReadStringList(QStringLiteral("list"), untouched);
    EXPECT_EQ(untouched, QStringList{QStringLiteral("keep")});
    EXPECT_TRUE(store.FileName().isEmpty());
    // The base folder is still empty, so nothing was written anywhere.
    EXPECT_TRUE(QDir(FTemp.path()).isEmpty());
}

TEST_F(StorageTest, InitStoragePlacesEachFileInTheBaseOnlyWhenFoundThere)
{
    struct Case {
        const char *Name;
        bool AppInBase;
        bool MakerInBase;
    };
    const Case cases[] = {
        {"no files anywhere", false, false},
        {"application file in the base", true, false},
        {"maker-wide file in the base", false, true},
        {"both in the base", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir base;
        SetStorageBaseFolder(base.path());
        if (c.AppInBase)
            PutFile(base.path() + QStringLiteral("/Tarnwick.ini"), QByteArray());
        if (c.MakerInBase)
            PutFile(base.path() + QStringLiteral("/heldmark.ini"), QByteArray());

        InitStorage(QStringLiteral("Tarnwick"));

        const QString root = base.path() + u'/';
        // A file found directly in the base is used there; otherwise it goes into the maker
        // subfolder of the base.
        const QString appFile = root + (c.AppInBase ? "" : "Heldmark/") + QStringLiteral("Tarnwick.ini");
        const QString makerFile = root + (c.MakerInBase ? "" : "Heldmark/") + QStringLiteral("heldmark.ini");
        EXPECT_EQ(Storage().FileName(), appFile);
        // The storage folder is the folder of the application file, with a trailing slash.
        EXPECT_EQ(Storage().StorageFolder(), QFileInfo(appFile).path() + u'/');
        EXPECT_EQ(HeldmarkStorage().FileName(), makerFile);
        // Bound files exist at once, the application's rewritten as the
        // byte-order mark alone; the maker-wide one is left as it was found.
        EXPECT_EQ(FileBytes(appFile), Bom);
        EXPECT_EQ(FileBytes(makerFile), c.MakerInBase ? QByteArray() : Bom);
        // Finalised in each case, so the next InitStorage binds afresh to that case's new base.
        SettingsHelperUnit::Finalize();
    }
    // Making the subfolder and the files raised no problem.
    EXPECT_TRUE(FToldTexts.isEmpty());
}

TEST_F(StorageTest, KeysKeepTheirLineAndMatchWithoutCase)
{
    TStorage &store = BoundTo(QByteArray());
    store.WriteString(QStringLiteral("loadpath"), QStringLiteral("a"));
    store.WriteString(QStringLiteral("FileTarget"), QStringLiteral("YNAB"));
    // Rewriting a key keeps its first position, so loadpath stays ahead of the key added after it.
    store.WriteString(QStringLiteral("loadpath"), QStringLiteral("b"));
    EXPECT_EQ(FileBytes(store.FileName()), Bom + "[main]\nloadpath=b\nFileTarget=YNAB\n\n");
    // Keys match whatever their case, for reads, ValueStored and deletion.
    EXPECT_EQ(store.ReadString(QStringLiteral("LOADPATH"), QString()), QStringLiteral("b"));
    EXPECT_TRUE(store.ValueStored(QStringLiteral("filetarget")));

    store.DeleteValue(QStringLiteral("LoadPath"));
    EXPECT_EQ(FileBytes(store.FileName()), Bom + "[main]\nFileTarget=YNAB\n\n");
    // Deleting an absent key leaves the file's bytes unchanged.
    store.DeleteValue(QStringLiteral("absent"));
    EXPECT_EQ(FileBytes(store.FileName()), Bom + "[main]\nFileTarget=YNAB\n\n");
}

TEST_F(StorageTest, IntegersAndBooleansReadAsStored)
{
    struct Case {
        const char *Stored;
        int Integer;  // with the default 7
        bool Boolean; // with the default false
    };
    // Integers take decimal or a 0x/0X hex prefix. Other text, an empty value, or a number beyond
    // 32 bits gives the default 7. "0xFFFFFFFF" wraps to -1. A Boolean is true for any non-zero
    // number, false for 0, and the default otherwise.
    const Case cases[] = {
        {"0x1A", 26, true},   {"0X1a", 26, true}, {"2", 2, true},       {"1", 1, true},
        {"0", 0, false},      {"-5", -5, true},   {"yes", 7, false},    {"0x", 7, false},
        {"$1A", 7, false},    {"x1A", 7, false},  {"", 7, false},       {"12abc", 7, false},
        {"0xFFFFFFFF", -1, true}, {"99999999999", 7, false},
    };
    TStorage &store = BoundTo(QByteArray());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Stored);
        // Each case overwrites the same key in place, so the file ends with "k" holding the last
        // text written to it.
        store.WriteString(QStringLiteral("k"), QString::fromLatin1(c.Stored));
        EXPECT_EQ(store.ReadInteger(QStringLiteral("k"), 7), c.Integer);
        EXPECT_EQ(store.ReadBoolean(QStringLiteral("k"), false), c.Boolean);
    }
    // Text that is no number gives the default either way.
    store.WriteString(QStringLiteral("k"), QStringLiteral("yes"));
    EXPECT_TRUE(store.ReadBoolean(QStringLiteral("k"), true));

    store.WriteBoolean(QStringLiteral("t"), true);
    store.WriteBoolean(QStringLiteral("f"), false);
    store.WriteInteger(QStringLiteral("n"), -42);
    // Booleans are written as 1 and 0, and keys appear in the order they were first written.
    EXPECT_EQ(FileBytes(store.FileName()), Bom + "[main]\nk=yes\nt=1\nf=0\nn=-42\n\n");
}

TEST_F(StorageTest, FloatsUseFifteenDigitsAndTheCurrentDecimalSeparator)
{
    struct Case {
        double Value;
        const char *Written;
    };
    // The cases show 15 significant digits (1/3 becomes fifteen threes), whole numbers without
    // decimals, and exponents as "E" with no plus sign or padding.
    const Case cases[] = {{1.5, "1,5"}, {1.0 / 3.0, "0,333333333333333"}, {-2, "-2"}, {1e20, "1E20"}, {1e-7, "1E-7"}};
    // The separator is a comma only within this scope and is restored when the test ends.
    rtl::TScopedSetting<QChar> comma(rtl::FormatSettings().DecimalSeparator, u',');
    TStorage &store = BoundTo(QByteArray());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Written);
        store.WriteFloat(QStringLiteral("f"), c.Value);
        EXPECT_EQ(store.ReadString(QStringLiteral("f"), QString()), QString::fromLatin1(c.Written));
        // A relative tolerance, because 15 digits cannot hold 1/3 exactly.
        EXPECT_NEAR(store.ReadFloat(QStringLiteral("f"), 99), c.Value, std::abs(c.Value) * 1e-14);
    }
    store.WriteString(QStringLiteral("f"), QStringLiteral("1.5"));
    // With a comma separator, "1.5" does not parse, so the default comes back.
    EXPECT_EQ(store.ReadFloat(QStringLiteral("f"), 99), 99);
    EXPECT_EQ(store.ReadFloat(QStringLiteral("absent"), 98), 98);
}

TEST_F(StorageTest, DatesUseTheCurrentShortDateFormat)
{
    rtl::TScopedSetting<QString> format(rtl::FormatSettings().ShortDateFormat, QStringLiteral("dd.MM.yyyy"));
    TStorage &store = BoundTo(QByteArray());
    // The half-day is dropped on writing, so the read gives back the date at midnight.
    store.WriteDate(QStringLiteral("d"), rtl::EncodeDate(2024, 3, 7) + 0.5);
    EXPECT_EQ(store.ReadString(QStringLiteral("d"), QString()), QStringLiteral("07.03.2024"));
    EXPECT_EQ(store.ReadDate(QStringLiteral("d"), 0), rtl::EncodeDate(2024, 3, 7));

    store.WriteString(QStringLiteral("d"), QStringLiteral("3/7/2024"));
    // Text not in the current short format reads as the default.
    EXPECT_EQ(store.ReadDate(QStringLiteral("d"), 5), 5);
}

TEST_F(StorageTest, StringListsLiveInASectionOfTheirOwn)
{
    TStorage &store = BoundTo(QByteArray());
    store.WriteStringList(QStringLiteral("Recent"), {QStringLiteral("a"), QStringLiteral("b c")});
    store.WriteString(QStringLiteral("x"), QStringLiteral("1"));
    // The main key holds the count, and the items sit in a section named "main_" plus the key,
    // numbered from 0.
    EXPECT_EQ(FileBytes(store.FileName()), Bom + "[main]\nRecent=2\nx=1\n\n[main_Recent]\n0=a\n1=b c\n\n");
    QStringList list;
    // A differently cased key still finds the list's section.
    store.ReadStringList(QStringLiteral("recent"), list);
    EXPECT_EQ(list, QStringList({QStringLiteral("a"), QStringLiteral("b c")}));

    // An empty list removes both the count and its section.
    store.WriteStringList(QStringLiteral("Recent"), {});
    EXPECT_EQ(FileBytes(store.FileName()), Bom + "[main]\nx=1\n\n");
    store.ReadStringList(QStringLiteral("Recent"), list);
    EXPECT_TRUE(list.isEmpty());

    // A count above the items stored gives empty lines for the missing ones.
    TStorage &partial = BoundTo(Bom + "[main]\nL=3\n[main_L]\n0=first\n", QStringLiteral("p.ini"));
    partial.ReadStringList(QStringLiteral("L"), list);
    EXPECT_EQ(list, QStringList({QStringLiteral("first"), QString(), QString()}));

    // A count the file could never hold is damaged: the items there are read.
    TStorage &damaged = BoundTo(Bom + "[main]\nL=2000000000\n[main_L]\n0=first\n1=second\n", QStringLiteral("d.ini"));
    damaged.ReadStringList(QStringLiteral("L"), list);
    EXPECT_EQ(list, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    // A count of 2147483647 with no items gives an empty list.
    TStorage &noItems = BoundTo(Bom + "[main]\nL=2147483647\n", QStringLiteral("n.ini"));
    noItems.ReadStringList(QStringLiteral("L"), list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(StorageTest, ReadingDropsCommentsBlanksAndLinesOutsideSections)
{
    // The input mixes CRLF, LF and a lone CR. It has a line before any section, a bracketed name
    // with spaces, a comment, a blank line, padded key and value, a line with no '=', and a value
    // that holds '='.
    TStorage &store = BoundTo("stray=1\r\n[ main ]\r\n; a comment\r\n\r\n  loadpath  =  /home/a b.qfx \r\nno equals\rk=v=w\n");
    EXPECT_EQ(store.ReadString(QStringLiteral("loadpath"), QString()), QStringLiteral("/home/a b.qfx"));
    // A line splits at its first '=', so the rest of the line, further '=' included, is the value.
    EXPECT_EQ(store.ReadString(QStringLiteral("k"), QString()), QStringLiteral("v=w"));
    store.WriteString(QStringLiteral("x"), QStringLiteral("1"));
    // On rewrite the stray line, comment and blank line are gone, and the padding is trimmed,
    // though inner spaces stay. The line with no '=' is written back, and every line ends with LF.
    EXPECT_EQ(FileBytes(store.FileName()), Bom + "[main]\nloadpath=/home/a b.qfx\nno equals\nk=v=w\nx=1\n\n");
}

TEST_F(StorageTest, TheEncodingReadIsTheEncodingWritten)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        QByteArray Mark;
        QStringConverter::Encoding Encoding;
    };
    const QString text = QStringLiteral("[main]\nname=Łódź\n");
    // Encodes the text with its encoding's byte-order mark in front.
    auto encode = [&](QStringConverter::Encoding encoding) -> QByteArray {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        return encoder.encode(text);
    };
    // A UTF-8 file gets a mark on rewrite even if it had none; UTF-16 files keep their byte order
    // and its mark.
    const Case cases[] = {
        {"UTF-8 with mark", encode(QStringConverter::Utf8), Bom, QStringConverter::Utf8},
        {"UTF-8 without mark", text.toUtf8(), Bom, QStringConverter::Utf8},
        {"UTF-16 LE", encode(QStringConverter::Utf16LE), QByteArray("\xFF\xFE", 2), QStringConverter::Utf16LE},
        {"UTF-16 BE", encode(QStringConverter::Utf16BE), QByteArray("\xFE\xFF", 2), QStringConverter::Utf16BE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TStorage &store = BoundTo(c.Bytes, QString::fromLatin1(c.Name) + QStringLiteral(".ini"));
        EXPECT_EQ(store.ReadString(QStringLiteral("name"), QString()), QStringLiteral("Łódź"));
        store.WriteString(QStringLiteral("more"), QStringLiteral("ß"));
        const QByteArray written = FileBytes(store.FileName());
        ASSERT_TRUE(written.startsWith(c.Mark));
        QStringDecoder decoder(c.Encoding);
        // The mark is stripped before decoding, so the decoded text must hold nothing but the
        // sections.
        const QString decoded = decoder.decode(written.mid(c.Mark.size()));
        EXPECT_EQ(decoded, QStringLiteral("[main]\nname=Łódź\nmore=ß\n\n"));
    }
    EXPECT_TRUE(FToldTexts.isEmpty());
}

TEST_F(StorageTest, ALineBreakInAValueCannotMakeAKeyOrASection)
{
    TStorage &store = BoundTo(QByteArray());
    // Each CR and each LF becomes a space, so CRLF gives two spaces. No injected line can start a
    // key or a section.
    store.WriteString(QStringLiteral("k"), QStringLiteral("a\n[evil]\r\nx=1\rFileTarget=Q"));
    store.WriteStringList(QStringLiteral("L"), {QStringLiteral("one\n[main]\nz=2")});
    // Reloading makes the checks go through the bytes actually written.
    store.Reload();
    EXPECT_EQ(store.ReadString(QStringLiteral("k"), QString()), QStringLiteral("a [evil]  x=1 FileTarget=Q"));
    EXPECT_FALSE(store.ValueStored(QStringLiteral("x")));
    EXPECT_FALSE(store.ValueStored(QStringLiteral("FileTarget")));
    EXPECT_FALSE(store.ValueStored(QStringLiteral("z")));
    QStringList list;
    store.ReadStringList(QStringLiteral("L"), list);
    EXPECT_EQ(list, QStringList{QStringLiteral("one [main] z=2")});
    EXPECT_EQ(FileBytes(store.FileName()),
              Bom + "[main]\nk=a [evil]  x=1 FileTarget=Q\nL=1\n\n[main_L]\n0=one [main] z=2\n\n");
}

TEST_F(StorageTest, AnUnreadableFileIsToldOnceNeverOverwrittenAndTheStoreGoesOnInMemory)
{
    // These bytes do not decode as text, so binding cannot read them.
    const QByteArray notText = "[main]\nloadpath=/home/\xC3\x28.qfx\n";
    TStorage &store = BoundTo(notText);
    // The problem is told once, at binding.
    ASSERT_EQ(FToldTexts.size(), 1);
    EXPECT_TRUE(FToldTexts[0].startsWith(QStringLiteral("Settings cannot be read from ") + store.FileName()));

    store.WriteString(QStringLiteral("loadpath"), QStringLiteral("/new.qfx"));
    store.WriteInteger(QStringLiteral("formwidth"), 800);
    // Reload does not read the bad file again; the values written in memory stay.
    store.Reload();
    EXPECT_EQ(store.ReadString(QStringLiteral("loadpath"), QString()), QStringLiteral("/new.qfx"));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("formwidth"), 0), 800);
    SettingsHelperUnit::Finalize();

    // Neither the writes nor closing touched the file, and no second notice came.
    EXPECT_EQ(FileBytes(Path(QStringLiteral("s.ini"))), notText);
    EXPECT_EQ(FToldTexts.size(), 1);
}

TEST_F(StorageTest, AFolderInPlaceOfTheFileIsToldAndLeftAlone)
{
    QDir().mkpath(Path(QStringLiteral("Heldmark/Tarnwick.ini")));
    InitStorage(QStringLiteral("Tarnwick"));
    Storage().WriteString(QStringLiteral("savepath"), QStringLiteral("/out.qif"));
    EXPECT_EQ(Storage().ReadString(QStringLiteral("savepath"), QString()), QStringLiteral("/out.qif"));
    SettingsHelperUnit::Finalize();
    ASSERT_EQ(FToldTexts.size(), 1);
    // The store still takes and returns values in memory, and the folder is left in place.
    EXPECT_TRUE(FToldTexts[0].contains(QStringLiteral("it is a folder")));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("Heldmark/Tarnwick.ini"))).isDir());
}

TEST_F(StorageTest, AFolderThatCannotBeWrittenIsToldOncePerFileAndClosingSucceeds)
{
    // A regular file where a folder should be: no folder can be made under it, even as root.
    PutFile(Path(QStringLiteral("file.txt")), "x");
    // The base lies under a regular file, so neither the maker subfolder nor the files can be
    // made.
    SetStorageBaseFolder(Path(QStringLiteral("file.txt/sub")));
    InitStorage(QStringLiteral("Tarnwick"));
    // Three failing writes to the application file give one notice, not three.
    for (int i = 0; i < 3; ++i)
        Storage().WriteInteger(QStringLiteral("formleft"), i);
    EXPECT_EQ(Storage().ReadInteger(QStringLiteral("formleft"), -1), 2);
    Storage().Flush();
    SettingsHelperUnit::Finalize();

    // One notice for each file: the application file first, then the maker-wide one.
    ASSERT_EQ(FToldTexts.size(), 2);
    EXPECT_TRUE(FToldTexts[0].startsWith(QStringLiteral("Settings cannot be saved to ") + Path(QStringLiteral("file.txt/sub/Heldmark/Tarnwick.ini"))));
    EXPECT_TRUE(FToldTexts[0].endsWith(QStringLiteral("Your choices are kept until the program closes.")));
    EXPECT_TRUE(FToldTexts[1].contains(QStringLiteral("heldmark.ini")));
    EXPECT_EQ(FileBytes(Path(QStringLiteral("file.txt"))), "x");
}

TEST_F(StorageTest, TheMakerWideFileIsWrittenOnlyWhenItChanged)
{
    const QByteArray shared = "; written by another program\n[other]\n  color = blue \n\n[main]\nx=1\n";
    PutFile(Path(QStringLiteral("heldmark.ini")), shared);
    InitStorage(QStringLiteral("Tarnwick"));
    // A flush and a reload without changes write nothing, so the file keeps its comment and
    // spacing.
    HeldmarkStorage().Flush();
    HeldmarkStorage().Reload();
    SettingsHelperUnit::Finalize();
    EXPECT_EQ(FileBytes(Path(QStringLiteral("heldmark.ini"))), shared);

    // A real change is written (and, as for every store, without the comment).
    SetStorageBaseFolder(FTemp.path());
    InitStorage(QStringLiteral("Tarnwick"));
    HeldmarkStorage().WriteString(QStringLiteral("x"), QStringLiteral("2"));
    SettingsHelperUnit::Finalize();
    // Other sections and their order survive a rewrite; the comment is dropped and the padding
    // trimmed.
    EXPECT_EQ(FileBytes(Path(QStringLiteral("heldmark.ini"))), Bom + "[other]\ncolor=blue\n\n[main]\nx=2\n\n");
    EXPECT_TRUE(FToldTexts.isEmpty());
}

TEST_F(StorageTest, TheApplicationFileIsRewrittenAtBinding)
{
    PutFile(Path(QStringLiteral("Tarnwick.ini")), "; mine\n[main]\nformwidth = 640\n");
    InitStorage(QStringLiteral("Tarnwick"));
    // Binding alone rewrites the application file, dropping the comment and trimming "formwidth =
    // 640".
    EXPECT_EQ(FileBytes(Path(QStringLiteral("Tarnwick.ini"))), Bom + "[main]\nformwidth=640\n\n");
    EXPECT_EQ(Storage().ReadInteger(QStringLiteral("formwidth"), 0), 640);
}

// The changes made while a hold lives reach the file in one write at the end
// of the outermost hold, and the file is the one a write per change leaves.
TEST_F(StorageTest, AHoldWritesItsChangesOnceAsAWritePerChangeWould)
{
    const QByteArray earlier = "[main]\nformwidth=640\nL=1\n\n[main_L]\n0=old\n";
    PutFile(Path(QStringLiteral("held.ini")), earlier);
    PutFile(Path(QStringLiteral("each.ini")), earlier);
    // Stores of their own, not the global one, so each counts its own writes.
    TStorage held;
    TStorage each;
    held.AssignFile(Path(QStringLiteral("held.ini")));
    each.AssignFile(Path(QStringLiteral("each.ini")));
    // Binding itself counts as one write.
    ASSERT_EQ(held.FileWrites(), 1);

    // Six changes and a flush. Without a hold that gives 1 write at binding, 6 for the changes and
    // 1 for the flush, which is 8. Inside a hold it gives 1 at binding and 1 when the hold ends,
    // which is 2.
    const auto changes = [](TStorage &store) {
        store.WriteString(QStringLiteral("loadpath"), QStringLiteral("/home/ann/it's \"q\".qfx"));
        store.WriteInteger(QStringLiteral("FORMWIDTH"), 1024);
        store.WriteBoolean(QStringLiteral("Maximized"), true);
        store.WriteStringList(QStringLiteral("L"), {QStringLiteral("a"), QStringLiteral("b")});
        store.DeleteValue(QStringLiteral("loadpath"));
        store.WriteString(QStringLiteral("savepath"), QStringLiteral("/out.QIF"));
        store.Flush();
    };
    {
        const TStorage::TWriteHold outer(held);
        {
            // The inner hold's end writes nothing, because the outer hold is still alive.
            const TStorage::TWriteHold inner(held);
            changes(held);
        }
        EXPECT_EQ(held.FileWrites(), 1);
        EXPECT_EQ(FileBytes(held.FileName()), Bom + "[main]\nformwidth=640\nL=1\n\n[main_L]\n0=old\n\n");
    }
    changes(each);

    EXPECT_EQ(held.FileWrites(), 2);
    EXPECT_EQ(each.FileWrites(), 8);
    EXPECT_EQ(FileBytes(held.FileName()), FileBytes(each.FileName()));
    // "FORMWIDTH" keeps the place of "formwidth" but takes the new spelling. New keys are
    // appended, and loadpath, written and then deleted, leaves no trace.
    EXPECT_EQ(FileBytes(held.FileName()), Bom + "[main]\nFORMWIDTH=1024\nL=2\nMaximized=1\nsavepath=/out.QIF\n\n"
                                                "[main_L]\n0=a\n1=b\n\n");

    // A hold without changes writes nothing; a reload inside one writes the
    // held changes before it reads the file again.
    { const TStorage::TWriteHold idle(held); }
    EXPECT_EQ(held.FileWrites(), 2);
    {
        const TStorage::TWriteHold hold(held);
        held.WriteInteger(QStringLiteral("formwidth"), 800);
        // Reload writes the held change (write 3) before reading, so the value survives. The end
        // of the hold then has nothing left to write.
        held.Reload();
        EXPECT_EQ(held.FileWrites(), 3);
        EXPECT_EQ(held.ReadInteger(QStringLiteral("formwidth"), 0), 800);
    }
    EXPECT_EQ(held.FileWrites(), 3);
}

// Every change was written when it was made, so the unit's end rewrites no
// file that already holds its store's document, and writes one that does not.
TEST_F(StorageTest, TheUnitEndRewritesOnlyAFileThatLacksItsDocument)
{
    InitStorage(QStringLiteral("Tarnwick"));
    Storage().WriteString(QStringLiteral("savepath"), QStringLiteral("/out.QIF"));
    const QString file = Storage().FileName();
    const QByteArray written = FileBytes(file);
    // A write replaces the file by a new one, so its inode tells a rewrite.
    const ino_t inode = Inode(file);
    // Finalize finds the file already holding the store's document, so the inode and bytes are
    // unchanged.
    SettingsHelperUnit::Finalize();
    EXPECT_EQ(Inode(file), inode);
    EXPECT_EQ(FileBytes(file), written);

    // A file gone since its last write is written again.
    SetStorageBaseFolder(FTemp.path());
    InitStorage(QStringLiteral("Tarnwick"));
    Storage().WriteString(QStringLiteral("savepath"), QStringLiteral("/again.QIF"));
    // The file is deleted after its last write, so at Finalize the file no longer holds the
    // store's document.
    ASSERT_TRUE(QFile::remove(file));
    SettingsHelperUnit::Finalize();
    EXPECT_EQ(FileBytes(file), Bom + "[main]\nsavepath=/again.QIF\n\n");
}
