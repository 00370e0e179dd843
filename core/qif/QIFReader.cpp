#include "core/qif/QIFParser.h"

#include "core/model/ParserCommons.h"
#include "core/recognition/AmountHelper.h"
#include "core/recognition/DateHelper.h"
#include "platform/FormatSettings.h"
#include "platform/Text.h"
#include "platform/TextCodec.h"
#include "platform/TextFile.h"

#include <QHashFunctions>

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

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

const QString kMemorizedFileName = QStringLiteral("Memorized(Internal)");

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
// a value seen lately is handed out again as a shared copy instead of being
// allocated once more. A slot keeps the latest text of its hash, so the table
// stays small whatever the file holds.
class RecentTexts
{
public:
    // The value as a string, valid until the next call.
    const QString &text(QStringView value)
    {
        // Empty values keep their null or empty state.
        if (value.isEmpty()) {
            m_empty = value.toString();
            return m_empty;
        }
        QString &slot = m_slots[qHash(value) % kSlots];
        if (slot != value)
            slot = value.toString();
        return slot;
    }

private:
    static constexpr size_t kSlots = 4096;
    std::vector<QString> m_slots = std::vector<QString>(kSlots);
    QString m_empty;
};

// Walks the caller's lines while a "^rest" line is split into "^" and "rest".
// The split lines are collected into a new list that replaces the caller's
// once, and a rest is only a position in its line until it is kept, so a file
// of such lines (or one line of many carets) is still read in linear time.
class LineCursor
{
public:
    explicit LineCursor(QStringList &list) : m_list(list) {}
    ~LineCursor() { commit(); }
    LineCursor(const LineCursor &) = delete;
    LineCursor &operator=(const LineCursor &) = delete;

    bool atEnd() const { return !m_hasPending && m_index >= m_list.size(); }
    bool hasNext() const { return !atEnd(); }
    QString peekNext() const { return m_hasPending ? m_pendingBase.mid(m_pendingFrom) : m_list.at(m_index); }

    // The next line, trimmed, valid until the following call. A line that
    // starts with "^" and has more text is replaced in the list by "^" and its
    // rest becomes the next line.
    QStringView next()
    {
        if (m_hasPending) {
            qsizetype start = m_pendingFrom;
            while (start < m_pendingBase.size() && m_pendingBase.at(start).unicode() <= 32)
                ++start;
            // The base is trimmed, so the rest is never blank.
            if (m_pendingBase.size() - start > 1 && m_pendingBase.at(start) == u'^') {
                m_out.append(caret());
                m_pendingFrom = start + 1;
                return caret();
            }
            m_hasPending = false;
            m_out.append(m_pendingBase.mid(m_pendingFrom));
            return QStringView(m_pendingBase).mid(start);
        }
        const QString &raw = m_list.at(m_index++);
        const QStringView line = rtl::TrimView(raw);
        if (line.size() > 1 && line.startsWith(u'^')) {
            if (!m_rebuilt) {
                m_rebuilt = true;
                m_out.reserve(m_list.size() + 16);
                m_out.append(m_list.mid(0, m_index - 1));
            }
            m_out.append(caret());
            m_pendingBase = rtl::Trim(raw);
            m_pendingFrom = 1;
            m_hasPending = true;
            return caret();
        }
        if (m_rebuilt)
            m_out.append(raw);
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
        if (!m_rebuilt)
            return;
        if (m_hasPending)
            m_out.append(m_pendingBase.mid(m_pendingFrom));
        if (m_index < m_list.size())
            m_out.append(m_list.mid(m_index));
        m_list.swap(m_out);
        m_rebuilt = false;
    }

    QStringList &m_list;
    QStringList m_out;
    qsizetype m_index = 0;
    QString m_pendingBase;
    qsizetype m_pendingFrom = 0;
    bool m_hasPending = false;
    bool m_rebuilt = false;
};

class QIFReader
{
public:
    QIFReader(const QString &filename, const TLoadCallback &load, const TImportItemCallback &view,
              const TImportCategoryItemCallback &viewCategory, const TImportMemorizedItemCallback &viewMemorized,
              const QString &dateFormat, const QString &currency)
        : m_load(load), m_view(view), m_viewCategory(viewCategory), m_viewMemorized(viewMemorized),
          m_dateFormat(dateFormat), m_currency(currency)
    {
        const qsizetype slash = filename.lastIndexOf(u'/');
        m_fileName = slash >= 0 ? filename.mid(slash + 1) : filename;
    }

    int run(QStringList &list)
    {
        callLoad(0, 0);
        try {
            {
                LineCursor cursor(list);
                while (!cursor.atEnd()) {
                    if (!callLoad(1, m_count))
                        break;
                    readLine(cursor);
                }
            }
            finishText();
        } catch (...) {
            m_category.reset();
            dropEmptyAccount();
            callLoad(2, 0);
            throw;
        }
        dropEmptyAccount();
        callLoad(2, 0);
        return m_count;
    }

private:
    bool callLoad(int mode, int progress) { return m_load ? m_load(mode, progress) : true; }

