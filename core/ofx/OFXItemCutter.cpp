#include "core/ofx/OFXItemCutter.h"

#include "core/ofx/OFXParser.h"
#include "platform/Text.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace {

// Investment transaction aggregates. A tag opens (closes) a transaction when its
// name occurs anywhere in this text, so shortened tags such as <BUY> count too.
const QString &InvestmentAggregates()
{
    static const QString text = QStringLiteral(
        "BUYDEBT,BUYMF,BUYOPT,BUYOTHER,BUYSTOCK,CLOSUREOPT,INCOME,INVEXPENSE,JRNLFUND,JRNLSEC,"
        "MARGININTEREST,REINVEST,RETOFCAP,SELLDEBT,SELLMF,SELLOPT,SELLOTHER,SELLSTOCK,SPLIT,TRANSFER");
    return text;
}

// The tags the reader acts on, upper-cased.
const std::unordered_map<QString, TOFXTag, rtl::TTextHash, rtl::TTextEqual> &TagTable()
{
    static const std::unordered_map<QString, TOFXTag, rtl::TTextHash, rtl::TTextEqual> table = {
        {QStringLiteral("<SECLIST>"), TOFXTag::SecList},
        {QStringLiteral("<SECINFO>"), TOFXTag::SecInfo},
        {QStringLiteral("</SECINFO>"), TOFXTag::SecInfoEnd},
        {QStringLiteral("</SECLIST>"), TOFXTag::SecListEnd},
        {QStringLiteral("<SECNAME>"), TOFXTag::SecName},
        {QStringLiteral("<TICKER>"), TOFXTag::Ticker},
        {QStringLiteral("<STMTRS>"), TOFXTag::StmtRs},
        {QStringLiteral("<CCSTMTRS>"), TOFXTag::CcStmtRs},
        {QStringLiteral("<INVSTMTRS>"), TOFXTag::InvStmtRs},
        {QStringLiteral("<BANKTRANLIST>"), TOFXTag::BankTranList},
        {QStringLiteral("</STMTRS>"), TOFXTag::StmtRsEnd},
        {QStringLiteral("</CCSTMTRS>"), TOFXTag::CcStmtRsEnd},
        {QStringLiteral("</INVSTMTRS>"), TOFXTag::InvStmtRsEnd},
        {QStringLiteral("<ACCTID>"), TOFXTag::AcctId},
        {QStringLiteral("<CCACCTTO>"), TOFXTag::CcAcctTo},
        {QStringLiteral("</CCACCTTO>"), TOFXTag::CcAcctToEnd},
        {QStringLiteral("<BANKACCTTO>"), TOFXTag::BankAcctTo},
        {QStringLiteral("</BANKACCTTO>"), TOFXTag::BankAcctToEnd},
        {QStringLiteral("<BANKID>"), TOFXTag::BankId},
        {QStringLiteral("<BRANCHID>"), TOFXTag::BranchId},
        {QStringLiteral("<INTU.BID>"), TOFXTag::IntuBid},
        {QStringLiteral("<ORG>"), TOFXTag::Org},
        {QStringLiteral("<FID>"), TOFXTag::Fid},
        {QStringLiteral("<ACCTTYPE>"), TOFXTag::AcctType},
        {QStringLiteral("<CURDEF>"), TOFXTag::CurDef},
        {QStringLiteral("<LEDGERBAL>"), TOFXTag::LedgerBal},
        {QStringLiteral("<AVAILBAL>"), TOFXTag::AvailBal},
        {QStringLiteral("</LEDGERBAL>"), TOFXTag::LedgerBalEnd},
        {QStringLiteral("<BALAMT>"), TOFXTag::BalAmt},
        {QStringLiteral("<STMTTRN>"), TOFXTag::StmtTrn},
        {QStringLiteral("</STMTTRN>"), TOFXTag::StmtTrnEnd},
        {QStringLiteral("<TRNTYPE>"), TOFXTag::TrnType},
        {QStringLiteral("<DTPOSTED>"), TOFXTag::DtPosted},
        {QStringLiteral("<DTSETTLE>"), TOFXTag::DtSettle},
        {QStringLiteral("<DTUSER>"), TOFXTag::DtUser},
        {QStringLiteral("<DTTRADE>"), TOFXTag::DtTrade},
        {QStringLiteral("<FITID>"), TOFXTag::FitId},
        {QStringLiteral("<CHECKNUM>"), TOFXTag::CheckNum},
        {QStringLiteral("<UNIQUEID>"), TOFXTag::UniqueId},
        {QStringLiteral("<UNIQUEIDTYPE>"), TOFXTag::UniqueIdType},
        {QStringLiteral("<UNITS>"), TOFXTag::Units},
        {QStringLiteral("<UNITPRICE>"), TOFXTag::UnitPrice},
        {QStringLiteral("<MARKUP>"), TOFXTag::Markup},
        {QStringLiteral("<COMMISSION>"), TOFXTag::Commission},
        {QStringLiteral("<OPTSELLTYPE>"), TOFXTag::OptSellType},
        {QStringLiteral("<OPTBUYTYPE>"), TOFXTag::OptBuyType},
        {QStringLiteral("<FEES>"), TOFXTag::Fees},
        {QStringLiteral("<TRNAMT>"), TOFXTag::TrnAmt},
        {QStringLiteral("<TOTAL>"), TOFXTag::Total},
        {QStringLiteral("<NAME>"), TOFXTag::Name},
        {QStringLiteral("<MEMO>"), TOFXTag::Memo},
    };
    return table;
}

