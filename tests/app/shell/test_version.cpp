/*
 * Checks GetVersion, which joins a fixed number with the first line of an origin file. The line is
 * cut to 50 characters, then trimmed, and appended after a hyphen unless it ends up empty. A
 * missing or unreadable file gives the number alone, and the result is kept until ResetVersion is
 * called.
 */
#include "app/shell/Version.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class VersionTest : public ::testing::Test
{
protected:
    // Clears the origin path so that later tests do not read from this test's temporary directory.
    void TearDown() override { SetOriginFilePath(QString()); }

    QString OriginFile(const QByteArray &bytes)
    {
        const QString path = FTemp.path() + QStringLiteral("/origin.txt");
        QFile file(path);
        // The QFile closes when it leaves scope, so the bytes are written before GetVersion reads
        // them.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QTemporaryDir FTemp;
};

} // namespace

TEST_F(VersionTest, TheOriginTextFollowsTheNumberCutAndTrimmed)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        QString Version;
    };
    const QByteArray sixty(60, 'A');
    // In 'cut, then trimmed', 45 blanks and 10 letters are cut to 50 characters, and trimming
    // leaves 'abcde'. Trimming first would have kept all ten letters.
    const Case cases[] = {
        {"blanks around", "  store build 7  \nsecond line\n", QStringLiteral("3.2.8-store build 7")},
        {"sixty characters", sixty + "\n", QStringLiteral("3.2.8-") + QString(50, u'A')},
        {"cut, then trimmed", QByteArray(45, ' ') + "abcdefghij", QStringLiteral("3.2.8-abcde")},
        {"blanks only", "   \t \nnot this\n", QStringLiteral("3.2.8")},
        {"empty file", "", QStringLiteral("3.2.8")},
        {"empty first line", "\nnot this\n", QStringLiteral("3.2.8")},
        {"no line end, CR line end", "store\rnext", QStringLiteral("3.2.8-store")},
        {"UTF-8 with mark", "\xEF\xBB\xBF" "Łódź édition\r\n", QStringLiteral("3.2.8-Łódź édition")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetOriginFilePath(OriginFile(c.Bytes));
        EXPECT_EQ(GetVersion(), c.Version);
    }
}

TEST_F(VersionTest, AMissingOrUnreadableFileGivesTheNumberAlone)
{
    SetOriginFilePath(FTemp.path() + QStringLiteral("/absent.txt"));
    EXPECT_EQ(GetVersion(), QStringLiteral("3.2.8"));
    // A directory path cannot be read as a file, so it too gives the number alone.
    SetOriginFilePath(FTemp.path());
    EXPECT_EQ(GetVersion(), QStringLiteral("3.2.8"));
}

TEST_F(VersionTest, TheTextIsKeptForTheRun)
{
    const QString path = OriginFile("first\n");
    SetOriginFilePath(path);
    EXPECT_EQ(GetVersion(), QStringLiteral("3.2.8-first"));
    OriginFile("second\n");
    // Rewriting the file leaves the kept text unchanged until ResetVersion makes the next call
    // read the file again.
    EXPECT_EQ(GetVersion(), QStringLiteral("3.2.8-first"));
    ResetVersion();
    EXPECT_EQ(GetVersion(), QStringLiteral("3.2.8-second"));
}
