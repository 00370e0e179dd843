// The QIF form, with split records, and the hostile statement.

#include "bench/generator/Forms.h"
#include "bench/generator/Transactions.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace gen {

namespace {

// Even indexes write "01/05/2015"; odd indexes write the blank-padded form, e.g. " 1/ 5'15" for
// 2015-01-05.
void qifDate(Out &o, Ymd d, long long i)
{
    o << 'D';
    if (i % 2 == 0) {
        o.pad(d.m, 2) << '/';
        o.pad(d.d, 2) << '/';
        o.pad(d.y, 4);
    } else {
        // The classic form with blank padding and a two-digit year.
        if (d.m < 10)
            o << ' ';
        o.num(d.m) << '/';
        if (d.d < 10)
            o << ' ';
        o.num(d.d) << '\'';
        o.pad(d.y % 100, 2);
    }
    o << '\n';
}

// Each record writes T and U with the grouped amount, then a cleared mark (none, "X" or "*" by i %
// 3), then a check number or, on every fifth non-card record without one, "EFT". plain() undoes
// "&amp;" in the payee.
void qifBank(Out &o, Rng &r, long long count, bool card)
{
    for (long long i = 0; i < count; ++i) {
        BankTxn t = bankTxn(r, i, count, card);
        qifDate(o, t.date, i);
        o << 'T';
        o.money(t.cents, true) << '\n';
        o << 'U';
        o.money(t.cents, true) << '\n';
        if (i % 3 != 0)
            o << 'C' << (i % 3 == 1 ? "X" : "*") << '\n';
        if (t.checkNum) {
            o << 'N';
            o.num(t.checkNum) << '\n';
        } else if (!card && i % 5 == 0) {
            o << "NEFT\n";
        }
        o << 'P' << payeeText(plain(t.m->name).c_str()) << '\n';
        if (i % 4 != 3)
            o << 'M' << memoText(t.m->memo) << '\n';
        if (i % 50 == 7)
            o << "A1200 Main St\nASpringfield, IL 62701\n";
        // Some purchases are split over two to four categories.
        if (t.cents < -2000 && r.chance(12)) {
            int parts = int(r.range(2, 4));
            long long left = t.cents;
            for (int k = 0; k < parts; ++k) {
                // Dividing what is left by the parts remaining makes the parts sum exactly to the
                // total: -10001 in three gives -3333, -3334 and -3334.
                long long part = left / (parts - k);
                left -= part;
                const Merchant &m = r.pick(Spending);
                o << 'S' << m.category << '\n';
                // Only parts 0 and 2 carry a split memo.
                if (k % 2 == 0)
                    o << 'E' << memoText(m.memo) << '\n';
                o << '$';
                o.money(part, true) << '\n';
            }
        } else {
            o << 'L' << t.m->category << '\n';
        }
        o << "^\n";
    }
}

// Cash transfers have no security line; price and unsigned units are written for every kind except
// income and cash. T and U carry the absolute total, commission goes ungrouped in O, and every
// even record is marked reconciled.
void qifInvest(Out &o, Rng &r, long long count)
{
    for (long long i = 0; i < count; ++i) {
        InvTxn t = invTxn(r, i, count);
        qifDate(o, t.trade, i);
        const char *action = "";
        switch (t.kind) {
        case InvKind::Buy:
        case InvKind::BuyMf: action = "Buy"; break;
        case InvKind::Sell: action = "Sell"; break;
        case InvKind::Income:
            // DIV becomes Div, CGLONG becomes CGLong, and any other type becomes CGShort.
            action = std::strcmp(t.incomeType, "DIV") == 0 ? "Div"
                   : std::strcmp(t.incomeType, "CGLONG") == 0 ? "CGLong" : "CGShort";
            break;
        case InvKind::Reinvest: action = "ReinvDiv"; break;
        case InvKind::Cash: action = t.totalCents > 0 ? "XIn" : "XOut"; break;
        }
        o << 'N' << action << '\n';
        if (t.kind != InvKind::Cash) {
            o << 'Y' << plain(t.sec->name) << '\n';
            if (t.kind != InvKind::Income) {
                o << 'I';
                o.fixed(t.priceMicros, 6) << '\n';
                o << 'Q';
                o.fixed(t.unitsMicros < 0 ? -t.unitsMicros : t.unitsMicros, 6) << '\n';
            }
        }
        long long total = t.totalCents < 0 ? -t.totalCents : t.totalCents;
        o << 'T';
        o.money(total, true) << '\n';
        o << 'U';
        o.money(total, true) << '\n';
        if (t.commissionCents) {
            o << 'O';
            o.money(t.commissionCents) << '\n';
        }
        if (i % 2 == 0)
            o << "CR\n";
        if (t.kind == InvKind::Cash) {
            o << 'P' << payeeText(t.totalCents > 0 ? "MoneyLink Transfer In" : "MoneyLink Transfer Out") << '\n';
            // The transfer's category is the checking account named in the account list.
            o << "L[Everyday Checking]\n";
            o << '$';
            o.money(total, true) << '\n';
        } else {
            o << 'M' << memoText(t.kind == InvKind::Income ? "Cash dividend" : "Trade") << '\n';
        }
        o << "^\n";
    }
}

// One letter followed by `marks` combining acute accents (U+0301).
void accented(Out &o, char letter, long long marks)
{
    o << letter;
    for (long long i = 0; i < marks; ++i)
        o << "\xCC\x81";
}

} // namespace