// The tag without its brackets occurs in the aggregate names.
bool BeginsTransaction(TOFXTag tag, const QString &text)
{
    if (tag == TOFXTag::StmtTrn)
        return true;
    if (text.size() <= 2)
        return false;
    return InvestmentAggregates().contains(QStringView(text).mid(1, text.size() - 2));
}

// The tag without "</" and ">" occurs in the aggregate names.
bool EndsTransaction(TOFXTag tag, const QString &text)
{
    if (tag == TOFXTag::StmtTrnEnd)
        return true;
    if (text.size() <= 3)
        return false;
    return InvestmentAggregates().contains(QStringView(text).mid(2, text.size() - 3));
}

TOFXTagInfo DescribeTag(QStringView written)
{
    TOFXTagInfo info;
    info.FWritten = written.toString();
    info.FText = rtl::UpperCase(info.FWritten);
    const auto found = TagTable().find(info.FText);
    if (found != TagTable().end())
        info.FTag = found->second;
    info.FBegins = BeginsTransaction(info.FTag, info.FText);
    info.FEnds = EndsTransaction(info.FTag, info.FText);
    return info;
}

// Equality of two short texts (tags), without the call of the general comparison.
bool SameText(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

constexpr QStringView SectionOpener = u"<![CDATA[";
constexpr QStringView SectionCloser = u"]]>";

// Batches the cutting thread fills ahead of the reader: enough to even out
// the two sides' pace, few enough to keep what is cut ahead in the caches.
constexpr std::size_t PoolBatches = 8;

} // namespace

void TOFXItemBatch::Clear()
{
    FItems.clear();
    FUnlistedTags.clear();
    FLast = false;
    FTrailingPasses = 0;
    FFailure = nullptr;
}

// ---- the passes of the loop ----

TOFXItemCutter::TOFXItemCutter(const QStringList &lines) : FLines(lines)
{
    // Made here, on the caller's thread, before any cutting thread reads them.
    TagTable();
    InvestmentAggregates();
}

void TOFXItemCutter::CutBatch(TOFXItemBatch &batch, qsizetype maxItems, const std::stop_token &stop)
{
    batch.Clear();
    try {
        batch.FItems.reserve(size_t(maxItems)); // kept from one use of the batch to the next
        for (;;) {
            if (!ScanGoesOn()) {
                batch.FLast = true;
                batch.FTrailingPasses = std::exchange(FPasses, 0);
                return;
            }
            if (qsizetype(batch.FItems.size()) >= maxItems)
                return;
            // A long run of passes without an item (a huge text without tags)
            // asks now and then whether the reader has left.
            if ((FPasses & 1023) == 1023 && stop.stop_requested())
                return;
            // One pass as the reader's loop makes it, without the handling.
            ++FPasses;
            if (FMoreLines && FNeedText)
                ReadLines();
            CutPiece();
            if (FTagPresent && FValuePresent)
                Emit(batch);
        }
    } catch (...) {
        // The pass that failed counts: the reader's loop asked the load
        // callback before it began.
        batch.FLast = true;
        batch.FTrailingPasses = std::exchange(FPasses, 0);
        batch.FFailure = std::current_exception();
    }
}

