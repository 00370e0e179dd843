#include "core/ofx/OFXParser.h"

#include "core/recognition/AmountHelper.h"
#include "platform/FormatSettings.h"
#include "platform/Text.h"
#include "platform/TextCodec.h"
#include "platform/TextFile.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <charconv>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The raw type texts that a statement aggregate gives its account.
QString rawTypeBank()
{
    return QStringLiteral("Bank");
}
QString rawTypeCreditCard()
{
    return QStringLiteral("Credit Card");
}
QString rawTypeInvestment()
{
    return QStringLiteral("Investment");
}

// Investment transaction aggregates. A tag opens (closes) a transaction when its
// name occurs anywhere in this text, so shortened tags such as <BUY> count too.
const QString &investmentAggregates()
{
    static const QString text = QStringLiteral(
        "BUYDEBT,BUYMF,BUYOPT,BUYOTHER,BUYSTOCK,CLOSUREOPT,INCOME,INVEXPENSE,JRNLFUND,JRNLSEC,"
        "MARGININTEREST,REINVEST,RETOFCAP,SELLDEBT,SELLMF,SELLOPT,SELLOTHER,SELLSTOCK,SPLIT,TRANSFER");
    return text;
}

enum class Tag {
    Other,
    SecList,
    SecInfo,
    SecInfoEnd,
    SecListEnd,
    SecName,
    Ticker,
    StmtRs,
    CcStmtRs,
    InvStmtRs,
    BankTranList,
    StmtRsEnd,
    CcStmtRsEnd,
    InvStmtRsEnd,
    AcctId,
    CcAcctTo,
    CcAcctToEnd,
    BankAcctTo,
    BankAcctToEnd,
    BankId,
    BranchId,
    IntuBid,
    Org,
    Fid,
    AcctType,
    CurDef,
    LedgerBal,
    AvailBal,
    LedgerBalEnd,
    BalAmt,
    StmtTrn,
    StmtTrnEnd,
    // transaction fields
    TrnType,
    DtPosted,
    DtSettle,
    DtUser,
    DtTrade,
    FitId,
    CheckNum,
    UniqueId,
    UniqueIdType,
    Units,
    UnitPrice,
    Markup,
    Commission,
    OptSellType,
    OptBuyType,
    Fees,
    TrnAmt,
    Total,
    Name,
    Memo,
};

