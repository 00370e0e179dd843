/*
 * Writes OFX and QFX statements as SGML text lines, as the output side of TOFXParser. One options
 * record and a row counter, both shared by every function here, are set through the setters and
 * read by every writer step. A variant is chosen by its index in the list that FillOFXVersions or
 * FillQFXVersions last filled, and those fills record the positions that isOFX and isQFX compare
 * against. A document is built by appending lines in call order: AddOFXHeader, then for each
 * account a type header, account header, its transactions and the matching footers, optionally
 * OFXSecurities, and AddOFXFooter; tags nest only when each header is paired with its footer.
 */
#include "core/ofx/OFXParser.h"

#include "core/model/ParsedTransaction.h"
#include "core/model/ParserCommons.h"
#include "core/utils/utils_cmd.h"
#include "platform/Patterns.h"
#include "platform/Text.h"
#include "platform/TextCodec.h"

#include <array>

namespace {

// Used when a default account id is set to text that trims to empty.
const QString StartAccountID = QStringLiteral("10000001");
// Used when a default bank id is set to text that trims to empty.
const QString StartBankID = QStringLiteral("122000661");
const QString StandardDatePattern = QStringLiteral("yyyyMMDDHHNNSS\".000\"");
// Used for TRNAMT and BALAMT, and the TRNAMT text also feeds the deterministic transaction id.
const QString AmountPattern = QStringLiteral("0.00;-0.00");

// --- options: one record, process-wide, written by the setters
struct TOFXWriterOptions {
    // Index into the OFX variant list; 0 matches ofxRegular, whose position is 0 even before any
    // fill.
    int OFXVersion = 0;
    // Positions are either 0 and up or NotRecorded (-2), so -3 selects no QFX variant until a
    // setter changes it.
    int QFXVersion = -3;
    // "Western" turns on ASCII normalisation of payee and memo and keeps the header at
    // USASCII/1252.
    QString Encoding = QStringLiteral("Western");
    bool CloseAllTags = false;
    QString DefaultAccountID = StartAccountID;
    QString DefaultBankID = StartBankID;
    QString DefaultCurrency = QStringLiteral("USD");
    bool ForceCurrency = false;
    QString BranchID;
    QString DefaultAccountType = QStringLiteral("CHECKING");
    bool KeepAsInSource = false;
    bool NonNumericChecks = true;
    bool AddDescriptionToPayee = false;
    bool SwitchPayeeDescription = false;
    bool PayeeMemoDuplicate = true;
    bool GenerateUniqueReference = false;
    bool DeterministicReference = false;
    bool SplitTransactionsSeparate = true;
    // Cut for MEMO before Reference2 is appended.
    int MemoLimit = 255;
};
// Every setter writes here and every writer function reads it.
TOFXWriterOptions Options;

// Raised by RowCounter for each time-based transaction id; reset by InitializeOFXWriterOptions.
int RowCount = 0;

// --- variants, in list order
const std::array<const char16_t *, 11> OFXVariantNames = {
    u"Regular OFX", u"QB Online",        u"YNAB",     u"iBank", u"Ariett",           u"MS Money 99",
    u"GoDaddy Outright", u"PeachTree", u"Dom\u00EDnio Cont\u00E1bil", u"Xero", u"Simply Accounting"};
// Indexes here are the QFXVariant values; qfxYNAB = 4 is the fifth entry.
const std::array<const char16_t *, 6> QFXVariantNames = {u"Quicken 2018", u"Quicken 2017", u"Quicken 2016",
                                                         u"Quicken 2015", u"YNAB",         u"As regular QFX"};
// Each value is that variant's index in OFXVariantNames, e.g. ofxXero = 9.
enum OFXVariant { ofxRegular = 0, ofxYNAB = 2, ofxMSMoney99 = 5, ofxPeachTree = 7, ofxDominio = 8, ofxXero = 9 };
enum QFXVariant { qfxYNAB = 4 };

// Where each name was added by the last fill; -2 until then.
constexpr int NotRecorded = -2;
// ofxRegular starts at 0 so isOFX(ofxRegular) holds with the default OFXVersion before any list is
// filled.
std::array<int, 11> OFXPositions = {0, NotRecorded, NotRecorded, NotRecorded, NotRecorded, NotRecorded,
                                    NotRecorded, NotRecorded, NotRecorded, NotRecorded, NotRecorded};
std::array<int, 6> QFXPositions = {NotRecorded, NotRecorded, NotRecorded, NotRecorded, NotRecorded, NotRecorded};

// Restores the start state of both position tables.
void resetPositions()
{
    OFXPositions.fill(NotRecorded);
    OFXPositions[ofxRegular] = 0;
    QFXPositions.fill(NotRecorded);
}

// A variant applies when the chosen index is the position its name was added
// at; a position never recorded matches nothing.
bool isOFX(OFXVariant v)
{
    // After FillOFXVersions, OFXPositions[ofxYNAB] is 2, so OFXVersion 2 selects YNAB; the >= 0
    // test keeps a version of -2 from matching an unrecorded entry.
    return OFXPositions[v] >= 0 && Options.OFXVersion == OFXPositions[v];
}

bool isQFX(QFXVariant v)
{
    return QFXPositions[v] >= 0 && Options.QFXVersion == QFXPositions[v];
}

QString openTag(const QString &name)
{
    return QLatin1Char('<') + name + QLatin1Char('>');
}

QString closeTag(const QString &name)
{
    return QStringLiteral("</") + name + QLatin1Char('>');
}

// The account-type code that decides the aggregates of an account.
quint8 accountCode(TParsedAccount *A)
{
    // An account with no type code falls back to the code of the DefaultAccountType text.
    const quint8 code = A->AccountType();
    return code != AccountTypeCode::None ? code : TParsedAccount::GetAccountType(Options.DefaultAccountType);
}

// Tag names for the message set, response, statement, account and transaction-list aggregates of
// one account kind.
struct Aggregates {
    QString messageSet, response, statement, account, transactions;
};

// Credit cards get their own aggregates but still BANKTRANLIST; every code other than credit card
// and investment uses the bank set.
Aggregates aggregatesOf(quint8 code)
{
    switch (code) {
    case AccountTypeCode::CreditCard:
        return {"CREDITCARDMSGSRSV1", "CCSTMTTRNRS", "CCSTMTRS", "CCACCTFROM", "BANKTRANLIST"};
    case AccountTypeCode::Investment:
        return {"INVSTMTMSGSRSV1", "INVSTMTTRNRS", "INVSTMTRS", "INVACCTFROM", "INVTRANLIST"};
    default:
        return {"BANKMSGSRSV1", "STMTTRNRS", "STMTRS", "BANKACCTFROM", "BANKTRANLIST"};
    }
}

void addValue(QStringList &lines, const char *tag, const QString &value)
{
    // Closing depends only on CloseAllTags here, and an empty value drops the whole line.
    TOFXParser::AddOFXTag(lines, QString::fromLatin1(tag), value, false);
}

void addStatus(QStringList &lines)
{
    lines.append(QStringLiteral("<STATUS>"));
    addValue(lines, "<CODE>", QStringLiteral("0"));
    addValue(lines, "<SEVERITY>", QStringLiteral("INFO"));
    // The Dominio variant omits the MESSAGE element.
    if (!isOFX(ofxDominio))
        addValue(lines, "<MESSAGE>", QStringLiteral("OK"));
    lines.append(QStringLiteral("</STATUS>"));
}

// Whole hours of the current offset, toward zero, at most 12.
QString zoneSuffix()
{
    // Integer division truncates, then only the upper end is capped: +330 minutes gives [5], +780
    // gives [12], -300 gives [-5].
    int hours = rtl::UtcOffsetMinutes() / 60;
    if (hours > 12)
        hours = 12;
    return QLatin1Char('[') + QString::number(hours) + QLatin1Char(']');
}

QString removeTagMarks(const QString &s)
{
    // "<br>" in any case is removed first so its letters do not survive the bracket stripping:
    // "A<br>B<i>" becomes "ABi".
    QString r = rtl::StringReplace(s, QStringLiteral("<br>"), QString(), rtl::ReplaceAll | rtl::IgnoreCase);
    r.remove(QLatin1Char('>'));
    r.remove(QLatin1Char('<'));
    return r;
}

} // namespace

