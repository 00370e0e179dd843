// Damaged workbooks of every kind: byte flips and cuts at fixed seeds. Each
// read must end, with a sheet or with a reason, and never crash.
#include "platform/spreadsheet/CompoundFile.h"
#include "platform/spreadsheet/XlsReader.h"
#include "platform/spreadsheet/XlsxReader.h"
#include "platform/spreadsheet/ZipPackage.h"
#include "tests/platform/spreadsheet/SpreadsheetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace rtl;
using namespace SpreadsheetTest;

namespace {

// Each test reads this many damaged copies; the fixed seeds make every run damage the same bytes.
constexpr int Mutations = 2000;

// A copy with a few bytes changed, or cut short, or both.
QByteArray Mutate(QByteArray bytes, std::mt19937 &random)
{
    // Empty input comes back unchanged, since pick(0, -1) would be an invalid range.
    if (bytes.isEmpty())
        return bytes;
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    // Kinds 0 and 3 only flip bytes, kind 1 only cuts, and kind 2 flips and then cuts.
    const int kind = pick(0, 3);
    if (kind != 1) {
        for (int flips = pick(1, 8); flips > 0; --flips) {
            const int at = pick(0, int(bytes.size()) - 1);
            // XOR with a value from 1 to 255 always changes the byte.
            bytes[at] = char(bytes[at] ^ pick(1, 255));
        }
    }
    if (kind >= 1 && kind != 3)
        bytes.truncate(pick(0, int(bytes.size()) - 1));
    return bytes;
}

using TReader = std::function<bool(const QByteArray &, TWorkbookSheet &, QString *)>;

void ReadMutations(const QByteArray &original, unsigned seed, const TReader &read)
{
    ASSERT_FALSE(original.isEmpty());
    std::mt19937 random(seed);
    int results = 0;
    // Each mutation starts from the original, so damage does not pile up across rounds.
    for (int i = 0; i < Mutations; ++i) {
        const QByteArray bytes = Mutate(original, random);
        TWorkbookSheet sheet;
        QString error;
        if (read(bytes, sheet, &error)) {
            ++results;
            QString text;
            // The text of a sheet that was read is rendered too, so damaged cells must also get
            // through output; its result is not checked.
            TabText(sheet, text, 1 << 26);
        } else {
            // A failed read must say why.
            ASSERT_FALSE(error.isEmpty()) << "mutation " << i;
        }
    }
    SUCCEED() << results << " of " << Mutations << " mutations still read";
}

// The parts of a package, read with the package reader itself.
std::vector<std::pair<QByteArray, QByteArray>> Parts(const QByteArray &package, const QStringList &names)
{
    // The intact package is opened with the reader under test, and the named parts are taken out
    // for repacking.
    TZipPackage zip;
    EXPECT_TRUE(zip.Open(package, nullptr));
    std::vector<std::pair<QByteArray, QByteArray>> parts;
    for (const QString &name : names) {
        QByteArray data;
        EXPECT_TRUE(zip.ReadEntry(
            name, [&](const char *bytes, std::size_t size) { return data.append(bytes, qsizetype(size)), true; }, nullptr));
        parts.emplace_back(name.toUtf8(), data);
    }
    return parts;
}

} // namespace

TEST(HostileInput, DamagedXlsxFiles)
{
    ReadMutations(Fixture(QStringLiteral("sheets.xlsx")), 14, ReadXlsxActiveSheet);
}

TEST(HostileInput, DamagedXmlPartsInAnIntactPackage)
{
    // Stored parts, so that the damage reaches the XML rather than the inflater.
    const QStringList names = {"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                               "xl/sharedStrings.xml", "xl/styles.xml", "xl/worksheets/sheet2.xml"};
    const auto parts = Parts(Fixture(QStringLiteral("sheets.xlsx")), names);
    std::mt19937 random(1407);
    for (int i = 0; i < Mutations; ++i) {
        // One part is picked each round and only that part is mutated; the others are packed
        // unchanged.
        const std::size_t damaged = std::uniform_int_distribution<std::size_t>(0, parts.size() - 1)(random);
        TStoredZip zip;
        for (std::size_t p = 0; p < parts.size(); ++p)
            zip.Add(parts[p].first, p == damaged ? Mutate(parts[p].second, random) : parts[p].second);
        TWorkbookSheet sheet;
        QString error;
        // Success is not examined further; only a failed read must give a reason.
        if (!ReadXlsxActiveSheet(zip.Bytes(), sheet, &error)) {
            ASSERT_FALSE(error.isEmpty()) << "mutation " << i;
        }
    }
}

TEST(HostileInput, DamagedXlsFiles)
{
    ReadMutations(Fixture(QStringLiteral("sheets.xls")), 97, ReadXlsActiveSheet);
}

TEST(HostileInput, DamagedWorkbookStreams)
{
    QByteArray stream;
    // The workbook stream is taken once from the intact compound file, and the damage then hits
    // that stream alone, so the BIFF reader meets it without the container in front.
    ASSERT_TRUE(ReadWorkbookStream(Fixture(QStringLiteral("sheets.xls")), stream, nullptr));
    ReadMutations(stream, 2003, [](const QByteArray &bytes, TWorkbookSheet &sheet, QString *error) {
        return ReadBiffActiveSheet(bytes, sheet, error);
    });
}
