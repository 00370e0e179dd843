/*
 * Unit tests for TParsedTransaction, the record that holds one parsed transaction, and for how it
 * works with TParsedAccount and with the shared text table behind RecurringText. They check the
 * touched flag, how an amount splits into deposit and withdrawal, the derived price, the computed
 * description and notes, and account-level values read through the owning account. They also cover
 * split parts, moving a record between accounts, and text storage that must stay independent per
 * record. Accounts made with new are visible through the ParsedAccounts() list, so AssignAccount
 * can find an account that was constructed earlier.
 */
#include "core/model/ParsedTransaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Pairs a trace label with one write, so the touched-flag test can run each setter through the
// same fresh-record check.
struct SetterCase {
    const char *name;
    std::function<void(TParsedTransaction &)> write;
};

// Shared text argument for the text setters in the touched-flag test, so only the act of writing
// is tested.
const QString kEmpty;

} // namespace

TEST(ParsedTransaction, NewTransactionIsEmptyAndUntouched)
{
    // A default-constructed record has no account, zero numbers, empty texts and none of the
    // has-flags set.
    TParsedTransaction plain;
    EXPECT_FALSE(plain.isTouched());
    EXPECT_EQ(plain.Account(), nullptr);
    EXPECT_EQ(plain.Amount(), 0);
    EXPECT_TRUE(plain.Payee().isEmpty());
    EXPECT_TRUE(plain.SecurityName().isEmpty());
    EXPECT_EQ(plain.Price(), 0);
    EXPECT_FALSE(plain.HasAmount() || plain.HasCategory() || plain.HasMemo());

    // Constructing with an account appends the record to that account's transaction list, as the
    // count of 1 shows; construction alone leaves it untouched.
    auto *account = new TParsedAccount(QStringLiteral("f.ofx"));
    auto *inAccount = new TParsedTransaction(account);
    EXPECT_FALSE(inAccount->isTouched());
    EXPECT_EQ(inAccount->Account(), account);
    EXPECT_EQ(account->Transactions().Count(), 1);

    // Joining an account by label counts as a change.
    auto *byLabel = new TParsedTransaction(QStringLiteral("Checking"), QStringLiteral("g.qif"));
    EXPECT_TRUE(byLabel->isTouched());
    ASSERT_NE(byLabel->Account(), nullptr);
    // FileName is answered through the account the record joined, so the file name given to the
    // constructor comes back by that route.
    EXPECT_EQ(byLabel->FileName(), QStringLiteral("g.qif"));
    // Only the two records are deleted; the accounts stay in existence for the rest of the run.
    delete byLabel;
    delete inAccount;
}