// --- options -------------------------------------------------------------

void TOFXParser::SetOFXVersion(int value)
{
    Options.OFXVersion = value;
}

void TOFXParser::SetQFXVersion(int value)
{
    Options.QFXVersion = value;
}

void TOFXParser::SetEncoding(const QString &encoding)
{
    Options.Encoding = encoding;
}

void TOFXParser::SetCloseAllTags(bool value)
{
    Options.CloseAllTags = value;
}

void TOFXParser::SetKeepAsInSource(bool value)
{
    Options.KeepAsInSource = value;
}

void TOFXParser::SetNonNumericChecks(bool value)
{
    Options.NonNumericChecks = value;
}

void TOFXParser::SetAddDescriptionToPayee(bool value)
{
    Options.AddDescriptionToPayee = value;
}

void TOFXParser::SetSwitchPayeeDescription(bool value)
{
    Options.SwitchPayeeDescription = value;
}

void TOFXParser::SetGenerateUniqueReference(bool value)
{
    Options.GenerateUniqueReference = value;
}

void TOFXParser::SetDeterministicReference(bool value)
{
    Options.DeterministicReference = value;
}

void TOFXParser::SetPayeeMemoDuplicate(bool Value)
{
    Options.PayeeMemoDuplicate = Value;
}

void TOFXParser::MakeSplitTransactionsSeparate(bool value)
{
    Options.SplitTransactionsSeparate = value;
}

