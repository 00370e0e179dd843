// Judging a transaction by the words of its payee and memo.

#include "core/model/ParsedTransaction.h"
#include "core/recognition/MatchHelper.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Generic phrases that some banks put in the payee while the merchant sits in the memo.
const QString &genericPhrases()
{
    static const QString list = QStringLiteral(
        "\"DEBIT PURCHASE\",\"DEBIT CARD PURCHASE\",\"Mobile Purchase Sign Based\",\"DEBIT PIN PURCHASE\","
        "\"POS PURCHASE\",\"BILL PAYMENT\",\"ACH ELECTRONIC CREDIT\",\"OTHER DECREASE\",\"INCOMING WIRE TRANSFER\"");
    return list;
}

const QString &smallPurchaseMerchants()
{
    static const QString list = QStringLiteral("\"STARBUCKS\",\"DONALDS\",\"SHELL\",\"EXXO\"");
    return list;
}

const QString &cardPaymentWords()
{
    static const QString list = QStringLiteral("\"PAYMENTTHANK\"");
    return list;
}

// What the generic phrases say of a text: whether its normalised form starts
// with one of them, and whether it is one.
TMatchHelper::TStartMatch phraseMatch(const QString &text)
{
    return TMatchHelper::MatchStart(text, genericPhrases());
}

// Every run of blanks becomes one blank.
void collapseBlanks(QString &s)
{
    const auto isBlankPair = [](QChar a, QChar b) { return a == u' ' && b == u' '; };
    if (std::adjacent_find(s.cbegin(), s.cend(), isBlankPair) == s.cend())
        return;
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u' ' && !r.isEmpty() && r.back() == u' ')
            continue;
        r += s[i];
    }
    s = std::move(r);
}

} // namespace

void TParsedTransaction::EnhanceMemo()
{
    // Written to the fields directly: the transaction is not marked touched and
    // the payee mapped for output stays as read.
    const TMatchHelper::TStartMatch payee = phraseMatch(FPayee);
    if (payee.StartsWith && payee.Exact) {
        FPayee = FMemo;
    } else if (payee.StartsWith && !FMemo.isEmpty() && FPayee != FMemo) {
        QString memo = FMemo + u' ' + FPayee;
        FPayee = FMemo;
        FMemo = std::move(memo);
    } else if (FPayee != FMemo && phraseMatch(FMemo).StartsWith) {
        FMemo = FPayee + u' ' + FMemo;
    }
    collapseBlanks(FPayee);
    collapseBlanks(FMemo);
}

int TParsedTransaction::NeedReverse()
{
    const QString s = rtl::UpperCase(FMemo + FPayee);
    const double amount = Amount();
    int r = 0;
    // A small purchase at a coffee or fuel chain is money out.
    if (amount != 0 && std::fabs(amount) < 200 && TMatchHelper::Match(s, smallPurchaseMerchants(), false, false, QString()))
        r = amount > 0 ? 1 : -1;
    // A card payment acknowledgement is money in.
    if (TMatchHelper::Match(s, cardPaymentWords(), false, false, QString())) {
        if (amount < 0)
            r = 1;
        else if (amount > 0)
            r = -1;
    }
    return r;
}
