#pragma once
// What the statements say: merchants, income, securities, and the words of
// payees and memos in other scripts or in realistic variety.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gen {

// ---------------------------------------------------------------- vocabulary

struct Merchant {
    const char *name;    // as the bank prints it (SGML/XML escape "&" as "&amp;")
    const char *memo;
    const char *category;
    long long minCents, maxCents;
};

inline const Merchant Spending[] = {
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

inline const Merchant IncomeSources[] = {
    {"ACME CORP PAYROLL", "DIRECT DEP PPD ID: 9111111101", "Salary", 185000, 412000},
    {"IRS TREAS 310 TAX REF", "TAX REFUND", "Tax:Refund", 12000, 320000},
    {"VENMO CASHOUT", "TRANSFER FROM VENMO", "Transfer", 1500, 45000},
    {"INTEREST PAYMENT", "INTEREST EARNED", "Interest Inc", 1, 2500},
    {"MOBILE DEPOSIT REF 8812", "CHECK DEPOSIT", "Other Inc", 5000, 150000},
};

inline const Merchant CardPayment = {"PAYMENT - THANK YOU", "AUTOPAY", "Transfer", 5000, 250000};

inline const char *const CardTypes[] = {"DEBIT", "POS", "DEBIT", "SRVCHG"};

struct Security {
    const char *name;
    const char *ticker;
    const char *cusip;
    long long priceMicros; // typical price, in millionths
};

inline const Security SecurityTable[] = {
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
inline const Security Unlisted = {"Delisted Holdings Corp", "", "99999Z999", 1250000};

// Payees and memos in other scripts: ordinary short words, as a bank of that
// country prints them. Picked by the Latin text they stand for, so the
// statement's numbers and its random choices stay those of the Latin one.
struct ScriptWords {
    const char *script;
    std::vector<const char *> payees;
    std::vector<const char *> memos;
};

inline const ScriptWords OtherScripts[] = {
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

// --script: the words of another script for payees and memos; nullptr for
// Latin. False when the script is unknown.
bool useScript(std::string_view script);
// --texts realistic: most memos carry a reference number of their own and
// payees come from a few thousand names (merchants in many towns), drawn from
// a sequence of their own, so the amounts, dates and choices of the statement
// stay those of the plain one. `seed` differs per statement size.
void useRealisticTexts(uint64_t seed);

// A payee or memo as the statement writes it: in the chosen script, in
// realistic variety, or as given. Valid until the next call of the same kind.
std::string_view payeeText(const char *latin);
std::string_view memoText(const char *latin);

// "&amp;" written in the OFX vocabulary becomes "&" in QIF.
std::string plain(const char *s);

} // namespace gen
