#include "core/qif/QIFParser.h"

#include "core/model/ParserCommons.h"
#include "core/recognition/AmountHelper.h"
#include "core/recognition/DateHelper.h"
#include "platform/FormatSettings.h"
#include "platform/Text.h"
#include "platform/TextCodec.h"
#include "platform/TextFile.h"

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>

// ---------------------------------------------------------------------------
// Reader

namespace {


// True when the field code is the one-letter code `letter`.
bool isCode(QStringView code, char16_t letter)
{
    return code.size() == 1 && code.front() == letter;
}

// One line cut into its field code and value, as views into the line.
struct QIFLine {
    QStringView code;  // one letter; "K" codes have two
    QStringView whole; // everything after the code
    QStringView key;   // "M" and "!" lines: the text before a colon
    QStringView value; // the value after that colon, else the whole
};

QIFLine splitQIFLine(QStringView line)
{
    QStringView s = rtl::TrimView(line);
    if (s.isEmpty())
        return {};
    if (s.startsWith(u'"') && s.size() > 1) {
        s = s.sliced(1);
        if (s.endsWith(u'"'))
            s.chop(1);
    }
    const qsizetype codeLength = s.startsWith(u'K') ? 2 : 1;
    const QStringView code = s.left(codeLength);
    const QStringView whole = s.mid(codeLength);
    if (isCode(code, u'M') || isCode(code, u'!')) {
        const qsizetype colon = whole.indexOf(u':');
        if (colon >= 0)
            return {code, whole, rtl::TrimView(whole.left(colon)), rtl::TrimView(whole.mid(colon + 1))};
    }
    return {code, whole, {}, whole};
}

} // namespace

void getQIFValue(const QString &line, QString &FieldCode, QString &WholeValue, QString &Key, QString &Value)
{
    const QIFLine f = splitQIFLine(line);
    FieldCode = f.code.toString();
    WholeValue = f.whole.toString();
    Key = f.key.toString();
    Value = f.value.toString();
}

namespace {

enum class Section { Transactions, AccountBlock, Categories, Memorized, Securities, AutoSwitch, Idle, Ignored };

const QString MemorizedFileName = QStringLiteral("Memorized(Internal)");

// Account-type code of an upper-cased QIF type name; 0 for any other text.
quint8 qifTypeCode(QStringView upperType)
{
    static const std::array<const char16_t *, 6> names = {u"BANK", u"CCARD", u"CASH", u"INVST", u"OTH A", u"OTH L"};
    for (size_t i = 0; i < names.size(); ++i)
        if (upperType == QStringView(names[i]))
            return quint8(i + 1);
    return 0;
}

// The field codes a transaction record knows; nothing else opens one.
bool isTransactionField(QStringView code)
{
    if (code.size() == 2)
        return code.front() == u'K' && QStringView(u"CDPIE").contains(code.back());
    if (code.size() != 1)
        return false;
    switch (code.front().unicode()) {
    case u'D': case u'M': case u'P': case u'N': case u'T': case u'U': case u'A': case u'L': case u'C':
    case u'F': case u'Y': case u'I': case u'Q': case u'O': case u'S': case u'E': case u'$':
        return true;
    default:
        return false;
    }
}

bool isCategoryField(QStringView code)
{
    return code.size() == 1 && QStringView(u"NDIEBTR").contains(code.front());
}

// The text with its blanks taken out: `s` itself when it has none, else
// `buffer`, whose room is reused from line to line.
const QString &withoutBlanks(const QString &s, QString &buffer)
{
    if (!s.contains(u' '))
        return s;
    buffer.resize(0);
    for (const QChar c : s)
        if (c != u' ')
            buffer.append(c);
    return buffer;
}

// Statements repeat their values (dates, payees, categories, cleared marks):
// a value seen lately is handed out again as the copy transactions share
// (see RecurringText) instead of being allocated once more.
class RecentTexts
{
public:
    // The value as a string, valid until the next call.
    const QString &text(QStringView value)
    {
        // Empty values keep their null or empty state.
        if (value.isEmpty()) {
            FEmpty = value.toString();
            return FEmpty;
        }
        return RecurringText(value);
    }

private:
    QString FEmpty;
};

// Walks the caller's lines while a "^rest" line is split into "^" and "rest".
// The split lines are collected into a new list that replaces the caller's
// once, and a rest is only a position in its line until it is kept, so a file
// of such lines (or one line of many carets) is still read in linear time.
class LineCursor
{
public:
    explicit LineCursor(QStringList &list) : FList(list) {}
    ~LineCursor() { commit(); }
    LineCursor(const LineCursor &) = delete;
    LineCursor &operator=(const LineCursor &) = delete;