TEST(ParsedTransaction, EverySetterMarksTouchedEvenWithEmptyValue)
{
    const SetterCase cases[] = {
        {"Row", [](TParsedTransaction &t) { t.SetRow(0); }},
        {"Id", [](TParsedTransaction &t) { t.SetId(0); }},
        {"RawDate", [](TParsedTransaction &t) { t.SetRawDate(kEmpty); }},
        {"Date", [](TParsedTransaction &t) { t.SetDate(0); }},
        {"SettleDate", [](TParsedTransaction &t) { t.SetSettleDate(0); }},
        {"TradeDate", [](TParsedTransaction &t) { t.SetTradeDate(0); }},
        {"InitiatedDate", [](TParsedTransaction &t) { t.SetInitiatedDate(0); }},
        {"TransactionType", [](TParsedTransaction &t) { t.SetTransactionType(0); }},
        {"AmountIn", [](TParsedTransaction &t) { t.SetAmountIn(0); }},
        {"AmountOut", [](TParsedTransaction &t) { t.SetAmountOut(0); }},
        {"Amount", [](TParsedTransaction &t) { t.SetAmount(0); }},
        {"Category", [](TParsedTransaction &t) { t.SetCategory(0); }},
        {"RawCategory", [](TParsedTransaction &t) { t.SetRawCategory(kEmpty); }},
        {"RawClass", [](TParsedTransaction &t) { t.SetRawClass(kEmpty); }},
        {"ParentClass", [](TParsedTransaction &t) { t.SetParentClass(kEmpty); }},
        {"IIFType", [](TParsedTransaction &t) { t.SetIIFType(kEmpty); }},
        {"InvItem", [](TParsedTransaction &t) { t.SetInvItem(kEmpty); }},
        {"Payee", [](TParsedTransaction &t) { t.SetPayee(kEmpty); }},
        {"MappedPayee", [](TParsedTransaction &t) { t.SetMappedPayee(kEmpty); }},
        {"NameType", [](TParsedTransaction &t) { t.SetNameType(kEmpty); }},
        {"Memo", [](TParsedTransaction &t) { t.SetMemo(kEmpty); }},
        {"Reference", [](TParsedTransaction &t) { t.SetReference(kEmpty); }},
        {"Reference2", [](TParsedTransaction &t) { t.SetReference2(kEmpty); }},
        {"AlreadyAdded", [](TParsedTransaction &t) { t.SetAlreadyAdded(0); }},
        {"CheckNum", [](TParsedTransaction &t) { t.SetCheckNum(kEmpty); }},
        {"TransType", [](TParsedTransaction &t) { t.SetTransType(kEmpty); }},
        {"OptionSellType", [](TParsedTransaction &t) { t.SetOptionSellType(kEmpty); }},
        {"OptionBuyType", [](TParsedTransaction &t) { t.SetOptionBuyType(kEmpty); }},
        {"Entry", [](TParsedTransaction &t) { t.SetEntry(kEmpty); }},
        {"IsAdjustment", [](TParsedTransaction &t) { t.SetIsAdjustment(false); }},
        {"Billable", [](TParsedTransaction &t) { t.SetBillable(false); }},
        {"Address", [](TParsedTransaction &t) { t.SetAddress(kEmpty); }},
        {"Cleared", [](TParsedTransaction &t) { t.SetCleared(kEmpty); }},
        {"Reimbursed", [](TParsedTransaction &t) { t.SetReimbursed(kEmpty); }},
        {"InvestmentAction", [](TParsedTransaction &t) { t.SetInvestmentAction(kEmpty); }},
        {"SecurityName", [](TParsedTransaction &t) { t.SetSecurityName(kEmpty); }},
        {"SecurityID", [](TParsedTransaction &t) { t.SetSecurityID(kEmpty); }},
        {"Ticker", [](TParsedTransaction &t) { t.SetTicker(kEmpty); }},
        {"SecurityType", [](TParsedTransaction &t) { t.SetSecurityType(kEmpty); }},
        {"Price", [](TParsedTransaction &t) { t.SetPrice(0); }},
        {"Quantity", [](TParsedTransaction &t) { t.SetQuantity(0); }},
        {"Commission", [](TParsedTransaction &t) { t.SetCommission(0); }},
        {"AmountTransferred", [](TParsedTransaction &t) { t.SetAmountTransferred(0); }},
        {"SplitPart", [](TParsedTransaction &t) { t.SetSplitPart(false); }},
        {"SplitParent", [](TParsedTransaction &t) { t.SetSplitParent(false); }},
        {"SplitAmount", [](TParsedTransaction &t) { t.SetSplitAmount(0); }},
        {"Fees", [](TParsedTransaction &t) { t.SetFees(0); }},
        {"Markup", [](TParsedTransaction &t) { t.SetMarkup(0); }},
        {"SetBalance", [](TParsedTransaction &t) { t.SetBalance(0); }},
        {"SetTouched", [](TParsedTransaction &t) { t.SetTouched(); }},
    };
    // Each case gets a fresh record, so one setter cannot leave the flag set for the next, and
    // SetNotTouched must clear it again.
    for (const SetterCase &c : cases) {
        SCOPED_TRACE(c.name);
        TParsedTransaction t;
        c.write(t);
        EXPECT_TRUE(t.isTouched());
        t.SetNotTouched();
        EXPECT_FALSE(t.isTouched());
    }

    // The two writes that leave the record as "not filled".
    TParsedTransaction t;
    // Of the writes shown here, only this setter and the assignment through RawTag leave the flag
    // clear.
    t.SetRawInvestmentAction(QStringLiteral("BUYMF"));
    // RawTag returns a writable reference, so assigning through it changes the text without any
    // setter being called.
    t.RawTag() = QStringLiteral("tag");
    EXPECT_FALSE(t.isTouched());
    EXPECT_EQ(t.RawInvestmentAction(), QStringLiteral("BUYMF"));
    EXPECT_EQ(t.RawTag(), QStringLiteral("tag"));
}

