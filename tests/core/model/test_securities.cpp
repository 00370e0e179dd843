/*
 * Exercises the process-wide security registry and the transaction and account methods that read
 * it or write to it. RegisterSecurityLookup adds or updates entries under one of two key forms: an
 * upper-cased TYPE:ID key when an id is given, and a trimmed, upper-cased name otherwise.
 * Transactions then fill their security fields from it, by name or by id, one at a time or through
 * an account-wide pass, and RegisterSecurityByName writes back to it. The registry exists only
 * after the first registration, so lookups before that change nothing.
 */
#include "core/model/ParsedTransaction.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

// Looks a key up without creating the registry and returns null when there is no registry or no
// such key, so the caller must pass the key in its stored form.
const TSecurity *entry(const QString &key)
{
    const TSecurityList *registry = SecuritiesIfExists();
    if (!registry)
        return nullptr;
    const int i = registry->IndexOf(key);
    return i >= 0 ? registry->Objects(i) : nullptr;
}

} // namespace

TEST(Securities, NothingHappensBeforeTheFirstRegistration)
{
    auto *account = new TParsedAccount(QString());
    auto *t = new TParsedTransaction(account);
    t->SetSecurityID(QStringLiteral("123"));
    t->SetSecurityType(QStringLiteral("CUSIP"));
    t->SetNotTouched();

    t->PopulateSecurityByName(); // empty name, but no registry yet
    t->PopulateSecurityById();
    // None of these three lookups creates the registry, as the next check shows.
    account->PopulateSecurities();
    EXPECT_EQ(SecuritiesIfExists(), nullptr);
    EXPECT_EQ(t->SecurityID(), QStringLiteral("123"));
    EXPECT_EQ(t->SecurityType(), QStringLiteral("CUSIP"));

    // Once it exists, an empty name clears id and type, without marking.
    RegisterSecurityLookup(QStringLiteral("Other"), QString(), QString());
    t->PopulateSecurityByName();
    EXPECT_TRUE(t->SecurityID().isEmpty());
    EXPECT_TRUE(t->SecurityType().isEmpty());
    EXPECT_FALSE(t->isTouched());
}

TEST(Securities, NumberingAcrossBothKeyForms)
{
    RegisterSecurityLookup(QStringLiteral("111"), QStringLiteral("CUSIP"), QStringLiteral("A"), QStringLiteral("AA"));
    RegisterSecurityLookup(QStringLiteral("222"), QStringLiteral("cusip"), QStringLiteral("B"), QString());
    RegisterSecurityLookup(QStringLiteral("Gamma Fund"), QStringLiteral("GMF"), QStringLiteral("Mutual Fund"));

    // The expected IDs follow the entry count before each registration: the id form takes the
    // count as is and the name form takes count plus one. That gives 0 and 1 for the two ids, then
    // 2 + 1 = 3 for Gamma Fund.
    const TSecurityList &registry = Securities();
    ASSERT_EQ(registry.Count(), 3);
    struct Case {
        const char *key, *id, *typeId, *name, *ticker;
    };
    const Case cases[] = {
        {"CUSIP:111", "0", "CUSIP", "A", "AA"},
        {"CUSIP:222", "1", "cusip", "B", ""}, // key upper-cased, type kept as given
        {"GAMMA FUND", "3", "Mutual Fund", "Gamma Fund", "GMF"},
    };
    for (int i = 0; i < 3; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.key);
        EXPECT_EQ(registry.Strings(i), QString::fromUtf8(c.key));
        const TSecurity *s = registry.Objects(i);
        EXPECT_EQ(s->ID, QString::fromUtf8(c.id));
        EXPECT_EQ(s->TypeID, QString::fromUtf8(c.typeId));
        EXPECT_EQ(s->Name, QString::fromUtf8(c.name));
        EXPECT_EQ(s->Ticker, QString::fromUtf8(c.ticker));
    }
}

TEST(Securities, FirstRegistrationNumbersInEmptyRegistry)
{
    RegisterSecurityLookup(QStringLiteral("Solo"), QString(), QString());
    EXPECT_EQ(entry(QStringLiteral("SOLO"))->ID, QStringLiteral("1"));
    // Tearing the unit down and up again leaves the registry empty, so this id-form call also
    // meets an empty registry and gets 0 where the name form got 1.
    ParsedTransactionUnit::Finalize();
    ParsedTransactionUnit::Initialize();
    RegisterSecurityLookup(QStringLiteral("9"), QString(), QStringLiteral("Solo"), QString());
    EXPECT_EQ(entry(QStringLiteral("INTERNAL:9"))->ID, QStringLiteral("0"));
}

