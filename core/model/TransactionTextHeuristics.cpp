// Judging a transaction by the words of its payee and memo.

#include "core/model/ParsedTransaction.h"
#include "core/recognition/MatchHelper.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <string_view>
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
struct TPhraseMatch {
    bool StartsWith = false;
    bool IsPhrase = false;
};

TPhraseMatch matchPhrases(const QString &text)
{
    // A text equal to a phrase also starts with it, so the exact test is only
    // needed once it is known to start with one; the text is normalised once
    // for both tests, and only when its first character allows a match.
    TPhraseMatch match;
    if (TMatchHelper::MayStartWith(text, genericPhrases())) {
        const QString normalised = TMatchHelper::Normalise(text);
        match.StartsWith = TMatchHelper::MatchNormalised(normalised, genericPhrases(), false, true);
        match.IsPhrase = match.StartsWith && TMatchHelper::MatchNormalised(normalised, genericPhrases(), true, true);
    }
    return match;
}

// The generic phrases as the keyword matcher compares them: upper case,
// without blanks.
constexpr std::array<std::u16string_view, 9> NormalisedPhrases = {
    u"DEBITPURCHASE", u"DEBITCARDPURCHASE", u"MOBILEPURCHASESIGNBASED", u"DEBITPINPURCHASE", u"POSPURCHASE",
    u"BILLPAYMENT",   u"ACHELECTRONICCREDIT", u"OTHERDECREASE",          u"INCOMINGWIRETRANSFER"};

// The ASCII punctuation and currency signs the keyword matcher leaves out.
constexpr auto LeftOut = [] {
    std::array<bool, 128> table{};
    for (char16_t c : u"():/$*&\\|.=#")
        if (c != 0)
            table[c] = true;
    return table;
}();

// The phrases by their first character (one bit each).
constexpr auto PhrasesByFirst = [] {
    std::array<unsigned, 128> table{};
    for (size_t p = 0; p < NormalisedPhrases.size(); ++p)
        table[NormalisedPhrases[p].front()] |= 1u << p;
    return table;
}();

// matchPhrases for a text whose characters are ASCII as far as the answer
// depends on them: its normalised form is made one character at a time (the
// left-out signs and the blanks dropped, letters upper-cased), and only until
// no phrase can decide any more; nullopt when a character beyond ASCII comes
// first. (The matcher also keeps a blank between "payment" and an s, as "_";
// that changes no answer here, since no phrase goes on after PAYMENT.)
std::optional<TPhraseMatch> matchPhrasesAscii(QStringView text)
{
    constexpr unsigned Every = (1u << NormalisedPhrases.size()) - 1;
    unsigned open = Every; // phrases the normalised text so far is a start of
    unsigned whole = 0;    // phrases the normalised text so far equals
    TPhraseMatch match;
    size_t length = 0; // normalised characters so far
    for (qsizetype i = 0; i < text.size() && (open | whole) != 0; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return std::nullopt;
        if (c == u' ' || LeftOut[c])
            continue;
        const char16_t upper = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        if (length == 0) {
            // No phrase is a single character.
            open = PhrasesByFirst[upper];
            length = 1;
            continue;
        }
        unsigned stillOpen = 0;
        whole = 0;
        for (unsigned rest = open; rest != 0; rest &= rest - 1) {
            const int p = std::countr_zero(rest);
            const std::u16string_view phrase = NormalisedPhrases[size_t(p)];
            if (phrase[length] != upper)
                continue;
            if (length + 1 == phrase.size()) {
                whole |= 1u << p;
                match.StartsWith = true;
            } else {
                stillOpen |= 1u << p;
            }
        }
        open = stillOpen;
        ++length;
    }
    match.IsPhrase = whole != 0;
    return match;
}

TPhraseMatch phraseMatch(const QString &text)
{
    if (const std::optional<TPhraseMatch> match = matchPhrasesAscii(text))
        return *match;
    return matchPhrases(text);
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
    const TPhraseMatch payee = phraseMatch(FPayee);
    if (payee.IsPhrase) {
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