    bool atEnd() const { return !FHasPending && FIndex >= FList.size(); }
    bool hasNext() const { return !atEnd(); }
    QString peekNext() const { return FHasPending ? FPendingBase.mid(FPendingFrom) : FList.at(FIndex); }

    // The next line, trimmed, valid until the following call. A line that
    // starts with "^" and has more text is replaced in the list by "^" and its
    // rest becomes the next line.
    QStringView next()
    {
        if (FHasPending) {
            qsizetype start = FPendingFrom;
            while (start < FPendingBase.size() && FPendingBase.at(start).unicode() <= 32)
                ++start;
            // The base is trimmed, so the rest is never blank.
            if (FPendingBase.size() - start > 1 && FPendingBase.at(start) == u'^') {
                FOut.append(caret());
                FPendingFrom = start + 1;
                return caret();
            }
            FHasPending = false;
            FOut.append(FPendingBase.mid(FPendingFrom));
            return QStringView(FPendingBase).mid(start);
        }
        const QString &raw = FList.at(FIndex++);
        const QStringView line = rtl::TrimView(raw);
        if (line.size() > 1 && line.startsWith(u'^')) {
            if (!FRebuilt) {
                FRebuilt = true;
                FOut.reserve(FList.size() + 16);
                FOut.append(FList.mid(0, FIndex - 1));
            }
            FOut.append(caret());
            FPendingBase = rtl::Trim(raw);
            FPendingFrom = 1;
            FHasPending = true;
            return caret();
        }
        if (FRebuilt)
            FOut.append(raw);
        return line;
    }

private:
    static const QString &caret()
    {
        static const QString c = QStringLiteral("^");
        return c;
    }

    void commit()
    {
        if (!FRebuilt)
            return;
        if (FHasPending)
            FOut.append(FPendingBase.mid(FPendingFrom));
        if (FIndex < FList.size())
            FOut.append(FList.mid(FIndex));
        FList.swap(FOut);
        FRebuilt = false;
    }

    QStringList &FList;
    QStringList FOut;
    qsizetype FIndex = 0;
    QString FPendingBase;
    qsizetype FPendingFrom = 0;
    bool FHasPending = false;
    bool FRebuilt = false;
};

class QIFReader
{
public:
    QIFReader(const QString &filename, const TLoadCallback &load, const TImportItemCallback &view,
              const TImportCategoryItemCallback &viewCategory, const TImportMemorizedItemCallback &viewMemorized,
              const QString &dateFormat, const QString &currency)
        : FLoad(load), FView(view), FViewCategory(viewCategory), FViewMemorized(viewMemorized),
          FDateFormat(dateFormat), FCurrency(currency)
    {
        const qsizetype slash = filename.lastIndexOf(u'/');
        FFileName = slash >= 0 ? filename.mid(slash + 1) : filename;
    }

    int run(QStringList &list)
    {
        callLoad(0, 0);
        try {
            {
                LineCursor cursor(list);
                while (!cursor.atEnd()) {
                    if (!callLoad(1, FCount))
                        break;
                    readLine(cursor);
                }
            }
            finishText();
        } catch (...) {
            FCategory.reset();
            dropEmptyAccount();
            callLoad(2, 0);
            throw;
        }
        dropEmptyAccount();
        callLoad(2, 0);
        return FCount;
    }

private:
    bool callLoad(int mode, int progress) { return FLoad ? FLoad(mode, progress) : true; }

    void readLine(LineCursor &cursor)
    {
        QStringView text = cursor.next();

        // Some writers end a record with an empty line before its cleared mark.
        if (text.isEmpty() && cursor.hasNext() && FTransaction && FTransaction->isTouched()
            && isCode(splitQIFLine(cursor.peekNext()).code, u'C'))
            text = u"^";

        // Views into the line, valid while it is handled.
        FLine = splitQIFLine(text);
        if (isCode(FLine.code, u'!') && handleHeader())
            return;
        handleBySection();
    }

