// Writes deterministic statement files of a given size for the benchmark:
// SGML OFX (one tag per line), XML OFX (the whole document on one line) or
// QIF (with splits). Output is streamed through a fixed buffer, so a file of
// a million transactions never sits in memory. The hostile form is one QIF
// transaction whose account name, payee and memo are each one letter and N
// combining accents: text no statement should hold, which the window must
// still show at once. --script writes the payees and memos in the words of
// another script (the tags, amounts and securities stay as they are), so the
// window can be measured with text that joins, reorders or runs right to left.
//
//   tarnwick-gen --form sgml|xml|qif|hostile --count N --out FILE
//                [--script latin|thai|arabic|devanagari|hebrew]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---------------------------------------------------------------- output

class Out {
public:
    explicit Out(std::FILE *f) : f_(f) { buf_.reserve(Chunk + 4096); }
    ~Out() { flush(); }

    Out &operator<<(std::string_view s)
    {
        buf_.append(s);
        if (buf_.size() >= Chunk)
            flush();
        return *this;
    }
    Out &operator<<(char c)
    {
        buf_.push_back(c);
        return *this;
    }
    Out &num(long long v)
    {
        char tmp[24];
        int n = std::snprintf(tmp, sizeof tmp, "%lld", v);
        return *this << std::string_view(tmp, size_t(n));
    }
    // Zero-padded to `width` digits.
    Out &pad(long long v, int width)
    {
        char tmp[24];
        int n = std::snprintf(tmp, sizeof tmp, "%0*lld", width, v);
        return *this << std::string_view(tmp, size_t(n));
    }
    // Cents as a decimal amount: -1234 -> "-12.34"; `grouped` adds thousands commas.
    Out &money(long long cents, bool grouped = false)
    {
        if (cents < 0) {
            *this << '-';
            cents = -cents;
        }
        long long whole = cents / 100;
        if (grouped && whole >= 1000) {
            std::string digits = std::to_string(whole);
            std::string g;
            int lead = int(digits.size() % 3);
            for (size_t i = 0; i < digits.size(); ++i) {
                if (i != 0 && (int(i) - lead) % 3 == 0)
                    g.push_back(',');
                g.push_back(digits[i]);
            }
            *this << g;
        } else {
            num(whole);
        }
        *this << '.';
        return pad(cents % 100, 2);
    }
    // A fixed-point value with `decimals` digits after the point.
    Out &fixed(long long scaled, int decimals)
    {
        long long p = 1;
        for (int i = 0; i < decimals; ++i)
            p *= 10;
        if (scaled < 0) {
            *this << '-';
            scaled = -scaled;
        }
        num(scaled / p);
        *this << '.';
        return pad(scaled % p, decimals);
    }
    void flush()
    {
        if (!buf_.empty()) {
            if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size())
                failed_ = true;
            buf_.clear();
        }
    }
    bool failed() const { return failed_; }

private:
    static constexpr size_t Chunk = 1 << 20;
    std::FILE *f_;
    std::string buf_;
    bool failed_ = false;
};

// ---------------------------------------------------------------- randomness

class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next()
    {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    long long range(long long lo, long long hi) { return lo + (long long)(next() % uint64_t(hi - lo + 1)); }
    bool chance(int percent) { return int(next() % 100) < percent; }
    template <class T, size_t N> const T &pick(const T (&a)[N]) { return a[next() % N]; }

private:
    uint64_t s_;
};

// ---------------------------------------------------------------- dates

