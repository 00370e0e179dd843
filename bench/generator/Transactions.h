#pragma once
// The transactions of a statement: how many of each account, and each one's
// date, amount, merchant or security, drawn in order from the statement's
// random sequence.

#include "bench/generator/Output.h"
#include "bench/generator/Vocabulary.h"

namespace gen {

// How N transactions are shared: a checking account given in two statements
// of the same account id (merged by label after loading), savings, one credit
// card and one brokerage account.
struct Plan {
    long long checkingA, checkingB, savings, card, invest;
    explicit Plan(long long n)
    {
        invest = n * 20 / 100;
        card = n * 30 / 100;
        savings = n * 10 / 100;
        long long checking = n - invest - card - savings;
        checkingA = checking / 2;
        checkingB = checking - checkingA;
    }
};

struct BankTxn {
    Ymd date;
    const char *type;
    long long cents;
    const Merchant *m;
    long long checkNum; // 0: none
};

enum class InvKind { Buy, Sell, Income, Reinvest, BuyMf, Cash };

struct InvTxn {
    InvKind kind;
    Ymd trade, settle;
    const Security *sec;
    long long unitsMicros; // shares, in millionths
    long long priceMicros;
    long long commissionCents, feesCents, totalCents;
    const char *incomeType;
};

// One banking or card transaction; `index` and `total` place its date in the span.
BankTxn bankTxn(Rng &r, long long index, long long total, bool card);
InvTxn invTxn(Rng &r, long long index, long long total);

} // namespace gen
