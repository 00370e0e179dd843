#include "platform/VectorState.h"

#include "core/importing/ParserHelper.h"
#include "core/qif/QIFFileAssembly.h"
#include "platform/FormatSettings.h"
#include "platform/TextFile.h"
#include "tests/support/TestEnvironment.h"

#include <QHash>
#include <QHashSeed>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__)

// The processor reports which parts of its register state are in use
// (xgetbv with ECX = 1, "XINUSE") when CPUID leaf 0xD, sub-leaf 1 sets EAX
// bit 2; bit 2 of that state is the upper halves of the YMM registers. Only
// meaningful where the system runs with AVX on.
bool CanReadStateInUse()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0)
        return false;
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0x6u) != 0x6u)
        return false;
    if (__get_cpuid_max(0, nullptr) < 0xD)
        return false;
    __cpuid_count(0xD, 1, eax, ebx, ecx, edx);
    return (eax & (1u << 2)) != 0;
}

// Read right where it is asked, with nothing between it and the step before.
__attribute__((noinline)) bool UpperHalvesInUse()
{
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & (1u << 2)) != 0;
}

#else

bool CanReadStateInUse() { return false; }
bool UpperHalvesInUse() { return false; }

#endif

// Texts shorter and longer than a 256-bit register, so each of Qt's paths runs.
const QString Texts[] = {
    QStringLiteral("POS PURCHASE"),
    QStringLiteral("DIRECT DEP PPD ID: 9111111101 REF 4829104756 ACME CORP PAYROLL"),
    QStringLiteral("<STMTTRN>"),
};

} // namespace

TEST(VectorState, ClearsWhatQtsSeededStringHashLeaves)
{
    if (!CanReadStateInUse())
        GTEST_SKIP() << "the processor does not report its vector state";
    // A random seed, as users run the program, whatever the environment says.
    QHashSeed::resetRandomGlobalSeed();

    QHash<QString, int> table;
    for (const QString &text : Texts) {
        table.insert(text, int(text.size()));
        rtl::ClearUpperVectorState();
        EXPECT_FALSE(UpperHalvesInUse()) << "after inserting " << text.toStdString();
    }
    for (const QString &text : Texts) {
        const size_t hash = qHash(QStringView(text), size_t(0x5DEECE66Dull));
        rtl::ClearUpperVectorState();
        EXPECT_FALSE(UpperHalvesInUse()) << "after hashing " << text.toStdString() << " to " << hash;
    }
}

TEST(VectorState, HarmlessWhereNothingIsDirty)
{
    rtl::ClearUpperVectorState();
    rtl::ClearUpperVectorState();
    if (CanReadStateInUse()) {
        EXPECT_FALSE(UpperHalvesInUse());
    }
}

// The steps of a conversion use no string hash of Qt's on the way, so the
// state stays clean from their start to their end, on any processor.
TEST(VectorState, ConversionStepsLeaveItClean)
{
    if (!CanReadStateInUse())
        GTEST_SKIP() << "the processor does not report its vector state";
    QHashSeed::resetRandomGlobalSeed();

    for (const char *locale : {"en_US", "de_DE", "fr_FR", "ja_JP"}) {
        rtl::ClearUpperVectorState();
        rtl::LoadFormatSettings(QLocale(QString::fromLatin1(locale)));
        EXPECT_FALSE(UpperHalvesInUse()) << "format settings of " << locale;
    }
    rtl::InitializeFormatSettings();

    for (const char *name : {"ofx_bank_sgml.ofx", "ofx_bank_xml.ofx", "ofx_investment.qfx",
                             "ofx_creditcard_cards.qfx", "qif_two_accounts_blank_lines.qif"}) {
        SCOPED_TRACE(name);
        const QString path = TestSupport::fixturePath(QString::fromLatin1(name));
        rtl::TStatementLines read = rtl::LoadStatementLines(path);
        ASSERT_EQ(read.Status, rtl::LoadStatus::Ok);
        std::vector<std::unique_ptr<TParsedTransaction>> owned;
        rtl::ClearUpperVectorState();
        TParserHelper::GetImportTransactions(
            read.Lines, path, [](int, int) { return true; },
            [&](TParsedTransaction *T) { owned.emplace_back(T); }, {}, {}, {}, QStringLiteral("m/d/y"),
            QStringLiteral("USD"));
        EXPECT_FALSE(UpperHalvesInUse()) << "after the import";
        ASSERT_FALSE(owned.empty());

        std::vector<TParsedTransaction *> transactions;
        for (const auto &T : owned)
            transactions.push_back(T.get());
        rtl::ClearUpperVectorState();
        const QByteArray bytes = EncodeQIFFile(transactions, 2, QStringLiteral("MM/DD'YYYY"), 1252);
        EXPECT_FALSE(UpperHalvesInUse()) << "after the QIF file";
        EXPECT_FALSE(bytes.isEmpty());
    }
}