inline void TOFXItemCutter::Emit(TOFXItemBatch &batch)
{
    TOFXItem item;
    item.FTag = FTag;
    if (FValueMade) {
        item.FOwnText = std::move(FValue);
        item.FOwned = true;
        item.FMade = true;
    } else if (!FValueInLine) {
        // FJoined changes as cutting goes on; the string is not "made", so
        // the reader treats the value as one read in place.
        item.FOwnText = FValueText.toString();
        item.FOwned = true;
    }
    item.FValue = item.FOwned ? QStringView(item.FOwnText) : FValueText;
    item.FCleaned = FValueCleaned;
    item.FPasses = std::exchange(FPasses, 0);
    // After a value is cut, the head stands before a '<' of the text, or at
    // its end only once no lines remain: the next pass's reading of lines
    // cannot end the loop, so whether the loop goes on now is all the reader
    // needs to know to handle the item again.
    item.FScanGoesOn = ScanGoesOn();
    if (FUnlistedTag && FTag == FUnlistedTag.get())
        batch.FUnlistedTags.push_back(std::move(FUnlistedTag));
    batch.FItems.push_back(std::move(item)); // a move keeps the own text where FValue points

    FTagPresent = false;
    FValuePresent = false;
    FTag = nullptr;
    FValue.clear();
    FValueText = QStringView();
    FValueMade = false;
    FValueInLine = false;
    FValueCleaned = false;
}

inline void TOFXItemCutter::ReadLines()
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
            Append(rtl::TrimView(line));
    }
}

// Lines follow each other without a separator. The unread text is read in
// place from its line. A value that runs to the end of its line waits
// aside (FCarry) for the next '<'; any other unread text that continues on
// the next line is copied, together with that line, into FJoined.
inline void TOFXItemCutter::Append(QStringView text)
{
    if (text.isEmpty())
        return;
    if (FHead >= FText.size() && FCarry.isEmpty()) {
        // Everything was consumed: start afresh on this line.
        StartOn(text);
        return;
    }
    if (!FTextIsJoined && FCarry.isEmpty() && ValueRunsToTheEnd()) {
        FCarry = FText.mid(FHead);
        StartOn(text);
        return;
    }
    if (!FTextIsJoined) {
        FJoined.resize(0); // keeps its memory for the next use
        FJoined.append(FCarry);
        FJoined.append(FText.mid(FHead));
        FSectionScan.MoveBy(FCarry.size());
        FCarry = QStringView();
        ResetPosition();
        FTextIsJoined = true;
    } else if (FHead > 65536 && FHead * 2 > FJoined.size()) {
        // Drop the consumed front now and then, so the copy stays about the
        // size of the unread text; each character is moved at most once on average.
        FJoined.remove(0, FHead);
        FLt.Shift(FHead);
        FGt.Shift(FHead);
        FHead = 0;
    }
    FJoined.append(text);
    FText = FJoined;
}

// A value is due and no '<' ends it before the end of the text.
inline bool TOFXItemCutter::ValueRunsToTheEnd() const
{
    return FTagPresent && !FValuePresent && FLt.FFound < FHead && FLt.FScanned >= FText.size();
}

inline void TOFXItemCutter::StartOn(QStringView text)
{
    ResetPosition();
    FText = text;
    FTextIsJoined = false;
}

inline void TOFXItemCutter::ResetPosition()
{
    FHead = 0;
    FLt = TCharSearch(u'<');
    FGt = TCharSearch(u'>');
}

inline void TOFXItemCutter::CutPiece()
{
    const qsizetype size = FText.size();
    if (FHead >= size && FCarry.isEmpty()) {
        FNeedText = true;
        return;
    }
    qsizetype p = FLt.Next(FText, FHead);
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
        SetValue(FText.mid(FHead, p - FHead));
        FValuePresent = true;
        FHead = p;
        return;
    }
    TOFXTagInfo *expected = p == FHead ? ExpectedTagAt(p) : nullptr;
    qsizetype q = expected != nullptr ? FGt.FoundAt(p + expected->FWritten.size() - 1) : FGt.Next(FText, FHead);
    if (q < 0) {
        FNeedText = true;
        if (FMoreLines)
            return;
        q = size;
    }
    if (q > p && MayOpenSection(p) && SkipSection(p))
        return;
    if (q > p) {
        FTag = expected != nullptr ? &TakeTag(expected) : &TagInfo(FText.mid(p, q - p + 1));
        FTagPresent = true;
    }
    FHead = std::min(q + 1, size);
}

