/*
 * Tests the .xlsx reader on packages written by hand and on whole files. TPackage holds the XML
 * that varies between cases, and Bytes stores it in a zip together with the package and workbook
 * relationship parts, a workbook of two sheets and both sheet parts. The shared strings and styles
 * parts are added only when given. Package fills a TPackage in one call. Read runs
 * ReadXlsxActiveSheet and returns the sheet's text, or "<error: …>" with the reason.
 */
#include "platform/spreadsheet/XlsxReader.h"
#include "tests/platform/spreadsheet/SpreadsheetTestSupport.h"

#include <gtest/gtest.h>

using namespace rtl;
using namespace SpreadsheetTest;

namespace {

const QByteArray Main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
const QByteArray RelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

QByteArray Relationship(const QByteArray &id, const QByteArray &type, const QByteArray &target)
{
    // The type is appended to RelType, so callers pass only its last segment.
    return "<Relationship Id=\"" + id + "\" Type=\"" + RelType + type + "\" Target=\"" + target + "\"/>";
}

// A workbook of one or two sheets, its parts written by hand.
struct TPackage {
    QByteArray FWorkbookExtra;  // inside <workbook>, before <sheets>
    QByteArray FSheetData;      // inside <sheetData> of the first sheet
    // Read only when the active tab selects sheet Two.
    QByteArray FSecondSheetData = "<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>";
    QByteArray FSharedStrings;  // the <si> items, when any
    QByteArray FStyles;         // the whole styles part, when any
    // The target is resolved from xl/, but the part itself is always stored at
    // xl/worksheets/sheet1.xml. Another target can therefore miss the part, or reach it by another
    // route.
    QByteArray FSheetTarget = "worksheets/sheet1.xml";