    // True when the header line needs no further handling.
    bool handleHeader()
    {
        const QString key = rtl::UpperCase(FLine.key.toString());
        const QString value = rtl::UpperCase(FLine.value.toString());
        if (key == u"OPTION" && value == u"AUTOSWITCH") {
            FSection = Section::AutoSwitch;
            return true;
        }
        if (key == u"CLEAR" && value == u"AUTOSWITCH") {
            FSection = Section::Idle;
            return true;
        }
        if (key.isEmpty() && value == u"ACCOUNT") {
            finishAccount();
            FAccount = newAccount(FFileName);
            FSection = Section::AccountBlock;
            return false; // the block section ignores the header line itself
        }
        if (key != u"TYPE")
            return false;
        if (value == u"CAT") {
            FSection = Section::Categories;
        } else if (value == u"MEMORIZED") {
            FSection = Section::Memorized;
        } else if (value == u"CLASS" || value == u"TAG" || value == u"PRICES" || value == u"BUDGET"
                   || value == u"INVITEM" || value == u"TEMPLATE") {
            FSection = Section::Ignored;
        } else if (value == u"SECURITY") {
            FSection = Section::Securities;
        } else {
            FSection = Section::Transactions;
            if (!FAccount)
                FAccount = newAccount(FFileName);
            if (FAccount->AccountType() == 0) {
                FAccount->SetAccountRawType(FLine.value.toString());
                FAccount->SetAccountType(qifTypeCode(value));
                FAccount->SetAccountName(FAccount->AccountRawType());
            }
        }
        return true;
    }

    void handleBySection()
    {
        if (FSection != Section::Categories)
            handOverCategory();
        switch (FSection) {
        case Section::Transactions:
        case Section::Memorized:
            handleTransactionLine();
            break;
        case Section::AccountBlock:
            handleAccountLine();
            break;
        case Section::Categories:
            handleCategoryLine();
            break;
        case Section::Securities:
            handleSecurityLine();
            break;
        case Section::AutoSwitch:
        case Section::Idle:
        case Section::Ignored:
            break;
        }
    }

    void handleAccountLine()
    {
        const QStringView code = FLine.code;
        if (code == u"N") {
            FAccount->SetAccountName(FLine.value.toString());
        } else if (code == u"T") {
            const QString type = FLine.value.toString();
            FAccount->SetAccountRawType(type);
            const quint8 typeCode = qifTypeCode(rtl::UpperCase(type));
            if (typeCode != 0)
                FAccount->SetAccountType(typeCode);
        } else if (code == u"^") {
            FSection = Section::Idle;
        }
    }

    void handleCategoryLine()
    {
        const QStringView code = FLine.code;
        if (code == u"^") {
            handOverCategory();
            return;
        }
        // A blank line or an unknown code between records is no category.
        if (!isCategoryField(code))
            return;
        if (!FCategory) {
            FCategory = std::make_unique<TParsedCategory>();
            FCategory->SetRow(++FCategoryCount);
        }
        if (code == u"N")
            FCategory->SetName(FLine.value.toString());
        else if (code == u"D")
            FCategory->SetDescription(FLine.value.toString());
        else if (code == u"I")
            FCategory->SetCategoryType(QStringLiteral("I"));
        else if (code == u"E")
            FCategory->SetCategoryType(QStringLiteral("E"));
        else if (code == u"B")
            FCategory->SetBudget(ConvertAmount(FLine.value));
        else if (code == u"T")
            FCategory->SetTax(true);
        else if (code == u"R")
            FCategory->SetTaxSchedule(FLine.value.toString());
    }

    void handOverCategory()
    {
        if (!FCategory)
            return;
        std::unique_ptr<TParsedCategory> c = std::move(FCategory);
        if (FViewCategory)
            FViewCategory(c.release());
    }

    void handleSecurityLine()
    {
        const QStringView code = FLine.code;
        if (code == u"N") {
            FSecurityName = FLine.value.toString();
        } else if (code == u"S") {
            FSecurityTicker = FLine.value.toString();
        } else if (code == u"T") {
            FSecurityType = FLine.value.toString();
        } else if (code == u"^") {
            if (!FSecurityName.isEmpty() && !FSecurityTicker.isEmpty())
                RegisterSecurityLookup(FSecurityName, FSecurityTicker, FSecurityType);
            FSecurityName.clear();
            FSecurityTicker.clear();
            FSecurityType.clear();
        }
    }

