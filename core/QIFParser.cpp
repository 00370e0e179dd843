/*
 * Writes QIF records and account headers for one target from a fixed table. Each row of kTargets
 * gives a target's display name, a fixed date pattern (empty when the writer's own format
 * applies), whether records carry a cleared line, and when account blocks are written. Callers
 * name a target by the index byte that AddQIFTargets gave it, and targetOf maps that byte back to
 * its row, so target rules need the list built first, which initialize does. Writer options live
 * in the process-wide gOptions, which the setters change and TransactionToQIF reads on each
 * record.
 */
#include "QIFParser.h"

#include "AmountHelper.h"
#include "DateHelper.h"
#include "FormatSettings.h"
#include "ParserCommons.h"
#include "Patterns.h"
#include "Text.h"
#include "TextCodec.h"
#include "TextFile.h"

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

// --- targets ---

enum TargetId : int {
    // The order matches the rows of kTargets, which these values index. tgCount sizes both
    // per-target arrays.
    tgQuicken2018,
    tgQuicken2017,
    tgQuicken2015,
    tgQuicken2014,
    tgMSMoney,
    tgNetSuite,
    tgMYOB,
    tgReckon,
    tgYNAB,
    tgQuickenMac2007,
    tgAccountEdge,
    tgOldMSMoneyNonUS,
    tgQuickenFrench2015,
    tgQuickenFrenchBefore2015,
    tgCount
};

// Never writes no account block, InvestmentOnly writes one only for the "Invst" header type, and
// Always writes one for every header.
enum class AccountBlockRule { Never, InvestmentOnly, Always };

struct TargetInfo {
    const char16_t *name;
    // Empty when the writer's configured date format applies.
    const char16_t *datePattern;
    // Whether records get a "C" cleared line.
    bool clearedLine;
    AccountBlockRule accountBlock;
};

constexpr std::array<TargetInfo, tgCount> kTargets = {{
    {u"Quicken 2018 for PC", u"MM/DD'YYYY", true, AccountBlockRule::InvestmentOnly},
    {u"Quicken 2017 for PC", u"MM/DD'YYYY", true, AccountBlockRule::Always},
    {u"Quicken 2015-16 for PC", u"MM/DD'YYYY", true, AccountBlockRule::InvestmentOnly},
    {u"Quicken 2014 or earlier", u"MM/DD'YYYY", true, AccountBlockRule::Always},
    {u"MS Money or other", u"", true, AccountBlockRule::Never},
    {u"NetSuite", u"DD/MM/YYYY", false, AccountBlockRule::Never},
    {u"MYOB", u"DD/MM/YY", false, AccountBlockRule::Never},
    {u"Reckon", u"DD/MM/YYYY", true, AccountBlockRule::Never},
    {u"YNAB", u"", true, AccountBlockRule::Never},
    {u"Quicken 2007 for Mac", u"MM/DD'YYYY", true, AccountBlockRule::Always},
    {u"AccountEdge", u"DD/MM/YYYY", false, AccountBlockRule::Never},
    {u"old MS Money non US", u"DD/MM/YYYY", false, AccountBlockRule::Never},
    {u"Quicken French 2015-16", u"MM/DD'YYYY", true, AccountBlockRule::InvestmentOnly},
    {u"Quicken French before 2015-16", u"MM/DD'YYYY", true, AccountBlockRule::Always},
}};

constexpr quint8 kNoIndex = 255;

// Index byte of each target: set when the list is built, so every rule below
// follows the target rather than a hard-wired number.
std::array<quint8, tgCount> gTargetIndex = [] {
    std::array<quint8, tgCount> a{};
    a.fill(kNoIndex);
    return a;
}();
// Null until AddQIFTargets first runs; finalize drops it again.
std::unique_ptr<QStringList> gTargets;

// The target that `QIFTarget` names, or -1.
int targetOf(quint8 QIFTarget)
{
    for (int i = 0; i < tgCount; ++i)
        if (gTargetIndex[i] == QIFTarget)
            return i;
    return -1;
}

// --- writer options ---

const QString kStartDateFormat = QStringLiteral("MM/DD'YYYY");