struct Ymd {
    int y, m, d;
};

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
Ymd civil(long long z)
{
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = unsigned(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = (long long)yoe + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {int(y + (m <= 2)), int(m), int(d)};
}

constexpr long long FirstDay = 16436; // 2015-01-01
constexpr long long SpanDays = 3287;  // to 2023-12-31

// The i-th of n dates of one account, in order, spread over the whole span.
Ymd spreadDate(long long i, long long n)
{
    return civil(FirstDay + (n > 1 ? i * SpanDays / (n - 1) : 0));
}

// ---------------------------------------------------------------- vocabulary

struct Merchant {
    const char *name;    // as the bank prints it (SGML/XML escape "&" as "&amp;")
    const char *memo;
    const char *category;
    long long minCents, maxCents;
};

const Merchant Spending[] = {
    {"SAFEWAY #1523", "POS PURCHASE", "Food:Groceries", 1250, 24000},
    {"TRADER JOE'S #552", "POS PURCHASE", "Food:Groceries", 900, 18000},
    {"WHOLE FOODS MKT 10233", "DEBIT CARD PURCHASE", "Food:Groceries", 1500, 26000},
    {"COSTCO WHSE #0481", "POS PURCHASE", "Household", 4500, 52000},
    {"SHELL OIL 57442190", "FUEL", "Auto:Fuel", 2200, 9500},
    {"CHEVRON 0093712", "FUEL", "Auto:Fuel", 2000, 9000},
    {"STARBUCKS STORE 04417", "COFFEE", "Food:Dining", 325, 2400},
    {"CHIPOTLE 1834", "RESTAURANT", "Food:Dining", 950, 4800},
    {"AMAZON.COM*MK2LQ81A2", "ONLINE PURCHASE", "Shopping", 599, 34999},
    {"TARGET 00021543", "POS PURCHASE", "Shopping", 1299, 21000},
    {"HOME DEPOT #6612", "HARDWARE", "Home:Repairs", 899, 65000},
    {"BARNES &amp; NOBLE #2231", "BOOKS", "Education:Books", 1099, 8900},
    {"AT&amp;T*BILL PAYMENT", "WIRELESS BILL", "Utilities:Phone", 6500, 18500},
    {"PG&amp;E WEB ONLINE", "ELECTRIC AND GAS", "Utilities:Gas & Electric", 4800, 32000},
    {"COMCAST CABLE COMM", "INTERNET", "Utilities:Internet", 7999, 12999},
    {"NETFLIX.COM", "SUBSCRIPTION", "Entertainment", 899, 2299},
    {"SPOTIFY USA", "SUBSCRIPTION", "Entertainment", 999, 1699},
    {"UBER TRIP HELP.UBER.COM", "RIDE", "Travel:Taxi", 750, 6800},
    {"DELTA AIR LINES 0062345", "AIRFARE", "Travel:Air", 12900, 98000},
    {"MARRIOTT SAN DIEGO", "HOTEL", "Travel:Lodging", 15900, 89000},
    {"CVS/PHARMACY #09123", "PHARMACY", "Medical:Pharmacy", 499, 12000},
    {"KAISER PERMANENTE", "COPAY", "Medical:Doctor", 2000, 7500},
    {"CAF\xC3\x89 DU MONDE", "BEIGNETS", "Food:Dining", 600, 3200},
    {"M\xC3\x9CLLER B\xC3\x84" "CKEREI", "BAKERY", "Food:Groceries", 300, 2500},
    {"LA BOULANGERIE DE L'\xC3\x89TOILE", "BAKERY", "Food:Dining", 450, 3100},
    {"PIZZERIA ZA\xC5\x81\xC4\x98" "CKI", "RESTAURANT", "Food:Dining", 1200, 5600},
    {"GEICO *AUTO", "INSURANCE PREMIUM", "Insurance:Auto", 9800, 21000},
    {"CITY OF PALO ALTO UTIL", "WATER", "Utilities:Water", 3500, 14000},
    {"PLANET FITNESS", "MEMBERSHIP", "Health:Gym", 1000, 2499},
    {"APPLE.COM/BILL", "APP STORE", "Entertainment", 99, 2999},
};

const Merchant IncomeSources[] = {
    {"ACME CORP PAYROLL", "DIRECT DEP PPD ID: 9111111101", "Salary", 185000, 412000},
    {"IRS TREAS 310 TAX REF", "TAX REFUND", "Tax:Refund", 12000, 320000},
    {"VENMO CASHOUT", "TRANSFER FROM VENMO", "Transfer", 1500, 45000},
    {"INTEREST PAYMENT", "INTEREST EARNED", "Interest Inc", 1, 2500},
    {"MOBILE DEPOSIT REF 8812", "CHECK DEPOSIT", "Other Inc", 5000, 150000},
};

const Merchant CardPayment = {"PAYMENT - THANK YOU", "AUTOPAY", "Transfer", 5000, 250000};

const char *const CardTypes[] = {"DEBIT", "POS", "DEBIT", "SRVCHG"};

struct Security {
    const char *name;
    const char *ticker;
    const char *cusip;
    long long priceMicros; // typical price, in millionths
};

const Security SecurityTable[] = {
    {"Apple Inc", "AAPL", "037833100", 142000000},
    {"Microsoft Corp", "MSFT", "594918104", 251000000},
    {"Alphabet Inc Class A", "GOOGL", "02079K305", 108000000},
    {"Amazon.com Inc", "AMZN", "023135106", 118000000},
    {"Berkshire Hathaway Inc Class B", "BRK.B", "084670702", 305000000},
    {"Johnson &amp; Johnson", "JNJ", "478160104", 162000000},
    {"Procter &amp; Gamble Co", "PG", "742718109", 144000000},
    {"Exxon Mobil Corp", "XOM", "30231G102", 84000000},
    {"JPMorgan Chase &amp; Co", "JPM", "46625H100", 131000000},
    {"Visa Inc Class A", "V", "92826C839", 214000000},
    {"Coca-Cola Co", "KO", "191216100", 59000000},
    {"PepsiCo Inc", "PEP", "713448108", 172000000},
    {"Walt Disney Co", "DIS", "254687106", 98000000},
    {"Intel Corp", "INTC", "458140100", 36000000},
    {"Cisco Systems Inc", "CSCO", "17275R102", 48000000},
    {"Verizon Communications Inc", "VZ", "92343V104", 41000000},
    {"Pfizer Inc", "PFE", "717081103", 39000000},
    {"Home Depot Inc", "HD", "437076102", 312000000},
    {"Nike Inc Class B", "NKE", "654106103", 109000000},
    {"Oracle Corp", "ORCL", "68389X105", 82000000},
    {"Vanguard Total Stock Market ETF", "VTI", "922908769", 205000000},
    {"Vanguard 500 Index Admiral", "VFIAX", "922908710", 378000000},
    {"iShares Core US Aggregate Bond ETF", "AGG", "464287226", 99000000},
    {"SPDR S&amp;P 500 ETF Trust", "SPY", "78462F103", 401000000},
    {"Fidelity Contrafund", "FCNTX", "316071109", 14250000},
    {"T. Rowe Price Blue Chip Growth", "TRBCX", "77954Q106", 131000000},
    {"Schwab US Dividend Equity ETF", "SCHD", "808524797", 73000000},
    {"Invesco QQQ Trust", "QQQ", "46090E103", 288000000},
    {"Vanguard Total International Stock", "VXUS", "921909768", 54000000},
    {"American Funds Growth Fund of America", "AGTHX", "399874106", 56000000},
};
constexpr int SecurityCount = int(sizeof SecurityTable / sizeof SecurityTable[0]);
constexpr int FirstFund = 20; // the funds and ETFs close the table

// A security that no security list names: its transactions carry an id only.
const Security Unlisted = {"Delisted Holdings Corp", "", "99999Z999", 1250000};

// Payees and memos in other scripts: ordinary short words, as a bank of that
// country prints them. Picked by the Latin text they stand for, so the
// statement's numbers and its random choices stay those of the Latin one.
struct ScriptWords {
    const char *script;
    std::vector<const char *> payees;
    std::vector<const char *> memos;
};

const ScriptWords OtherScripts[] = {
    {"thai",
     {"\u0E23\u0E49\u0E32\u0E19\u0E01\u0E32\u0E41\u0E1F",
      "\u0E40\u0E0B\u0E40\u0E27\u0E48\u0E19 \u0E2D\u0E35\u0E40\u0E25\u0E1F\u0E40\u0E27\u0E48\u0E19",
      "\u0E15\u0E25\u0E32\u0E14\u0E2A\u0E14",
      "\u0E23\u0E49\u0E32\u0E19\u0E2D\u0E32\u0E2B\u0E32\u0E23\u0E44\u0E17\u0E22",
      "\u0E1B\u0E31\u0E4A\u0E21\u0E19\u0E49\u0E33\u0E21\u0E31\u0E19",
      "\u0E0B\u0E38\u0E1B\u0E40\u0E1B\u0E2D\u0E23\u0E4C\u0E21\u0E32\u0E23\u0E4C\u0E40\u0E01\u0E47\u0E15",
      "\u0E42\u0E23\u0E07\u0E1E\u0E22\u0E32\u0E1A\u0E32\u0E25",
      "\u0E23\u0E49\u0E32\u0E19\u0E2B\u0E19\u0E31\u0E07\u0E2A\u0E37\u0E2D",
      "\u0E04\u0E48\u0E32\u0E44\u0E1F\u0E1F\u0E49\u0E32",
      "\u0E04\u0E48\u0E32\u0E42\u0E17\u0E23\u0E28\u0E31\u0E1E\u0E17\u0E4C"},
     {"\u0E0B\u0E37\u0E49\u0E2D\u0E02\u0E2D\u0E07", "\u0E04\u0E48\u0E32\u0E2D\u0E32\u0E2B\u0E32\u0E23",
      "\u0E40\u0E15\u0E34\u0E21\u0E19\u0E49\u0E33\u0E21\u0E31\u0E19", "\u0E0A\u0E33\u0E23\u0E30\u0E40\u0E07\u0E34\u0E19",
      "\u0E40\u0E07\u0E34\u0E19\u0E40\u0E14\u0E37\u0E2D\u0E19", "\u0E42\u0E2D\u0E19\u0E40\u0E07\u0E34\u0E19",
      "\u0E14\u0E2D\u0E01\u0E40\u0E1A\u0E35\u0E49\u0E22"}},
    {"arabic",
     {"\u0645\u0642\u0647\u0649 \u0627\u0644\u0646\u062E\u064A\u0644",
      "\u0633\u0648\u0642 \u0627\u0644\u062E\u0636\u0627\u0631", "\u0645\u062D\u0637\u0629 \u0648\u0642\u0648\u062F",
      "\u0645\u0637\u0639\u0645 \u0627\u0644\u0634\u0627\u0645",
      "\u0635\u064A\u062F\u0644\u064A\u0629 \u0627\u0644\u0634\u0641\u0627\u0621",
      "\u0645\u0643\u062A\u0628\u0629 \u0627\u0644\u0645\u062F\u064A\u0646\u0629",
      "\u0634\u0631\u0643\u0629 \u0627\u0644\u0643\u0647\u0631\u0628\u0627\u0621",
      "\u0627\u062A\u0635\u0627\u0644\u0627\u062A", "\u0645\u062E\u0628\u0632 \u0627\u0644\u0623\u0645\u0644",
      "\u0633\u0648\u0628\u0631\u0645\u0627\u0631\u0643\u062A"},
     {"\u0634\u0631\u0627\u0621", "\u062F\u0641\u0639 \u0641\u0627\u062A\u0648\u0631\u0629", "\u0631\u0627\u062A\u0628",
      "\u062A\u062D\u0648\u064A\u0644", "\u0648\u0642\u0648\u062F", "\u0637\u0639\u0627\u0645",
      "\u0641\u0627\u0626\u062F\u0629"}},
    {"devanagari",
     {"\u091A\u093E\u092F \u0915\u0940 \u0926\u0941\u0915\u093E\u0928",
      "\u0915\u093F\u0930\u093E\u0928\u093E \u0938\u094D\u091F\u094B\u0930",
      "\u092A\u0947\u091F\u094D\u0930\u094B\u0932 \u092A\u0902\u092A",
      "\u0926\u0935\u093E \u0915\u0940 \u0926\u0941\u0915\u093E\u0928", "\u092D\u094B\u091C\u0928\u093E\u0932\u092F",
      "\u092C\u093F\u091C\u0932\u0940 \u092C\u093F\u0932", "\u092A\u0941\u0938\u094D\u0924\u0915 \u092D\u0902\u0921\u093E\u0930",
      "\u092E\u093F\u0920\u093E\u0908 \u0935\u093E\u0932\u093E", "\u0938\u092C\u094D\u091C\u093C\u0940 \u092E\u0902\u0921\u0940",
      "\u0921\u093E\u0915\u0918\u0930"},
     {"\u0916\u0930\u0940\u0926\u093E\u0930\u0940", "\u092D\u0941\u0917\u0924\u093E\u0928", "\u0935\u0947\u0924\u0928",
      "\u0938\u094D\u0925\u093E\u0928\u093E\u0902\u0924\u0930\u0923", "\u0908\u0902\u0927\u0928", "\u092D\u094B\u091C\u0928",
      "\u092C\u094D\u092F\u093E\u091C"}},
    {"hebrew",
     {"\u05D1\u05D9\u05EA \u05E7\u05E4\u05D4", "\u05E1\u05D5\u05E4\u05E8\u05DE\u05E8\u05E7\u05D8",
      "\u05EA\u05D7\u05E0\u05EA \u05D3\u05DC\u05E7", "\u05DE\u05E1\u05E2\u05D3\u05D4",
      "\u05D1\u05D9\u05EA \u05DE\u05E8\u05E7\u05D7\u05EA", "\u05D7\u05E0\u05D5\u05EA \u05E1\u05E4\u05E8\u05D9\u05DD",
      "\u05D7\u05D1\u05E8\u05EA \u05D4\u05D7\u05E9\u05DE\u05DC", "\u05DE\u05D0\u05E4\u05D9\u05D9\u05D4",
      "\u05E9\u05D5\u05E7", "\u05D3\u05D5\u05D0\u05E8"},
     {"\u05E7\u05E0\u05D9\u05D9\u05D4", "\u05EA\u05E9\u05DC\u05D5\u05DD", "\u05DE\u05E9\u05DB\u05D5\u05E8\u05EA",
      "\u05D4\u05E2\u05D1\u05E8\u05D4", "\u05D3\u05DC\u05E7", "\u05D0\u05D5\u05DB\u05DC",
      "\u05E8\u05D9\u05D1\u05D9\u05EA"}},
};

// The words of --script; none for Latin.
const ScriptWords *Words = nullptr;

const char *scriptWord(const char *latin, const std::vector<const char *> &words)
{
    uint64_t hash = 1469598103934665603ull;
    for (const char *c = latin; *c; ++c)
        hash = (hash ^ uint8_t(*c)) * 1099511628211ull;
    return words[hash % words.size()];
}

// A payee or memo as the statement writes it: in the chosen script, or as given.
const char *payeeText(const char *latin) { return Words ? scriptWord(latin, Words->payees) : latin; }
const char *memoText(const char *latin) { return Words ? scriptWord(latin, Words->memos) : latin; }

// "&amp;" written in the OFX vocabulary becomes "&" in QIF.
std::string plain(const char *s)
{
    std::string r;
    for (; *s; ++s) {
        r.push_back(*s);
        if (*s == '&' && std::strncmp(s + 1, "amp;", 4) == 0)
            s += 4;
    }
    return r;
}

// ---------------------------------------------------------------- transaction plan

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

// One banking or card transaction; `index` and `total` place its date in the span.
BankTxn bankTxn(Rng &r, long long index, long long total, bool card)
{
    BankTxn t{};
    t.date = spreadDate(index, total);
    if (!card && r.chance(12)) {
        const Merchant &m = r.pick(IncomeSources);
        t.m = &m;
        t.cents = r.range(m.minCents, m.maxCents);
        t.type = (&m == &IncomeSources[3]) ? "INT" : (&m == &IncomeSources[0] ? "DIRECTDEP" : "CREDIT");
        return t;
    }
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
        t.checkNum = 1000 + index;
    } else {
        t.type = card ? r.pick(CardTypes) : (r.chance(50) ? "DEBIT" : "POS");
    }
    return t;
}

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