    void handleTransactionLine()
    {
        if (!FAccount)
            FAccount = newAccount(FSection == Section::Memorized ? MemorizedFileName : FFileName);
        const QStringView code = FLine.code;
        if (isCode(code, u'^')) {
            completeTransaction();
            return;
        }
        // A blank line or an unknown code opens no record: blank lines between
        // records must not start one that later lands in the wrong account.
        if (!isTransactionField(code))
            return;
        if (!FTransaction) {
            FTransaction = new TParsedTransaction(FAccount);
            FPart = nullptr;
        }
        TParsedTransaction *T = FTransaction;
        if (code.size() == 2) {
            static const QString types[] = {QStringLiteral("Check transaction"), QStringLiteral("Deposit transaction"),
                                            QStringLiteral("Payment transaction"),
                                            QStringLiteral("Investment transaction"),
                                            QStringLiteral("Electronic payee transaction")};
            const qsizetype k = QStringView(u"CDPIE").indexOf(code.at(1));
            if (k >= 0)
                T->SetTransType(types[k]);
            return;
        }
        const QStringView value = FLine.value;
        switch (code.front().unicode()) {
        case u'D': {
            const QString &raw = FRecent.text(value);
            T->SetRawDate(raw);
            TDate d = 0;
            if (!TDateHelper::ConvertDate(withoutBlanks(raw, FDateText), d, FDateFormat, 0))
                d = rtl::Today();
            T->SetDate(d);
            break;
        }
        case u'M': T->SetMemo(FRecent.text(FLine.whole)); break;
        case u'P': T->SetPayee(FRecent.text(value)); break;
        case u'N':
            if (FAccount->AccountType() == 4) {
                const QString &action = FRecent.text(value);
                T->SetInvestmentAction(action);
                T->SetRawInvestmentAction(action);
            } else {
                T->SetCheckNum(FRecent.text(value));
            }
            break;
        case u'T': setAmount(T, amountOf(value)); break;
        case u'U':
            if (T->Amount() == 0)
                setAmount(T, amountOf(value));
            break;
        case u'A': {
            // Taken out of the record while it grows, so that a record of many
            // address lines is appended in place rather than copied each time.
            QString address = T->Address();
            T->SetAddress(QString());
            address += FRecent.text(value);
            T->SetAddress(address);
            break;
        }
        case u'L': T->SetRawCategory(FRecent.text(value)); break;
        case u'C': T->SetCleared(FRecent.text(value)); break;
        case u'F': T->SetReimbursed(FRecent.text(value)); break;
        case u'Y': T->SetSecurityName(FRecent.text(value)); break;
        case u'I': T->SetPrice(amountOf(value)); break;
        case u'Q': T->SetQuantity(amountOf(value)); break;
        case u'O': T->SetCommission(amountOf(value)); break;
        case u'S':
            if (!FPart || FPart->HasCategory())
                openPart();
            FPart->SetRawCategory(FRecent.text(value));
            T->SetTouched();
            break;
        case u'E':
            if (!FPart || FPart->HasMemo())
                openPart();
            FPart->SetMemo(FRecent.text(value));
            break;
        case u'$': {
            const double a = amountOf(value);
            if (FPart)
                FPart->SetSplitAmount(a);
            else if (T->Amount() == 0)
                T->SetAmount(a);
            else
                T->SetAmountTransferred(a);
            break;
        }
        default: break;
        }
    }

    // The amount a value reads as, read in place.
    double amountOf(QStringView value)
    {
        return ConvertAmount(value);
    }

    static void setAmount(TParsedTransaction *T, double a)
    {
        if (a > 0) {
            T->SetAmountIn(a);
            T->SetAmountOut(0);
        } else {
            T->SetAmountOut(-a);
            T->SetAmountIn(0);
        }
    }

    void openPart()
    {
        TParsedTransaction *T = FTransaction;
        T->SetSplitParent(true);
        auto *part = new TParsedTransaction(T->Account());
        part->SetDate(T->Date());
        part->SetRawDate(T->RawDate());
        part->SetPayee(T->Payee());
        part->SetSplitPart(true);
        T->Split().append(part);
        FPart = part;
    }