    QByteArray Bytes() const
    {
        TStoredZip zip;
        zip.Add("_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                   + Relationship("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>");
        zip.Add("xl/workbook.xml", "<workbook " + Main + ">" + FWorkbookExtra
                                       + "<sheets><sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/>"
                                         "<sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>");
        QByteArray rels = Relationship("rId1", "worksheet", FSheetTarget)
                          + Relationship("rId2", "worksheet", "worksheets/sheet2.xml");
        // Without shared strings there is neither relationship nor part, so a t="s" cell can be
        // tested with nothing to resolve it.
        if (!FSharedStrings.isEmpty()) {
            rels += Relationship("rId3", "sharedStrings", "sharedStrings.xml");
            zip.Add("xl/sharedStrings.xml", "<sst " + Main + ">" + FSharedStrings + "</sst>");
        }
        if (!FStyles.isEmpty()) {
            // The leading slash makes this target resolve from the package root, not from xl/.
            rels += Relationship("rId4", "styles", "/xl/styles.xml");
            zip.Add("xl/styles.xml", FStyles);
        }
        zip.Add("xl/_rels/workbook.xml.rels",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rels
                    + "</Relationships>");
        zip.Add("xl/worksheets/sheet1.xml", "<worksheet " + Main + "><sheetData>" + FSheetData + "</sheetData></worksheet>");
        zip.Add("xl/worksheets/sheet2.xml",
                "<worksheet " + Main + "><sheetData>" + FSecondSheetData + "</sheetData></worksheet>");
        return zip.Bytes();
    }
};

TPackage Package(const QByteArray &workbookExtra, const QByteArray &sheetData, const QByteArray &sharedStrings = {},
                 const QByteArray &styles = {}, const QByteArray &sheetTarget = "worksheets/sheet1.xml")
{
    TPackage package;
    package.FWorkbookExtra = workbookExtra;
    package.FSheetData = sheetData;
    package.FSharedStrings = sharedStrings;
    package.FStyles = styles;
    package.FSheetTarget = sheetTarget;
    return package;
}

QString Read(const QByteArray &bytes, bool *ok = nullptr, QString *error = nullptr)
{
    TWorkbookSheet sheet;
    QString reason;
    const bool read = ReadXlsxActiveSheet(bytes, sheet, &reason);
    if (ok)
        *ok = read;
    if (error)
        *error = reason;
    return read ? Text(sheet) : QStringLiteral("<error: ") + reason + u'>';
}

} // namespace

TEST(XlsxReader, ActiveSheetOfAWorkbookWithEveryKindOfCell)
{
    const QString expected = QString::fromUtf8(
        "!TRNS\tDATE\tAMOUNT\tMEMO\n"
        "TRNS\t1/31/2024\t1234.5\tZürich office\n"
        "0.1\t-12.25\t42\t1E+20\t1.5E-07\t123456789012345\n"
        "TRUE\tFALSE\tΩmega\t日本\n"
        "\n"
        "\"tab\there\"\t\"line\nbreak\"\t\"say \"\"hi\"\"\"\t\t\tfar\n"
        "2\t!TRNS\t#DIV/0!\tTRUE\t#N/A\n"
        "1/1/1900\t2/28/1900\t2/29/1900\t3/1/1900\t0.5\t1/31/2024\t1/31/2024\t1/31/2024\t7\n"
        "first\t\t3\t4\n"
        "2/29/2024\n");
    EXPECT_EQ(Read(Fixture(QStringLiteral("sheets.xlsx"))), expected);
}

TEST(XlsxReader, DatesOfThe1904System)
{
    TWorkbookSheet sheet;
    ASSERT_TRUE(ReadXlsxActiveSheet(Fixture(QStringLiteral("date1904.xlsx")), sheet, nullptr));
    // The workbook sets FDate1904, so serial 0 reads as 1/1/1904.
    EXPECT_TRUE(sheet.FDate1904);
    EXPECT_EQ(Text(sheet), QStringLiteral("1/31/2024\t1/1/1904\t1\n"));
}

TEST(XlsxReader, PartsWrittenByHand)
{
    // Format 164 quotes its d, so it is no date; 165 is a date code; 14 is redefined as "0.00".
    // The cellStyleXfs entry must not apply: s indexes only cellXfs, whose entries carry formats
    // 0, 164, 165, 14 and 15.
    const QByteArray styles =
        "<styleSheet " + Main + "><numFmts><numFmt numFmtId=\"164\" formatCode=\"&quot;d&quot;0\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"yy-mm\"/><numFmt numFmtId=\"14\" formatCode=\"0.00\"/></numFmts>"
        "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"14\"/>"
        "<xf numFmtId=\"15\"/></cellXfs></styleSheet>";
    struct Case {
        const char *name;
        TPackage package;
        const char *text;
    };
    // Only the first workbookView counts: its activeTab 1 picks sheet Two, whose value is 2. A
    // cell without r takes the next column, and a row without r the next row, so 4 lands in C2.
    // _x000D_ becomes CR, which forces quotes. _x005F_ is an underscore, so the _x0041_ after it
    // stays as written. Phonetic runs add nothing. Rich runs are joined.
    const Case cases[] = {
        {"active tab", Package("<bookViews><workbookView activeTab=\"1\"/><workbookView activeTab=\"0\"/></bookViews>", ""), "2\n"},
        {"active tab beyond the sheets", Package("<bookViews><workbookView activeTab=\"7\"/></bookViews>", "<row><c><v>1</v></c></row>"), "1\n"},
        {"no workbook view", Package("", "<row><c><v>1</v></c></row>"), "1\n"},
        {"rows and cells without references",
         Package("", "<row><c><v>1</v></c><c><v>2</v></c></row><row><c r=\"B2\"><v>3</v></c><c><v>4</v></c></row>"),
         "1\t2\n\t3\t4\n"},
        {"first used row starts the text, column A starts each line",
         Package("", "<row r=\"3\"><c r=\"C3\"><v>1</v></c></row><row r=\"5\"><c r=\"B5\"><v>2</v></c></row>"),
         "\t\t1\n\n\t2\n"},
        {"escaped characters and phonetic runs",
         Package("", "<row><c t=\"inlineStr\"><is><t>a_x000D_b_x005F_x0041_</t><rPh><t>x</t></rPh></is></c></row>"),
         "\"a\rb_x0041_\"\n"},
        {"shared strings by index",
         Package("", "<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>0</v></c></row>",
                 "<si><t>zero</t></si><si><r><t>o</t></r><r><t>ne</t></r></si>"),
         "one\tzero\n"},
        {"a cell without value and an empty formula result",
         Package("", "<row><c r=\"A1\" s=\"1\"/><c r=\"B1\"><f>A1</f></c><c r=\"C1\" t=\"str\"><f>A1</f><v></v></c>"
                     "<c r=\"D1\"><v>1</v></c></row>"),
         "\t\t\t1\n"},
        {"number formats of the cells",
         Package("", "<row><c s=\"1\"><v>5</v></c><c s=\"2\"><v>45322</v></c><c s=\"3\"><v>45322</v></c>"
                     "<c s=\"4\"><v>45322.5</v></c><c s=\"9\"><v>45322</v></c><c s=\"-1\"><v>1</v></c></row>",
                 {}, styles),
         "5\t1/31/2024\t45322\t1/31/2024\t45322\t1\n"},
        {"an unreadable number stays as written", Package("", "<row><c><v>1,5</v></c></row>"), "1,5\n"},
        {"the last of two cells at one place",
         Package("", "<row><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>"), "2\n"},
        {"a relative target with ..",
         Package("", "<row><c><v>8</v></c></row>", {}, {}, "../xl/./worksheets/sheet1.xml"), "8\n"},
    };
    // In the format case, 45322.5 under format 15 shows only the day, while s 9 and s -1 name no
    // entry and leave numbers. A value that does not parse, such as 1,5, is written as it stands.
    // When two cells share a position, the later one wins.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.package.Bytes()), QString::fromUtf8(c.text));
    }