const QHash<QString, Tag> &tagTable()
{
    static const QHash<QString, Tag> table = {
        {QStringLiteral("<SECLIST>"), Tag::SecList},
        {QStringLiteral("<SECINFO>"), Tag::SecInfo},
        {QStringLiteral("</SECINFO>"), Tag::SecInfoEnd},
        {QStringLiteral("</SECLIST>"), Tag::SecListEnd},
        {QStringLiteral("<SECNAME>"), Tag::SecName},
        {QStringLiteral("<TICKER>"), Tag::Ticker},
        {QStringLiteral("<STMTRS>"), Tag::StmtRs},
        {QStringLiteral("<CCSTMTRS>"), Tag::CcStmtRs},
        {QStringLiteral("<INVSTMTRS>"), Tag::InvStmtRs},
        {QStringLiteral("<BANKTRANLIST>"), Tag::BankTranList},
        {QStringLiteral("</STMTRS>"), Tag::StmtRsEnd},
        {QStringLiteral("</CCSTMTRS>"), Tag::CcStmtRsEnd},
        {QStringLiteral("</INVSTMTRS>"), Tag::InvStmtRsEnd},
        {QStringLiteral("<ACCTID>"), Tag::AcctId},
        {QStringLiteral("<CCACCTTO>"), Tag::CcAcctTo},
        {QStringLiteral("</CCACCTTO>"), Tag::CcAcctToEnd},
        {QStringLiteral("<BANKACCTTO>"), Tag::BankAcctTo},
        {QStringLiteral("</BANKACCTTO>"), Tag::BankAcctToEnd},
        {QStringLiteral("<BANKID>"), Tag::BankId},
        {QStringLiteral("<BRANCHID>"), Tag::BranchId},
        {QStringLiteral("<INTU.BID>"), Tag::IntuBid},
        {QStringLiteral("<ORG>"), Tag::Org},
        {QStringLiteral("<FID>"), Tag::Fid},
        {QStringLiteral("<ACCTTYPE>"), Tag::AcctType},
        {QStringLiteral("<CURDEF>"), Tag::CurDef},
        {QStringLiteral("<LEDGERBAL>"), Tag::LedgerBal},
        {QStringLiteral("<AVAILBAL>"), Tag::AvailBal},
        {QStringLiteral("</LEDGERBAL>"), Tag::LedgerBalEnd},
        {QStringLiteral("<BALAMT>"), Tag::BalAmt},
        {QStringLiteral("<STMTTRN>"), Tag::StmtTrn},
        {QStringLiteral("</STMTTRN>"), Tag::StmtTrnEnd},
        {QStringLiteral("<TRNTYPE>"), Tag::TrnType},
        {QStringLiteral("<DTPOSTED>"), Tag::DtPosted},
        {QStringLiteral("<DTSETTLE>"), Tag::DtSettle},
        {QStringLiteral("<DTUSER>"), Tag::DtUser},
        {QStringLiteral("<DTTRADE>"), Tag::DtTrade},
        {QStringLiteral("<FITID>"), Tag::FitId},
        {QStringLiteral("<CHECKNUM>"), Tag::CheckNum},
        {QStringLiteral("<UNIQUEID>"), Tag::UniqueId},
        {QStringLiteral("<UNIQUEIDTYPE>"), Tag::UniqueIdType},
        {QStringLiteral("<UNITS>"), Tag::Units},
        {QStringLiteral("<UNITPRICE>"), Tag::UnitPrice},
        {QStringLiteral("<MARKUP>"), Tag::Markup},
        {QStringLiteral("<COMMISSION>"), Tag::Commission},
        {QStringLiteral("<OPTSELLTYPE>"), Tag::OptSellType},
        {QStringLiteral("<OPTBUYTYPE>"), Tag::OptBuyType},
        {QStringLiteral("<FEES>"), Tag::Fees},
        {QStringLiteral("<TRNAMT>"), Tag::TrnAmt},
        {QStringLiteral("<TOTAL>"), Tag::Total},
        {QStringLiteral("<NAME>"), Tag::Name},
        {QStringLiteral("<MEMO>"), Tag::Memo},
    };
    return table;
}

// The texts collected for the open transaction.
struct TransactionValues {
    QString trnType, dtPosted, dtSettle, dtUser, dtTrade, fitId, checkNum, uniqueId, uniqueIdType, units,
        unitPrice, markup, commission, optSellType, optBuyType, fees, amount, name, memo;
    QString action;
};

// Position of the first occurrence of one character at or after the text's
// head. Remembers how far it has looked, so a text that grows line by line
// without the character is scanned only once.
struct CharSearch {
    QChar ch;
    qsizetype found = -1;   // first occurrence at or after the head, when >= head
    qsizetype scanned = 0;  // no occurrence in [head, scanned)

    explicit CharSearch(QChar c) : ch(c) {}

    qsizetype next(QStringView text, qsizetype head)
    {
        if (found >= head)
            return found;
        const qsizetype from = std::max(head, scanned);
        // The next bracket is mostly a few characters away: a plain loop beats
        // the setup of a vectorised search.
        const auto hit = std::find(text.begin() + from, text.end(), ch);
        const qsizetype at = hit == text.end() ? -1 : hit - text.begin();
        if (at < 0) {
            scanned = text.size();
            found = -1;
        } else {
            scanned = at;
            found = at;
        }
        return at;
    }

    void shift(qsizetype by)
    {
        found = found >= by ? found - by : -1;
        scanned = scanned >= by ? scanned - by : 0;
    }
};