InvTxn invTxn(Rng &r, long long index, long long total)
{
    InvTxn t{};
    long long day = FirstDay + (total > 1 ? index * SpanDays / (total - 1) : 0);
    t.trade = civil(day);
    t.settle = civil(day + 2);
    t.sec = r.chance(3) ? &Unlisted : &SecurityTable[r.next() % SecurityCount];
    int roll = int(r.next() % 100);
    t.kind = roll < 30 ? InvKind::Buy
           : roll < 48 ? InvKind::Sell
           : roll < 73 ? InvKind::Income
           : roll < 80 ? InvKind::Reinvest
           : roll < 86 ? InvKind::BuyMf
                       : InvKind::Cash;
    long long drift = r.range(-15, 15); // percent around the typical price
    t.priceMicros = t.sec->priceMicros + t.sec->priceMicros * drift / 100;
    t.unitsMicros = r.range(1, 200) * 1000000 + (r.chance(30) ? r.range(1, 999) * 1000 : 0);
    long long gross = (t.unitsMicros / 1000) * (t.priceMicros / 1000) / 10000; // cents
    switch (t.kind) {
    case InvKind::Buy:
    case InvKind::BuyMf:
        t.commissionCents = r.chance(60) ? 495 : 0;
        t.feesCents = r.chance(10) ? r.range(1, 150) : 0;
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
        t.unitsMicros = (-t.totalCents) * 10000 * 1000000 / (t.priceMicros ? t.priceMicros : 1);
        break;
    case InvKind::Cash:
        t.totalCents = r.chance(50) ? r.range(10000, 2500000) : -r.range(10000, 800000);
        break;
    }
    return t;
}

