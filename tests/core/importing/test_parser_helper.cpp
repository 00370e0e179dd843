#include "core/importing/ParserHelper.h"

#include "core/model/ParsedTransaction.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class Reader { OFX, QIF, None };

struct Outcome {
    int result = 0;
    int loadCalls = 0;
    int items = 0;
};

// A QIF record: the QIF reader finds one transaction in it, the OFX reader
// none (it holds no OFX header), so the outcome tells which reader ran.
Outcome import(const QString &filename)
{
    QStringList lines = {QStringLiteral("!Type:Bank"), QStringLiteral("D01/02/2018"), QStringLiteral("T-5"),
                         QStringLiteral("^")};
    Outcome o;
    o.result = TParserHelper::GetImportTransactions(
        lines, filename,
        [&](int, int) {
            ++o.loadCalls;
            return true;
        },
        [&](TParsedTransaction *) { ++o.items; }, {}, {}, {}, QStringLiteral("m/d/y"), QStringLiteral("USD"));
    return o;
}

TEST(ImportDispatch, ReaderByExtension)
{
    const std::pair<const char *, Reader> cases[] = {
        {"/data/Export.QFX", Reader::OFX},
        {"a.ofx", Reader::OFX},
        {"b.qbo", Reader::OFX},
        {"c.ofc", Reader::OFX},
        {"d.aso", Reader::OFX},
        {"/data/statement", Reader::OFX}, // no extension
        {"/data/statement.", Reader::OFX},
        {"/data.v2/statement", Reader::OFX}, // a dot in the folder is no extension
        {"x.fx", Reader::OFX},              // tails of listed extensions match too
        {"x.c", Reader::OFX},
        {"x.bo", Reader::OFX},
        {"e.QIF", Reader::QIF},
        {"f.qmtf", Reader::QIF},
        {"/data/May.Qif", Reader::QIF},
        {"g.csv", Reader::None},
        {"h.qifx", Reader::None},
        {"archive.qfx.zip", Reader::None},
        {"x.fx,", Reader::None},
    };
    for (const auto &[name, reader] : cases) {
        SCOPED_TRACE(name);
        const Outcome o = import(QString::fromUtf8(name));
        switch (reader) {
        case Reader::OFX:
            EXPECT_EQ(o.result, 0);
            EXPECT_EQ(o.items, 0);
            EXPECT_GE(o.loadCalls, 2); // start and end at least
            break;
        case Reader::QIF:
            EXPECT_EQ(o.result, 1);
            EXPECT_EQ(o.items, 1);
            EXPECT_EQ(o.loadCalls, 1 + 4 + 1);
            break;
        case Reader::None:
            EXPECT_EQ(o.result, 0);
            EXPECT_EQ(o.items, 0);
            EXPECT_EQ(o.loadCalls, 0);
            break;
        }
    }
}

TEST(ImportDispatch, QIFReaderGetsDateOrderCurrencyAndOptionalCallbacks)
{
    QStringList lines = {QStringLiteral("!Type:Cat"), QStringLiteral("NFood"), QStringLiteral("^"),
                         QStringLiteral("!Type:Bank"), QStringLiteral("D03/04/2018"), QStringLiteral("T1"),
                         QStringLiteral("^NNext")};
    std::vector<TParsedTransaction *> items;
    std::vector<std::unique_ptr<TParsedCategory>> categories;
    const int n = TParserHelper::GetImportTransactions(
        lines, QStringLiteral("/data/in.qif"), [](int, int) { return true; },
        [&](TParsedTransaction *t) { items.push_back(t); },
        [&](TParsedCategory *c) { categories.emplace_back(c); }, {}, {}, QStringLiteral("d/m/y"),
        QStringLiteral("EUR"));
    EXPECT_EQ(n, 2); // "NNext" after the caret opens a second record
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->CheckNum(), QStringLiteral("Next"));
    EXPECT_EQ(items[0]->Date(), rtl::EncodeDateTime(2018, 4, 3, 13, 0, 0, 0));
    EXPECT_EQ(items[0]->Currency(), QStringLiteral("EUR"));
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0]->Name(), QStringLiteral("Food"));
    EXPECT_EQ(lines.size(), 8); // the reader's split of "^NNext" reaches the caller's list
}

} // namespace