// A tag as written, with what it stands for.
struct TagInfo {
    QString text;        // upper-cased (ASCII letters only)
    Tag tag = Tag::Other;
    bool begins = false; // opens a transaction
    bool ends = false;   // closes a transaction
    QString written;     // as it stood in the text
    TagInfo *successor = nullptr; // the tag that followed this one last time
};

// Tags are short; a plain FNV-1a over the code units is all they need. Both
// functors take views, so a tag is looked up without copying it out.
struct TagTextHash {
    using is_transparent = void;
    std::size_t operator()(QStringView s) const noexcept
    {
        std::size_t h = 14695981039346656037ull;
        for (const QChar c : s) {
            h ^= c.unicode();
            h *= 1099511628211ull;
        }
        return h;
    }
};

struct TagTextEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

class OFXReader
{
public:
    OFXReader(const QStringList &lines, const QString &filename, const TLoadCallback &load,
              const TImportItemCallback &view)
        : m_lines(lines), m_load(load), m_view(view)
    {
        const qsizetype slash = filename.lastIndexOf(u'/');
        m_fileName = slash < 0 ? filename : filename.mid(slash + 1);
    }

    int run()
    {
        try {
            callLoad(0, 0);
            scan();
            report();
            dropCurrentIfEmpty();
        } catch (...) {
            // What was read stays in the model: the current account still gets
            // its balance and securities, or goes when it is empty. The end call
            // always comes; then the failure goes on to the caller.
            try {
                if (m_current != nullptr) {
                    if (m_current->HasTransactions())
                        completeAccount(m_current);
                    else
                        dropCurrentIfEmpty();
                }
            } catch (...) {
            }
            callLoad(2, 0);
            throw;
        }
        callLoad(2, 0);
        return m_count;
    }

private:
    bool callLoad(int mode, int progress)
    {
        // An absent callback lets the read go on.
        return !m_load || m_load(mode, progress);
    }

    // ---- cutting the text into items ----

    void scan()
    {
        while (m_moreLines || m_head < m_text.size()) {
            if (!callLoad(1, m_count))
                return;
            m_handleAgain = false;
            readLines();
            if (!(m_tagPresent && m_valuePresent))
                cutPiece();
            if (m_tagPresent && m_valuePresent) {
                handleItem();
                if (!m_handleAgain) {
                    m_tagPresent = false;
                    m_valuePresent = false;
                    m_tag = nullptr;
                    m_value.clear();
                }
            }
        }
    }

    void readLines()
    {
        while (m_moreLines && m_needText) {
            if (m_nextLine >= m_lines.size()) {
                m_moreLines = false;
                break;
            }
            QStringView line = m_lines.at(m_nextLine++);
            m_needText = false;
            if (!m_started) {
                m_needText = true;
                qsizetype at = line.indexOf(u"<OFX>");
                if (at < 0)
                    at = line.indexOf(u"<OFC>");
                if (at >= 0) {
                    line = line.mid(at + 5);
                    m_started = true;
                }
            }
            if (m_started)
                append(rtl::TrimView(line));
        }
    }

    // Lines follow each other without a separator. The unread text is read in
    // place from its line. A value that runs to the end of its line waits
    // aside (m_carry) for the next '<'; any other unread text that continues on
    // the next line is copied, together with that line, into m_joined.
    void append(QStringView text)
    {
        if (text.isEmpty())
            return;
        if (m_head >= m_text.size() && m_carry.isEmpty()) {
            // Everything was consumed: start afresh on this line.
            startOn(text);
            return;
        }
        if (!m_textIsJoined && m_carry.isEmpty() && valueRunsToTheEnd()) {
            m_carry = m_text.mid(m_head);
            startOn(text);
            return;
        }
        if (!m_textIsJoined) {
            m_joined.resize(0); // keeps its memory for the next use
            m_joined.append(m_carry);
            m_joined.append(m_text.mid(m_head));
            m_carry = QStringView();
            resetPosition();
            m_textIsJoined = true;
        } else if (m_head > 65536 && m_head * 2 > m_joined.size()) {
            // Drop the consumed front now and then, so the copy stays about the
            // size of the unread text; each character is moved at most once on average.
            m_joined.remove(0, m_head);
            m_lt.shift(m_head);
            m_gt.shift(m_head);
            m_head = 0;
        }
        m_joined.append(text);
        m_text = m_joined;
    }