TEST(ParsedTransaction, AmountSplitsIntoDepositOrWithdrawal)
{
    struct Case {
        double value, in, out;
        bool outNegativeZero;
    };
    // Both sides start at 99 so the test shows SetAmount replaces both: -12.5 gives in 0 and out
    // 12.5, and 12.5 gives in 12.5 and out 0.
    const Case cases[] = {
        {-12.5, 0, 12.5, false},
        {12.5, 12.5, 0, false},
        {0, 0, 0, true}, // zero is a withdrawal of negated zero
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        TParsedTransaction t;
        t.SetAmountIn(99);
        t.SetAmountOut(99);
        t.SetAmount(c.value);
        EXPECT_EQ(t.AmountIn(), c.in);
        EXPECT_EQ(t.AmountOut(), c.out);
        // For zero the withdrawal side holds -0.0; the plain equality check before this one passes
        // either way because -0.0 == 0, so only signbit tells them apart.
        EXPECT_EQ(std::signbit(t.AmountOut()), c.outNegativeZero);
        // Amount reads back as in minus out: 0 - 12.5 = -12.5, and 0 - (-0.0) = 0.
        EXPECT_EQ(t.Amount(), c.value);
        EXPECT_TRUE(t.HasAmount());
    }

    // Each side keeps the other's value.
    TParsedTransaction t;
    t.SetAmount(-3);
    // Setting one side later keeps the other: out stays 3 from SetAmount(-3), so Amount becomes 5
    // - 3 = 2.
    t.SetAmountIn(5);
    EXPECT_EQ(t.AmountOut(), 3);
    EXPECT_EQ(t.Amount(), 2);

    // A split amount is not "an amount was written".
    TParsedTransaction part;
    // SetSplitAmount stores a separate value and does not raise the flag that SetAmount raises.
    part.SetSplitAmount(7);
    EXPECT_FALSE(part.HasAmount());
}

TEST(ParsedTransaction, SetterSideEffects)
{
    TParsedTransaction t;
    // A mapped payee written after the payee keeps its own value.
    t.SetPayee(QStringLiteral("Shop"));
    t.SetMappedPayee(QStringLiteral("Corner Shop"));
    EXPECT_EQ(t.Payee(), QStringLiteral("Shop"));
    EXPECT_EQ(t.MappedPayee(), QStringLiteral("Corner Shop"));
    // A later SetPayee overwrites the mapped payee as well, so a mapped name has to be written
    // after the payee it belongs to.
    t.SetPayee(QStringLiteral("Shop 2"));
    EXPECT_EQ(t.MappedPayee(), QStringLiteral("Shop 2"));

    // The combined check is false until a category or memo has been written.
    EXPECT_FALSE(t.HasCategoryOrMemo());
    t.SetRawCategory(QStringLiteral("Food"));
    EXPECT_EQ(t.RawJustCategory(), QStringLiteral("Food"));
    EXPECT_TRUE(t.HasCategory());
    EXPECT_FALSE(t.HasMemo());
    EXPECT_TRUE(t.HasCategoryOrMemo());

    TParsedTransaction m;
    // HasMemo turns true on the write itself, even of an empty string, so the has-flags record
    // that a field was written, not that it holds content.
    m.SetMemo(QString());
    EXPECT_TRUE(m.HasMemo());
    EXPECT_TRUE(m.HasCategoryOrMemo());

    const TDate d = 45000.5, e = 45010.5;
    TParsedTransaction dated;
    // The first SetDate also fills InitiatedDate; the second changes only Date and leaves
    // InitiatedDate at d.
    dated.SetDate(d);
    EXPECT_EQ(dated.Date(), d);
    EXPECT_EQ(dated.InitiatedDate(), d);
    dated.SetDate(e);
    EXPECT_EQ(dated.Date(), e);
    EXPECT_EQ(dated.InitiatedDate(), d);
}

TEST(ParsedTransaction, PriceIsStoredOrDerivedAtFourDecimalsHalfToEven)
{
    struct Case {
        double stored, amount, commission, quantity, expected;
    };
    // Worked numbers: the first row is (|-1005| - |5|) / 10 = 100, the second 100 / 3 = 33.333...,
    // kept to four decimals. A nonzero stored price comes back unchanged, and zero quantity or
    // zero amount leaves 0 instead of dividing. Halves go to the even digit: 2.5 / 10000 = 0.00025
    // gives 0.0002, while 3.5 / 10000 = 0.00035 gives 0.0004. A quantity of -10000 still gives a
    // positive price, so only its magnitude counts. The last row gives (50 - 60) / 2 = -5.
    const Case cases[] = {
        {0, -1005, 5, 10, 100},
        {0, 100, 0, 3, 33.3333},
        {12.5, -1005, 5, 10, 12.5},
        {0, 100, 0, 0, 0},        // no quantity: stays 0
        {0, 0, 5, 10, 0},         // no amount: stays 0
        {0, 2.5, 0, -10000, 0.0002}, // exact half goes to the even neighbour
        {0, 3.5, 0, 10000, 0.0004},
        {0, -50, -60, 2, -5},     // |amount| - |commission| may go below 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.amount << " " << c.quantity);
        TParsedTransaction t;
        // The price is written before amount, commission and quantity, so a derived price must
        // reflect writes made after SetPrice.
        t.SetPrice(c.stored);
        t.SetAmount(c.amount);
        t.SetCommission(c.commission);
        t.SetQuantity(c.quantity);
        // EXPECT_DOUBLE_EQ allows for the binary representation of four-decimal results such as
        // 33.3333.
        EXPECT_DOUBLE_EQ(t.Price(), c.expected);
    }
}