// ---------------------------------------------------------------- OFX

// Both OFX forms share one writer: SGML puts every tag on its own line and
// leaves value tags open; XML closes every value tag and writes no line break.
class Ofx {
public:
    Ofx(Out &o, bool xml) : o_(o), xml_(xml) {}

    void open(std::string_view tag) { o_ << '<' << tag << '>' << nl(); }
    void close(std::string_view tag) { o_ << "</" << tag << '>' << nl(); }
    // A value tag; the caller writes the value and then calls end(tag).
    Out &begin(std::string_view tag) { return o_ << '<' << tag << '>'; }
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

void ofxStatus(Ofx &x)
{
    x.open("STATUS");
    x.value("CODE", "0");
    x.value("SEVERITY", "INFO");
    x.close("STATUS");
}

void bankStatement(Ofx &x, Rng &r, const char *acctId, const char *acctType, long long first,
                   long long count, long long accountTotal, long long &fitid, bool card)
{
    const char *rs = card ? "CCSTMTRS" : "STMTRS";
    x.open(card ? "CCSTMTTRNRS" : "STMTTRNRS");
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
    long long balance = 250000;
    for (long long i = 0; i < count; ++i) {
        BankTxn t = bankTxn(r, first + i, accountTotal, card);
        balance += t.cents;
        bool withTime = ((first + i) % 3) != 0;
        x.open("STMTTRN");
        x.value("TRNTYPE", t.type);
        x.date("DTPOSTED", t.date, withTime);
        if (i % 7 == 0)
            x.date("DTUSER", t.date, withTime);
        x.money("TRNAMT", t.cents);
        x.begin("FITID").pad(t.date.y, 4).pad(t.date.m, 2).pad(t.date.d, 2).pad(++fitid, 9);
        x.end("FITID");
        if (t.checkNum) {
            x.number("CHECKNUM", t.checkNum);
            x.begin("NAME") << "CHECK " ;
            x.out().num(t.checkNum);
            x.end("NAME");
        } else {
            x.value("NAME", payeeText(t.m->name));
        }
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
    if (t.commissionCents)
        x.money("COMMISSION", t.commissionCents);
    if (t.feesCents)
        x.money("FEES", t.feesCents);
    x.money("TOTAL", t.totalCents);
    x.value("SUBACCTSEC", "CASH");
    x.value("SUBACCTFUND", "CASH");
    x.close(aggregate);
}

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
    x.money("AVAILCASH", 1234567);
    x.money("MARGINBALANCE", 0);
    x.money("SHORTBALANCE", 0);
    x.close("INVBAL");
    x.close("INVSTMTRS");
    x.close("INVSTMTTRNRS");
}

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

void writeOfx(Out &o, long long n, bool xml)
{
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
    if (xml)
        o << '\n';
}

// ---------------------------------------------------------------- QIF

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
                long long part = left / (parts - k);
                left -= part;
                const Merchant &m = r.pick(Spending);
                o << 'S' << m.category << '\n';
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
            o << "L[Everyday Checking]\n";
            o << '$';
            o.money(total, true) << '\n';
        } else {
            o << 'M' << memoText(t.kind == InvKind::Income ? "Cash dividend" : "Trade") << '\n';
        }
        o << "^\n";
    }
}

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