    // A value is due and no '<' ends it before the end of the text.
    bool valueRunsToTheEnd() const
    {
        return m_tagPresent && !m_valuePresent && m_lt.found < m_head && m_lt.scanned >= m_text.size();
    }

    void startOn(QStringView text)
    {
        resetPosition();
        m_text = text;
        m_textIsJoined = false;
    }

    void resetPosition()
    {
        m_head = 0;
        m_lt = CharSearch(u'<');
        m_gt = CharSearch(u'>');
    }

    void cutPiece()
    {
        const qsizetype size = m_text.size();
        if (m_head >= size && m_carry.isEmpty()) {
            m_needText = true;
            return;
        }
        qsizetype p = m_lt.next(m_text, m_head);
        if (p < 0) {
            m_needText = true;
            if (m_moreLines)
                return;
            p = size; // the rest counts as text up to the end
        }
        if (m_tagPresent) {
            m_value = valueText(m_text.mid(m_head, p - m_head));
            m_valuePresent = true;
            m_head = p;
            return;
        }
        qsizetype q = m_gt.next(m_text, m_head);
        if (q < 0) {
            m_needText = true;
            if (m_moreLines)
                return;
            q = size;
        }
        if (q > p) {
            m_tag = &tagInfo(m_text.mid(p, q - p + 1));
            m_tagPresent = true;
        }
        m_head = std::min(q + 1, size);
    }

    // The trimmed value whose last part is `piece`; the carried text before it
    // is used up.
    QString valueText(QStringView piece)
    {
        if (m_carry.isEmpty())
            return rtl::TrimView(piece).toString();
        const QStringView carry = std::exchange(m_carry, QStringView());
        if (piece.isEmpty())
            return rtl::TrimView(carry).toString();
        QString whole;
        whole.reserve(carry.size() + piece.size());
        whole.append(carry);
        whole.append(piece);
        return rtl::Trim(whole);
    }

    // ---- handling an item ----

    // What a tag stands for, remembered per read as written: a statement
    // repeats a few dozen distinct tags, so each is upper-cased and tested once.
    // The same run of tags comes again and again, so the tag that followed the
    // previous one last time is tried before the table.
    const TagInfo &tagInfo(QStringView written)
    {
        TagInfo *info = m_previousTag != nullptr ? m_previousTag->successor : nullptr;
        if (info == nullptr || info->written != written) {
            info = listedTag(written);
            if (info == nullptr) {
                m_previousTag = nullptr;
                m_unlistedTag = describeTag(written);
                return m_unlistedTag;
            }
        }
        if (m_previousTag != nullptr)
            m_previousTag->successor = info;
        m_previousTag = info;
        return *info;
    }

    // The remembered description of a tag; nullptr when it cannot be listed.
    TagInfo *listedTag(QStringView written)
    {
        const auto known = m_tagInfo.find(written);
        if (known != m_tagInfo.end())
            return &known->second;
        // Bounded, so a text of endless or huge distinct tags cannot grow it without limit.
        if (written.size() > 256 || m_tagInfo.size() >= 4096)
            return nullptr;
        const QString key = written.toString();
        return &m_tagInfo.emplace(key, describeTag(key)).first->second;
    }

    static TagInfo describeTag(QStringView written)
    {
        TagInfo info;
        info.written = written.toString();
        info.text = rtl::UpperCase(info.written);
        const auto found = tagTable().constFind(info.text);
        if (found != tagTable().constEnd())
            info.tag = found.value();
        info.begins = beginsTransaction(info.tag, info.text);
        info.ends = endsTransaction(info.tag, info.text);
        return info;
    }