TEST(ParsedTransaction, ComputedTexts)
{
    struct Case {
        const char *payee, *memo, *reference2, *rawClass, *rawTag;
        const char *description, *notes, *notesWithoutCategory, *classTag;
    };
    // Description prefers the payee and falls back to the memo. Notes is the memo, else Reference2
    // (third row). NotesWithoutCategory is "payee: memo", or whichever of the two is non-empty.
    // ClassTag prefers the raw class over the raw tag ("Home" beats "t"). In the last row " memo "
    // + " " + " ref ", trimmed only at its ends, gives "memo   ref" with three inner spaces, while
    // NotesWithoutCategory keeps the memo untrimmed after "P: ".
    const Case cases[] = {
        {"Shop", "Card 1234", "", "", "", "Shop", "Card 1234", "Shop: Card 1234", ""},
        {"", "Paid rent", "", "Home", "t", "Paid rent", "Paid rent", "Paid rent", "Home"},
        {"Shop", "", "R2", "", "t", "Shop", "R2", "Shop", "t"},
        {"", "", "", "", "", "", "", "", ""},
        {"P", " memo ", " ref ", "", "", "P", "memo   ref", "P:  memo ", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        TParsedTransaction t;
        t.SetPayee(QString::fromUtf8(c.payee));
        t.SetMemo(QString::fromUtf8(c.memo));
        t.SetReference2(QString::fromUtf8(c.reference2));
        t.SetRawClass(QString::fromUtf8(c.rawClass));
        // The tag is assigned through the writable reference, the same way as in the touched-flag
        // test.
        t.RawTag() = QString::fromUtf8(c.rawTag);
        EXPECT_EQ(t.Description(), QString::fromUtf8(c.description));
        EXPECT_EQ(t.DescriptionOriginal(), QString::fromUtf8(c.description));
        EXPECT_EQ(t.Notes(), QString::fromUtf8(c.notes));
        EXPECT_EQ(t.NotesWithoutCategory(), QString::fromUtf8(c.notesWithoutCategory));
        EXPECT_EQ(t.ClassTag(), QString::fromUtf8(c.classTag));
    }
}

TEST(ParsedTransaction, AccountLevelValues)
{
    // A record without an account answers every account-level query with an empty text or zero.
    TParsedTransaction loose;
    EXPECT_TRUE(loose.AccountName().isEmpty());
    EXPECT_TRUE(loose.AccountID().isEmpty());
    EXPECT_TRUE(loose.FileName().isEmpty());
    EXPECT_EQ(loose.AccountType(), 0);
    EXPECT_EQ(loose.AccountBalance(), 0);
    EXPECT_TRUE(loose.ParentAccountName().isEmpty());

    auto *account = new TParsedAccount(QStringLiteral("s.ofx"));
    account->SetAccountName(QStringLiteral("Checking"));
    account->SetAccountID(QStringLiteral("1234"));
    account->SetSubAccountID(QStringLiteral("99"));
    account->SetBankID(QStringLiteral("B"));
    account->SetBranchID(QStringLiteral("BR"));
    account->SetAccountRawType(QStringLiteral("CHECKING"));
    account->SetAccountType(AccountTypeCode::Bank);
    account->SetCurrency(QStringLiteral("USD"));
    account->SetIntuBID(QStringLiteral("3000"));
    account->SetFinancialOrganization(QStringLiteral("Org"));
    account->SetFinancialOrganizationID(QStringLiteral("42"));
    account->SetBalance(12.5);
    // Each account-level value asked of the transaction is read from its account, after all the
    // account's setters have run.
    auto *t = new TParsedTransaction(account);
    EXPECT_EQ(t->AccountName(), QStringLiteral("Checking"));
    EXPECT_EQ(t->AccountID(), QStringLiteral("1234-99")); // the combined id
    EXPECT_EQ(t->BankID(), QStringLiteral("B"));
    EXPECT_EQ(t->BranchID(), QStringLiteral("BR"));
    EXPECT_EQ(t->AccountRawType(), QStringLiteral("CHECKING"));
    EXPECT_EQ(t->AccountType(), AccountTypeCode::Bank);
    EXPECT_EQ(t->Currency(), QStringLiteral("USD"));
    EXPECT_EQ(t->IntuBID(), QStringLiteral("3000"));
    EXPECT_EQ(t->FinancialOrganization(), QStringLiteral("Org"));
    EXPECT_EQ(t->FinancialOrganizationID(), QStringLiteral("42"));
    EXPECT_EQ(t->AccountBalance(), 12.5);
    EXPECT_EQ(t->FileName(), QStringLiteral("s.ofx"));
    EXPECT_TRUE(t->ParentAccountName().isEmpty());

    // The parent is found by the label "Brokerage:77", made of its name and its stored id, and not
    // by the hyphenated combined id.
    auto *parent = new TParsedAccount(QString());
    parent->SetAccountName(QStringLiteral("Brokerage"));
    parent->SetAccountID(QStringLiteral("77"));
    parent->SetSubAccountID(QStringLiteral("88"));
    parent->SetAccountRawType(QStringLiteral("INVESTMENT"));
    // AssignParentAccount on the child account returns the account it linked, and the parent
    // values then reach the transaction through that link.
    EXPECT_EQ(account->AssignParentAccount(QStringLiteral("Brokerage:77"), QString()), parent);
    EXPECT_EQ(t->ParentAccountName(), QStringLiteral("Brokerage"));
    EXPECT_EQ(t->ParentAccountID(), QStringLiteral("77")); // stored id, not combined
    EXPECT_EQ(t->ParentAccountType(), QStringLiteral("INVESTMENT"));
}

TEST(ParsedTransaction, SplitParts)
{
    TParsedTransaction parent;
    // A null part is refused with -1 and changes nothing: neither the touched flag nor the
    // split-parent flag.
    EXPECT_EQ(parent.AddSplitTransaction(nullptr), -1);
    EXPECT_FALSE(parent.isTouched());
    EXPECT_FALSE(parent.SplitParent());

    TParsedTransaction part;
    part.SetRawCategory(QStringLiteral("Food"));
    part.SetSplitAmount(7);
    // Cleared here so the later check shows that AddSplitTransaction itself marks the part
    // touched.
    part.SetNotTouched();
    // The return values are indices into Split(), and the same part added twice takes two slots.
    EXPECT_EQ(parent.AddSplitTransaction(&part), 0);
    EXPECT_EQ(parent.AddSplitTransaction(&part), 1); // no duplicate check
    EXPECT_EQ(parent.Split().size(), 2);
    EXPECT_TRUE(parent.SplitParent() && parent.isTouched());
    EXPECT_TRUE(part.SplitPart() && part.isTouched());

    // The amount comes from the part's SplitAmount; the part now has SplitPart set, so that is its
    // stored 7.
    EXPECT_EQ(parent.GetSplitAmounts(0), 7);
    EXPECT_EQ(parent.GetSplitCategory(1), QStringLiteral("Food"));
    // Indices below zero or at or past Split().size() give 0 and an empty category instead of
    // failing; 2 is the first index past the two slots.
    for (int bad : {-1, 2, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(parent.GetSplitAmounts(bad), 0);
        EXPECT_TRUE(parent.GetSplitCategory(bad).isEmpty());
    }
    TParsedTransaction noParts;
    EXPECT_EQ(noParts.GetSplitAmounts(0), 0);
}

TEST(ParsedTransaction, SplitAmountTestsParentFirst)
{
    struct Case {
        bool parent, part;
        double stored, amount, expected;
    };
    // SplitAmount checks the parent flag first, so any split parent gives 0, even when it is also
    // a part. A part alone gives its stored 7, and a record that is neither gives its Amount, -3.
    const Case cases[] = {
        {true, true, 7, -3, 0},
        {true, false, 7, -3, 0},
        {false, true, 7, -3, 7},
        {false, false, 7, -3, -3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.parent << c.part);
        TParsedTransaction t;
        t.SetSplitParent(c.parent);
        t.SetSplitPart(c.part);
        t.SetSplitAmount(c.stored);
        // SetAmount runs last, so the expected value does not depend on the order of the writes.
        t.SetAmount(c.amount);
        EXPECT_EQ(t.SplitAmount(), c.expected);
    }
}

TEST(ParsedTransaction, SwitchAccountMovesAndMarks)
{
    auto *a = new TParsedAccount(QStringLiteral("a"));
    auto *b = new TParsedAccount(QStringLiteral("b"));
    auto *t = new TParsedTransaction(a);
    auto *part = new TParsedTransaction(a);
    // The part was built with a, so a lists both t and part before any switch.
    t->AddSplitTransaction(part);
    t->SetNotTouched();

    // A null target returns null and leaves both the account and the touched flag as they were.
    EXPECT_EQ(t->SwitchAccount(nullptr), nullptr);
    EXPECT_FALSE(t->isTouched());
    EXPECT_EQ(t->Account(), a);

    // Switching to the current account returns it and marks the record without adding a second
    // entry; a still lists two.
    EXPECT_EQ(t->SwitchAccount(a), a);
    EXPECT_TRUE(t->isTouched());
    EXPECT_EQ(a->Transactions().Count(), 2);

    // Moving to b takes t out of a's list and into b's; the split part is not moved with its
    // parent.
    EXPECT_EQ(t->SwitchAccount(b), b);
    EXPECT_EQ(t->Account(), b);
    EXPECT_EQ(a->Transactions().ToList(), QList<TParsedTransaction *>{part}); // parts stay
    EXPECT_EQ(b->Transactions().ToList(), QList<TParsedTransaction *>{t});

    // Deleting a transaction removes it from its account's list, so b ends up empty while a still
    // holds the part.
    delete t; // leaves b; the part stays listed in a
    EXPECT_FALSE(b->HasTransactions());
    EXPECT_EQ(a->Transactions().Count(), 1);
}

TEST(ParsedTransaction, AssignAccountFindsCreatedAccountByItsLabel)
{
    // Once constructed, the account is in ParsedAccounts(), so AssignAccount finds it by the name
    // "Savings".
    auto *existing = new TParsedAccount(QStringLiteral("x"));
    existing->SetAccountName(QStringLiteral("Savings"));

    TParsedTransaction t1, t2, t3;
    EXPECT_EQ(t1.AssignAccount(QStringLiteral("Savings"), QStringLiteral("y")), existing);
    EXPECT_EQ(t1.Account(), existing);
    // The label lookup is case-sensitive, so "savings" does not return the existing account.
    EXPECT_EQ(t3.AssignAccount(QStringLiteral("savings"), QStringLiteral("y")) == existing, false); // case-sensitive

    const int before = ParsedAccounts().size();
    // A label that no account has creates one, adds it to ParsedAccounts(), and moves t1 out of
    // its former account into the new one.
    TParsedAccount *created = t1.AssignAccount(QStringLiteral("Visa:4321"), QStringLiteral("card.qif"));
    EXPECT_EQ(ParsedAccounts().size(), before + 1);
    EXPECT_EQ(created->AccountLabel(), QStringLiteral("Visa:4321"));
    EXPECT_EQ(created->FileName(), QStringLiteral("card.qif"));
    EXPECT_FALSE(existing->Transactions().Contains(&t1));
    EXPECT_TRUE(created->Transactions().Contains(&t1));

    // A second request for the same label joins the same account.
    EXPECT_EQ(t2.AssignAccount(QStringLiteral("Visa:4321"), QStringLiteral("other.qif")), created);
    // The second request finds the account by label, so the count of accounts stays at one more
    // than before.
    EXPECT_EQ(ParsedAccounts().size(), before + 1);
    EXPECT_EQ(created->Transactions().Count(), 2);

    // Already there: only marks it.
    t2.SetNotTouched();
    // A record that is already a member is only marked touched; the list keeps one entry for it.
    EXPECT_EQ(t2.AssignAccount(QStringLiteral("Visa:4321"), QString()), created);
    EXPECT_TRUE(t2.isTouched());
    EXPECT_EQ(created->Transactions().Count(), 2);
}

TEST(ParsedTransaction, DestroyButKeepAccountLeavesNoDanglingEntry)
{
    auto *a = new TParsedAccount(QStringLiteral("a"));
    auto *kept = new TParsedTransaction(a);
    auto *taken = new TParsedTransaction(a);
    auto *careless = new TParsedTransaction(a);

    // The intended use: taken out of the list first.
    a->RemoveTransaction(taken);
    taken->DestroyButKeepAccount();
    // Destroyed while still listed: the list must not keep the freed entry.
    careless->DestroyButKeepAccount();

    // Both destruction paths end with only kept listed: taken was removed beforehand, and careless
    // is dropped from the list by the call itself, while the account survives both.
    EXPECT_EQ(a->Transactions().ToList(), QList<TParsedTransaction *>{kept});
    delete a; // destroys kept only
}

TEST(ParsedTransaction, StoredPropertiesReadBackWhatWasWritten)
{
    // Each text property with its own value, written alone and all together
    // in both orders: wherever a value is kept, it reads back unchanged.
    struct TextCase {
        const char *name;
        // Pointers to member setter and getter let one loop drive every text property in the same
        // way.
        void (TParsedTransaction::*set)(const QString &);
        const QString &(TParsedTransaction::*get)() const;
    };
    const TextCase texts[] = {
        {"RawDate", &TParsedTransaction::SetRawDate, &TParsedTransaction::RawDate},
        {"RawCategory", &TParsedTransaction::SetRawCategory, &TParsedTransaction::RawCategory},
        {"RawClass", &TParsedTransaction::SetRawClass, &TParsedTransaction::RawClass},
        {"ParentClass", &TParsedTransaction::SetParentClass, &TParsedTransaction::ParentClass},
        {"IIFType", &TParsedTransaction::SetIIFType, &TParsedTransaction::IIFType},
        {"InvItem", &TParsedTransaction::SetInvItem, &TParsedTransaction::InvItem},
        {"Payee", &TParsedTransaction::SetPayee, &TParsedTransaction::Payee},
        {"MappedPayee", &TParsedTransaction::SetMappedPayee, &TParsedTransaction::MappedPayee},
        {"NameType", &TParsedTransaction::SetNameType, &TParsedTransaction::NameType},
        {"Memo", &TParsedTransaction::SetMemo, &TParsedTransaction::Memo},
        {"Reference", &TParsedTransaction::SetReference, &TParsedTransaction::Reference},
        {"Reference2", &TParsedTransaction::SetReference2, &TParsedTransaction::Reference2},
        {"CheckNum", &TParsedTransaction::SetCheckNum, &TParsedTransaction::CheckNum},
        {"TransType", &TParsedTransaction::SetTransType, &TParsedTransaction::TransType},
        {"OptionSellType", &TParsedTransaction::SetOptionSellType, &TParsedTransaction::OptionSellType},
        {"OptionBuyType", &TParsedTransaction::SetOptionBuyType, &TParsedTransaction::OptionBuyType},
        {"Entry", &TParsedTransaction::SetEntry, &TParsedTransaction::Entry},
        {"Address", &TParsedTransaction::SetAddress, &TParsedTransaction::Address},
        {"Cleared", &TParsedTransaction::SetCleared, &TParsedTransaction::Cleared},
        {"Reimbursed", &TParsedTransaction::SetReimbursed, &TParsedTransaction::Reimbursed},
        {"InvestmentAction", &TParsedTransaction::SetInvestmentAction, &TParsedTransaction::InvestmentAction},
        {"RawInvestmentAction", &TParsedTransaction::SetRawInvestmentAction,
         &TParsedTransaction::RawInvestmentAction},
        {"SecurityName", &TParsedTransaction::SetSecurityName, &TParsedTransaction::SecurityName},
        {"SecurityID", &TParsedTransaction::SetSecurityID, &TParsedTransaction::SecurityID},
        {"Ticker", &TParsedTransaction::SetTicker, &TParsedTransaction::Ticker},
        {"SecurityType", &TParsedTransaction::SetSecurityType, &TParsedTransaction::SecurityType},
    };
    // Setters with a second effect on another property of this list.
    auto alsoWritten = [](const TextCase &written, const TextCase &other) {
        // Payee is the only setter in this list that also writes a second listed property.
        return QLatin1String(written.name) == QLatin1String("Payee")
               && QLatin1String(other.name) == QLatin1String("MappedPayee");
    };
    // Each property gets a distinct value built from its name, such as "v-Memo", so a mix-up
    // between fields shows in the compared text.
    auto valueOf = [](const TextCase &c) { return QStringLiteral("v-") + QLatin1String(c.name); };

    // Written alone, each setter leaves every other property empty, except MappedPayee after
    // SetPayee.
    for (const TextCase &c : texts) {
        SCOPED_TRACE(c.name);
        TParsedTransaction t;
        (t.*c.set)(valueOf(c));
        for (const TextCase &other : texts) {
            SCOPED_TRACE(other.name);
            if (&other == &c || alsoWritten(c, other))
                EXPECT_EQ((t.*other.get)(), valueOf(c));
            else
                EXPECT_TRUE((t.*other.get)().isEmpty());
        }
    }
    // In the listed order Payee comes before MappedPayee, so writing forward leaves each with its
    // own value; writing backward writes MappedPayee first and then replaces it with "v-Payee".
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards);
        TParsedTransaction t;
        const int n = int(std::size(texts));
        for (int i = 0; i < n; ++i) {
            const TextCase &c = texts[backwards ? n - 1 - i : i];
            (t.*c.set)(valueOf(c));
        }
        for (const TextCase &c : texts) {
            SCOPED_TRACE(c.name);
            // Written after MappedPayee, Payee overwrites it.
            const bool overwritten = QLatin1String(c.name) == QLatin1String("MappedPayee") && backwards;
            EXPECT_EQ((t.*c.get)(), overwritten ? QStringLiteral("v-Payee") : valueOf(c));
        }
    }

    // Numeric properties get the distinct values 1 to 10; the price of 10 is nonzero and so is
    // returned as stored instead of being derived.
    TParsedTransaction t;
    t.SetId(1);
    t.SetTransactionType(2);
    t.SetCategory(3);
    t.SetAlreadyAdded(4);
    t.SetQuantity(5);
    t.SetCommission(6);
    t.SetAmountTransferred(7);
    t.SetFees(8);
    t.SetMarkup(9);
    t.SetPrice(10);
    EXPECT_EQ(t.Id(), 1);
    EXPECT_EQ(t.TransactionType(), 2);
    EXPECT_EQ(t.Category(), 3);
    EXPECT_EQ(t.AlreadyAdded(), 4);
    EXPECT_EQ(t.Quantity(), 5);
    EXPECT_EQ(t.Commission(), 6);
    EXPECT_EQ(t.AmountTransferred(), 7);
    EXPECT_EQ(t.Fees(), 8);
    EXPECT_EQ(t.Markup(), 9);
    EXPECT_EQ(t.Price(), 10);
}

