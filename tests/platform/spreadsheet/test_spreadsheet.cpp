/*
 * Runs the workbook entry points end to end on files in a temporary folder: DetectWorkbookFormat,
 * ReadActiveSheet and SaveActiveSheetAsTabText. Every test starts with the ANSI code page set to
 * 1252, because the saved text is encoded in that page and the expected bytes depend on it. Write
 * stores given bytes under a chosen name and returns the path. ReadFile returns a file's bytes.
 * Together they let a test feed inputs, check outputs, and check that a failed save leaves no
 * other file behind.
 */
#include "platform/spreadsheet/Spreadsheet.h"
#include "platform/TextCodec.h"
#include "tests/platform/spreadsheet/SpreadsheetTestSupport.h"
#include "tests/support/AddressSpaceLimit.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rtl;
using namespace SpreadsheetTest;

namespace {

class Spreadsheet : public testing::Test
{
protected:
    void SetUp() override { SetAnsiCodePage(1252); }

    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = FDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        // A file that is not there reads as "<missing>", so it can never compare equal to empty or
        // expected content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // QTemporaryDir removes the folder and its files when the fixture is destroyed, so each test
    // starts with an empty folder.
    QTemporaryDir FDir;
};

} // namespace

TEST_F(Spreadsheet, RecognisesTheFormatByContent)
{
    // Only the full eight-byte signature of the second case counts: its first four bytes alone
    // give Unknown, as do an empty zip, plain text and no bytes at all.
    const struct {
        QByteArray bytes;
        TWorkbookFormat format;
    } cases[] = {
        {QByteArray("PK\x03\x04rest", 8), TWorkbookFormat::Xlsx},
        {QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest"), TWorkbookFormat::Xls},
        {QByteArray("PK\x05\x06", 4), TWorkbookFormat::Unknown}, // an empty zip
        {QByteArray("\xD0\xCF\x11\xE0"), TWorkbookFormat::Unknown},
        {QByteArray("Date,Amount"), TWorkbookFormat::Unknown},
        {QByteArray(), TWorkbookFormat::Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DetectWorkbookFormat(c.bytes), c.format) << c.bytes.toHex().toStdString();

    // Names do not matter: an .xls under the name .xlsx, an .xlsx without extension.
    for (const auto &[fixture, name] : {std::pair{"sheets.xls", "book.xlsx"}, std::pair{"sheets.xlsx", "book"}}) {
        TWorkbookSheet sheet;
        QString error;
        // ReadActiveSheet takes a path and goes by the file's bytes, so the same text comes out
        // under either name.
        EXPECT_TRUE(ReadActiveSheet(Write(QString::fromLatin1(name), Fixture(QString::fromLatin1(fixture))), sheet, &error))
            << error.toStdString();
        EXPECT_TRUE(Text(sheet).startsWith(QStringLiteral("!TRNS\tDATE\tAMOUNT\tMEMO\nTRNS\t1/31/2024\t1234.5\tZ")));
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Built only without the address or thread sanitizers, which map large amounts of memory of their
// own that such a limit would deny.
TEST_F(Spreadsheet, AWorkbookIsReadIntoMemoryOfItsOwnSize)
{
    for (const char *fixture : {"sheets.xlsx", "sheets.xls"}) {
        SCOPED_TRACE(fixture);
        const QString path = Write(QStringLiteral("book"), Fixture(QString::fromLatin1(fixture)));
        TWorkbookSheet sheet;
        QString error;
        bool read = false;
        {
            // Far less than the largest workbook allowed.
            TAddressSpaceLimit limit(MaxWorkbookFileBytes / 4);
            // If the limit cannot be set, the test fails instead of passing with no limit in
            // force.
            ASSERT_TRUE(limit.IsSet());
            // The inner block lifts the limit before the assertions run, so only the read is held
            // to a quarter of the largest allowed workbook. A reader that reserved room for the
            // largest file would fail here.
            read = ReadActiveSheet(path, sheet, &error);
        }
        EXPECT_TRUE(read) << error.toStdString();
        EXPECT_TRUE(Text(sheet).startsWith(QStringLiteral("!TRNS\tDATE\tAMOUNT\tMEMO\n")));
    }
}
#endif

TEST_F(Spreadsheet, SavesTheActiveSheetAsAnsiTextWithWindowsLineBreaks)
{
    for (const char *fixture : {"sheets.xlsx", "sheets.xls"}) {
        SCOPED_TRACE(fixture);
        const QString output = FDir.filePath(QStringLiteral("out.IIF"));
        QString error;
        ASSERT_TRUE(SaveActiveSheetAsTabText(TestSupport::fixturePath(QStringLiteral("spreadsheet/") + fixture), output,
                                             &error))
            << error.toStdString();
        const QByteArray bytes = ReadFile(output);
        // The ü is one byte of code page 1252, and each line ends in CR LF.
        EXPECT_TRUE(bytes.startsWith("!TRNS\tDATE\tAMOUNT\tMEMO\r\nTRNS\t1/31/2024\t1234.5\tZ\xFCrich"));
        // Characters that 1252 lacks (the omega and each of the two Japanese ones) become "?". An
        // empty row is an empty line. A line break inside a quoted cell stays a bare LF.
        EXPECT_TRUE(bytes.contains("\r\nTRUE\tFALSE\t?mega\t??\r\n\r\n\"tab\there\"\t\"line\nbreak\"\t"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Exactly one line ending closes the text, with no empty line after the last row.
        EXPECT_FALSE(bytes.endsWith("\r\n\r\n"));
    }

    // The code page of the user's language: Greek holds the omega.
    SetAnsiCodePage(1253);
    const QString output = FDir.filePath(QStringLiteral("greek.IIF"));
    ASSERT_TRUE(SaveActiveSheetAsTabText(TestSupport::fixturePath(QStringLiteral("spreadsheet/sheets.xlsx")), output));
    // Under 1253 the omega gets a byte of that page, while the Japanese characters remain "?".
    EXPECT_TRUE(ReadFile(output).contains("\r\nTRUE\tFALSE\t\xD9mega\t??\r\n"));
}

TEST_F(Spreadsheet, AFailedSaveLeavesAnExistingFileAsItWas)
{
    const QString output = Write(QStringLiteral("jan.IIF"), "old content");
    // The inputs are text that is no workbook, a damaged zip, a cut-off .xls, an older .xls
    // version and a path that does not exist. Each must fail with a message and leave the existing
    // output as it was.
    for (const char *fixture : {"text.xlsx", "damaged.xlsx", "cut_off.xls", "biff5_book.xls", "missing.xlsx"}) {
        SCOPED_TRACE(fixture);
        QString error;
        EXPECT_FALSE(SaveActiveSheetAsTabText(TestSupport::fixturePath(QStringLiteral("spreadsheet/") + fixture),
                                              output, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ReadFile(output), QByteArray("old content"));
    }
    // No temporary or partial file is left beside the output after the failures.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("jan.IIF")});

    // A good workbook replaces it whole.
    ASSERT_TRUE(SaveActiveSheetAsTabText(TestSupport::fixturePath(QStringLiteral("spreadsheet/date1904.xlsx")), output));
    // Nothing of the old text survives: the new content is the whole file.
    EXPECT_EQ(ReadFile(output), QByteArray("1/31/2024\t1/1/1904\t1\r\n"));

    // An output that cannot be written is reported.
    QString error;
    EXPECT_FALSE(SaveActiveSheetAsTabText(TestSupport::fixturePath(QStringLiteral("spreadsheet/date1904.xlsx")),
                                          FDir.filePath(QStringLiteral("no/such/folder/out.IIF")), &error));
    EXPECT_FALSE(error.isEmpty());
}