    void handleItem()
    {
        const TagInfo &info = *m_tag;
        const Tag tag = info.tag;

        handleSecurityList(tag);

        switch (tag) {
        case Tag::StmtRs:
        case Tag::CcStmtRs:
        case Tag::InvStmtRs:
            openStatement(tag);
            break;
        case Tag::BankTranList:
            if (!m_inStatement)
                openStatement(tag);
            break;
        case Tag::StmtRsEnd:
        case Tag::CcStmtRsEnd:
        case Tag::InvStmtRsEnd:
            if (m_inStatement) {
                endStatement();
            } else {
                // Tags that follow go to the current account, if there is one.
                m_inStatement = true;
                m_inCardTarget = false;
            }
            m_inLedger = false;
            break;
        default:
            break;
        }

        if (!m_inStatement) {
            dropCurrentIfEmpty();
            return;
        }
        if (!handleAccountTag(tag)) {
            if (info.begins)
                beginTransaction();
            else if (info.ends)
                endTransaction();
        }
        if (m_inTransaction)
            handleTransactionField(tag);
    }

    void handleSecurityList(Tag tag)
    {
        switch (tag) {
        case Tag::SecList:
            m_inSecList = true;
            clearSecurity();
            break;
        case Tag::SecInfo:
            m_securityDue = false;
            break;
        case Tag::SecInfoEnd:
            m_securityDue = true;
            break;
        case Tag::SecListEnd:
            m_inSecList = false;
            m_securityDue = true;
            break;
        case Tag::UniqueId:
            if (m_inSecList)
                m_secId = m_value;
            break;
        case Tag::UniqueIdType:
            if (m_inSecList)
                m_secIdType = m_value;
            break;
        case Tag::SecName:
            if (m_inSecList)
                m_secName = m_value;
            break;
        case Tag::Ticker:
            if (m_inSecList)
                m_secTicker = m_value;
            break;
        default:
            break;
        }
        if (m_securityDue) {
            if (!m_secId.isEmpty())
                RegisterSecurityLookup(m_secId, m_secIdType, m_secName, m_secTicker);
            clearSecurity();
            m_securityDue = false;
        }
    }

    void clearSecurity()
    {
        m_secId.clear();
        m_secIdType.clear();
        m_secName.clear();
        m_secTicker.clear();
    }

    void openStatement(Tag tag)
    {
        if (m_inStatement) {
            // The same tag opens the next statement in the next pass.
            endStatement();
            m_handleAgain = true;
        } else {
            m_inStatement = true;
            TParsedAccount *account = createAccount();
            switch (tag) {
            case Tag::CcStmtRs:
                account->SetAccountType(AccountTypeCode::CreditCard);
                account->SetAccountRawType(rawTypeCreditCard());
                break;
            case Tag::InvStmtRs:
                account->SetAccountType(AccountTypeCode::Investment);
                account->SetAccountRawType(rawTypeInvestment());
                break;
            default:
                account->SetAccountType(AccountTypeCode::Bank);
                account->SetAccountRawType(rawTypeBank());
                break;
            }
        }
        m_inLedger = false;
    }

    void endStatement()
    {
        if (m_inTransaction)
            finishTransaction();
        m_inTransaction = false;
        m_inStatement = false;
        m_inCardTarget = false;
        m_inBankTarget = false;
    }

    TParsedAccount *createAccount()
    {
        auto *account = new TParsedAccount(m_fileName);
        m_accounts.push_back(account);
        m_current = account;
        return account;
    }

    // The account that account tags and finished transactions go to; created,
    // without a type, when a statement gave none.
    TParsedAccount *current()
    {
        return m_current != nullptr ? m_current : createAccount();
    }

    void dropCurrentIfEmpty()
    {
        if (m_current == nullptr || m_current->HasTransactions())
            return;
        const auto it = std::find(m_accounts.rbegin(), m_accounts.rend(), m_current);
        if (it != m_accounts.rend())
            m_accounts.erase(std::next(it).base());
        TParsedAccount *account = m_current;
        m_current = nullptr;
        delete account;
    }

