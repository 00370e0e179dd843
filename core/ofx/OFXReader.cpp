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
#include <optional>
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

// What was collected for the open transaction: texts the record keeps, and
// dates and numbers read at once (absent when their value was empty).
struct TransactionValues {
    QString trnType, fitId, checkNum, uniqueId, uniqueIdType, optSellType, optBuyType, name, memo;
    QString action;
    std::optional<TDate> dtPosted, dtSettle, dtUser, dtTrade;
    std::optional<double> units, unitPrice, markup, commission, fees, amount;

    // As assigning a fresh set, without making one: a record fills a few only.
    void clear()
    {
        for (QString *text : {&trnType, &fitId, &checkNum, &uniqueId, &uniqueIdType, &optSellType, &optBuyType,
                              &name, &memo, &action})
            text->clear();
        for (std::optional<TDate> *date : {&dtPosted, &dtSettle, &dtUser, &dtTrade})
            date->reset();
        for (std::optional<double> *number : {&units, &unitPrice, &markup, &commission, &fees, &amount})
            number->reset();
    }
};

// A value's date, read when it comes rather than when the record ends: the
// reading depends on nothing else of the record.
std::optional<TDate> dateValue(QStringView text)
{
    return text.isEmpty() ? std::nullopt : std::optional<TDate>(TOFXParser::OFXStrToDate(text));
}

std::optional<double> amountValue(QStringView text)
{
    return text.isEmpty() ? std::nullopt : std::optional<double>(ConvertAmount(text));
}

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

// Both functors take views, so a tag is looked up without copying it out.
struct TagTextHash {
    using is_transparent = void;
    std::size_t operator()(QStringView s) const noexcept { return rtl::QuickHash(s); }
};

struct TagTextEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

constexpr QStringView SectionOpener = u"<![CDATA[";
constexpr QStringView SectionCloser = u"]]>";

class OFXReader
{
public:
    OFXReader(const QStringList &lines, const QString &filename, const TLoadCallback &load,
              const TImportItemCallback &view)
        : FLines(lines), FLoad(load), FView(view)
    {
        const qsizetype slash = filename.lastIndexOf(u'/');
        FFileName = slash < 0 ? filename : filename.mid(slash + 1);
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
                if (FCurrent != nullptr) {
                    if (FCurrent->HasTransactions())
                        completeAccount(FCurrent);
                    else
                        dropCurrentIfEmpty();
                }
            } catch (...) {
            }
            callLoad(2, 0);
            throw;
        }
        callLoad(2, 0);
        return FCount;
    }

