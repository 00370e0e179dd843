/*
 * Writes a whole OFX document from four transactions, reads it back with ParseStrings, and checks
 * that amount, date, payee, memo, reference and account id survive, once with a point and once
 * with a comma as decimal separator.
 */
#include "core/ofx/OFXParser.h"
#include "tests/support/PinnedWorld.h"

#include "core/model/ParsedTransaction.h"

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using P = TOFXParser;

namespace {

class OFXWriterRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A negative UTC offset, so the zone suffix written into each date must still read back to
        // the same date.
        pinOFXWriterWorld(-300);
    }
};

struct Written {
    TDate date;
    double amount;
    const char *payee, *memo, *reference;
};

} // namespace

TEST_F(OFXWriterRoundTrip, ReaderGetsBackAmountsDatesPayeesAndMemos)
{
    // The rows include a leap day, a year end, an amount under one and one above a million.
    const Written written[] = {
        {rtl::EncodeDate(2024, 2, 1), -12.5, "Coffee Shop", "flat white", "F1"},
        {rtl::EncodeDate(2024, 2, 3), 1500, "Employer Inc", "salary February", "F2"},
        {rtl::EncodeDate(2024, 2, 29), -0.99, "App Store", "subscription", "F3"},
        {rtl::EncodeDate(2023, 12, 31), -1234567.89, "Broker", "transfer out", "F4"},
    };
    for (const char *separator : {".", ","}) {
        SCOPED_TRACE(separator);
        rtl::FormatSettings().DecimalSeparator = QChar::fromLatin1(*separator);
        auto A = new TParsedAccount("source.ofx"); // destroyed by the unit's end
        A->SetAccountType(AccountTypeCode::Bank);
        A->SetAccountID("55-66");
        A->SetBalance(99.5);
        std::vector<std::unique_ptr<TParsedTransaction>> model;
        for (const Written &w : written) {
            auto T = std::make_unique<TParsedTransaction>(A);
            T->SetDate(w.date);
            T->SetAmount(w.amount);
            T->SetPayee(w.payee);
            T->SetMemo(w.memo);
            T->SetReference(w.reference);
            model.push_back(std::move(T));
        }

        QStringList doc;
        // Headers go outermost first and footers in reverse order, nesting the account block
        // inside the type block inside the document.
        P::AddOFXHeader(doc, "");
        P::AddAccountTypeHeader(doc, A);
        P::AddAccountHeader(doc, A);
        for (auto &T : model)
            P::AddTransaction(doc, T.get());
        P::AddAccountFooter(doc, A);
        P::AddAccountTypeFooter(doc, A);
        P::AddOFXFooter(doc);

        std::vector<std::unique_ptr<TParsedTransaction>> read;
        // Each transaction the reader hands over is wrapped in a unique pointer, so read owns
        // them.
        const int count = P::ParseStrings(doc, "roundtrip.ofx", {},
                                          [&read](TParsedTransaction *T) { read.emplace_back(T); });
        ASSERT_EQ(count, int(std::size(written)));
        ASSERT_EQ(read.size(), std::size(written));
        for (size_t i = 0; i < read.size(); ++i) {
            SCOPED_TRACE(written[i].payee);
            EXPECT_DOUBLE_EQ(read[i]->Amount(), written[i].amount);
            EXPECT_DOUBLE_EQ(read[i]->Date(), written[i].date);
            EXPECT_EQ(read[i]->Payee(), written[i].payee);
            EXPECT_EQ(read[i]->Memo(), written[i].memo);
            EXPECT_EQ(read[i]->Reference(), written[i].reference);
            // The reader returns the account id without the dash it was written with.
            EXPECT_EQ(read[i]->Account()->AccountID(), "5566");
        }
        // The reader's transactions go before the accounts that hold them.
        read.clear();
        model.clear();
    }
}