    // True when the tag is one of the account rows (whether or not it changed anything).
    bool handleAccountTag(Tag tag)
    {
        switch (tag) {
        case Tag::AcctId:
            if (m_inBankTarget)
                return true; // the other side of a transfer, not this account
            if (m_inCardTarget)
                applyCardTarget(m_value);
            else
                current()->SetAccountID(m_value);
            return true;
        case Tag::CcAcctTo:
            m_inCardTarget = true;
            return true;
        case Tag::CcAcctToEnd:
            m_inCardTarget = false;
            return true;
        case Tag::BankAcctTo:
            // The far side of a transfer: its ids describe another account,
            // so they must not overwrite the statement's own.
            m_inBankTarget = m_inTransaction;
            return true;
        case Tag::BankAcctToEnd:
            m_inBankTarget = false;
            return true;
        case Tag::BankId:
            if (!m_inBankTarget)
                current()->SetBankID(m_value);
            return true;
        case Tag::BranchId:
            if (!m_inBankTarget)
                current()->SetBranchID(m_value);
            return true;
        case Tag::IntuBid:
            current()->SetIntuBID(m_value);
            return true;
        case Tag::Org:
            current()->SetFinancialOrganization(m_value);
            return true;
        case Tag::Fid:
            current()->SetFinancialOrganizationID(m_value);
            return true;
        case Tag::AcctType:
            if (!m_inBankTarget) {
                TParsedAccount *account = current();
                account->SetAccountName(m_value);
                account->SetAccountRawType(m_value);
                account->SetAccountType(TParsedAccount::GetAccountType(m_value));
            }
            return true;
        case Tag::CurDef:
            current()->SetCurrency(m_value);
            return true;
        case Tag::LedgerBal:
            m_inLedger = true;
            return true;
        case Tag::AvailBal:
        case Tag::LedgerBalEnd:
            m_inLedger = false;
            return true;
        case Tag::BalAmt:
            if (!m_inLedger)
                return false;
            current()->SetRawBalance(ledgerBalanceText(m_value));
            return true;
        default:
            return false;
        }
    }

    static QString ledgerBalanceText(const QString &value)
    {
        const QChar decimal = rtl::formatSettings().DecimalSeparator;
        if (decimal == u'.')
            return value;
        QString text = value;
        const qsizetype dot = text.indexOf(u'.');
        if (dot >= 0)
            text[dot] = decimal;
        return text;
    }

    // A card target names the card a transaction belongs to; each change of
    // card starts a new account (not looked up among earlier ones).
    void applyCardTarget(const QString &card)
    {
        TParsedAccount *account = current();
        if (account->SubAccountID().isEmpty()) {
            account->SetSubAccountID(card);
            return;
        }
        if (account->SubAccountID() == card)
            return;
        TParsedAccount *source = account;
        TParsedAccount *copy = createAccount();
        copy->SetAccountID(source->AccountID());
        copy->SetAccountName(source->AccountName());
        copy->SetAccountRawType(source->AccountRawType());
        copy->SetAccountType(source->AccountType());
        copy->SetCurrency(source->Currency());
        copy->SetBankID(source->BankID());
        copy->SetBranchID(source->BranchID());
        copy->SetIntuBID(source->IntuBID());
        copy->SetSubAccountID(card);
    }

    // The tag without its brackets occurs in the aggregate names.
    static bool beginsTransaction(Tag tag, const QString &text)
    {
        if (tag == Tag::StmtTrn)
            return true;
        if (text.size() <= 2)
            return false;
        return investmentAggregates().contains(QStringView(text).mid(1, text.size() - 2));
    }

    // The tag without "</" and ">" occurs in the aggregate names.
    static bool endsTransaction(Tag tag, const QString &text)
    {
        if (tag == Tag::StmtTrnEnd)
            return true;
        if (text.size() <= 3)
            return false;
        return investmentAggregates().contains(QStringView(text).mid(2, text.size() - 3));
    }

    void beginTransaction()
    {
        if (m_inTransaction) {
            finishTransaction();
            m_inTransaction = false;
            m_handleAgain = true;
            return;
        }
        m_inTransaction = true;
        m_values = TransactionValues();
        m_inBankTarget = false;
        const QString &text = m_tag->text;
        if (text != QLatin1String("<STMTTRN>"))
            m_values.action = text.mid(1, text.size() - 2);
    }