    void readLine(LineCursor &cursor)
    {
        QStringView text = cursor.next();

        // Some writers end a record with an empty line before its cleared mark.
        if (text.isEmpty() && cursor.hasNext() && m_transaction && m_transaction->isTouched()
            && isCode(splitQIFLine(cursor.peekNext()).code, u'C'))
            text = u"^";

        // Views into the line, valid while it is handled.
        m_line = splitQIFLine(text);
        if (isCode(m_line.code, u'!') && handleHeader())
            return;
        handleBySection();
    }

    // True when the header line needs no further handling.
    bool handleHeader()
    {
        const QString key = rtl::UpperCase(m_line.key.toString());
        const QString value = rtl::UpperCase(m_line.value.toString());
        if (key == u"OPTION" && value == u"AUTOSWITCH") {
            m_section = Section::AutoSwitch;
            return true;
        }
        if (key == u"CLEAR" && value == u"AUTOSWITCH") {
            m_section = Section::Idle;
            return true;
        }
        if (key.isEmpty() && value == u"ACCOUNT") {
            finishAccount();
            m_account = newAccount(m_fileName);
            m_section = Section::AccountBlock;
            return false; // the block section ignores the header line itself
        }
        if (key != u"TYPE")
            return false;
        if (value == u"CAT") {
            m_section = Section::Categories;
        } else if (value == u"MEMORIZED") {
            m_section = Section::Memorized;
        } else if (value == u"CLASS" || value == u"TAG" || value == u"PRICES" || value == u"BUDGET"
                   || value == u"INVITEM" || value == u"TEMPLATE") {
            m_section = Section::Ignored;
        } else if (value == u"SECURITY") {
            m_section = Section::Securities;
        } else {
            m_section = Section::Transactions;
            if (!m_account)
                m_account = newAccount(m_fileName);
            if (m_account->AccountType() == 0) {
                m_account->SetAccountRawType(m_line.value.toString());
                m_account->SetAccountType(qifTypeCode(value));
                m_account->SetAccountName(m_account->AccountRawType());
            }
        }
        return true;
    }