// Defaults come back on both initialize and finalize.
struct Options {
    QString dateFormat = kStartDateFormat;
    bool limitMemo = false;
    bool limitCategory = false;
    bool passTransactionID = false;
    bool buyChangeToReinvDiv = false;
    bool duplicatePayeeMemo = false;
    bool useMemoForPayee = false;
    quint8 payeeAs = 0;
    quint8 memoAs = 0;
    quint8 checkAs = 0;
    quint8 categoryAs = 0;
};
Options gOptions;

// Keeps the first n characters, so "ABCDE" with n 3 gives "ABC".
QString cut(const QString &s, int n) { return s.size() > n ? s.left(n) : s; }

// Separators in a date pattern become quoted literals, so the record's date
// does not depend on the process-wide date separator.
QString quoteDateSeparators(QString pattern)
{
    // Existing double quotes are dropped first so no separator is quoted twice. "MM/DD'YYYY" then
    // becomes MM"/"DD"'"YYYY.
    pattern.remove(u'"');
    for (const QString &sep : {QStringLiteral("-"), QStringLiteral("."), QStringLiteral("/"), QStringLiteral("'")})
        pattern = rtl::StringReplace(pattern, sep, u'"' + sep + u'"', rtl::ReplaceAll);
    return pattern;
}

// Prefers the target account name, then the account's own name. A null account, or two empty
// names, gives the default label.
QString accountName(const TParsedAccount *A, const QString &DefaultAccountLabel)
{
    if (!A)
        return DefaultAccountLabel;
    if (!A->TargetAccountName().isEmpty())
        return A->TargetAccountName();
    if (!A->AccountName().isEmpty())
        return A->AccountName();
    return DefaultAccountLabel;
}

} // namespace

// ---------------------------------------------------------------------------
// Targets

void AddQIFTargets(QStringList *list)
{
    // The list is built once, and each later call only copies it. Index bytes equal list
    // positions, 0 to 13 here.
    if (!gTargets) {
        gTargets = std::make_unique<QStringList>();
        for (int i = 0; i < tgCount; ++i) {
            gTargets->append(QString::fromUtf16(kTargets[i].name));
            gTargetIndex[i] = quint8(gTargets->size() - 1);
        }
    }
    // A null list only builds the cache, as initialize does.
    if (list)
        *list = *gTargets;
}

QString TQIFParser::OutputDateFormatForTarget(quint8 QIFTarget)
{
    // An unknown byte gives an empty pattern, and callers then fall back to their own format.
    const int t = targetOf(QIFTarget);
    return t < 0 ? QString() : QString::fromUtf16(kTargets[t].datePattern);
}

// ---------------------------------------------------------------------------
// Record writer

void TQIFParser::TransactionItemToQIF(QStringList &QIFLines, const QString &QIFType, const QString &QIFValue)
{
    // Empty values write no line, which is how every optional field of a record is left out.
    if (!QIFValue.isEmpty())
        QIFLines.append(QIFType + QIFValue);
}

// Each listed sign is swapped wherever it appears: "O'Brien*" becomes "O Brien-".
QString TQIFParser::Cleanup(const QString &s)
{
    QString r = s;
    r.replace(u'*', u'-');
    r.replace(u'!', u'.');
    r.replace(u'\'', u' ');
    return r;
}

QString TQIFParser::GetInvestmentAction(const QString &RawAction)
{
    // Any action starting with BUY or SELL collapses to that word, except exactly BUYX and SELLX.
    // " buy shares" gives "BUY", "buyx" stays "BUYX", and anything else comes back trimmed and
    // upper-cased.
    const QString s = rtl::Trim(rtl::UpperCase(RawAction));
    if (s.startsWith(u"BUY") && s != u"BUYX")
        return QStringLiteral("BUY");
    if (s.startsWith(u"SELL") && s != u"SELLX")
        return QStringLiteral("SELL");
    return s;
}