// The value is the trimmed text whose last part is `piece`; the carried
// text before it is used up.
inline void TOFXItemCutter::SetValue(QStringView piece)
{
    FValueCleaned = false;
    // Read in place, in its line (the carried text is in an earlier line):
    // most values are only looked at, so a string of their own is made
    // only when one is asked for.
    if (FCarry.isEmpty() || piece.isEmpty()) {
        FValueInLine = !FCarry.isEmpty() || !FTextIsJoined;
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
    FValueInLine = false;
}

inline qsizetype TOFXItemCutter::TCharSearch::Next(QStringView text, qsizetype head)
{
    if (FFound >= head)
        return FFound;
    const qsizetype from = std::max(head, FScanned);
    // The next bracket is mostly a few characters away: a plain loop beats
    // the setup of a vectorised search.
    const auto hit = std::find(text.begin() + from, text.end(), FChar);
    const qsizetype at = hit == text.end() ? -1 : hit - text.begin();
    if (at < 0) {
        FScanned = text.size();
        FFound = -1;
    } else {
        FScanned = at;
        FFound = at;
    }
    return at;
}

// An occurrence at `at` found otherwise, as Next(text, head) for a head at
// or before it with no occurrence in between would have found it.
qsizetype TOFXItemCutter::TCharSearch::FoundAt(qsizetype at)
{
    FFound = at;
    FScanned = at;
    return at;
}

void TOFXItemCutter::TCharSearch::Shift(qsizetype by)
{
    FFound = FFound >= by ? FFound - by : -1;
    FScanned = FScanned >= by ? FScanned - by : 0;
}

// ---- CDATA sections ----
//
// The text of a section "<![CDATA[...]]>" is text, whatever it holds: in a
// value it is taken literally, where a tag is due it is dropped like any
// other text. Only a '<' followed by '!' leads here, so plain statements
// never leave the paths above.

void TOFXItemCutter::TSectionScan::MoveBy(qsizetype by)
{
    if (!FWaiting)
        return;
    FTextEnd += by;
    if (FOpen >= 0) {
        FOpen += by;
        FSearched += by;
    }
}

// Whether the text at `at` opens a section; Partial when the text ends
// within the opener.
TOFXItemCutter::TOpener TOFXItemCutter::SectionOpenerAt(qsizetype at) const
{
    const QStringView rest = FText.mid(at, SectionOpener.size());
    if (!SectionOpener.startsWith(rest))
        return TOpener::None;
    return rest.size() == SectionOpener.size() ? TOpener::Full : TOpener::Partial;
}

// The '<' at `p` may open a section: a '!' follows it, on this line or,
// when the '<' ends the text read so far, at the start of the next line.
inline bool TOFXItemCutter::MayOpenSection(qsizetype p) const
{
    if (p + 1 < FText.size())
        return FText[p + 1] == u'!';
    return p + 1 == FText.size() && FMoreLines && NextLineStartsWith(u'!');
}

bool TOFXItemCutter::NextLineStartsWith(QChar c) const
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
qsizetype TOFXItemCutter::FindSectionEnd(qsizetype open)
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
qsizetype TOFXItemCutter::EndOfValueText(qsizetype p)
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
void TOFXItemCutter::CutValueWithSections(qsizetype end)
{
    const bool convertEntities = FTag->FTag == TOFXTag::Name || FTag->FTag == TOFXTag::Memo;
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
    FValueInLine = false;
    FValueCleaned = true;
    FValuePresent = true;
    FHead = end;
}

// Where a tag is due and a complete opener stands at `p`: drops the text
// up to the end of the section. False, so that the '<' is cut as before,
// when no "]]>" follows in the whole text.
bool TOFXItemCutter::SkipSection(qsizetype p)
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

// ---- tags ----

std::size_t TOFXItemCutter::TTagTextHash::operator()(QStringView s) const noexcept
{
    return rtl::QuickHash(s);
}

bool TOFXItemCutter::TTagTextEqual::operator()(QStringView a, QStringView b) const noexcept
{
    return SameText(a, b);
}

// What a tag stands for, remembered per read as written: a statement
// repeats a few dozen distinct tags, so each is upper-cased and tested once.
// The same run of tags comes again and again, so the tag that followed the
// previous one last time is tried before the table.
inline const TOFXTagInfo &TOFXItemCutter::TagInfo(QStringView written)
{
    TOFXTagInfo *info = FPreviousTag != nullptr ? FPreviousTag->FSuccessor : nullptr;
    if (info == nullptr || !SameText(info->FWritten, written)) {
        info = ListedTag(written);
        if (info == nullptr) {
            FPreviousTag = nullptr;
            FUnlistedTag = std::make_unique<TOFXTagInfo>(DescribeTag(written));
            return *FUnlistedTag;
        }
    }
    return TakeTag(info);
}

inline const TOFXTagInfo &TOFXItemCutter::TakeTag(TOFXTagInfo *info)
{
    // Written only when it changes: the line it is on then stays shared.
    if (FPreviousTag != nullptr && FPreviousTag->FSuccessor != info)
        FPreviousTag->FSuccessor = info;
    FPreviousTag = info;
    return *info;
}

// The tag that TagInfo tries first, when it is written at `at`, the head:
// then its search for the tag's end can be spared. That tag was cut up to the
// first '>' after its '<', so it holds no other '>' and the first '>' from
// the head on is its last character, where the search would stop; and
// TagInfo would describe the text up to there by that very tag.
inline TOFXTagInfo *TOFXItemCutter::ExpectedTagAt(qsizetype at) const
{
    TOFXTagInfo *info = FPreviousTag != nullptr ? FPreviousTag->FSuccessor : nullptr;
    if (info == nullptr || info->FWritten.back() != u'>')
        return nullptr; // a tag cut at the end of the text may lack its '>'
    return SameText(info->FWritten, FText.mid(at, info->FWritten.size())) ? info : nullptr;
}

// The remembered description of a tag; nullptr when it cannot be listed.
TOFXTagInfo *TOFXItemCutter::ListedTag(QStringView written)
{
    const auto known = FTagInfo.find(written);
    if (known != FTagInfo.end())
        return &known->second;
    // Bounded, so a text of endless or huge distinct tags cannot grow it without limit.
    if (written.size() > 256 || FTagInfo.size() >= 4096)
        return nullptr;
    const QString key = written.toString();
    return &FTagInfo.emplace(key, DescribeTag(key)).first->second;
}

// ---- the feed ----

TOFXItemFeed::TOFXItemFeed(const QStringList &lines, TOFXFeedShape shape)
    : FCutter(std::make_unique<TOFXItemCutter>(lines)), FShape{std::max<qsizetype>(shape.FBatchItems, 1), shape.FThreaded},
      FHandled(std::make_unique<TOFXItemBatch>())
{
}

TOFXItemFeed::~TOFXItemFeed()
{
    if (FThread.joinable()) {
        FThread.request_stop();
        FThread.join();
    }
}

TOFXItemBatch &TOFXItemFeed::Next()
{
    if (!FThread.joinable()) {
        FCutter->CutBatch(*FHandled, FShape.FBatchItems);
        // A text that ends within the first batch costs no thread.
        if (std::exchange(FFirst, false) && FShape.FThreaded && !FHandled->FLast)
            StartCutting();
        return *FHandled;
    }
    // Nothing cut ahead and the thread not cutting at the moment (a busy
    // machine may leave it waiting for a processor): rather than wait for
    // it, the reader cuts the next batch itself, into the one it is done with.
    std::unique_lock cutting(FCutting, std::try_to_lock);
    std::unique_lock lock(FMutex);
    if (FCut.empty() && cutting.owns_lock()) {
        lock.unlock();
        FCutter->CutBatch(*FHandled, FShape.FBatchItems);
        FCutEnded = FHandled->FLast;
        return *FHandled;
    }
    if (cutting.owns_lock())
        cutting.unlock();
    FSpare.push_back(std::move(FHandled));
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return !FCut.empty(); });
    FHandled = std::move(FCut.front());
    FCut.erase(FCut.begin());
    return *FHandled;
}