private:
    bool callLoad(int mode, int progress)
    {
        // An absent callback lets the read go on.
        return !FLoad || FLoad(mode, progress);
    }

    // ---- cutting the text into items ----

    void scan()
    {
        while (FMoreLines || FHead < FText.size()) {
            if (!callLoad(1, FCount))
                return;
            FHandleAgain = false;
            readLines();
            if (!(FTagPresent && FValuePresent))
                cutPiece();
            if (FTagPresent && FValuePresent) {
                handleItem();
                if (FHandleAgain)
                    value(); // its text must outlive what is read next
                if (!FHandleAgain) {
                    FTagPresent = false;
                    FValuePresent = false;
                    FTag = nullptr;
                    clearValue();
                }
            }
        }
    }

    void readLines()
    {
        while (FMoreLines && FNeedText) {
            if (FNextLine >= FLines.size()) {
                FMoreLines = false;
                break;
            }
            QStringView line = FLines.at(FNextLine++);
            FNeedText = false;
            if (!FStarted) {
                FNeedText = true;
                qsizetype at = line.indexOf(u"<OFX>");
                if (at < 0)
                    at = line.indexOf(u"<OFC>");
                if (at >= 0) {
                    line = line.mid(at + 5);
                    FStarted = true;
                }
            }
            if (FStarted)
                append(rtl::TrimView(line));
        }
    }

    // Lines follow each other without a separator. The unread text is read in
    // place from its line. A value that runs to the end of its line waits
    // aside (FCarry) for the next '<'; any other unread text that continues on
    // the next line is copied, together with that line, into FJoined.
    void append(QStringView text)
    {
        if (text.isEmpty())
            return;
        if (FHead >= FText.size() && FCarry.isEmpty()) {
            // Everything was consumed: start afresh on this line.
            startOn(text);
            return;
        }
        if (!FTextIsJoined && FCarry.isEmpty() && valueRunsToTheEnd()) {
            FCarry = FText.mid(FHead);
            startOn(text);
            return;
        }
        if (!FTextIsJoined) {
            FJoined.resize(0); // keeps its memory for the next use
            FJoined.append(FCarry);
            FJoined.append(FText.mid(FHead));
            FSectionScan.MoveBy(FCarry.size());
            FCarry = QStringView();
            resetPosition();
            FTextIsJoined = true;
        } else if (FHead > 65536 && FHead * 2 > FJoined.size()) {
            // Drop the consumed front now and then, so the copy stays about the
            // size of the unread text; each character is moved at most once on average.
            FJoined.remove(0, FHead);
            FLt.shift(FHead);
            FGt.shift(FHead);
            FHead = 0;
        }
        FJoined.append(text);
        FText = FJoined;
    }

    // A value is due and no '<' ends it before the end of the text.
    bool valueRunsToTheEnd() const
    {
        return FTagPresent && !FValuePresent && FLt.found < FHead && FLt.scanned >= FText.size();
    }

    void startOn(QStringView text)
    {
        resetPosition();
        FText = text;
        FTextIsJoined = false;
    }

    void resetPosition()
    {
        FHead = 0;
        FLt = CharSearch(u'<');
        FGt = CharSearch(u'>');
    }

    void cutPiece()
    {
        const qsizetype size = FText.size();
        if (FHead >= size && FCarry.isEmpty()) {
            FNeedText = true;
            return;
        }
        qsizetype p = FLt.next(FText, FHead);
        if (p < 0) {
            FNeedText = true;
            if (FMoreLines)
                return;
            p = size; // the rest counts as text up to the end
        }
        if (FTagPresent) {
            if (MayOpenSection(p)) {
                const qsizetype end = EndOfValueText(p);
                if (end < 0) {
                    FNeedText = true;
                    return;
                }
                FSectionScan = TSectionScan();
                if (end > p) {
                    CutValueWithSections(end);
                    return;
                }
            }
            setValue(FText.mid(FHead, p - FHead));
            FValuePresent = true;
            FHead = p;
            return;
        }
        qsizetype q = FGt.next(FText, FHead);
        if (q < 0) {
            FNeedText = true;
            if (FMoreLines)
                return;
            q = size;
        }
        if (q > p && MayOpenSection(p) && SkipSection(p))
            return;
        if (q > p) {
            FTag = &tagInfo(FText.mid(p, q - p + 1));
            FTagPresent = true;
        }
        FHead = std::min(q + 1, size);
    }

    // The value is the trimmed text whose last part is `piece`; the carried
    // text before it is used up.
    void setValue(QStringView piece)
    {
        FValueCleaned = false;
        // Read in place, in its line (the carried text is in an earlier line):
        // most values are only looked at, so a string of their own is made
        // only when one is asked for (value()).
        if (FCarry.isEmpty() || piece.isEmpty()) {
            FValueText = rtl::TrimView(FCarry.isEmpty() ? piece : std::exchange(FCarry, QStringView()));
            FValueMade = false;
            return;
        }
        QString whole;
        whole.reserve(FCarry.size() + piece.size());
        whole.append(std::exchange(FCarry, QStringView()));
        whole.append(piece);
        FValue = rtl::Trim(whole);
        FValueText = FValue;
        FValueMade = true;
    }

    // The current value as a string of its own.
    const QString &value()
    {
        if (!FValueMade) {
            FValue = FValueText.toString();
            FValueText = FValue;
            FValueMade = true;
        }
        return FValue;
    }

    // The current value as the copy transactions share (see RecurringText),
    // for values they store shared anyway: made only when none equal is kept.
    QString recurringValue() { return FValueMade ? FValue : RecurringText(FValueText); }

    void clearValue()
    {
        FValue.clear();
        FValueText = QStringView();
        FValueMade = false;
        FValueCleaned = false;
    }

    // ---- CDATA sections ----
    //
    // The text of a section "<![CDATA[...]]>" is text, whatever it holds: in a
    // value it is taken literally, where a tag is due it is dropped like any
    // other text. Only a '<' followed by '!' leads here, so plain statements
    // never leave the paths above.

    enum class TOpener { None, Partial, Full };

    // Whether the text at `at` opens a section; Partial when the text ends
    // within the opener.
    TOpener SectionOpenerAt(qsizetype at) const
    {
        const QStringView rest = FText.mid(at, SectionOpener.size());
        if (!SectionOpener.startsWith(rest))
            return TOpener::None;
        return rest.size() == SectionOpener.size() ? TOpener::Full : TOpener::Partial;
    }

    // The '<' at `p` may open a section: a '!' follows it, on this line or,
    // when the '<' ends the text read so far, at the start of the next line.
    bool MayOpenSection(qsizetype p) const
    {
        if (p + 1 < FText.size())
            return FText[p + 1] == u'!';
        return p + 1 == FText.size() && FMoreLines && NextLineStartsWith(u'!');
    }

    bool NextLineStartsWith(QChar c) const
    {
        for (qsizetype i = FNextLine; i < FLines.size(); ++i) {
            const QStringView line = rtl::TrimView(FLines.at(i));
            if (!line.isEmpty())
                return line.front() == c;
        }
        return false;
    }

    // The "]]>" that ends the section opened at `open`, or -1 when the text
    // read so far holds none.
    qsizetype FindSectionEnd(qsizetype open)
    {
        TSectionScan &scan = FSectionScan;
        qsizetype from = open + SectionOpener.size();
        if (scan.FWaiting && scan.FOpen == open - FHead)
            from = std::max(from, FHead + scan.FSearched - (SectionCloser.size() - 1));
        const qsizetype close = FText.indexOf(SectionCloser, from);
        scan.FOpen = close < 0 ? open - FHead : -1;
        scan.FSearched = FText.size() - FHead;
        return close;
    }

    // Where a value that reaches a section at `p` ends: at the first '<' that
    // does not open a complete section, or at the end of the text. -1 while
    // more lines must be read to tell. A section still open at the end of the
    // text opens nothing: the value ends before it, as it did before sections
    // were known, so a broken section costs no more than that.
    qsizetype EndOfValueText(qsizetype p)
    {
        qsizetype at = FSectionScan.FWaiting ? std::max(p, FHead + FSectionScan.FTextEnd) : p;
        for (;;) {
            const qsizetype open = FText.indexOf(u'<', at);
            if (open < 0) {
                if (!FMoreLines)
                    return FText.size();
                FSectionScan.FTextEnd = FText.size() - FHead;
                FSectionScan.FWaiting = true;
                return -1;
            }
            const TOpener opener = SectionOpenerAt(open);
            if (opener == TOpener::None)
                return open;
            const qsizetype close = opener == TOpener::Full ? FindSectionEnd(open) : -1;
            if (close < 0) {
                if (!FMoreLines)
                    return open;
                FSectionScan.FTextEnd = open - FHead;
                FSectionScan.FWaiting = true;
                return -1;
            }
            at = close + SectionCloser.size();
        }
    }

    // The value up to `end`, which holds complete sections: their text as it
    // stands, the text around them as usual (names and memos get their
    // entities converted there), the whole trimmed like any value.
    void CutValueWithSections(qsizetype end)
    {
        const bool convertEntities = FTag->tag == Tag::Name || FTag->tag == Tag::Memo;
        QString raw = std::exchange(FCarry, QStringView()).toString();
        raw.append(FText.mid(FHead, end - FHead));
        QString value;
        qsizetype from = 0;
        for (;;) {
            const qsizetype open = raw.indexOf(SectionOpener, from);
            const QString around = raw.mid(from, (open < 0 ? raw.size() : open) - from);
            value += convertEntities ? ConvertSpecialCharacters(around) : around;
            if (open < 0)
                break;
            const qsizetype start = open + SectionOpener.size();
            const qsizetype close = raw.indexOf(SectionCloser, start);
            Q_ASSERT(close >= 0); // the scan found the end of every section before `end`
            if (close < 0) {
                value += QStringView(raw).mid(start);
                break;
            }
            value += QStringView(raw).mid(start, close - start);
            from = close + SectionCloser.size();
        }
        FValue = rtl::Trim(value);
        FValueText = FValue;
        FValueMade = true;
        FValueCleaned = true;
        FValuePresent = true;
        FHead = end;
    }

    // Where a tag is due and a complete opener stands at `p`: drops the text
    // up to the end of the section. False, so that the '<' is cut as before,
    // when no "]]>" follows in the whole text.
    bool SkipSection(qsizetype p)
    {
        if (SectionOpenerAt(p) != TOpener::Full)
            return false;
        const qsizetype close = FindSectionEnd(p);
        if (close < 0 && FMoreLines) {
            FSectionScan.FWaiting = true;
            FNeedText = true;
            return true;
        }
        FSectionScan = TSectionScan();
        if (close < 0)
            return false;
        FHead = close + SectionCloser.size();
        return true;
    }

    // A name or memo with its entities converted, unless the cut did it.
    QString CleanedValue()
    {
        return FValueCleaned ? FValue : ConvertSpecialCharacters(recurringValue());
    }

    // ---- handling an item ----

    // What a tag stands for, remembered per read as written: a statement
    // repeats a few dozen distinct tags, so each is upper-cased and tested once.
    // The same run of tags comes again and again, so the tag that followed the
    // previous one last time is tried before the table.
    const TagInfo &tagInfo(QStringView written)
    {
        TagInfo *info = FPreviousTag != nullptr ? FPreviousTag->successor : nullptr;
        if (info == nullptr || info->written != written) {
            info = listedTag(written);
            if (info == nullptr) {
                FPreviousTag = nullptr;
                FUnlistedTag = describeTag(written);
                return FUnlistedTag;
            }
        }
        if (FPreviousTag != nullptr)
            FPreviousTag->successor = info;
        FPreviousTag = info;
        return *info;
    }

    // The remembered description of a tag; nullptr when it cannot be listed.
    TagInfo *listedTag(QStringView written)
    {
        const auto known = FTagInfo.find(written);
        if (known != FTagInfo.end())
            return &known->second;
        // Bounded, so a text of endless or huge distinct tags cannot grow it without limit.
        if (written.size() > 256 || FTagInfo.size() >= 4096)
            return nullptr;
        const QString key = written.toString();
        return &FTagInfo.emplace(key, describeTag(key)).first->second;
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
        const TagInfo &info = *FTag;
        const Tag tag = info.tag;

        handleSecurityList(tag);

        switch (tag) {
        case Tag::StmtRs:
        case Tag::CcStmtRs:
        case Tag::InvStmtRs:
            openStatement(tag);
            break;
        case Tag::BankTranList:
            if (!FInStatement)
                openStatement(tag);
            break;
        case Tag::StmtRsEnd:
        case Tag::CcStmtRsEnd:
        case Tag::InvStmtRsEnd:
            if (FInStatement) {
                endStatement();
            } else {
                // Tags that follow go to the current account, if there is one.
                FInStatement = true;
                FInCardTarget = false;
            }
            FInLedger = false;
            break;
        default:
            break;
        }

        if (!FInStatement) {
            dropCurrentIfEmpty();
            return;
        }
        if (!handleAccountTag(tag)) {
            if (info.begins)
                beginTransaction();
            else if (info.ends)
                endTransaction();
        }
        if (FInTransaction)
            handleTransactionField(tag);
    }

    void handleSecurityList(Tag tag)
    {
        switch (tag) {
        case Tag::SecList:
            FInSecList = true;
            clearSecurity();
            break;
        case Tag::SecInfo:
            FSecurityDue = false;
            break;
        case Tag::SecInfoEnd:
            FSecurityDue = true;
            break;
        case Tag::SecListEnd:
            FInSecList = false;
            FSecurityDue = true;
            break;
        case Tag::UniqueId:
            if (FInSecList)
                FSecId = value();
            break;
        case Tag::UniqueIdType:
            if (FInSecList)
                FSecIdType = value();
            break;
        case Tag::SecName:
            if (FInSecList)
                FSecName = value();
            break;
        case Tag::Ticker:
            if (FInSecList)
                FSecTicker = value();
            break;
        default:
            break;
        }
        if (FSecurityDue) {
            if (!FSecId.isEmpty())
                RegisterSecurityLookup(FSecId, FSecIdType, FSecName, FSecTicker);
            clearSecurity();
            FSecurityDue = false;
        }
    }

    void clearSecurity()
    {
        FSecId.clear();
        FSecIdType.clear();
        FSecName.clear();
        FSecTicker.clear();
    }

    void openStatement(Tag tag)
    {
        if (FInStatement) {
            // The same tag opens the next statement in the next pass.
            endStatement();
            FHandleAgain = true;
        } else {
            FInStatement = true;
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
        FInLedger = false;
    }

    void endStatement()
    {
        if (FInTransaction)
            finishTransaction();
        FInTransaction = false;
        FInStatement = false;
        FInCardTarget = false;
        FInBankTarget = false;
    }

    TParsedAccount *createAccount()
    {
        auto *account = new TParsedAccount(FFileName);
        FAccounts.push_back(account);
        FCurrent = account;
        return account;
    }

    // The account that account tags and finished transactions go to; created,
    // without a type, when a statement gave none.
    TParsedAccount *current()
    {
        return FCurrent != nullptr ? FCurrent : createAccount();
    }

    void dropCurrentIfEmpty()
    {
        if (FCurrent == nullptr || FCurrent->HasTransactions())
            return;
        const auto it = std::find(FAccounts.rbegin(), FAccounts.rend(), FCurrent);
        if (it != FAccounts.rend())
            FAccounts.erase(std::next(it).base());
        TParsedAccount *account = FCurrent;
        FCurrent = nullptr;
        delete account;
    }

    // True when the tag is one of the account rows (whether or not it changed anything).
    bool handleAccountTag(Tag tag)
    {
        switch (tag) {
        case Tag::AcctId:
            if (FInBankTarget)
                return true; // the other side of a transfer, not this account
            if (FInCardTarget)
                applyCardTarget(value());
            else
                current()->SetAccountID(value());
            return true;
        case Tag::CcAcctTo:
            FInCardTarget = true;
            return true;
        case Tag::CcAcctToEnd:
            FInCardTarget = false;
            return true;
        case Tag::BankAcctTo:
            // The far side of a transfer: its ids describe another account,
            // so they must not overwrite the statement's own.
            FInBankTarget = FInTransaction;
            return true;
        case Tag::BankAcctToEnd:
            FInBankTarget = false;
            return true;
        case Tag::BankId:
            if (!FInBankTarget)
                current()->SetBankID(value());
            return true;
        case Tag::BranchId:
            if (!FInBankTarget)
                current()->SetBranchID(value());
            return true;
        case Tag::IntuBid:
            current()->SetIntuBID(value());
            return true;
        case Tag::Org:
            current()->SetFinancialOrganization(value());
            return true;
        case Tag::Fid:
            current()->SetFinancialOrganizationID(value());
            return true;
        case Tag::AcctType:
            if (!FInBankTarget) {
                TParsedAccount *account = current();
                account->SetAccountName(value());
                account->SetAccountRawType(value());
                account->SetAccountType(TParsedAccount::GetAccountType(value()));
            }
            return true;
        case Tag::CurDef:
            current()->SetCurrency(value());
            return true;
        case Tag::LedgerBal:
            FInLedger = true;
            return true;
        case Tag::AvailBal:
        case Tag::LedgerBalEnd:
            FInLedger = false;
            return true;
        case Tag::BalAmt:
            if (!FInLedger)
                return false;
            current()->SetRawBalance(ledgerBalanceText(value()));
            return true;
        default:
            return false;
        }
    }

    static QString ledgerBalanceText(const QString &value)
    {
        const QChar decimal = rtl::FormatSettings().DecimalSeparator;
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
        if (FInTransaction) {
            finishTransaction();
            FInTransaction = false;
            FHandleAgain = true;
            return;
        }
        FInTransaction = true;
        FValues.clear();
        FInBankTarget = false;
        const QString &text = FTag->text;
        if (text != QLatin1String("<STMTTRN>"))
            FValues.action = text.mid(1, text.size() - 2);
    }

    void endTransaction()
    {
        if (FInTransaction)
            finishTransaction();
        FInTransaction = false;
        FInBankTarget = false;
    }

    void handleTransactionField(Tag tag)
    {
        TransactionValues &v = FValues;
        switch (tag) {
        case Tag::TrnType: v.trnType = recurringValue(); break;
        case Tag::DtPosted: v.dtPosted = dateValue(FValueText); break;
        case Tag::DtSettle: v.dtSettle = dateValue(FValueText); break;
        case Tag::DtUser: v.dtUser = dateValue(FValueText); break;
        case Tag::DtTrade: v.dtTrade = dateValue(FValueText); break;
        case Tag::FitId: v.fitId = value(); break;
        case Tag::CheckNum: v.checkNum = recurringValue(); break;
        case Tag::UniqueId: v.uniqueId = value(); break;
        case Tag::UniqueIdType: v.uniqueIdType = value(); break;
        case Tag::Units: v.units = amountValue(FValueText); break;
        case Tag::UnitPrice: v.unitPrice = amountValue(FValueText); break;
        case Tag::Markup: v.markup = amountValue(FValueText); break;
        case Tag::Commission: v.commission = amountValue(FValueText); break;
        case Tag::OptSellType: v.optSellType = value(); break;
        case Tag::OptBuyType: v.optBuyType = value(); break;
        case Tag::Fees: v.fees = amountValue(FValueText); break;
        case Tag::TrnAmt:
        case Tag::Total: v.amount = amountValue(FValueText); break;
        case Tag::Name: v.name = CleanedValue(); break;
        case Tag::Memo: v.memo = CleanedValue(); break;
        default: break;
        }
    }

    void finishTransaction()
    {
        TParsedAccount *account = current();
        const TransactionValues &v = FValues;
        auto transaction = std::make_unique<TParsedTransaction>();
        TParsedTransaction *t = transaction.get();

        const std::optional<TDate> *dateRead = nullptr;
        for (const std::optional<TDate> *read : {&v.dtPosted, &v.dtUser, &v.dtSettle, &v.dtTrade}) {
            if (read->has_value()) {
                dateRead = read;
                break;
            }
        }
        if (dateRead != nullptr)
            t->SetDate(**dateRead);
        const TDate date = t->Date();
        t->SetInitiatedDate(v.dtUser.value_or(date));
        t->SetSettleDate(v.dtSettle.value_or(date));
        t->SetTradeDate(v.dtTrade.value_or(date));

        if (!v.optSellType.isEmpty())
            t->SetOptionSellType(v.optSellType);
        if (!v.optBuyType.isEmpty())
            t->SetOptionBuyType(v.optBuyType);
        if (v.amount) {
            // Zero counts as a withdrawal.
            if (*v.amount > 0)
                t->SetAmountIn(*v.amount);
            else
                t->SetAmountOut(-*v.amount);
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
        if (v.unitPrice)
            t->SetPrice(*v.unitPrice);
        if (v.commission)
            t->SetCommission(*v.commission);
        if (v.units)
            t->SetQuantity(*v.units);
        if (v.fees)
            t->SetFees(*v.fees);
        if (v.markup)
            t->SetMarkup(*v.markup);

        ++FCount;
        t->SetRow(FCount);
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
        for (TParsedAccount *account : FAccounts) {
            completeAccount(account);
            const TParsedTransactionList &transactions = account->Transactions();
            // Indexes into the live list: the receiver owns what it is given
            // and may destroy or move it, which closes the gap at i.
            for (int i = 0; i < transactions.Count();) {
                TParsedTransaction *t = transactions.Items(i);
                t->EnhanceMemo();
                if (FView)
                    FView(t);
                if (!callLoad(1, i))
                    break;
                if (i < transactions.Count() && transactions.Items(i) == t)
                    ++i;
            }
        }
    }

    // A shared copy, not a reference: the views being cut point into these
    // lines, which must stay as they are whatever a callback does to the caller's list.
    const QStringList FLines;
    const TLoadCallback &FLoad;
    const TImportItemCallback &FView;
    QString FFileName;

    // cutting
    QStringView FText;  // the text being cut: part of a line, or FJoined
    QStringView FCarry; // unread text of an earlier line, holding no '<', before FText
    QString FJoined;    // unread text that spans lines
    bool FTextIsJoined = false;
    qsizetype FHead = 0;
    CharSearch FLt{u'<'};
    CharSearch FGt{u'>'};
    qsizetype FNextLine = 0;
    const TagInfo *FTag = nullptr; // the current item's tag
    TagInfo FUnlistedTag;          // holds a tag too long or too late for FTagInfo
    TagInfo *FPreviousTag = nullptr; // the tag met before, when listed
    QStringView FValueText; // the current value: in the text being cut, or FValue
    QString FValue;         // the current value's own string, once made
    bool FValueMade = false;
    bool FValueCleaned = false; // FValue came out of CDATA sections, entities already converted
    // How far the text of a cut that waits for the end of a CDATA section has
    // been looked at, as offsets from FHead, so a section that grows line by
    // line is searched once.
    struct TSectionScan {
        bool FWaiting = false;   // the offsets below hold for the cut that waits
        qsizetype FTextEnd = 0;  // plain text and complete sections before it
        qsizetype FOpen = -1;    // the section whose end was not found yet
        qsizetype FSearched = 0; // no "]]>" of that section before it

        // Text was put in front of FHead's text.
        void MoveBy(qsizetype by)
        {
            if (!FWaiting)
                return;
            FTextEnd += by;
            if (FOpen >= 0) {
                FOpen += by;
                FSearched += by;
            }
        }
    };
    TSectionScan FSectionScan;
    bool FTagPresent = false;
    bool FValuePresent = false;
    bool FMoreLines = true;
    bool FNeedText = true;
    bool FStarted = false;
    bool FHandleAgain = false;

    // statements
    std::vector<TParsedAccount *> FAccounts; // created by this read, not owned
    TParsedAccount *FCurrent = nullptr;      // one of FAccounts, or none
    int FCount = 0;
    bool FInStatement = false;
    bool FInTransaction = false;
    bool FInCardTarget = false;
    bool FInBankTarget = false;
    bool FInLedger = false;
    TransactionValues FValues;
    std::unordered_map<QString, TagInfo, TagTextHash, TagTextEqual> FTagInfo;

    // security list
    bool FInSecList = false;
    bool FSecurityDue = false;
    QString FSecId, FSecIdType, FSecName, FSecTicker;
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