QStringList &TQIFParser::TransactionToQIF(TParsedTransaction *T, QStringList &QIFLines, bool QIFDecimalComma,
                                          int AmountDecimals, int SharesDecimals, bool AlwaysMarkCleared,
                                          quint8 QIFTarget)
{
    // A null transaction, or a null split part below, throws std::invalid_argument.
    if (!T)
        throw std::invalid_argument("TransactionToQIF: no transaction");
    // The amounts of one record are written with this separator; the previous
    // one comes back on every exit.
    rtl::ScopedSetting<QChar> decimal(rtl::formatSettings().DecimalSeparator,
                                      QIFDecimalComma ? QChar(u',') : QChar(u'.'));
    const QString amountFormat = PrepareAmountFormat(quint8(AmountDecimals));
    const QString sharesFormat = PrepareAmountFormat(quint8(SharesDecimals));

    // The list is cleared first, so the caller can reuse one scratch list and get back only this
    // record.
    QIFLines.clear();

    // Only parts with a non-zero amount are counted.
    int splitCount = 0;
    for (const TParsedTransaction *part : T->Split()) {
        if (!part)
            throw std::invalid_argument("TransactionToQIF: missing split part");
        if (part->SplitAmount() != 0)
            ++splitCount;
    }

    // The target's fixed pattern wins over the format set by SetDateFormat.
    QString datePattern = OutputDateFormatForTarget(QIFTarget);
    if (datePattern.isEmpty())
        datePattern = gOptions.dateFormat;
    TransactionItemToQIF(QIFLines, QStringLiteral("D"), rtl::FormatDateTime(quoteDateSeparators(datePattern), T->Date()));

    QString action = rtl::UpperCase(GetInvestmentAction(T->InvestmentAction()));

    // Plus signs are removed from the transaction's own reference, not just from the output.
    T->SetReference(QString(T->Reference()).remove(u'+'));

    QString checkNum = T->CheckNum();
    // The reference fills an empty check number only when passing transaction IDs is on.
    if (checkNum.isEmpty() && gOptions.passTransactionID && !T->Reference().isEmpty())
        checkNum = T->Reference();

    // A record with a security and a non-zero quantity writes no check number; its "N" line
    // carries the action further down.
    const bool sharesRecord = !T->SecurityName().isEmpty() && T->Quantity() != 0;
    if (!sharesRecord)
        TransactionItemToQIF(QIFLines, QStringLiteral("N"), checkNum);

    // Share buys are written as positive amounts: -150.25 gives 150.25.
    const double amount = (sharesRecord && action == u"BUY") ? std::fabs(T->Amount()) : T->Amount();
    TransactionItemToQIF(QIFLines, QStringLiteral("T"), rtl::FormatFloat(amountFormat, amount));
    TransactionItemToQIF(QIFLines, QStringLiteral("A"), T->Address());

    // Payee and memo are cut to 64 characters when memos are limited, otherwise to 255. The
    // category is cut to 32 or 255.
    const int textLimit = gOptions.limitMemo ? 64 : 255;
    const QString payee = cut(Cleanup(T->MappedPayee()), textLimit);
    const QString memo = cut(Cleanup(T->Memo()), textLimit);
    QString category = cut(T->RawJustCategory(), gOptions.limitCategory ? 32 : 255);

    // For the payee "Transfer to Savings", the upper-cased text holds "TRANSFER TO " at 0, so the
    // "L" line gets "Savings" in its original case. With neither phrase, no "L" line is written.
    if (rtl::UpperCase(T->RawCategory()) == u"TRANSFER") {
        // A transfer names the other account in the payee.
        const QString upperPayee = rtl::UpperCase(payee);
        for (const QString &phrase : {QStringLiteral("TRANSFER FROM "), QStringLiteral("TRANSFER TO ")}) {
            const int p = upperPayee.indexOf(phrase);
            if (p >= 0) {
                TransactionItemToQIF(QIFLines, QStringLiteral("L"), payee.mid(p + phrase.size()));
                break;
            }
        }
    } else {
        // Tags become slash-prefixed words after a blank: the raw tag "home, car" gives " /home
        // /car", which is cut to 32 characters and appended to the category.
        QString tags;
        if (!T->RawTag().isEmpty()) {
            tags = rtl::Trim(T->RawTag());
            if (!tags.startsWith(u'/'))
                tags.prepend(u'/');
            tags = rtl::StringReplace(tags, QStringLiteral(", "), QStringLiteral(" /"), rtl::ReplaceAll);
            tags = rtl::StringReplace(tags, QStringLiteral(","), QStringLiteral(" /"), rtl::ReplaceAll);
            tags.prepend(u' ');
        }
        // Commas and dots are removed from the category after it has been cut; the tags keep
        // theirs.
        category.remove(u',');
        category.remove(u'.');
        TransactionItemToQIF(QIFLines, QStringLiteral("L"), category + cut(tags, 32));
    }

    const int target = targetOf(QIFTarget);
    // An unknown target still gets the cleared line. It reads "*" when every record is to be
    // marked cleared, otherwise the transaction's own flag.
    if (target < 0 || kTargets[target].clearedLine)
        TransactionItemToQIF(QIFLines, QStringLiteral("C"), AlwaysMarkCleared ? QStringLiteral("*") : T->Cleared());
    TransactionItemToQIF(QIFLines, QStringLiteral("F"), T->Reimbursed());

    const QString securityName = rtl::Trim(T->SecurityName());
    if (!securityName.isEmpty()) {
        // A buy whose memo reads "change in market value", in any case, is written as ReinvDiv.
        if (action == u"BUY" && rtl::UpperCase(T->Memo()) == u"CHANGE IN MARKET VALUE")
            action = QStringLiteral("ReinvDiv");
        else if (action == u"INTEREST INCOME")
            action = QStringLiteral("INTINC");
        TransactionItemToQIF(QIFLines, QStringLiteral("Y"), securityName);
        TransactionItemToQIF(QIFLines, QStringLiteral("N"), action);
        TransactionItemToQIF(QIFLines, QStringLiteral("I"), rtl::FormatFloat(sharesFormat, T->Price()));
        TransactionItemToQIF(QIFLines, QStringLiteral("Q"), rtl::FormatFloat(sharesFormat, T->Quantity()));
        if (T->Commission() != 0)
            TransactionItemToQIF(QIFLines, QStringLiteral("O"), rtl::FormatFloat(sharesFormat, T->Commission()));
        // The memo is left out when it equals the payee after cleaning and cutting.
        if (memo != payee)
            TransactionItemToQIF(QIFLines, QStringLiteral("M"), memo);
        TransactionItemToQIF(QIFLines, QStringLiteral("P"), payee);
    } else {
        // Outside securities, only the REMINDER action gets an "N" line.
        if (action == u"REMINDER")
            TransactionItemToQIF(QIFLines, QStringLiteral("N"), action);
        TransactionItemToQIF(QIFLines, QStringLiteral("M"), memo);
        TransactionItemToQIF(QIFLines, QStringLiteral("P"), payee);
    }

    // A single non-zero part is the whole amount: no split lines then.
    if (splitCount > 1) {
        // Once more than one part is non-zero, every part is written, zero ones included. Each
        // gets its memo cut to 64 characters, its category cut to 40, and its amount.
        for (const TParsedTransaction *part : T->Split()) {
            TransactionItemToQIF(QIFLines, QStringLiteral("E"), cut(Cleanup(part->Memo()), 64));
            TransactionItemToQIF(QIFLines, QStringLiteral("S"), cut(Cleanup(part->RawCategory()), 40));
            TransactionItemToQIF(QIFLines, QStringLiteral("$"), rtl::FormatFloat(amountFormat, part->SplitAmount()));
        }
    }

    // Every record ends with a "^" line.
    QIFLines.append(QStringLiteral("^"));
    return QIFLines;
}

