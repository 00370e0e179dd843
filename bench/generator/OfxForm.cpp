// The OFX forms: SGML with one tag per line, XML as one single line.

#include "bench/generator/Forms.h"
#include "bench/generator/Transactions.h"

#include <cstring>

namespace gen {

namespace {

// Both OFX forms share one writer: SGML puts every tag on its own line and
// leaves value tags open; XML closes every value tag and writes no line break.
class Ofx {
public:
    // The writer keeps a reference to the buffer, which must outlive it.
    Ofx(Out &o, bool xml) : o_(o), xml_(xml) {}

    // Start tag plus a line break in SGML, and nothing after it in XML.
    void open(std::string_view tag) { o_ << '<' << tag << '>' << nl(); }
    void close(std::string_view tag) { o_ << "</" << tag << '>' << nl(); }
    // A value tag; the caller writes the value and then calls end(tag).
    Out &begin(std::string_view tag) { return o_ << '<' << tag << '>'; }
    // SGML leaves a value tag open, so this only ends the line ("<CODE>0\n"); XML closes it
    // instead ("<CODE>0</CODE>").
    void end(std::string_view tag)
    {
        if (xml_)
            o_ << "</" << tag << '>';
        else
            o_ << '\n';
    }
    void value(std::string_view tag, std::string_view v)
    {
        begin(tag) << v;
        end(tag);
    }
    // Writes YYYYMMDD, e.g. 2015-01-01 as "20150101"; withTime adds a fixed noon time and zone
    // offset.
    void date(std::string_view tag, Ymd d, bool withTime)
    {
        begin(tag).pad(d.y, 4).pad(d.m, 2).pad(d.d, 2);
        if (withTime)
            o_ << "120000.000[-5:EST]";
        end(tag);
    }
    void money(std::string_view tag, long long cents)
    {
        begin(tag).money(cents);
        end(tag);
    }
    void fixed(std::string_view tag, long long scaled, int decimals)
    {
        begin(tag).fixed(scaled, decimals);
        end(tag);
    }
    void number(std::string_view tag, long long v)
    {
        begin(tag).num(v);
        end(tag);
    }
    Out &out() { return o_; }

private:
    std::string_view nl() const { return xml_ ? std::string_view() : std::string_view("\n"); }
    Out &o_;
    bool xml_;
};

// A fixed success status, used by the sign-on response and by every statement response.
void ofxStatus(Ofx &x)
{
    x.open("STATUS");
    x.value("CODE", "0");
    x.value("SEVERITY", "INFO");
    x.close("STATUS");
}

// Writes transactions first to first + count - 1 of an account holding accountTotal of them, so
// two statements of one account continue each other's dates. fitid is one counter for the whole
// file, which keeps FITIDs unique across statements. card changes the aggregate names and drops
// BANKID and ACCTTYPE. Every call takes draws from r, so the order of calls decides the content.
void bankStatement(Ofx &x, Rng &r, const char *acctId, const char *acctType, long long first,
                   long long count, long long accountTotal, long long &fitid, bool card)
{
    const char *rs = card ? "CCSTMTRS" : "STMTRS";
    x.open(card ? "CCSTMTTRNRS" : "STMTTRNRS");
    // TRNUID comes from the FITID counter at the statement's start, kept below 100000.
    x.number("TRNUID", fitid % 100000);
    ofxStatus(x);
    x.open(rs);
    x.value("CURDEF", "USD");
    x.open(card ? "CCACCTFROM" : "BANKACCTFROM");
    if (!card) {
        x.value("BANKID", "121000358");
    }
    x.value("ACCTID", acctId);
    if (!card)
        x.value("ACCTTYPE", acctType);
    x.close(card ? "CCACCTFROM" : "BANKACCTFROM");
    x.open("BANKTRANLIST");
    x.date("DTSTART", spreadDate(first, accountTotal), false);
    x.date("DTEND", spreadDate(first + count - 1, accountTotal), false);
    // Fixed opening balance of 2500.00 plus every amount; the same value goes into both the ledger
    // and the available balance.
    long long balance = 250000;
    for (long long i = 0; i < count; ++i) {
        BankTxn t = bankTxn(r, first + i, accountTotal, card);
        balance += t.cents;
        // Two of every three transactions carry a time of day, counted by account index, so both
        // date forms appear.
        bool withTime = ((first + i) % 3) != 0;
        x.open("STMTTRN");
        x.value("TRNTYPE", t.type);
        x.date("DTPOSTED", t.date, withTime);
        if (i % 7 == 0)
            x.date("DTUSER", t.date, withTime);
        x.money("TRNAMT", t.cents);
        // Posted date followed by the pre-incremented counter padded to nine digits: counter 42 on
        // 2015-01-01 gives "20150101000000042".
        x.begin("FITID").pad(t.date.y, 4).pad(t.date.m, 2).pad(t.date.d, 2).pad(++fitid, 9);
        x.end("FITID");
        // Checks get a CHECKNUM and the name "CHECK <number>" in place of a payee.
        if (t.checkNum) {
            x.number("CHECKNUM", t.checkNum);
            x.begin("NAME") << "CHECK " ;
            x.out().num(t.checkNum);
            x.end("NAME");
        } else {
            // payeeText returns a view that the next call overwrites, so it is written at once.
            x.value("NAME", payeeText(t.m->name));
        }
        // Every fourth transaction (i % 4 == 3) has no memo.
        if (i % 4 != 3)
            x.value("MEMO", memoText(t.m->memo));
        x.close("STMTTRN");
    }
    x.close("BANKTRANLIST");
    x.open("LEDGERBAL");
    x.money("BALAMT", balance);
    x.date("DTASOF", spreadDate(first + count - 1, accountTotal), false);
    x.close("LEDGERBAL");
    x.open("AVAILBAL");
    x.money("BALAMT", balance);
    x.date("DTASOF", spreadDate(first + count - 1, accountTotal), false);
    x.close("AVAILBAL");
    x.close(rs);
    x.close(card ? "CCSTMTTRNRS" : "STMTTRNRS");
}

void secId(Ofx &x, const Security &s)
{
    x.open("SECID");
    x.value("UNIQUEID", s.cusip);
    x.value("UNIQUEIDTYPE", "CUSIP");
    x.close("SECID");
}

// The INVTRAN shared by every investment record except cash transfers, whose FITID is built from
// the trade date.
void invTran(Ofx &x, const InvTxn &t, long long &fitid, const char *memo)
{
    x.open("INVTRAN");
    x.begin("FITID").pad(t.trade.y, 4).pad(t.trade.m, 2).pad(t.trade.d, 2).pad(++fitid, 9);
    x.end("FITID");
    x.date("DTTRADE", t.trade, false);
    x.date("DTSETTLE", t.settle, false);
    x.value("MEMO", memoText(memo));
    x.close("INVTRAN");
}

// The body shared by purchases and sales: <INVBUY> or <INVSELL>.
void trade(Ofx &x, const InvTxn &t, long long &fitid, const char *aggregate, const char *memo)
{
    x.open(aggregate);
    invTran(x, t, fitid, memo);
    secId(x, *t.sec);
    x.fixed("UNITS", t.unitsMicros, 6);
    x.fixed("UNITPRICE", t.priceMicros, 6);
    // Commission and fees are left out when zero; sale units are negative and come out as e.g.
    // "-12.500000".
    if (t.commissionCents)
        x.money("COMMISSION", t.commissionCents);
    if (t.feesCents)
        x.money("FEES", t.feesCents);
    x.money("TOTAL", t.totalCents);
    x.value("SUBACCTSEC", "CASH");
    x.value("SUBACCTFUND", "CASH");
    x.close(aggregate);
}

// TRNUID is fixed and DTASOF is the last transaction's date with a time. The switch maps each kind
// to its aggregate: both purchase kinds go through trade() inside BUYMF or BUYSTOCK, and income,
// reinvestment and cash each write their own fields.
void investStatement(Ofx &x, Rng &r, long long count, long long &fitid)
{
    x.open("INVSTMTTRNRS");
    x.number("TRNUID", 7);
    ofxStatus(x);
    x.open("INVSTMTRS");
    x.date("DTASOF", spreadDate(count - 1, count), true);
    x.value("CURDEF", "USD");
    x.open("INVACCTFROM");
    x.value("BROKERID", "schwab.example");
    x.value("ACCTID", "X71-552093");
    x.close("INVACCTFROM");
    x.open("INVTRANLIST");
    x.date("DTSTART", spreadDate(0, count), false);
    x.date("DTEND", spreadDate(count - 1, count), false);
    for (long long i = 0; i < count; ++i) {
        InvTxn t = invTxn(r, i, count);
        switch (t.kind) {
        case InvKind::Buy:
        case InvKind::BuyMf: {
            bool mf = t.kind == InvKind::BuyMf;
            x.open(mf ? "BUYMF" : "BUYSTOCK");
            trade(x, t, fitid, "INVBUY", mf ? "MUTUAL FUND PURCHASE" : "BOUGHT");
            x.value("BUYTYPE", "BUY");
            x.close(mf ? "BUYMF" : "BUYSTOCK");
            break;
        }
        case InvKind::Sell:
            x.open("SELLSTOCK");
            trade(x, t, fitid, "INVSELL", "SOLD");
            x.value("SELLTYPE", "SELL");
            x.close("SELLSTOCK");
            break;
        case InvKind::Income:
            x.open("INCOME");
            // Any income type other than DIV gets the capital-gain memo.
            invTran(x, t, fitid, std::strcmp(t.incomeType, "DIV") == 0 ? "CASH DIVIDEND" : "CAPITAL GAIN");
            secId(x, *t.sec);
            x.value("INCOMETYPE", t.incomeType);
            x.money("TOTAL", t.totalCents);
            x.value("SUBACCTSEC", "CASH");
            x.value("SUBACCTFUND", "CASH");
            x.close("INCOME");
            break;
        case InvKind::Reinvest:
            x.open("REINVEST");
            invTran(x, t, fitid, "DIVIDEND REINVESTMENT");
            secId(x, *t.sec);
            x.value("INCOMETYPE", t.incomeType);
            x.money("TOTAL", t.totalCents);
            x.value("SUBACCTSEC", "CASH");
            x.fixed("UNITS", t.unitsMicros, 6);
            x.fixed("UNITPRICE", t.priceMicros, 6);
            x.close("REINVEST");
            break;
        case InvKind::Cash:
            x.open("INVBANKTRAN");
            x.open("STMTTRN");
            // Cash totals are never zero, so the sign alone picks CREDIT or DEBIT.
            x.value("TRNTYPE", t.totalCents > 0 ? "CREDIT" : "DEBIT");
            x.date("DTPOSTED", t.trade, true);
            x.money("TRNAMT", t.totalCents);
            x.begin("FITID").pad(t.trade.y, 4).pad(t.trade.m, 2).pad(t.trade.d, 2).pad(++fitid, 9);
            x.end("FITID");
            x.value("NAME", payeeText(t.totalCents > 0 ? "MONEYLINK TRANSFER IN" : "MONEYLINK TRANSFER OUT"));
            x.value("MEMO", memoText(t.totalCents > 0 ? "FUNDS RECEIVED" : "FUNDS SENT TO BANK"));
            x.close("STMTTRN");
            x.value("SUBACCTFUND", "CASH");
            x.close("INVBANKTRAN");
            break;
        }
    }
    x.close("INVTRANLIST");
    x.open("INVBAL");
    // Fixed balances, not derived from the transactions.
    x.money("AVAILCASH", 1234567);
    x.money("MARGINBALANCE", 0);
    x.money("SHORTBALANCE", 0);
    x.close("INVBAL");
    x.close("INVSTMTRS");
    x.close("INVSTMTTRNRS");
}

// Lists every table entry, with entries from FirstFund on as MFINFO; Unlisted is never listed, so
// its transactions name an id the list lacks.
void securityList(Ofx &x)
{
    x.open("SECLISTMSGSRSV1");
    x.open("SECLIST");
    for (int i = 0; i < SecurityCount; ++i) {
        const Security &s = SecurityTable[i];
        bool fund = i >= FirstFund;
        x.open(fund ? "MFINFO" : "STOCKINFO");
        x.open("SECINFO");
        secId(x, s);
        x.value("SECNAME", s.name);
        x.value("TICKER", s.ticker);
        x.close("SECINFO");
        x.close(fund ? "MFINFO" : "STOCKINFO");
    }
    x.close("SECLIST");
    x.close("SECLISTMSGSRSV1");
}

} // namespace

void writeOfx(Out &o, long long n, bool xml)
{
    // Mixing n into the seed gives each statement size its own reproducible sequence.
    Rng r(0x7A4E57C1ull ^ uint64_t(n));
    Plan p(n);
    Ofx x(o, xml);
    if (xml) {
        o << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"
             "<?OFX OFXHEADER=\"200\" VERSION=\"220\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>";
    } else {
        o << "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:UNICODE\n"
             "CHARSET:NONE\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n";
    }
    x.open("OFX");
    x.open("SIGNONMSGSRSV1");
    x.open("SONRS");
    ofxStatus(x);
    x.value("DTSERVER", "20240102083000.000[-5:EST]");
    x.value("LANGUAGE", "ENG");
    x.open("FI");
    x.value("ORG", "Harbor Federal");
    x.value("FID", "10898");
    x.close("FI");
    x.value("INTU.BID", "10898");
    x.close("SONRS");
    x.close("SIGNONMSGSRSV1");

    long long fitid = 0;
    long long checking = p.checkingA + p.checkingB;
    x.open("BANKMSGSRSV1");
    // The order of these calls fixes the order in which random draws are used. The second checking
    // statement starts at index checkingA of the same total and uses the same account id, so its
    // dates follow the first's.
    bankStatement(x, r, "000123456789", "CHECKING", 0, p.checkingA, checking, fitid, false);
    bankStatement(x, r, "000987654321", "SAVINGS", 0, p.savings, p.savings, fitid, false);
    bankStatement(x, r, "000123456789", "CHECKING", p.checkingA, p.checkingB, checking, fitid, false);
    x.close("BANKMSGSRSV1");
    x.open("CREDITCARDMSGSRSV1");
    bankStatement(x, r, "4111222233334444", "", 0, p.card, p.card, fitid, true);
    x.close("CREDITCARDMSGSRSV1");
    x.open("INVSTMTMSGSRSV1");
    investStatement(x, r, p.invest, fitid);
    x.close("INVSTMTMSGSRSV1");
    securityList(x);
    x.close("OFX");
    // The XML body is one line, closed by a single final line break.
    if (xml)
        o << '\n';
}

} // namespace gen