void TOFXParser::SetDefaultAccountID(const QString &s)
{
    // Text that trims to empty restores the start id rather than leaving the id blank.
    Options.DefaultAccountID = rtl::Trim(s);
    if (Options.DefaultAccountID.isEmpty())
        Options.DefaultAccountID = StartAccountID;
}

void TOFXParser::SetDefaultBankID(const QString &s)
{
    Options.DefaultBankID = rtl::Trim(s);
    if (Options.DefaultBankID.isEmpty())
        Options.DefaultBankID = StartBankID;
}

void TOFXParser::SetDefaultCurrency(const QString &s)
{
    Options.DefaultCurrency = s;
}

void TOFXParser::SetDefaultAccountType(const QString &s)
{
    Options.DefaultAccountType = s;
}

void TOFXParser::SetBranchID(const QString &value)
{
    Options.BranchID = rtl::Trim(value);
}

void TOFXParser::SetForceCurrency(bool Force, const QString &Currency)
{
    Options.ForceCurrency = Force;
    // The currency is stored even when Force is false, so this also changes the default currency.
    Options.DefaultCurrency = Currency;
}

void TOFXParser::SetLimitMemo(bool /*value: no effect on the output*/, int limit)
{
    Options.MemoLimit = limit;
}

QString TOFXParser::GetDefaultAccountID()
{
    return Options.DefaultAccountID;
}

QString TOFXParser::GetDefaultBankID()
{
    return Options.DefaultBankID;
}

QString TOFXParser::GetDefaultCurrency()
{
    return Options.DefaultCurrency;
}

QString TOFXParser::GetDefaultAccountType()
{
    return Options.DefaultAccountType;
}

void TOFXParser::FillCurrencies(QStringList &list)
{
    // The first seven codes are listed ahead of the alphabetical run and again within it, so the
    // list holds repeats.
    list = QStringLiteral(
               "USD,GBP,EUR,AUD,CAD,NZD,BRL,AED,AFN,ALL,AMD,ANG,AOA,ARS,AUD,AWG,AZN,BAM,BBD,BDT,BGN,BHD,BIF,BMD,"
               "BND,BOB,BRL,BSD,BTN,BWP,BYR,BZD,CAD,CDF,CHF,CLP,CNY,COP,CRC,CUC,CUP,CVE,CZK,DJF,DKK,DOP,DZD,EGP,"
               "ERN,ETB,EUR,FJD,FKP,GBP,GEL,GGP,GHS,GIP,GMD,GNF,GTQ,GYD,HKD,HNL,HRK,HTG,HUF,IDR,ILS,IMP,INR,IQD,"
               "IRR,ISK,JAD,JEP,JMD,JOD,JPY,KES,KGS,KHR,KMF,KPW,KRW,KWD,KYD,KZT,LAK,LBP,LKR,LRD,LSL,LTL,LVL,LYD,"
               "MAD,MDL,MGA,MKD,MMK,MNT,MOP,MRO,MUR,MVR,MWK,MXN,MXP,MYR,MZN,NAD,NGN,NIO,NOK,NPR,NZD,OMR,PAB,PEN,"
               "PGK,PHP,PKR,PLN,PLZ,PYG,QAR,RON,RSD,RUB,RWF,SAR,SBD,SCR,SDG,SEK,SGD,SHP,SLL,SOS,SPL,SRD,STD,SVC,"
               "SYP,SZL,THB,TJS,TMT,TND,TOP,TRY,TTD,TVD,TWD,TZS,UAH,UGX,USD,UYU,UZS,VEF,VND,VUV,WST,XAF,XCD,XDR,"
               "XOF,XPF,YER,ZAR,ZMK,ZWD")
               .split(QLatin1Char(','));
}