    void completeTransaction()
    {
        TParsedTransaction *T = FTransaction;
        if (!T)
            return;
        FTransaction = nullptr;
        FPart = nullptr;
        if (!T->isTouched()) {
            delete T;
            return;
        }
        T->SetRow(++FCount);
        if (T->SplitParent()) {
            bool anyAmount = false;
            for (const TParsedTransaction *part : T->Split())
                if (part->SplitAmount() != 0) {
                    anyAmount = true;
                    break;
                }
            if (!anyAmount) {
                T->SetSplitParent(false);
                T->Split().clear();
            }
        }
        FAccount->SetBalance(FAccount->Balance() + T->AmountIn() - T->AmountOut());
        T->SetBalance(FAccount->Balance());
        RemapAsConfigured(T);
        if (FSection == Section::Memorized) {
            if (FViewMemorized)
                FViewMemorized(T);
        } else if (FView) {
            FView(T);
        }
    }

    void finishText()
    {
        handOverCategory();
        if (FTransaction) {
            if (!FTransaction->isTouched()) {
                delete FTransaction;
                FTransaction = nullptr;
                FPart = nullptr;
            } else {
                FTransaction->PopulateSecurityByName();
                completeTransaction();
            }
        }
    }

    // At a new account header: the running balances were written record by
    // record; only an opening balance text calls for a fresh pass.
    void finishAccount()
    {
        if (!FAccount)
            return;
        if (FAccount->HasTransactions()) {
            if (!FAccount->RawBalance().isEmpty())
                FAccount->ApplyBalance(true, false);
        } else {
            delete FAccount;
        }
        FAccount = nullptr;
    }

    void dropEmptyAccount()
    {
        if (FAccount && !FAccount->HasTransactions()) {
            delete FAccount;
            FAccount = nullptr;
        }
    }

    TParsedAccount *newAccount(const QString &fileName)
    {
        auto *A = new TParsedAccount(fileName);
        A->SetCurrency(FCurrency);
        return A;
    }

    const TLoadCallback &FLoad;
    const TImportItemCallback &FView;
    const TImportCategoryItemCallback &FViewCategory;
    const TImportMemorizedItemCallback &FViewMemorized;
    const QString FDateFormat;
    const QString FCurrency;
    QString FFileName;

    Section FSection = Section::Transactions;
    TParsedAccount *FAccount = nullptr;         // owned by ParsedAccounts
    TParsedTransaction *FTransaction = nullptr; // listed in its account
    TParsedTransaction *FPart = nullptr;        // listed in its account
    std::unique_ptr<TParsedCategory> FCategory;
    QString FSecurityName, FSecurityTicker, FSecurityType;
    int FCount = 0;
    int FCategoryCount = 0;
    RecentTexts FRecent; // values kept in the records
    QString FDateText;   // a date without its blanks

    // The line being read: views into the caller's list (which, as for the
    // cursor, the callbacks leave alone) or into the cursor's own copy.
    QIFLine FLine;
};

} // namespace

int TQIFParser::ParseStrings(QStringList &list, const QString &filename, const TLoadCallback &LoadCallback,
                             const TImportItemCallback &ViewCallback,
                             const TImportCategoryItemCallback &ViewCategoryCallback,
                             const TImportMemorizedItemCallback &ViewMemorizedCallback,
                             const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                             const QString &aCurrency)
{
    Q_UNUSED(ResetCallback); // accepted for the common import signature; nothing resets
    QIFReader reader(filename, LoadCallback, ViewCallback, ViewCategoryCallback, ViewMemorizedCallback, aDateFormat,
                     aCurrency);
    return reader.run(list);
}

int TQIFParser::ParseFile(const QString &filename, const TLoadCallback &LoadCallback,
                          const TImportItemCallback &ViewCallback,
                          const TImportCategoryItemCallback &ViewCategoryCallback,
                          const TImportMemorizedItemCallback &ViewMemorizedCallback,
                          const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                          const QString &aCurrency)
{
    try {
        rtl::TStatementLines read = rtl::LoadStatementLines(filename);
        if (read.Status != rtl::LoadStatus::Ok)
            return 0;
        return ParseStrings(read.Lines, filename, LoadCallback, ViewCallback, ViewCategoryCallback, ViewMemorizedCallback,
                            ResetCallback, aDateFormat, aCurrency);
    } catch (...) {
        return 0;
    }
}