// ---------------------------------------------------------------------------
// Account headers

QString TQIFParser::QIFAccountType(const QString &RawAccountType, const QString &DefaultAccountType)
{
    // An empty raw type uses the default. The kind number from GetAccountType picks the header
    // word, and any other kind gives "Bank".
    const QString text = RawAccountType.isEmpty() ? DefaultAccountType : RawAccountType;
    switch (TParsedAccount::GetAccountType(text)) {
    case 2: return QStringLiteral("CCard");
    case 3: return QStringLiteral("Cash");
    case 4: return QStringLiteral("Invst");
    case 5: return QStringLiteral("Oth A");
    case 6: return QStringLiteral("Oth L");
    default: return QStringLiteral("Bank");
    }
}

QStringList &TQIFParser::QIFAccountInfo(const TParsedAccount *A, QStringList &QIFLines, QStringList &AccountLines,
                                        const QString &DefaultAccountType, const QString &DefaultAccountLabel,
                                        quint8 QIFTarget)
{
    // QIFLines ends up holding only the "!Type:" line. AccountLines is appended to and never
    // cleared, so blocks from all headers gather there.
    QIFLines.clear();
    const QString name = accountName(A, DefaultAccountLabel);
    const QString type = QIFAccountType(A ? A->FinalAccountType() : QString(), DefaultAccountType);

    const int target = targetOf(QIFTarget);
    // An unknown target writes no account block.
    const AccountBlockRule rule = target < 0 ? AccountBlockRule::Never : kTargets[target].accountBlock;
    if (rule == AccountBlockRule::Always || (rule == AccountBlockRule::InvestmentOnly && type == u"Invst")) {
        AccountLines.append(QStringLiteral("!ACCOUNT"));
        AccountLines.append(u'N' + name);
        AccountLines.append(u'T' + type);
        AccountLines.append(QStringLiteral("^"));
    }
    QIFLines.append(QStringLiteral("!Type:") + type);
    return QIFLines;
}