    // The corners of the largest sheet.
    const QString corners =
        Read(Package("", "<row r=\"1\"><c><v>0</v></c></row><row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>")
                 .Bytes());
    // Row 1048576 and column XFD are the last a sheet may hold. The text has one line for each of
    // those rows, the last holding 16383 tabs before its value.
    EXPECT_EQ(corners.count(u'\n'), 1048576);
    EXPECT_TRUE(corners.endsWith(u'\n' + QString(16383, u'\t') + QStringLiteral("1\n")));
}

TEST(XlsxReader, RefusesDamagedAndHostileParts)
{
    struct Case {
        const char *name;
        TPackage package;
    };
    // Row 1048577 and column XFE lie one past the sheet. "1A" puts digits before letters. Index 1
    // is past the only shared string. A t="s" cell has no shared strings part. An unclosed c
    // breaks the XML. none.xml is not in the zip.
    const Case cases[] = {
        {"a row beyond the sheet", Package("", "<row r=\"1048577\"><c><v>1</v></c></row>")},
        {"a column beyond the sheet", Package("", "<row><c r=\"XFE1\"><v>1</v></c></row>")},
        {"a bad cell reference", Package("", "<row><c r=\"1A\"><v>1</v></c></row>")},
        {"a shared string index out of range",
         Package("", "<row><c t=\"s\"><v>1</v></c></row>", "<si><t>zero</t></si>")},
        {"a shared string without the part", Package("", "<row><c t=\"s\"><v>0</v></c></row>")},
        {"malformed XML", Package("", "<row><c><v>1</v></row>")},
        {"a sheet part that is missing", Package("", "", {}, {}, "worksheets/none.xml")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = true;
        Read(c.package.Bytes(), &ok);
        EXPECT_FALSE(ok);
    }

    // Entities would let a few bytes expand without end: no document type is read.
    const QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><worksheet " + Main
                            + "><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>";
    // Add returns the zip, so calls chain. This package has no package relationship part and no
    // sheet name or sheetId.
    TStoredZip zip;
    zip.Add("xl/workbook.xml", "<workbook " + Main + "><sheets><sheet r:id=\"rId1\"/></sheets></workbook>")
        .Add("xl/_rels/workbook.xml.rels", "<Relationships>" + Relationship("rId1", "worksheet", "worksheets/sheet1.xml")
                                               + "</Relationships>")
        .Add("xl/worksheets/sheet1.xml", bomb);
    QString error;
    bool ok = true;
    Read(zip.Bytes(), &ok, &error);
    EXPECT_FALSE(ok);
    // The document type is refused as such, whatever its entities expand to, and the message says
    // so.
    EXPECT_TRUE(error.contains(QStringLiteral("document type"))) << error.toStdString();

    // Without a package relationship part the workbook is found by its usual name.
    TStoredZip plain;
    plain.Add("xl/workbook.xml", "<workbook " + Main + "><sheets><sheet r:id=\"rId1\"/></sheets></workbook>")
        .Add("xl/_rels/workbook.xml.rels", "<Relationships>" + Relationship("rId1", "worksheet", "worksheets/sheet1.xml")
                                               + "</Relationships>")
        .Add("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c><v>9</v></c></row></sheetData></worksheet>");
    // These relationships and this worksheet carry no namespace and are still read.
    EXPECT_EQ(Read(plain.Bytes()), QStringLiteral("9\n"));
}

TEST(XlsxReader, RefusesFilesThatAreNoWorkbookPackage)
{
    for (const char *name : {"damaged.xlsx", "text.xlsx", "sheets.xls"}) {
        SCOPED_TRACE(name);
        TWorkbookSheet sheet;
        QString error;
        EXPECT_FALSE(ReadXlsxActiveSheet(Fixture(QString::fromLatin1(name)), sheet, &error));
        EXPECT_FALSE(error.isEmpty());
        // A refused file adds no entries to the sheet.
        EXPECT_TRUE(sheet.Entries().empty());
    }
    // A zip without workbook.
    bool ok = true;
    // A valid zip whose only part is a text file still fails, because no workbook part is found.
    Read(TStoredZip().Add("a.txt", "hello").Bytes(), &ok);
    EXPECT_FALSE(ok);
}
