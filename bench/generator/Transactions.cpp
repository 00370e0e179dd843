/*
 * Builds one bank or card transaction, or one investment transaction, from the next draws of the
 * statement's shared Rng. The number and order of draws in each call decide every later value, so
 * adding or removing a draw shifts the rest of the statement. Dates come from the index and total
 * spread over the fixed span.
 */
#include "bench/generator/Transactions.h"

namespace gen {

BankTxn bankTxn(Rng &r, long long index, long long total, bool card)
{
    BankTxn t{};
    t.date = spreadDate(index, total);
    // 12 percent of bank transactions are income; entry 3 is typed INT, entry 0 DIRECTDEP and any
    // other CREDIT.
    if (!card && r.chance(12)) {
        const Merchant &m = r.pick(IncomeSources);
        t.m = &m;
        t.cents = r.range(m.minCents, m.maxCents);
        t.type = (&m == &IncomeSources[3]) ? "INT" : (&m == &IncomeSources[0] ? "DIRECTDEP" : "CREDIT");
        return t;
    }
    // 4 percent of card transactions are positive payments.
    if (card && r.chance(4)) {
        t.m = &CardPayment;
        t.cents = r.range(CardPayment.minCents, CardPayment.maxCents);
        t.type = "PAYMENT";
        return t;
    }
    const Merchant &m = r.pick(Spending);
    t.m = &m;
    t.cents = -r.range(m.minCents, m.maxCents);
    if (!card && r.chance(6)) {
        t.type = "CHECK";
        // Checks are numbered 1000 plus the index.
        t.checkNum = 1000 + index;
    } else {
        t.type = card ? r.pick(CardTypes) : (r.chance(50) ? "DEBIT" : "POS");
    }
    return t;
}

InvTxn invTxn(Rng &r, long long index, long long total)
{
    InvTxn t{};
    // The same spread as spreadDate; settlement is two days after the trade.
    long long day = FirstDay + (total > 1 ? index * SpanDays / (total - 1) : 0);
    t.trade = civil(day);
    t.settle = civil(day + 2);
    t.sec = r.chance(3) ? &Unlisted : &SecurityTable[r.next() % SecurityCount];
    int roll = int(r.next() % 100);
    // Buckets out of 100: 30 buy, 18 sell, 25 income, 7 reinvest, 6 fund purchase, 14 cash.
    t.kind = roll < 30 ? InvKind::Buy
           : roll < 48 ? InvKind::Sell
           : roll < 73 ? InvKind::Income
           : roll < 80 ? InvKind::Reinvest
           : roll < 86 ? InvKind::BuyMf
                       : InvKind::Cash;
    long long drift = r.range(-15, 15); // percent around the typical price
    t.priceMicros = t.sec->priceMicros + t.sec->priceMicros * drift / 100;
    t.unitsMicros = r.range(1, 200) * 1000000 + (r.chance(30) ? r.range(1, 999) * 1000 : 0);
    // Thousandths of a share times thousandths of a dollar gives millionths of a dollar, and
    // dividing by 10000 gives cents: 10.5 shares at 142 gives 10500 * 142000 / 10000 = 149100
    // cents.
    long long gross = (t.unitsMicros / 1000) * (t.priceMicros / 1000) / 10000; // cents
    switch (t.kind) {
    case InvKind::Buy:
    case InvKind::BuyMf:
        t.commissionCents = r.chance(60) ? 495 : 0;
        t.feesCents = r.chance(10) ? r.range(1, 150) : 0;
        // Purchases cost money, so their total is negative, while a sale's total is the gross less
        // its charges.
        t.totalCents = -(gross + t.commissionCents + t.feesCents);
        break;
    case InvKind::Sell:
        t.unitsMicros = -t.unitsMicros;
        t.commissionCents = r.chance(60) ? 495 : 0;
        t.feesCents = r.chance(25) ? r.range(1, 60) : 0;
        t.totalCents = gross - t.commissionCents - t.feesCents;
        break;
    case InvKind::Income:
        t.incomeType = r.chance(80) ? "DIV" : (r.chance(50) ? "CGLONG" : "CGSHORT");
        t.totalCents = r.range(150, 95000);
        break;
    case InvKind::Reinvest:
        t.incomeType = "DIV";
        t.totalCents = -r.range(150, 25000);
        // Cents times 10^4 are millionths of a dollar, and times 10^6 over the price they give
        // millionths of a share: 2500 cents at 50.00 gives 500000, half a share. A zero price is
        // treated as 1.
        t.unitsMicros = (-t.totalCents) * 10000 * 1000000 / (t.priceMicros ? t.priceMicros : 1);
        break;
    case InvKind::Cash:
        t.totalCents = r.chance(50) ? r.range(10000, 2500000) : -r.range(10000, 800000);
        break;
    }
    return t;
}

} // namespace gen