void TOFXParser::FillOFXEncoding(QStringList &list)
{
    list.clear();
    for (const char *name : {"Western", "UTF8", "Polish", "Hebrew", "Japanese"})
        list.append(QString::fromLatin1(name));
}

void TOFXParser::FillOFXVersions(QStringList &list)
{
    list.clear();
    // The list is cleared first, so each variant's recorded position equals its index in the names
    // array.
    for (size_t i = 0; i < OFXVariantNames.size(); ++i) {
        OFXPositions[i] = int(list.size());
        list.append(QString::fromUtf16(OFXVariantNames[i]));
    }
}

void TOFXParser::FillQFXVersions(QStringList &list)
{
    list.clear();
    for (size_t i = 0; i < QFXVariantNames.size(); ++i) {
        QFXPositions[i] = int(list.size());
        list.append(QString::fromUtf16(QFXVariantNames[i]));
    }
}

// --- document frame -------------------------------------------------------

void TOFXParser::AddOFXTag(QStringList &OFXLines, const QString &OFXTag, const QString &value, bool CloseThisTag)
{
    // Values are trimmed, and an empty one writes nothing, so optional elements vanish instead of
    // appearing empty.
    const QString v = rtl::Trim(value);
    if (v.isEmpty())
        return;
    QString line = OFXTag + v;
    if (Options.CloseAllTags || CloseThisTag)
        line += QStringLiteral("</") + OFXTag.mid(1);
    OFXLines.append(line);
}

QString TOFXParser::OFXDateToStr(TDate d, const QString &ADateFormat)
{
    // A variant below overrides any caller pattern, so OFXDateToStrShort also gets the variant's
    // long form for MS Money 99 and Dominio.
    QString pattern = ADateFormat.isEmpty() ? StandardDatePattern : ADateFormat;
    bool withSuffix = true;
    if (isOFX(ofxPeachTree)) {
        pattern = QStringLiteral("yyyyMMDD");
        withSuffix = false;
    } else if (isOFX(ofxMSMoney99)) {
        pattern = QStringLiteral("YYYYMMDDHHNNSS");
        withSuffix = false;
    } else if (isOFX(ofxDominio)) {
        pattern = QStringLiteral("YYYYMMDDHHNNSS");
    }
    QString suffix;
    if (withSuffix) {
        // A zero date means no date and is written as the current time, only when a zone suffix is
        // added.
        if (d == 0)
            d = rtl::Now();
        suffix = zoneSuffix();
    }
    int year, month, day;
    // A date that cannot be decoded is written as the current time in the standard pattern,
    // keeping any suffix.
    if (!rtl::TryDecodeDate(d, year, month, day))
        return rtl::FormatDateTime(StandardDatePattern, rtl::Now()) + suffix;
    return rtl::FormatDateTime(pattern, d) + suffix;
}

QString TOFXParser::OFXDateToStrShort(TDate d)
{
    return OFXDateToStr(d, QStringLiteral("YYYYMMDD"));
}

QString EscapeOFXString(const QString &s)
{
    QString r;
    r.reserve(s.size());
    for (const QChar c : s) {
        if (c == u'&')
            r += QStringLiteral("&amp;");
        else if (c == u'<')
            r += QStringLiteral("&lt;");
        else if (c == u'>')
            r += QStringLiteral("&gt;");
        else
            r += c;
    }
    return r;
}

