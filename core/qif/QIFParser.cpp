/*
 * Writes QIF records and their account headers for fourteen target applications, and keeps the
 * process-wide writer options. A constant table gives each target its fixed date pattern, whether
 * records carry a cleared line, and when an "!ACCOUNT" block is written. AddQIFTargets numbers the
 * targets, and every rule finds a target by that number through targetOf. WriteTransaction turns
 * one transaction into fields handed to a TQIFLineSink through RecordWriter; TransactionToQIF
 * collects them into a string list. The formats records read are built once per key under
 * call_once, and no target has an index byte until AddQIFTargets runs, which Initialize does.
 */
#include "core/qif/QIFParser.h"

#include "core/model/ParserCommons.h"
#include "core/recognition/AmountHelper.h"
#include "core/recognition/DateHelper.h"
#include "platform/FormatSettings.h"
#include "platform/Patterns.h"
#include "platform/Text.h"
#include "platform/TextCodec.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

// --- targets ---

enum TargetId : int {
    // The enumerators are the row numbers of TargetTable, and tgCount sizes every per-target
    // array, so a new target needs a row at the same position.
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

// QIFAccountInfo writes an "!ACCOUNT" block never, only when the mapped type is "Invst", or
// always.
enum class AccountBlockRule { Never, InvestmentOnly, Always };

// An empty datePattern means the writer's own date option applies. A false clearedLine drops the
// "C" line from every record.
struct TargetInfo {
    const char16_t *name;
    const char16_t *datePattern;
    bool clearedLine;
    AccountBlockRule accountBlock;
};

// Rows must follow TargetId order. An empty pattern is detected by its first character being 0.
constexpr std::array<TargetInfo, tgCount> TargetTable = {{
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

// Marks an index byte that AddQIFTargets has not set yet.
constexpr quint8 NoIndex = 255;

// Index byte of each target: set when the list is built, so every rule below
// follows the target rather than a hard-wired number.
std::array<quint8, tgCount> TargetIndex = [] {
    // Every byte starts unset, so the rules find no target before the list is built.
    std::array<quint8, tgCount> a{};
    a.fill(NoIndex);
    return a;
}();
// Non-null once the list is built. Finalize resets it, so the next AddQIFTargets builds the list
// again.
std::unique_ptr<QStringList> TargetNames;

// The target that `QIFTarget` names, or -1.
int targetOf(quint8 QIFTarget)
{
    // Linear search over the table rows. The first row whose byte equals QIFTarget wins.
    for (int i = 0; i < tgCount; ++i)
        if (TargetIndex[i] == QIFTarget)
            return i;
    return -1;
}

// Separators in a date pattern become quoted literals, so the record's date
// does not depend on the process-wide date separator.
QString quoteDateSeparators(QString pattern)
{
    // Quotes already in the pattern are removed first, so each separator ends up quoted exactly
    // once. Example: MM/DD'YYYY becomes MM"/"DD"'"YYYY.
    pattern.remove(u'"');
    for (const QString &sep : {QStringLiteral("-"), QStringLiteral("."), QStringLiteral("/"), QStringLiteral("'")})
        pattern = rtl::StringReplace(pattern, sep, u'"' + sep + u'"', rtl::ReplaceAll);
    return pattern;
}

// --- writer options ---

const QString StartDateFormat = QStringLiteral("MM/DD'YYYY");

// The record writer's options: one record, process-wide, written by the setters.
struct TQIFWriterOptions {
    // Kept as given for callers. Records read only the quoted RecordDateFormat below.
    QString DateFormat = StartDateFormat;
    // DateFormat ready for records, made when it is set: records only read it.
    rtl::TDateTimeFormat RecordDateFormat{quoteDateSeparators(StartDateFormat)};
    bool LimitMemo = false;
    bool LimitCategory = false;
    bool PassTransactionID = false;
    bool BuyChangeToReinvDiv = false;
    bool DuplicatePayeeMemo = false;
    bool UseMemoForPayee = false;
    quint8 PayeeAs = 0;
    quint8 MemoAs = 0;
    quint8 CheckAs = 0;
    quint8 CategoryAs = 0;
};
// Shared by every record written in the process. The setters overwrite its fields in place.
TQIFWriterOptions WriterOptions;

// Returns s itself when it fits. For example, cut("abcdef", 4) gives "abcd".
QString cut(const QString &s, int n) { return s.size() > n ? s.left(n) : s; }


// Tries the target account name, then the account's own name, then the default label. A null
// account gets the default label.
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
    // The list is built on the first call only; later calls just copy it.
    if (!TargetNames) {
        TargetNames = std::make_unique<QStringList>();
        for (int i = 0; i < tgCount; ++i) {
            TargetNames->append(QString::fromUtf16(TargetTable[i].name));
            // Each byte is the name's position in the list, so here TargetIndex[i] equals i.
            TargetIndex[i] = quint8(TargetNames->size() - 1);
        }
    }
    // A null list only builds the table, which is how Initialize calls it.
    if (list)
        *list = *TargetNames;
}

QString TQIFParser::OutputDateFormatForTarget(quint8 QIFTarget)
{
    const int t = targetOf(QIFTarget);
    // An unknown target gives an empty pattern, the same as a target that fixes none.
    return t < 0 ? QString() : QString::fromUtf16(TargetTable[t].datePattern);
}

// ---------------------------------------------------------------------------
// Record writer

void TQIFLineList::AddLine(QStringView Code, QStringView Value)
{
    QString line;
    // Code and value are joined into one string of exactly their combined size.
    line.reserve(Code.size() + Value.size());
    line.append(Code).append(Value);
    FLines.append(std::move(line));
}

void TQIFParser::TransactionItemToQIF(QStringList &QIFLines, const QString &QIFType, const QString &QIFValue)
{
    // An empty value writes no line at all.
    if (!QIFValue.isEmpty())
        QIFLines.append(QIFType + QIFValue);
}

namespace {

// The three characters that Cleanup replaces.
bool needsCleanup(QChar c) { return c == u'*' || c == u'!' || c == u'\''; }

} // namespace

QString TQIFParser::Cleanup(const QString &s)
{
    // When nothing needs replacing, the string is returned as it is, without a copy.
    if (std::none_of(s.cbegin(), s.cend(), needsCleanup))
        return s;
    QString r = s;
    r.replace(u'*', u'-');
    r.replace(u'!', u'.');
    r.replace(u'\'', u' ');
    return r;
}

namespace {

// The record date format of a target that fixes its pattern, made once per
// target; nullptr when the writer's option applies.
// Records may be written on several threads at once, so what is made on
// first use is made exactly once (call_once).
const rtl::TDateTimeFormat *targetDateFormat(quint8 QIFTarget)
{
    // One flag and one slot per target. call_once builds each format exactly once even when
    // several threads write records at the same time.
    static std::array<std::once_flag, tgCount> made;
    static std::array<std::optional<rtl::TDateTimeFormat>, tgCount> formats;
    const int t = targetOf(QIFTarget);
    // With no target or no fixed pattern, the caller falls back to chosenDateFormat.
    if (t < 0 || TargetTable[t].datePattern[0] == 0)
        return nullptr;
    std::call_once(made[t], [t] {
        formats[t].emplace(quoteDateSeparators(QString::fromUtf16(TargetTable[t].datePattern)));
    });
    // The slot was filled by call_once and lives for the whole program, so the pointer stays
    // valid.
    return &*formats[t];
}

// The record date format of the writer's option.
const rtl::TDateTimeFormat &chosenDateFormat()
{
    // This is a reference into WriterOptions, and SetDateFormat replaces what it refers to.
    return WriterOptions.RecordDateFormat;
}

// The amount pattern with a number of decimals, read once.
const rtl::TNumberFormat &numberFormatWithDecimals(int decimals)
{
    static std::array<std::once_flag, 256> made;
    static std::array<std::optional<rtl::TNumberFormat>, 256> formats;
    // The slot is the decimal count taken modulo 256. For example, -1 uses slot 255, and 2 and 258
    // share slot 2.
    const quint8 key = quint8(decimals);
    std::call_once(made[key], [key] { formats[key].emplace(PrepareAmountFormat(key)); });
    return *formats[key];
}

// Cleanup(s) cut to `limit` characters; the cleaned text is kept in `storage`
// only when it differs from `s`.
QStringView cleanText(const QString &s, qsizetype limit, QString &storage)
{
    // The view starts on s, so text that needs no cleanup is never copied.
    QStringView text = s;
    // Only when a character must be replaced is the cleaned copy kept in storage. The returned
    // view points into either s or storage, so both must outlive it.
    if (std::any_of(text.begin(), text.end(), needsCleanup)) {
        storage = TQIFParser::Cleanup(s);
        text = storage;
    }
    // Cutting a view copies nothing. A limit larger than the text keeps all of it.
    return text.left(limit);
}

// The category of the "L" line: cut, without "," and ".", its tags behind it.
QStringView categoryText(const TParsedTransaction *T, qsizetype limit, QString &storage)
{
    // The cut happens before "," and "." are removed, so the result can be shorter than the limit.
    QStringView category = QStringView(T->RawJustCategory()).left(limit);
    // With no tags and nothing to strip, the view points straight into the transaction's category.
    if (T->RawTag().isEmpty() && !category.contains(u',') && !category.contains(u'.'))
        return category;
    storage = category.toString();
    storage.remove(u',');
    storage.remove(u'.');
    if (!T->RawTag().isEmpty()) {
        // The tags are normalized. For example, "a, b,c" becomes "/a, b,c", then "/a /b,c", then
        // "/a /b /c", and finally " /a /b /c". That text, cut to 32 characters including its
        // leading blank, is appended to the category.
        QString tags = rtl::Trim(T->RawTag());
        if (!tags.startsWith(u'/'))
            tags.prepend(u'/');
        tags = rtl::StringReplace(tags, QStringLiteral(", "), QStringLiteral(" /"), rtl::ReplaceAll);
        tags = rtl::StringReplace(tags, QStringLiteral(","), QStringLiteral(" /"), rtl::ReplaceAll);
        tags.prepend(u' ');
        storage += cut(tags, 32);
    }
    return storage;
}

// `s` with its ASCII letters upper-cased; shared rather than copied when it
// has no lower-case ones.
QString upperCased(const QString &s)
{
    // Only ASCII a–z decide. Text whose only lower-case letters are non-ASCII is returned as it
    // is.
    const bool hasLower = std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    return hasLower ? rtl::UpperCase(s) : s;
}

// Whether `s` with its ASCII letters upper-cased equals `upper`.
bool equalsUpperCased(QStringView s, QStringView upper)
{
    if (s.size() != upper.size())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // Subtracting 32 maps a–z onto A–Z; `upper` is expected to be upper case already.
        if ((c >= u'a' && c <= u'z' ? char16_t(c - 32) : c) != upper[i].unicode())
            return false;
    }
    return true;
}

// Hands the non-empty fields of a record to a sink; numbers and dates are
// written into one reused buffer first. The buffer outlives the record, so
// the records of a file share its room instead of each growing one afresh.
class RecordWriter
{
public:
    // The sink is held by reference and must outlive the writer.
    explicit RecordWriter(TQIFLineSink &sink) : FSink(sink) {}

    void text(QStringView code, QStringView value)
    {
        if (!value.isEmpty())
            FSink.AddLine(code, value);
    }
    void number(QStringView code, const rtl::TNumberFormat &format, double value)
    {
        // Truncating keeps the buffer's capacity for the next field.
        FBuffer.truncate(0);
        format.AppendTo(FBuffer, value);
        text(code, FBuffer);
    }
    void date(QStringView code, const rtl::TDateTimeFormat &format, TDate value)
    {
        FBuffer.truncate(0);
        format.AppendTo(FBuffer, value);
        text(code, FBuffer);
    }
    // Every record ends with "^", even one with no fields.
    void endOfRecord() { FSink.AddLine(u"^", QStringView()); }

private:
    TQIFLineSink &FSink;
    // Filled and handed on one field at a time, never across a sink call's return.
    static inline thread_local QString FBuffer;
};

} // namespace

QString TQIFParser::GetInvestmentAction(const QString &RawAction)
{
    // The action is trimmed and upper-cased. For example, "buy shares" gives "BUY", while "BuyX"
    // stays "BUYX".
    const QString s = upperCased(rtl::Trim(RawAction));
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
    if (!T)
        throw std::invalid_argument("TransactionToQIF: no transaction");
    // The list is cleared first, so it holds exactly this one record.
    QIFLines.clear();
    TQIFLineList sink(QIFLines);
    WriteTransaction(T, sink, QIFDecimalComma, AmountDecimals, SharesDecimals, AlwaysMarkCleared, QIFTarget);
    return QIFLines;
}

void TQIFParser::WriteTransaction(TParsedTransaction *T, TQIFLineSink &Sink, bool QIFDecimalComma,
                                  int AmountDecimals, int SharesDecimals, bool AlwaysMarkCleared, quint8 QIFTarget)
{
    if (!T)
        throw std::invalid_argument("TransactionToQIF: no transaction");
    // The amounts of one record are written with this separator; the previous
    // one comes back on every exit.
    rtl::TScopedSetting<QChar> decimal(rtl::FormatSettings().DecimalSeparator,
                                      QIFDecimalComma ? QChar(u',') : QChar(u'.'));
    // The formats are fetched after the separator has been set for this record.
    const rtl::TNumberFormat &amountFormat = numberFormatWithDecimals(AmountDecimals);
    const rtl::TNumberFormat &sharesFormat = numberFormatWithDecimals(SharesDecimals);

    // Counts the parts with a non-zero amount. A null part throws here, before any line is written
    // or the reference is changed.
    int splitCount = 0;
    for (const TParsedTransaction *part : std::as_const(T->Split())) {
        if (!part)
            throw std::invalid_argument("TransactionToQIF: missing split part");
        if (part->SplitAmount() != 0)
            ++splitCount;
    }

    RecordWriter out(Sink);
    const rtl::TDateTimeFormat *targetFormat = targetDateFormat(QIFTarget);
    // A target's fixed pattern takes priority over the writer's chosen one.
    out.date(u"D", targetFormat ? *targetFormat : chosenDateFormat(), T->Date());

    // Already upper case.
    QString action = T->InvestmentAction().isEmpty() ? QString() : GetInvestmentAction(T->InvestmentAction());

    const QString &reference = T->Reference();
    // This changes the transaction itself: every "+" is removed from its reference, whether or not
    // the reference is written. A copy is made only when a "+" is present.
    T->SetReference(reference.contains(u'+') ? QString(reference).remove(u'+') : reference);

    // The reference is tested after its "+" signs have been removed.
    const bool referenceAsCheckNum =
        T->CheckNum().isEmpty() && WriterOptions.PassTransactionID && !T->Reference().isEmpty();
    const QString &checkNum = referenceAsCheckNum ? T->Reference() : T->CheckNum();

    // In a shares record, the "N" line carries the action further down instead of the check
    // number.
    const bool sharesRecord = !T->SecurityName().isEmpty() && T->Quantity() != 0;
    if (!sharesRecord)
        out.text(u"N", checkNum);

    // A BUY in a shares record writes its amount without sign. For example, -150.25 is written as
    // 150.25.
    const double amount = (sharesRecord && action == u"BUY") ? std::fabs(T->Amount()) : T->Amount();
    out.number(u"T", amountFormat, amount);
    out.text(u"A", T->Address());

    const int textLimit = WriterOptions.LimitMemo ? 64 : 255;
    QString payeeStorage, memoStorage;
    const QStringView payee = cleanText(T->MappedPayee(), textLimit, payeeStorage);
    const QStringView memo = cleanText(T->Memo(), textLimit, memoStorage);

    // The category matches "transfer" in any ASCII case. For example, the payee "Transfer to
    // Savings" gives the line "LSavings". When neither phrase is found, no "L" line is written.
    if (equalsUpperCased(T->RawCategory(), u"TRANSFER")) {
        // A transfer names the other account in the payee.
        const QString upperPayee = rtl::UpperCase(payee.toString());
        // "TRANSFER FROM " is tried first, and the first phrase found wins.
        for (const QString &phrase : {QStringLiteral("TRANSFER FROM "), QStringLiteral("TRANSFER TO ")}) {
            const int p = upperPayee.indexOf(phrase);
            if (p >= 0) {
                out.text(u"L", payee.mid(p + phrase.size()));
                break;
            }
        }
    } else {
        QString storage;
        out.text(u"L", categoryText(T, WriterOptions.LimitCategory ? 32 : 255, storage));
    }

    const int target = targetOf(QIFTarget);
    // An unknown target keeps the "C" line. AlwaysMarkCleared writes "*" whatever the
    // transaction's own mark is.
    if (target < 0 || TargetTable[target].clearedLine)
        out.text(u"C", AlwaysMarkCleared ? QStringView(u"*") : QStringView(T->Cleared()));
    out.text(u"F", T->Reimbursed());

    const QString securityName = rtl::Trim(T->SecurityName());
    if (!securityName.isEmpty()) {
        // The action is already upper case, so these comparisons see, for example, "Interest
        // Income" as "INTEREST INCOME".
        if (action == u"BUY" && equalsUpperCased(T->Memo(), u"CHANGE IN MARKET VALUE"))
            action = QStringLiteral("ReinvDiv");
        else if (action == u"INTEREST INCOME")
            action = QStringLiteral("INTINC");
        out.text(u"Y", securityName);
        out.text(u"N", action);
        out.number(u"I", sharesFormat, T->Price());
        out.number(u"Q", sharesFormat, T->Quantity());
        if (T->Commission() != 0)
            out.number(u"O", sharesFormat, T->Commission());
        // The memo is compared after cleanup and cutting, and is left out when it equals the
        // payee.
        if (memo != payee)
            out.text(u"M", memo);
        out.text(u"P", payee);
    } else {
        // Without a security, only the REMINDER action gets an "N" line.
        if (action == u"REMINDER")
            out.text(u"N", action);
        out.text(u"M", memo);
        out.text(u"P", payee);
    }

    // A single non-zero part is the whole amount: no split lines then. Each
    // part starts with its category, so readers that open a part at "S" keep
    // every memo with its own part also when earlier parts have none.
    if (splitCount > 1) {
        QString storage;
        for (const TParsedTransaction *part : std::as_const(T->Split())) {
            // S and E share one storage string. This works because each view has been handed to
            // the sink before the next cleanText call overwrites the storage.
            out.text(u"S", cleanText(part->RawCategory(), 40, storage));
            out.text(u"E", cleanText(part->Memo(), 64, storage));
            out.number(u"$", amountFormat, part->SplitAmount());
        }
    }

    out.endOfRecord();
}

// ---------------------------------------------------------------------------
// Account headers

QString TQIFParser::QIFAccountType(const QString &RawAccountType, const QString &DefaultAccountType)
{
    // An empty raw type falls back to the default type.
    const QString text = RawAccountType.isEmpty() ? DefaultAccountType : RawAccountType;
    return QIFAccountTypeOfCode(TParsedAccount::GetAccountType(text));
}

QString TQIFParser::QIFAccountTypeOfCode(quint8 AccountType)
{
    // Only codes 2 to 6 have names of their own. Any other code, 0 and 1 included, gives "Bank".
    switch (AccountType) {
    case 2: return QStringLiteral("CCard");
    case 3: return QStringLiteral("Cash");
    case 4: return QStringLiteral("Invst");
    case 5: return QStringLiteral("Oth A");
    case 6: return QStringLiteral("Oth L");
    default: return QStringLiteral("Bank");
    }
}

namespace {

QString accountType(const TParsedAccount *A, const QString &DefaultAccountType)
{
    // A null account is looked up with an empty raw type, so the default type is used.
    return TQIFParser::QIFAccountType(A ? A->FinalAccountType() : QString(), DefaultAccountType);
}

} // namespace

QStringList &TQIFParser::QIFAccountInfo(const TParsedAccount *A, QStringList &QIFLines, QStringList &AccountLines,
                                        const QString &DefaultAccountType, const QString &DefaultAccountLabel,
                                        quint8 QIFTarget)
{
    // Only QIFLines is cleared. AccountLines keeps growing, so a caller can collect the blocks of
    // several accounts in it.
    QIFLines.clear();
    const QString name = accountName(A, DefaultAccountLabel);
    const QString type = accountType(A, DefaultAccountType);

    const int target = targetOf(QIFTarget);
    // An unknown target writes no block.
    const AccountBlockRule rule = target < 0 ? AccountBlockRule::Never : TargetTable[target].accountBlock;
    // InvestmentOnly is decided on the mapped type text "Invst", not on the raw type.
    if (rule == AccountBlockRule::Always || (rule == AccountBlockRule::InvestmentOnly && type == u"Invst")) {
        AccountLines.append(QStringLiteral("!ACCOUNT"));
        AccountLines.append(u'N' + name);
        AccountLines.append(u'T' + type);
        AccountLines.append(QStringLiteral("^"));
    }
    QIFLines.append(QStringLiteral("!Type:") + type);
    return QIFLines;
}

QString TQIFParser::QIFAccountTypeLine(const TParsedAccount *A, const QString &DefaultAccountType)
{
    return QStringLiteral("!Type:") + accountType(A, DefaultAccountType);
}

QStringList &TQIFParser::QIFAccountListInfo(const QList<TParsedAccount *> &AccList, QStringList &QIFLines,
                                            const QString &DefaultAccountType, const QString &DefaultAccountLabel)
{
    // The new lines are built apart and the existing ones appended after them, so the list ends up
    // as OPTION, the account entries, CLEAR, OPTION, then the old content.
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

void TQIFParser::SetDateFormat(const QString &s)
{
    WriterOptions.DateFormat = s;
    // Both fields are set together, so the plain pattern and the quoted one always agree.
    WriterOptions.RecordDateFormat = rtl::TDateTimeFormat(quoteDateSeparators(s));
}
void TQIFParser::SetLimitMemo(bool value) { WriterOptions.LimitMemo = value; }
void TQIFParser::SetLimitCategory(bool value) { WriterOptions.LimitCategory = value; }
void TQIFParser::SetPassTransactionID(bool value) { WriterOptions.PassTransactionID = value; }
void TQIFParser::SetBuyChangeToReinvDiv(bool value) { WriterOptions.BuyChangeToReinvDiv = value; }
void TQIFParser::SetDuplicatePayeeMemo(bool value) { WriterOptions.DuplicatePayeeMemo = value; }
void TQIFParser::SetUseMemoForPayee(bool value) { WriterOptions.UseMemoForPayee = value; }

void RemapAsConfigured(TParsedTransaction *T)
{
    // The four remap codes are the ones last given to SetRemap, and are 0 after Initialize or
    // Finalize.
    RemapTransaction(T, WriterOptions.PayeeAs, WriterOptions.MemoAs, WriterOptions.CheckAs, WriterOptions.CategoryAs);
}

void TQIFParser::SetRemap(quint8 PayeeAs, quint8 MemoAs, quint8 CheckAs, quint8 CategoryAs)
{
    WriterOptions.PayeeAs = PayeeAs;
    WriterOptions.MemoAs = MemoAs;
    WriterOptions.CheckAs = CheckAs;
    WriterOptions.CategoryAs = CategoryAs;
}

// ---------------------------------------------------------------------------

namespace QIFParserUnit {

void Initialize()
{
    // The options are reset to their defaults before the target list is built.
    WriterOptions = TQIFWriterOptions();
    AddQIFTargets(nullptr);
}

void Finalize()
{
    TargetNames.reset();
    // All index bytes are unset again. The per-target date formats that have already been built
    // are kept.
    TargetIndex.fill(NoIndex);
    WriterOptions = TQIFWriterOptions();
}

} // namespace QIFParserUnit