    void handleBySection()
    {
        if (m_section != Section::Categories)
            handOverCategory();
        switch (m_section) {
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
        const QStringView code = m_line.code;
        if (code == u"N") {
            m_account->SetAccountName(m_line.value.toString());
        } else if (code == u"T") {
            const QString type = m_line.value.toString();
            m_account->SetAccountRawType(type);
            const quint8 typeCode = qifTypeCode(rtl::UpperCase(type));
            if (typeCode != 0)
                m_account->SetAccountType(typeCode);
        } else if (code == u"^") {
            m_section = Section::Idle;
        }
    }

    void handleCategoryLine()
    {
        const QStringView code = m_line.code;
        if (code == u"^") {
            handOverCategory();
            return;
        }
        // A blank line or an unknown code between records is no category.
        if (!isCategoryField(code))
            return;
        if (!m_category) {
            m_category = std::make_unique<TParsedCategory>();
            m_category->SetRow(++m_categoryCount);
        }
        if (code == u"N")
            m_category->SetName(m_line.value.toString());
        else if (code == u"D")
            m_category->SetDescription(m_line.value.toString());
        else if (code == u"I")
            m_category->SetCategoryType(QStringLiteral("I"));
        else if (code == u"E")
            m_category->SetCategoryType(QStringLiteral("E"));
        else if (code == u"B")
            m_category->SetBudget(ConvertAmount(m_line.value));
        else if (code == u"T")
            m_category->SetTax(true);
        else if (code == u"R")
            m_category->SetTaxSchedule(m_line.value.toString());
    }

    void handOverCategory()
    {
        if (!m_category)
            return;
        std::unique_ptr<TParsedCategory> c = std::move(m_category);
        if (m_viewCategory)
            m_viewCategory(c.release());
    }

    void handleSecurityLine()
    {
        const QStringView code = m_line.code;
        if (code == u"N") {
            m_securityName = m_line.value.toString();
        } else if (code == u"S") {
            m_securityTicker = m_line.value.toString();
        } else if (code == u"T") {
            m_securityType = m_line.value.toString();
        } else if (code == u"^") {
            if (!m_securityName.isEmpty() && !m_securityTicker.isEmpty())
                RegisterSecurityLookup(m_securityName, m_securityTicker, m_securityType);
            m_securityName.clear();
            m_securityTicker.clear();
            m_securityType.clear();
        }
    }

    void handleTransactionLine()
    {
        if (!m_account)
            m_account = newAccount(m_section == Section::Memorized ? kMemorizedFileName : m_fileName);
        const QStringView code = m_line.code;
        if (isCode(code, u'^')) {
            completeTransaction();
            return;
        }
        // A blank line or an unknown code opens no record: blank lines between
        // records must not start one that later lands in the wrong account.
        if (!isTransactionField(code))
            return;
        if (!m_transaction) {
            m_transaction = new TParsedTransaction(m_account);
            m_part = nullptr;
        }
        TParsedTransaction *T = m_transaction;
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
        const QStringView value = m_line.value;
        switch (code.front().unicode()) {
        case u'D': {
            const QString &raw = m_recent.text(value);
            T->SetRawDate(raw);
            TDate d = 0;
            if (!TDateHelper::ConvertDate(withoutBlanks(raw, m_dateText), d, m_dateFormat, 0))
                d = rtl::Today();
            T->SetDate(d);
            break;
        }
        case u'M': T->SetMemo(m_recent.text(m_line.whole)); break;
        case u'P': T->SetPayee(m_recent.text(value)); break;
        case u'N':
            if (m_account->AccountType() == 4) {
                const QString &action = m_recent.text(value);
                T->SetInvestmentAction(action);
                T->SetRawInvestmentAction(action);
            } else {
                T->SetCheckNum(m_recent.text(value));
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
            address += m_recent.text(value);
            T->SetAddress(address);
            break;
        }
        case u'L': T->SetRawCategory(m_recent.text(value)); break;
        case u'C': T->SetCleared(m_recent.text(value)); break;
        case u'F': T->SetReimbursed(m_recent.text(value)); break;
        case u'Y': T->SetSecurityName(m_recent.text(value)); break;
        case u'I': T->SetPrice(amountOf(value)); break;
        case u'Q': T->SetQuantity(amountOf(value)); break;
        case u'O': T->SetCommission(amountOf(value)); break;
        case u'S':
            if (!m_part || m_part->HasCategory())
                openPart();
            m_part->SetRawCategory(m_recent.text(value));
            T->SetTouched();
            break;
        case u'E':
            if (!m_part || m_part->HasMemo())
                openPart();
            m_part->SetMemo(m_recent.text(value));
            break;
        case u'$': {
            const double a = amountOf(value);
            if (m_part)
                m_part->SetSplitAmount(a);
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
        TParsedTransaction *T = m_transaction;
        T->SetSplitParent(true);
        auto *part = new TParsedTransaction(T->Account());
        part->SetDate(T->Date());
        part->SetRawDate(T->RawDate());
        part->SetPayee(T->Payee());
        part->SetSplitPart(true);
        T->Split().append(part);
        m_part = part;
    }

    void completeTransaction()
    {
        TParsedTransaction *T = m_transaction;
        if (!T)
            return;
        m_transaction = nullptr;
        m_part = nullptr;
        if (!T->isTouched()) {
            delete T;
            return;
        }
        T->SetRow(++m_count);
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
        m_account->SetBalance(m_account->Balance() + T->AmountIn() - T->AmountOut());
        T->SetBalance(m_account->Balance());
        RemapAsConfigured(T);
        if (m_section == Section::Memorized) {
            if (m_viewMemorized)
                m_viewMemorized(T);
        } else if (m_view) {
            m_view(T);
        }
    }

    void finishText()
    {
        handOverCategory();
        if (m_transaction) {
            if (!m_transaction->isTouched()) {
                delete m_transaction;
                m_transaction = nullptr;
                m_part = nullptr;
            } else {
                m_transaction->PopulateSecurityByName();
                completeTransaction();
            }
        }
    }

    // At a new account header: the running balances were written record by
    // record; only an opening balance text calls for a fresh pass.
    void finishAccount()
    {
        if (!m_account)
            return;
        if (m_account->HasTransactions()) {
            if (!m_account->RawBalance().isEmpty())
                m_account->ApplyBalance(true, false);
        } else {
            delete m_account;
        }
        m_account = nullptr;
    }

    void dropEmptyAccount()
    {
        if (m_account && !m_account->HasTransactions()) {
            delete m_account;
            m_account = nullptr;
        }
    }

    TParsedAccount *newAccount(const QString &fileName)
    {
        auto *A = new TParsedAccount(fileName);
        A->SetCurrency(m_currency);
        return A;
    }

    const TLoadCallback &m_load;
    const TImportItemCallback &m_view;
    const TImportCategoryItemCallback &m_viewCategory;
    const TImportMemorizedItemCallback &m_viewMemorized;
    const QString m_dateFormat;
    const QString m_currency;
    QString m_fileName;

    Section m_section = Section::Transactions;
    TParsedAccount *m_account = nullptr;         // owned by ParsedAccounts
    TParsedTransaction *m_transaction = nullptr; // listed in its account
    TParsedTransaction *m_part = nullptr;        // listed in its account
    std::unique_ptr<TParsedCategory> m_category;
    QString m_securityName, m_securityTicker, m_securityType;
    int m_count = 0;
    int m_categoryCount = 0;
    RecentTexts m_recent; // values kept in the records
    QString m_dateText;   // a date without its blanks

    // The line being read: views into the caller's list (which, as for the
    // cursor, the callbacks leave alone) or into the cursor's own copy.
    QIFLine m_line;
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