    void endTransaction()
    {
        if (m_inTransaction)
            finishTransaction();
        m_inTransaction = false;
        m_inBankTarget = false;
    }

    void handleTransactionField(Tag tag)
    {
        TransactionValues &v = m_values;
        switch (tag) {
        case Tag::TrnType: v.trnType = m_value; break;
        case Tag::DtPosted: v.dtPosted = m_value; break;
        case Tag::DtSettle: v.dtSettle = m_value; break;
        case Tag::DtUser: v.dtUser = m_value; break;
        case Tag::DtTrade: v.dtTrade = m_value; break;
        case Tag::FitId: v.fitId = m_value; break;
        case Tag::CheckNum: v.checkNum = m_value; break;
        case Tag::UniqueId: v.uniqueId = m_value; break;
        case Tag::UniqueIdType: v.uniqueIdType = m_value; break;
        case Tag::Units: v.units = m_value; break;
        case Tag::UnitPrice: v.unitPrice = m_value; break;
        case Tag::Markup: v.markup = m_value; break;
        case Tag::Commission: v.commission = m_value; break;
        case Tag::OptSellType: v.optSellType = m_value; break;
        case Tag::OptBuyType: v.optBuyType = m_value; break;
        case Tag::Fees: v.fees = m_value; break;
        case Tag::TrnAmt:
        case Tag::Total: v.amount = m_value; break;
        case Tag::Name: v.name = ConvertSpecialCharacters(m_value); break;
        case Tag::Memo: v.memo = ConvertSpecialCharacters(m_value); break;
        default: break;
        }
    }

    void finishTransaction()
    {
        TParsedAccount *account = current();
        const TransactionValues &v = m_values;
        auto transaction = std::make_unique<TParsedTransaction>();
        TParsedTransaction *t = transaction.get();

        const QString *dateText = nullptr;
        for (const QString *text : {&v.dtPosted, &v.dtUser, &v.dtSettle, &v.dtTrade}) {
            if (!text->isEmpty()) {
                dateText = text;
                break;
            }
        }
        if (dateText != nullptr)
            t->SetDate(TOFXParser::OFXStrToDate(*dateText));
        const TDate date = t->Date();
        t->SetInitiatedDate(v.dtUser.isEmpty() ? date : TOFXParser::OFXStrToDate(v.dtUser));
        t->SetSettleDate(v.dtSettle.isEmpty() ? date : TOFXParser::OFXStrToDate(v.dtSettle));
        t->SetTradeDate(v.dtTrade.isEmpty() ? date : TOFXParser::OFXStrToDate(v.dtTrade));

        if (!v.optSellType.isEmpty())
            t->SetOptionSellType(v.optSellType);
        if (!v.optBuyType.isEmpty())
            t->SetOptionBuyType(v.optBuyType);
        if (!v.amount.isEmpty()) {
            const double amount = ConvertAmount(v.amount);
            // Zero counts as a withdrawal.
            if (amount > 0)
                t->SetAmountIn(amount);
            else
                t->SetAmountOut(-amount);
        }
        if (!v.memo.isEmpty())
            t->SetMemo(v.memo);
        if (!v.name.isEmpty())
            t->SetPayee(v.name);
        if (!v.checkNum.isEmpty())
            t->SetCheckNum(v.checkNum);
        if (!v.fitId.isEmpty())
            t->SetReference(v.fitId);
        if (!v.action.isEmpty())
            t->SetInvestmentAction(v.action);
        if (!v.trnType.isEmpty())
            t->SetTransType(v.trnType);
        if (!v.uniqueId.isEmpty()) {
            t->SetSecurityID(v.uniqueId);
            t->SetSecurityType(v.uniqueIdType);
        }
        if (!v.unitPrice.isEmpty())
            t->SetPrice(ConvertAmount(v.unitPrice));
        if (!v.commission.isEmpty())
            t->SetCommission(ConvertAmount(v.commission));
        if (!v.units.isEmpty())
            t->SetQuantity(ConvertAmount(v.units));
        if (!v.fees.isEmpty())
            t->SetFees(ConvertAmount(v.fees));
        if (!v.markup.isEmpty())
            t->SetMarkup(ConvertAmount(v.markup));

        ++m_count;
        t->SetRow(m_count);
        account->AddTransaction(transaction.release());
        // The values are cleared when the next transaction begins.
    }