// The account list comes first, then categories, then securities, then each account's header with
// its !Type line and transactions. Both checking halves are written as one run over one date span.
void writeQif(Out &o, long long n)
{
    Rng r(0x51F0C0DEull ^ uint64_t(n));
    Plan p(n);
    struct Acct {
        const char *name, *type, *descr;
    };
    const Acct checking{"Everyday Checking", "Bank", "Harbor Federal checking"};
    const Acct savings{"High Yield Savings", "Bank", "Harbor Federal savings"};
    const Acct card{"Rewards Visa", "CCard", "Card ending 4444"};
    const Acct invest{"Brokerage", "Invst", "Individual brokerage"};

    o << "!Option:AutoSwitch\n";
    for (const Acct *a : {&checking, &savings, &card, &invest})
        o << "!Account\nN" << a->name << "\nT" << a->type << "\nD" << a->descr << "\n^\n";
    o << "!Clear:AutoSwitch\n";

    o << "!Type:Cat\n";
    std::vector<std::string_view> written;
    for (const Merchant &m : Spending) {
        std::string_view c = m.category;
        // The categories are kept in the order of their first use, and each is written once.
        if (std::find(written.begin(), written.end(), c) != written.end())
            continue;
        written.push_back(c);
        o << 'N' << c << "\nDSpending\nE\n^\n";
    }
    o << "NSalary\nI\nT\nR1\n^\n";

    for (const Security &s : SecurityTable)
        o << "!Type:Security\nN" << plain(s.name) << "\nS" << s.ticker << "\nTStock\n^\n";

    auto header = [&](const Acct &a) {
        o << "!Account\nN" << a.name << "\nT" << a.type << "\nD" << a.descr << "\n^\n!Type:" << a.type << '\n';
    };
    header(checking);
    qifBank(o, r, p.checkingA + p.checkingB, false);
    header(savings);
    qifBank(o, r, p.savings, false);
    header(card);
    qifBank(o, r, p.card, true);
    header(invest);
    qifInvest(o, r, p.invest);
}

// One account and one transaction whose name, payee and memo each have `marks` accents; with zero
// marks they are single letters.
void writeHostileQif(Out &o, long long marks)
{
    o << "!Account\nN";
    accented(o, 'a', marks);
    o << "\nTBank\n^\n!Type:Bank\nD01/04/2013\nT-3.00\nP";
    accented(o, 'b', marks);
    o << "\nM";
    accented(o, 'c', marks);
    o << "\n^\n";
}

} // namespace gen