TEST(Securities, IdFormReplacesNameAndTickerButKeepsType)
{
    RegisterSecurityLookup(QStringLiteral("123"), QStringLiteral("cusip"), QStringLiteral("Acme"), QStringLiteral("ACM"));
    // This is the same key, CUSIP:123, despite the lower-case type, so it updates the entry: name
    // and ticker are overwritten, the empty ticker included, while the type stays as first
    // registered.
    RegisterSecurityLookup(QStringLiteral("123"), QStringLiteral("CUSIP"), QStringLiteral("Acme Corp"), QString());
    ASSERT_EQ(Securities().Count(), 1);
    const TSecurity *s = entry(QStringLiteral("CUSIP:123"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Name, QStringLiteral("Acme Corp"));
    EXPECT_TRUE(s->Ticker.isEmpty());
    EXPECT_EQ(s->TypeID, QStringLiteral("cusip"));

    // Ids are compared as written: a different id is a different entry.
    RegisterSecurityLookup(QStringLiteral("abc"), QStringLiteral("X"), QString(), QString());
    // Upper-cased, this is the key X:ABC just made, so the entry is updated and not added.
    RegisterSecurityLookup(QStringLiteral("ABC"), QStringLiteral("X"), QStringLiteral("again"), QString());
    EXPECT_EQ(Securities().Count(), 2); // lookups ignore case
}

TEST(Securities, EmptyIdTypeIsInternalAndNotFoundWithoutType)
{
    RegisterSecurityLookup(QStringLiteral("77"), QString(), QStringLiteral("Internal Fund"), QStringLiteral("IF"));
    const TSecurity *s = entry(QStringLiteral("INTERNAL:77"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TypeID, QStringLiteral("INTERNAL"));

    auto *account = new TParsedAccount(QString());
    auto *noType = new TParsedTransaction(account);
    noType->SetSecurityID(QStringLiteral("77"));
    auto *withType = new TParsedTransaction(account);
    withType->SetSecurityID(QStringLiteral("77"));
    withType->SetSecurityType(QStringLiteral("internal"));
    withType->SetNotTouched();
    account->PopulateSecurities();
    // Without a type the transaction does not reach INTERNAL:77, while the type internal, matched
    // regardless of case, does.
    EXPECT_TRUE(noType->SecurityName().isEmpty());
    EXPECT_EQ(withType->SecurityName(), QStringLiteral("Internal Fund"));
    EXPECT_EQ(withType->Ticker(), QStringLiteral("IF"));
    EXPECT_FALSE(withType->isTouched());
}

TEST(Securities, NameFormKeyIsTrimmedUpperCase)
{
    RegisterSecurityLookup(QStringLiteral("  Acme Corp  "), QStringLiteral("ACM"), QStringLiteral("Stock"));
    // This trims and upper-cases to the same key, ACME CORP, so it updates the entry: the name
    // takes this call's text untrimmed and the type takes its empty value, but the empty ticker
    // leaves ACM in place.
    RegisterSecurityLookup(QStringLiteral("ACME CORP "), QString(), QString());
    ASSERT_EQ(Securities().Count(), 1);
    EXPECT_EQ(Securities().Strings(0), QStringLiteral("ACME CORP"));
    const TSecurity *s = Securities().Objects(0);
    EXPECT_EQ(s->Name, QStringLiteral("ACME CORP "));
    EXPECT_EQ(s->Ticker, QStringLiteral("ACM"));
    EXPECT_TRUE(s->TypeID.isEmpty()); // replaced even when empty

    TParsedTransaction t;
    t.SetSecurityName(QStringLiteral("acme corp"));
    t.SetNotTouched();
    // Lookup by name turns acme corp into the same key and copies ID, ticker and the empty type
    // without raising the flag.
    t.PopulateSecurityByName();
    EXPECT_EQ(t.SecurityID(), QStringLiteral("1"));
    EXPECT_EQ(t.Ticker(), QStringLiteral("ACM"));
    EXPECT_TRUE(t.SecurityType().isEmpty());
    EXPECT_FALSE(t.isTouched());

    TParsedTransaction unknown;
    unknown.SetSecurityName(QStringLiteral("Nobody"));
    unknown.SetSecurityID(QStringLiteral("5"));
    // An unknown name leaves the existing id alone, unlike the empty name in the first test, which
    // clears it.
    unknown.PopulateSecurityByName();
    EXPECT_EQ(unknown.SecurityID(), QStringLiteral("5"));
}

TEST(Securities, RegisterSecurityByName)
{
    RegisterSecurityLookup(QStringLiteral("ACME"), QStringLiteral("ACM"), QStringLiteral("Stock"));

    struct Case {
        const char *name, *ticker;
        const char *expectTicker, *expectId, *expectType, *registryTicker;
        bool touched;
    };
    // The registry carries over from case to case, so Beta and Gamma get IDs 2 and 3 after ACME's
    // 1. Entries made here get the type INTERNAL, and a non-empty ticker on the transaction
    // overwrites the registry's, while an empty one is filled from it.
    const Case cases[] = {
        {"Acme", "", "ACM", "1", "Stock", "ACM", true},
        {"Acme ", "NEW", "NEW", "1", "Stock", "NEW", true},   // the record takes the given ticker
        {"Beta", "BT", "BT", "2", "INTERNAL", "BT", true},    // new entry
        {"Gamma", "", "", "3", "INTERNAL", "", true},
        {"   ", "X", "X", "", "", nullptr, false},            // empty key: nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TParsedTransaction t;
        t.SetSecurityName(QString::fromUtf8(c.name));
        t.SetTicker(QString::fromUtf8(c.ticker));
        t.SetNotTouched();
        t.RegisterSecurityByName();
        EXPECT_EQ(t.Ticker(), QString::fromUtf8(c.expectTicker));
        EXPECT_EQ(t.SecurityID(), QString::fromUtf8(c.expectId));
        EXPECT_EQ(t.SecurityType(), QString::fromUtf8(c.expectType));
        EXPECT_EQ(t.isTouched(), c.touched);
        if (c.registryTicker) {
            // The entry is stored under the name trimmed and upper-cased, so the key is built the
            // same way here.
            const TSecurity *s = entry(rtl::Trim(rtl::UpperCase(QString::fromUtf8(c.name))));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->Ticker, QString::fromUtf8(c.registryTicker));
        }
    }
    EXPECT_EQ(entry(QStringLiteral("BETA"))->Name, QStringLiteral("Beta"));
}

TEST(Securities, AccountPassAgreesWithEachTransactionAlone)
{
    RegisterSecurityLookup(QStringLiteral("P1"), QStringLiteral("CUSIP"), QStringLiteral("Pass One"), QStringLiteral("P1T"));
    RegisterSecurityLookup(QStringLiteral("P2"), QStringLiteral("ISIN"), QStringLiteral("Pass Two"), QString());
    // Repeated keys, keys differing only in case, unknown keys and no id at all.
    const char *const keys[][2] = {{"CUSIP", "P1"}, {"ISIN", "P2"}, {"cusip", "p1"}, {"CUSIP", "P1"}, {"ISIN", "P1"},
                                   {"", "P2"},      {"ISIN", ""},   {"isin", "P2"},  {"CUSIP", "P1"}, {"", ""}};
    // One account receives every transaction, so later passes run with repeated and case-variant
    // keys already in it. After each pass the newest transaction must read the same as its
    // standalone twin.
    auto *account = new TParsedAccount(QString());
    for (const auto &key : keys) {
        SCOPED_TRACE(std::string(key[0]) + ':' + key[1]);
        auto *inPass = new TParsedTransaction(account);
        TParsedTransaction alone;
        for (TParsedTransaction *t : {inPass, &alone}) {
            t->SetSecurityType(QString::fromUtf8(key[0]));
            t->SetSecurityID(QString::fromUtf8(key[1]));
            t->SetTicker(QStringLiteral("OLD"));
            t->SetNotTouched();
        }
        alone.PopulateSecurityById();
        account->PopulateSecurities();
        EXPECT_EQ(inPass->SecurityName(), alone.SecurityName());
        EXPECT_EQ(inPass->Ticker(), alone.Ticker());
        EXPECT_FALSE(inPass->isTouched());
    }
}