void TOFXItemFeed::StartCutting()
{
    // Every batch the thread will use is made here, so that it cannot fail
    // where no one would hear of it.
    FSpare.reserve(PoolBatches + 1);
    FCut.reserve(PoolBatches + 1);
    for (std::size_t i = 0; i < PoolBatches; ++i)
        FSpare.push_back(std::make_unique<TOFXItemBatch>());
    try {
        FThread = std::jthread([this](const std::stop_token &stop) { CutAhead(stop); });
    } catch (const std::system_error &) {
        // No thread to be had: the cut goes on inline.
    }
}

// The cutting thread: fills the spare batches ahead of the reader, until the
// last one is cut or the reader leaves.
void TOFXItemFeed::CutAhead(const std::stop_token &stop)
{
    for (;;) {
        std::unique_ptr<TOFXItemBatch> batch;
        {
            std::unique_lock lock(FMutex);
            if (!FChanged.wait(lock, stop, [this] { return !FSpare.empty(); }))
                return; // the reader has left
            batch = std::move(FSpare.back());
            FSpare.pop_back();
        }
        std::lock_guard cutting(FCutting);
        if (FCutEnded)
            return; // the reader cut the last batch itself
        FCutter->CutBatch(*batch, FShape.FBatchItems, stop);
        if (stop.stop_requested())
            return;
        FCutEnded = batch->FLast;
        {
            std::lock_guard lock(FMutex);
            FCut.push_back(std::move(batch));
        }
        FChanged.notify_all();
        if (FCutEnded)
            return;
    }
}