    // ---- after the scan ----

    static void completeAccount(TParsedAccount *account)
    {
        const TParsedTransactionList &transactions = account->Transactions();
        const bool backwards = transactions.Count() > 1 && transactions.First()->Date() > transactions.Last()->Date();
        account->ApplyBalance(backwards, backwards);
        account->PopulateSecurities();
    }

    void report()
    {
        for (TParsedAccount *account : m_accounts) {
            completeAccount(account);
            const TParsedTransactionList &transactions = account->Transactions();
            // Indexes into the live list: the receiver owns what it is given
            // and may destroy or move it, which closes the gap at i.
            for (int i = 0; i < transactions.Count();) {
                TParsedTransaction *t = transactions.Items(i);
                t->EnhanceMemo();
                if (m_view)
                    m_view(t);
                if (!callLoad(1, i))
                    break;
                if (i < transactions.Count() && transactions.Items(i) == t)
                    ++i;
            }
        }
    }

    // A shared copy, not a reference: the views being cut point into these
    // lines, which must stay as they are whatever a callback does to the caller's list.
    const QStringList m_lines;
    const TLoadCallback &m_load;
    const TImportItemCallback &m_view;
    QString m_fileName;

    // cutting
    QStringView m_text;  // the text being cut: part of a line, or m_joined
    QStringView m_carry; // unread text of an earlier line, holding no '<', before m_text
    QString m_joined;    // unread text that spans lines
    bool m_textIsJoined = false;
    qsizetype m_head = 0;
    CharSearch m_lt{u'<'};
    CharSearch m_gt{u'>'};
    qsizetype m_nextLine = 0;
    const TagInfo *m_tag = nullptr; // the current item's tag
    TagInfo m_unlistedTag;          // holds a tag too long or too late for m_tagInfo
    TagInfo *m_previousTag = nullptr; // the tag met before, when listed
    QString m_value;
    bool m_tagPresent = false;
    bool m_valuePresent = false;
    bool m_moreLines = true;
    bool m_needText = true;
    bool m_started = false;
    bool m_handleAgain = false;

    // statements
    std::vector<TParsedAccount *> m_accounts; // created by this read, not owned
    TParsedAccount *m_current = nullptr;      // one of m_accounts, or none
    int m_count = 0;
    bool m_inStatement = false;
    bool m_inTransaction = false;
    bool m_inCardTarget = false;
    bool m_inBankTarget = false;
    bool m_inLedger = false;
    TransactionValues m_values;
    std::unordered_map<QString, TagInfo, TagTextHash, TagTextEqual> m_tagInfo;

    // security list
    bool m_inSecList = false;
    bool m_securityDue = false;
    QString m_secId, m_secIdType, m_secName, m_secTicker;
};

} // namespace

int TOFXParser::ParseStrings(const QStringList &list, const QString &filename, const TLoadCallback &LoadCallback,
                             const TImportItemCallback &ViewCallback)
{
    OFXReader reader(list, filename, LoadCallback, ViewCallback);
    return reader.run();
}

int TOFXParser::ParseFile(const QString &filename, const TLoadCallback &LoadCallback,
                          const TImportItemCallback &ViewCallback)
{
    const rtl::TStatementLines read = rtl::LoadStatementLines(filename);
    if (read.Status != rtl::LoadStatus::Ok)
        throw std::runtime_error(QStringLiteral("Could not load file %1").arg(filename).toStdString());
    return ParseStrings(read.Lines, filename, LoadCallback, ViewCallback);
}