void TOFXParser::AddOFXHeader(QStringList &OFXLines, const QString & /*INTUBID: not written*/)
{
    // Any encoding name not matched below, Western and Polish included, keeps USASCII and 1252.
    QString encoding = QStringLiteral("ENCODING:USASCII");
    QString charset = QStringLiteral("CHARSET:1252");
    if (Options.Encoding == u"Japanese") {
        charset = QStringLiteral("CHARSET:932");
    } else if (Options.Encoding == u"Hebrew") {
        charset = QStringLiteral("CHARSET:1255");
    } else if (Options.Encoding == u"Unicode" || Options.Encoding == u"UTF8") {
        encoding = QStringLiteral("ENCODING:UTF-8");
        charset = QStringLiteral("CHARSET:CSUNICODE");
    }
    // The empty line separates the colon-style header from the SGML body.
    OFXLines << QStringLiteral("OFXHEADER:100") << QStringLiteral("DATA:OFXSGML") << QStringLiteral("VERSION:102")
             << QStringLiteral("SECURITY:NONE") << encoding << charset << QStringLiteral("COMPRESSION:NONE")
             << QStringLiteral("OLDFILEUID:NONE") << QStringLiteral("NEWFILEUID:NONE") << QString()
             << QStringLiteral("<OFX>") << QStringLiteral("<SIGNONMSGSRSV1>") << QStringLiteral("<SONRS>");
    addStatus(OFXLines);
    // The server time is always the current time, in the variant's date form.
    addValue(OFXLines, "<DTSERVER>", OFXDateToStr(rtl::Now(), QString()));
    addValue(OFXLines, "<LANGUAGE>", isOFX(ofxDominio) ? QStringLiteral("POR") : QStringLiteral("ENG"));
    OFXLines << QStringLiteral("</SONRS>") << QStringLiteral("</SIGNONMSGSRSV1>");
}

void TOFXParser::AddOFXFooter(QStringList &OFXLines)
{
    OFXLines.append(QStringLiteral("</OFX>"));
}

void TOFXParser::AddAccountTypeHeader(QStringList &OFXLines, TParsedAccount *A)
{
    OFXLines.append(openTag(aggregatesOf(accountCode(A)).messageSet));
}

void TOFXParser::AddAccountTypeFooter(QStringList &OFXLines, TParsedAccount *A)
{
    OFXLines.append(closeTag(aggregatesOf(accountCode(A)).messageSet));
}

void TOFXParser::AddAccountHeader(QStringList &OFXLines, TParsedAccount *A)
{
    const quint8 code = accountCode(A);
    const Aggregates names = aggregatesOf(code);
    const bool investment = code == AccountTypeCode::Investment;
    const bool creditCard = code == AccountTypeCode::CreditCard;

    OFXLines.append(openTag(names.response));
    addValue(OFXLines, "<TRNUID>", QStringLiteral("0"));
    addStatus(OFXLines);
    OFXLines.append(openTag(names.statement));
    if (investment)
        addValue(OFXLines, "<DTASOF>", OFXDateToStr(A->MaxDate(), QString()));
    // An empty account currency or ForceCurrency gives the default; either way the code is
    // upper-cased.
    const QString currency = A->Currency().isEmpty() || Options.ForceCurrency ? Options.DefaultCurrency : A->Currency();
    addValue(OFXLines, "<CURDEF>", rtl::UpperCase(currency));
    OFXLines.append(openTag(names.account));
    // Investment accounts get a fixed broker id and credit cards neither bank nor branch id.
    if (investment) {
        addValue(OFXLines, "<BROKERID>", QStringLiteral("1"));
    } else if (!creditCard) {
        // The source bank id is used only with KeepAsInSource and only when non-empty.
        const QString bankID = Options.KeepAsInSource && !A->BankID().isEmpty() ? A->BankID() : Options.DefaultBankID;
        addValue(OFXLines, "<BANKID>", rtl::Trim(bankID));
        if (!Options.BranchID.isEmpty())
            addValue(OFXLines, "<BRANCHID>", Options.BranchID);
    }
    // A blank id is taken over the default and then trimmed away.
    QString accountID = rtl::Trim(A->TargetAccountID());
    if (accountID.isEmpty())
        accountID = A->AccountID().isEmpty() ? Options.DefaultAccountID : rtl::Trim(A->AccountID());
    // Hyphens are removed after choosing the id: "12-345-6" becomes "123456".
    accountID.remove(QLatin1Char('-'));
    addValue(OFXLines, "<ACCTID>", accountID);
    if (!investment && !creditCard) {
        // Any bank-kind code other than credit line, savings or none is written as CHECKING; none
        // writes the default text as it is.
        QString type = QStringLiteral("CHECKING");
        if (code == AccountTypeCode::CreditLine)
            type = QStringLiteral("CREDITLINE");
        else if (code == AccountTypeCode::Savings)
            type = QStringLiteral("SAVINGS");
        else if (code == AccountTypeCode::None)
            type = Options.DefaultAccountType;
        addValue(OFXLines, "<ACCTTYPE>", type);
    }
    OFXLines.append(closeTag(names.account));
    OFXLines.append(openTag(names.transactions));
    // The statement range spans the account's earliest and latest transaction dates.
    addValue(OFXLines, "<DTSTART>", OFXDateToStr(A->MinDate(), QString()));
    addValue(OFXLines, "<DTEND>", OFXDateToStr(A->MaxDate(), QString()));
}

