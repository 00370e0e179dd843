/*
 * Tests DroppedStatementFiles, which turns what a drag carries, either a list of URLs or
 * QMimeData, into a list of local file paths. Before each test the fixture writes two small
 * statement files and makes an empty folder in a fresh temporary directory. An accepted drop keeps
 * the drag's order, treats a host of "localhost" as this machine, and returns a symbolic link by
 * its own path. If any entry is not an existing local regular file, the whole result is
 * std::nullopt. The same happens for mime data that holds only text, and for a null pointer.
 */
#include "app/shell/DroppedFiles.h"

#include "tests/support/Printers.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class DroppedFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before any file is written if the temporary directory
        // could not be made.
        ASSERT_TRUE(FTemp.isValid());
        FFirst = Write(QStringLiteral("march.qfx"));
        FSecond = Write(QStringLiteral("april statement.qif"));
        ASSERT_TRUE(QDir(FTemp.path()).mkdir(QStringLiteral("folder")));
        FFolder = FTemp.filePath(QStringLiteral("folder"));
    }

    // Writes a one-line statement so that each fixture file is a non-empty regular file. It uses
    // EXPECT because gtest's ASSERT macros can only be used in functions that return void.
    QString Write(const QString &name)
    {
        const QString path = FTemp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("!Type:Bank\n");
        return path;
    }

    static QUrl File(const QString &path) { return QUrl::fromLocalFile(path); }

    QTemporaryDir FTemp;
    QString FFirst;
    QString FSecond;
    QString FFolder;
};

} // namespace

TEST_F(DroppedFilesTest, LocalRegularFilesAreTakenInTheDragsOrder)
{
    // The second file is passed first, so the result must follow the drag's order and not the
    // order the files were made in.
    EXPECT_EQ(DroppedStatementFiles(QList<QUrl>{File(FSecond), File(FFirst)}), (QStringList{FSecond, FFirst}));
    EXPECT_EQ(DroppedStatementFiles(QList<QUrl>{File(FFirst)}), QStringList{FFirst});

    // A link to a file is that file; a host naming this machine is no host.
    const QString link = FTemp.filePath(QStringLiteral("link.qfx"));
    ASSERT_TRUE(QFile::link(FFirst, link));
    // The result is the link's path and not the path of the file it points to.
    EXPECT_EQ(DroppedStatementFiles(QList<QUrl>{File(link)}), QStringList{link});
    QUrl localhost = File(FFirst);
    localhost.setHost(QStringLiteral("localhost"));
    EXPECT_EQ(DroppedStatementFiles(QList<QUrl>{localhost}), QStringList{FFirst});

    // What a file manager's drag carries: the addresses, and the same as text.
    QMimeData data;
    data.setUrls({File(FFirst), File(FSecond)});
    // The same files also come as text, but the result holds each file only once and in URL order.
    data.setText(File(FFirst).toString() + u'\n' + File(FSecond).toString());
    EXPECT_EQ(DroppedStatementFiles(&data), (QStringList{FFirst, FSecond}));
}

TEST_F(DroppedFilesTest, AnythingButLocalRegularFilesRefusesTheWholeDrag)
{
    const QString fifo = FTemp.filePath(QStringLiteral("pipe.qfx"));
    // mkfifo makes a named pipe with owner-only permissions. It exists under that name but is not
    // a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString brokenLink = FTemp.filePath(QStringLiteral("gone.qfx"));
    // The link's target was never created, so the link exists but leads nowhere.
    ASSERT_TRUE(QFile::link(FTemp.filePath(QStringLiteral("nowhere.qfx")), brokenLink));
    QUrl otherMachine = File(FFirst);
    otherMachine.setHost(QStringLiteral("fileserver"));

    struct Case {
        const char *What;
        QList<QUrl> Urls;
    };
    // The mixed cases put the bad entry both last and first, so one bad entry refuses the whole
    // drag wherever it stands.
    const Case cases[] = {
        {"nothing", {}},
        {"a web address", {QUrl(QStringLiteral("https://bank.example/statement.qfx"))}},
        {"a remote share", {QUrl(QStringLiteral("smb://server/share/statement.qfx"))}},
        {"a file of another machine", {otherMachine}},
        {"a folder", {File(FFolder)}},
        {"a file that is gone", {File(FTemp.filePath(QStringLiteral("missing.qfx")))}},
        {"a broken link", {File(brokenLink)}},
        {"a pipe", {File(fifo)}},
        {"a device", {File(QStringLiteral("/dev/null"))}},
        {"a file and a folder", {File(FFirst), File(FFolder)}},
        {"a file and a web address", {File(FFirst), QUrl(QStringLiteral("https://bank.example/"))}},
        {"a web address and a file", {QUrl(QStringLiteral("https://bank.example/")), File(FFirst)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Both overloads are checked with the same URLs: the plain list, and the same list carried
        // in QMimeData.
        EXPECT_EQ(DroppedStatementFiles(c.Urls), std::nullopt);
        QMimeData data;
        data.setUrls(c.Urls);
        EXPECT_EQ(DroppedStatementFiles(&data), std::nullopt);
    }

    // Text alone, even the text of a file's path or address, is no file.
    for (const QString &text : {FFirst, File(FFirst).toString(), QStringLiteral("hello")}) {
        SCOPED_TRACE(qPrintable(text));
        QMimeData data;
        data.setText(text);
        EXPECT_EQ(DroppedStatementFiles(&data), std::nullopt);
    }
    // The cast selects the QMimeData overload, since a bare nullptr would not say which overload
    // is meant.
    EXPECT_EQ(DroppedStatementFiles(static_cast<const QMimeData *>(nullptr)), std::nullopt);
}