TEST(ParsedTransaction, EqualTextsStayIndependent)
{
    // Many records with equal and with different texts: each keeps its own
    // value whatever the others and the caller's copy do later.
    constexpr int n = 5000;
    std::vector<std::unique_ptr<TParsedTransaction>> records;
    for (int i = 0; i < n; ++i) {
        auto t = std::make_unique<TParsedTransaction>();
        // Rows with i % 7 == 0 keep i itself and the others fold to i % 13, so texts repeat across
        // records: i = 7 and i = 20 both give "Shop 7".
        QString text = QStringLiteral("Shop ") + QString::number(i % 7 == 0 ? i : i % 13);
        t->SetPayee(text);
        t->SetMemo(text);
        // The caller's copy changes after both setters have run; the records must keep the text as
        // it was when they were written.
        text.append(QStringLiteral(" changed by the caller"));
        records.push_back(std::move(t));
    }
    // SetPayee also rewrites the mapped payee, so record 1 is expected to read "Other" in both
    // Payee and MappedPayee.
    records[1]->SetPayee(QStringLiteral("Other"));
    // Record 14 falls in the i % 7 == 0 branch, so no other record shares its "Shop 14"; clearing
    // its memo must leave its payee intact.
    records[14]->SetMemo(QString());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const QString expected = QStringLiteral("Shop ") + QString::number(i % 7 == 0 ? i : i % 13);
        EXPECT_EQ(records[i]->Payee(), i == 1 ? QStringLiteral("Other") : expected);
        EXPECT_EQ(records[i]->MappedPayee(), i == 1 ? QStringLiteral("Other") : expected);
        EXPECT_EQ(records[i]->Memo(), i == 14 ? QString() : expected);
    }
}