void TOFXParser::AddAccountFooter(QStringList &OFXLines, TParsedAccount *A)
{
    const quint8 code = accountCode(A);
    const Aggregates names = aggregatesOf(code);
    OFXLines.append(closeTag(names.transactions));
    // Investment statements carry no ledger balance.
    if (code != AccountTypeCode::Investment) {
        OFXLines.append(QStringLiteral("<LEDGERBAL>"));
        addValue(OFXLines, "<BALAMT>", rtl::FormatFloat(AmountPattern, A->Balance()));
        addValue(OFXLines, "<DTASOF>", OFXDateToStr(A->MaxDate(), QString()));
        OFXLines.append(QStringLiteral("</LEDGERBAL>"));
    }
    OFXLines.append(closeTag(names.statement));
    OFXLines.append(closeTag(names.response));
}

void TOFXParser::OFXSecurities(QStringList &OFXLines, const TSecurityList &LSecurities)
{
    OFXLines << QStringLiteral("<SECLISTMSGSRSV1>") << QStringLiteral("<SECLIST>");
    // Security lines are appended directly, not through AddOFXTag, so CloseAllTags does not close
    // them and an empty ID still writes its tag.
    for (int i = 0; i < LSecurities.Count(); ++i) {
        const TSecurity *S = LSecurities.Objects(i);
        OFXLines << QStringLiteral("<MFINFO>") << QStringLiteral("<SECINFO>") << QStringLiteral("<SECID>")
                 << QStringLiteral("<UNIQUEID>") + S->ID << QStringLiteral("<UNIQUEIDTYPE>") + S->TypeID
                 << QStringLiteral("</SECID>")
                 << QStringLiteral("<SECNAME>") + EscapeOFXString(rtl::Copy(S->Name, 1, 255));
        if (!S->Ticker.isEmpty())
            OFXLines << QStringLiteral("<TICKER>") + S->Ticker;
        OFXLines << QStringLiteral("</SECINFO>") << QStringLiteral("<MFTYPE>OTHER") << QStringLiteral("</MFINFO>");
    }
    OFXLines << QStringLiteral("</SECLIST>") << QStringLiteral("</SECLISTMSGSRSV1>");
}

// --- transaction records ----------------------------------------------------

int RowCounter()
{
    // Pre-increment: the first call after a reset returns 1.
    return ++RowCount;
}

void TOFXParser::TransactionItemToOFX(QStringList &OFXLines, const QString &OFXType, const QString &OFXValue)
{
    // Angle brackets are stripped so a value cannot open or close a tag; AddOFXTag then trims
    // again and drops empties.
    QString v = rtl::Trim(OFXValue);
    v.remove(QLatin1Char('>'));
    v.remove(QLatin1Char('<'));
    AddOFXTag(OFXLines, OFXType, v, false);
}