QStringList &TQIFParser::QIFAccountListInfo(const QList<TParsedAccount *> &AccList, QStringList &QIFLines,
                                            const QString &DefaultAccountType, const QString &DefaultAccountLabel)
{
    // Lists every non-null account, whatever the target, then closes and reopens AutoSwitch before
    // the lines already in QIFLines.
    QStringList head;
    head.append(QStringLiteral("!OPTION:AUTOSWITCH"));
    for (const TParsedAccount *A : AccList) {
        if (!A)
            continue;
        head.append(u'N' + accountName(A, DefaultAccountLabel));
        head.append(u'T' + QIFAccountType(A->FinalAccountType(), DefaultAccountType));
        head.append(QStringLiteral("^"));
    }
    head.append(QStringLiteral("!CLEAR:AUTOSWITCH"));
    head.append(QStringLiteral("!OPTION:AUTOSWITCH"));
    head.append(QIFLines);
    QIFLines = std::move(head);
    return QIFLines;
}

// ---------------------------------------------------------------------------
// Options

void TQIFParser::SetDateFormat(const QString &s) { gOptions.dateFormat = s; }
// Each setter changes process-wide state that the next TransactionToQIF call reads.
void TQIFParser::SetLimitMemo(bool value) { gOptions.limitMemo = value; }
void TQIFParser::SetLimitCategory(bool value) { gOptions.limitCategory = value; }
void TQIFParser::SetPassTransactionID(bool value) { gOptions.passTransactionID = value; }
void TQIFParser::SetBuyChangeToReinvDiv(bool value) { gOptions.buyChangeToReinvDiv = value; }
void TQIFParser::SetDuplicatePayeeMemo(bool value) { gOptions.duplicatePayeeMemo = value; }
void TQIFParser::SetUseMemoForPayee(bool value) { gOptions.useMemoForPayee = value; }

void RemapAsConfigured(TParsedTransaction *T)
{
    // The stored remap choices are passed on to RemapTransaction; all are 0 until SetRemap runs.
    RemapTransaction(T, gOptions.payeeAs, gOptions.memoAs, gOptions.checkAs, gOptions.categoryAs);
}

void TQIFParser::SetRemap(quint8 PayeeAs, quint8 MemoAs, quint8 CheckAs, quint8 CategoryAs)
{
    gOptions.payeeAs = PayeeAs;
    gOptions.memoAs = MemoAs;
    gOptions.checkAs = CheckAs;
    gOptions.categoryAs = CategoryAs;
}

// ---------------------------------------------------------------------------

namespace QIFParserUnit {

void initialize()
{
    // Options are reset before the list is built, so a fresh start carries no earlier settings.
    gOptions = Options();
    AddQIFTargets(nullptr);
}

void finalize()
{
    // Drops the list and marks every target unplaced again; the next initialize rebuilds both.
    gTargets.reset();
    gTargetIndex.fill(kNoIndex);
    gOptions = Options();
}

} // namespace QIFParserUnit