TEST(ParsedTransaction, SharedTextsOutliveTheTableThatHandedThemOut)
{
    // As a reader stores them: recurring payees among memos that each carry a
    // reference number of their own, so the table of shared texts lets go of
    // most of what it handed out while the records still hold it.
    constexpr int n = 6000;
    // Payees cycle through 40 texts, every third memo is the shared "GROCERIES", and the other
    // memos carry their own number, e.g. i = 1 gives "GROCERIES REF 1000007". Every reference is
    // unique as well.
    const auto payeeOf = [](int i) { return QStringLiteral("MARKET %1 TOWN").arg(i % 40); };
    const auto memoOf = [](int i) {
        return i % 3 == 0 ? QStringLiteral("GROCERIES") : QStringLiteral("GROCERIES REF %1").arg(1000000 + i * 7);
    };
    std::vector<std::unique_ptr<TParsedTransaction>> records;
    for (int i = 0; i < n; ++i) {
        auto t = std::make_unique<TParsedTransaction>();
        const QString payee = payeeOf(i);
        const QString memo = memoOf(i);
        // RecurringText returns a reference to the table's copy of the text, and the setters
        // receive that copy.
        t->SetPayee(RecurringText(payee));
        t->SetMemo(RecurringText(memo));
        t->SetReference(RecurringText(QStringLiteral("ID%1").arg(i)));
        records.push_back(std::move(t));
    }
    // An equal text asked for twice in a row is the same storage, whether
    // asked for as a view or stored by a setter.
    const QString &first = RecurringText(u"MARKET 7 TOWN");
    const QString &again = RecurringText(QStringLiteral("MARKET 7 TOWN"));
    // Equal data pointers show that the second lookup returned the entry already stored and did
    // not make a new one.
    EXPECT_EQ(first.constData(), again.constData());
    TParsedTransaction stored;
    stored.SetPayee(QStringLiteral("MARKET 7 TOWN"));
    // The setter keeps the table's storage, so the payee shares its data with the table entry.
    EXPECT_EQ(stored.Payee().constData(), again.constData());

    // The table emptied (as when the units end) takes nothing from the records.
    ParsedTransactionUnit::Finalize();
    ParsedTransactionUnit::Initialize();
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[size_t(i)]->Payee(), payeeOf(i));
        EXPECT_EQ(records[size_t(i)]->MappedPayee(), payeeOf(i));
        EXPECT_EQ(records[size_t(i)]->Memo(), memoOf(i));
        EXPECT_EQ(records[size_t(i)]->Reference(), QStringLiteral("ID%1").arg(i));
    }
    // After re-initialization a lookup again returns the equal text, and an empty view gives an
    // empty string.
    EXPECT_EQ(RecurringText(u"GROCERIES"), QStringLiteral("GROCERIES"));
    EXPECT_TRUE(RecurringText(QStringView()).isEmpty());
}