QString TOFXParser::NormalizeASCII(const QString &s)
{
    // Only Western is reduced to 7-bit text; any other encoding passes text through unchanged.
    if (Options.Encoding != u"Western")
        return s;
    QString r = QString::fromLatin1(rtl::EncodeAscii7(s));
    for (QChar &c : r) {
        // Control characters left after encoding, such as tab or line feed, become spaces so a
        // value stays on one line.
        if (c.unicode() < 32)
            c = u' ';
    }
    return r;
}

QString TOFXParser::GetInvestmentAction(const QString &RawAction)
{
    // " buy shares" gives "BUY"; anything not starting with BUY or SELL is returned upper-cased
    // and trimmed, e.g. "Dividend" gives "DIVIDEND".
    const QString s = rtl::UpperCase(rtl::Trim(RawAction));
    if (s.startsWith(u"BUY"))
        return QStringLiteral("BUY");
    if (s.startsWith(u"SELL"))
        return QStringLiteral("SELL");
    return s;
}

void TOFXParser::AddTransaction(QStringList &OFXLines, TParsedTransaction *T)
{
    // A split parent writes no record of its own: each part takes the parent's date, a
    // category-prefixed payee and a filled memo, and parts with a zero split amount are skipped.
    if (T->SplitParent() && Options.SplitTransactionsSeparate) {
        const QList<TParsedTransaction *> parts = T->Split();
        for (TParsedTransaction *P : parts) {
            if (!P)
                continue;
            P->SetDate(T->Date());
            // Category "Food" and payee "Shop" give "Food- Shop".
            P->SetMappedPayee(P->RawCategory() + QStringLiteral("- ") + T->MappedPayee());
            // An empty part memo becomes "category - parent memo", or just the parent memo when
            // the part has no category.
            if (P->Memo().isEmpty()) {
                P->SetMemo(P->RawCategory().isEmpty() ? T->Memo()
                                                      : P->RawCategory() + QStringLiteral(" - ") + T->Memo());
            }
            if (P->SplitAmount() != 0)
                AddTransaction(OFXLines, P);
        }
        return;
    }

    // Split parts are written with their own share, not the parent's total.
    const double amount = T->SplitPart() ? T->SplitAmount() : T->Amount();
    // A credit-card transaction is never a check; without NonNumericChecks, "A12" and "0" both
    // parse to 0 and so are not checks.
    bool isCheck = !T->CheckNum().isEmpty() && T->AccountType() != AccountTypeCode::CreditCard;
    if (isCheck && !Options.NonNumericChecks)
        isCheck = rtl::StrToIntDef(T->CheckNum(), 0) != 0;

    OFXLines.append(QStringLiteral("<STMTTRN>"));
    QString type = QStringLiteral("CREDIT");
    // Zero counts as the debit side; Xero never gets CHECK, even for a check.
    if (amount <= 0)
        type = isCheck && !isOFX(ofxXero) ? QStringLiteral("CHECK") : QStringLiteral("DEBIT");
    TransactionItemToOFX(OFXLines, QStringLiteral("<TRNTYPE>"), type);
    TransactionItemToOFX(OFXLines, QStringLiteral("<DTPOSTED>"), OFXDateToStr(T->Date(), QString()));
    const QString amountText = rtl::FormatFloat(AmountPattern, amount);
    TransactionItemToOFX(OFXLines, QStringLiteral("<TRNAMT>"), amountText);

    // Payee and memo.
    QString p = removeTagMarks(T->MappedPayee());
    QString m = removeTagMarks(T->Memo());
    // The stripped check number is written back to the transaction itself, so the change outlives
    // this call.
    T->SetCheckNum(removeTagMarks(T->CheckNum()));
    const QString checkNum = T->CheckNum();
    // Western text is cut to 255 and normalised before the swap and joining below.
    if (Options.Encoding == u"Western") {
        p = NormalizeASCII(rtl::Copy(rtl::Trim(p), 1, 255));
        m = NormalizeASCII(rtl::Copy(rtl::Trim(m), 1, 255));
    }
    if (Options.SwitchPayeeDescription)
        std::swap(p, m);
    if (Options.AddDescriptionToPayee)
        p = p + QLatin1Char(' ') + m;
    // Both empty gives "CHECK 101" for check 101 or "No Payee"; for checks, a lone payee is not
    // copied to the memo nor a lone memo to the payee.
    if (Options.PayeeMemoDuplicate) {
        if (p.isEmpty() && m.isEmpty())
            p = isCheck ? QStringLiteral("CHECK ") + checkNum : QStringLiteral("No Payee");
        else if (!p.isEmpty() && m.isEmpty() && !isCheck)
            m = p;
        else if (p.isEmpty() && !m.isEmpty() && !isCheck)
            p = CleanupMemoForPayee(m);
    }
    // Payees are cut to 32 characters except in the YNAB variants, which allow 255.
    const int payeeLimit = isOFX(ofxYNAB) || isQFX(qfxYNAB) ? 255 : 32;
    p = NormalizeASCII(rtl::Copy(rtl::Trim(p), 1, payeeLimit));
    m = NormalizeASCII(rtl::Copy(rtl::Trim(m), 1, Options.MemoLimit));
    // Ampersands become spaces after the cut, so the cut lengths still hold.
    p.replace(QLatin1Char('&'), QLatin1Char(' '));
    m.replace(QLatin1Char('&'), QLatin1Char(' '));
    // Reference2 is appended after the MemoLimit cut, so it is not counted against the limit.
    m = rtl::Trim(m + QLatin1Char(' ') + T->Reference2());

    // Transaction id.
    QString fitid;
    // The source reference wins unless unique ids are forced; the deterministic id hashes
    // posting-date text, amount text and the first 30 upper-cased payee characters, so equal
    // inputs give equal ids; otherwise the current time to milliseconds plus the row counter gives
    // a new one.
    if (!T->Reference().isEmpty() && !Options.GenerateUniqueReference) {
        fitid = T->Reference();
    } else if (Options.DeterministicReference) {
        fitid = QLatin1Char('R') + FNV1aHash(OFXDateToStr(T->Date(), QString()) + amountText +
                                             rtl::UpperCase(rtl::Copy(p, 1, 30)));
    } else {
        fitid = QLatin1Char('R') + rtl::FormatDateTime(QStringLiteral("YYYYMMDDHHNNSSZZZ"), rtl::Now()) +
                QString::number(RowCounter());
    }
    TransactionItemToOFX(OFXLines, QStringLiteral("<FITID>"), fitid);

    const bool dominio = isOFX(ofxDominio);
    // Dominio always writes CHECKNUM as the posting date in eight digits followed by the
    // transaction's row number, check or not.
    if (dominio) {
        TransactionItemToOFX(OFXLines, QStringLiteral("<CHECKNUM>"),
                             rtl::FormatDateTime(QStringLiteral("yyyyMMDD"), T->Date()) + QString::number(T->Row()));
    } else if (isCheck) {
        // Check numbers are cut to 12 characters.
        TransactionItemToOFX(OFXLines, QStringLiteral("<CHECKNUM>"), rtl::Copy(checkNum, 1, 12));
    }
    // Dominio drops NAME when the memo already begins with the payee.
    if (!(dominio && m.startsWith(p)))
        TransactionItemToOFX(OFXLines, QStringLiteral("<NAME>"), p);
    TransactionItemToOFX(OFXLines, QStringLiteral("<MEMO>"), m);
    OFXLines.append(QStringLiteral("</STMTTRN>"));
}

// --- unit start and end ------------------------------------------------------

void InitializeOFXWriterOptions()
{
    // Restores every option to its start value, the variant positions and the row counter;
    // SetLimitMemo then stores the same 255 limit.
    Options = TOFXWriterOptions();
    resetPositions();
    RowCount = 0;
    TOFXParser::SetLimitMemo(true, 255);
}

void FinalizeOFXWriterOptions()
{
    // Only the text options are cleared; numeric and flag options keep their values.
    Options.Encoding.clear();
    Options.DefaultAccountID.clear();
    Options.DefaultBankID.clear();
    Options.DefaultCurrency.clear();
    Options.BranchID.clear();
    Options.DefaultAccountType.clear();
}