// One letter followed by `marks` combining acute accents (U+0301).
void accented(Out &o, char letter, long long marks)
{
    o << letter;
    for (long long i = 0; i < marks; ++i)
        o << "\xCC\x81";
}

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

int usage()
{
    std::fprintf(stderr, "usage: tarnwick-gen --form sgml|xml|qif|hostile --count N --out FILE\n"
                         "                   [--script latin|thai|arabic|devanagari|hebrew]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string form, out, script = "latin";
    long long count = -1;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (i + 1 >= argc)
            return usage();
        if (a == "--form")
            form = argv[++i];
        else if (a == "--count")
            count = std::atoll(argv[++i]);
        else if (a == "--out")
            out = argv[++i];
        else if (a == "--script")
            script = argv[++i];
        else
            return usage();
    }
    if (script != "latin") {
        for (const ScriptWords &words : OtherScripts) {
            if (script == words.script)
                Words = &words;
        }
        if (!Words)
            return usage();
    }
    if ((form != "sgml" && form != "xml" && form != "qif" && form != "hostile") || count < 1 || out.empty())
        return usage();

    std::FILE *f = std::fopen(out.c_str(), "wb");
    if (!f) {
        std::perror(out.c_str());
        return 1;
    }
    bool failed;
    {
        Out o(f);
        if (form == "qif")
            writeQif(o, count);
        else if (form == "hostile")
            writeHostileQif(o, count);
        else
            writeOfx(o, count, form == "xml");
        o.flush();
        failed = o.failed();
    }
    if (std::fclose(f) != 0 || failed) {
        std::fprintf(stderr, "%s: write failed\n", out.c_str());
        return 1;
    }
    return 0;
}
