#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unordered_map>
#include <vector>

// The first half of the OFX reader (OFXReader.cpp): cutting the statement's
// text into items, a tag with the text that follows it, handed over in
// batches. The reader's loop handles the items; this part only cuts, so it can
// run on a thread of its own while the reader changes the model on the
// caller's thread.

// The tags the reader acts on; every other tag is Other.
enum class TOFXTag {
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

// Room enough that data written by one thread shares no cache line with data
// the other one uses (which would make both wait for the line again and again).
constexpr std::size_t OFXCacheLine = 64;

// A tag as written, with what it stands for. Made once per distinct tag of a
// read and not changed afterwards, apart from FSuccessor, which only the
// cutter uses; items point at it.
struct TOFXTagInfo {
    QString FText;     // upper-cased (ASCII letters only)
    TOFXTag FTag = TOFXTag::Other;
    bool FBegins = false; // opens a transaction
    bool FEnds = false;   // closes a transaction
    QString FWritten;  // as it stood in the text
    // The tag that followed this one last time; on a line of its own, since
    // the cutter changes it while the reader reads the fields above.
    alignas(OFXCacheLine) TOFXTagInfo *FSuccessor = nullptr;
};

// One tag with the text after it, as the reader's loop handles it.
struct TOFXItem {
    const TOFXTagInfo *FTag = nullptr;
    // The value, trimmed: in a line of the read's list, which stays as it is
    // for the whole read, or in FOwnText.
    QStringView FValue;
    QString FOwnText;
    bool FOwned = false;  // FValue lies in FOwnText
    // FOwnText is the value's string as the cut made it (a carried text with
    // the piece of the next line, or the text out of CDATA sections); the
    // reader makes one otherwise, when it asks for one.
    bool FMade = false;
    bool FCleaned = false; // its entities were converted by the cut of CDATA sections
    // The loop goes on after the pass that cut this item: the item can be
    // handled again.
    bool FScanGoesOn = false;
    // Passes of the loop since the previous item, the one that cut this included.
    int FPasses = 0;
};

// Aligned like the cutter: the cutter fills one batch while the reader handles another.
struct alignas(OFXCacheLine) TOFXItemBatch {
    std::vector<TOFXItem> FItems;
    // The tags that items of this batch point at and that no table keeps.
    std::vector<std::unique_ptr<TOFXTagInfo>> FUnlistedTags;
    bool FLast = false; // no batch follows
    // Passes after the last item; only the last batch has them.
    int FTrailingPasses = 0;
    // Cutting failed after the items and passes above: the reader goes on
    // with this once it has handled them (only in the last batch).
    std::exception_ptr FFailure;

    void Clear();
};

// Aligned so that the state it changes at every step shares no cache line
// with anything else, wherever it is put.
class alignas(OFXCacheLine) TOFXItemCutter
{
public:
    // `lines` is kept as a shared copy: the items' values point into it.
    explicit TOFXItemCutter(const QStringList &lines);
    TOFXItemCutter(const TOFXItemCutter &) = delete;
    TOFXItemCutter &operator=(const TOFXItemCutter &) = delete;

    // Runs the passes of the reader's loop without handling: replaces the
    // batch's content with the next items, at most `maxItems` (at least 1), or
    // fewer and FLast set when the text ends (or cutting fails). A requested
    // stop ends the cut early; such a batch is not to be handled.
    void CutBatch(TOFXItemBatch &batch, qsizetype maxItems, const std::stop_token &stop = {});

private:
    // How far the text of a cut that waits for the end of a CDATA section has
    // been looked at, as offsets from FHead, so a section that grows line by
    // line is searched once.
    struct TSectionScan {
        bool FWaiting = false;   // the offsets below hold for the cut that waits
        qsizetype FTextEnd = 0;  // plain text and complete sections before it
        qsizetype FOpen = -1;    // the section whose end was not found yet
        qsizetype FSearched = 0; // no "]]>" of that section before it

        // Text was put in front of FHead's text.
        void MoveBy(qsizetype by);
    };

    // Position of the first occurrence of one character at or after the text's
    // head. Remembers how far it has looked, so a text that grows line by line
    // without the character is scanned only once.
    struct TCharSearch {
        QChar FChar;
        qsizetype FFound = -1;  // first occurrence at or after the head, when >= head
        qsizetype FScanned = 0; // no occurrence in [head, scanned)

        explicit TCharSearch(QChar c) : FChar(c) {}
        qsizetype Next(QStringView text, qsizetype head);
        qsizetype FoundAt(qsizetype at);
        void Shift(qsizetype by);
    };

    enum class TOpener { None, Partial, Full };

    // The condition of the reader's loop: another pass follows.
    bool ScanGoesOn() const { return FMoreLines || FHead < FText.size(); }
    void ReadLines();
    void Append(QStringView text);
    bool ValueRunsToTheEnd() const;
    void StartOn(QStringView text);
    void ResetPosition();
    void CutPiece();
    void SetValue(QStringView piece);
    void Emit(TOFXItemBatch &batch);

    TOpener SectionOpenerAt(qsizetype at) const;
    bool MayOpenSection(qsizetype p) const;
    bool NextLineStartsWith(QChar c) const;
    qsizetype FindSectionEnd(qsizetype open);
    qsizetype EndOfValueText(qsizetype p);
    void CutValueWithSections(qsizetype end);
    bool SkipSection(qsizetype p);

    const TOFXTagInfo &TagInfo(QStringView written);
    const TOFXTagInfo &TakeTag(TOFXTagInfo *info);
    TOFXTagInfo *ExpectedTagAt(qsizetype at) const;
    TOFXTagInfo *ListedTag(QStringView written);

    struct TTagTextHash {
        using is_transparent = void;
        std::size_t operator()(QStringView s) const noexcept;
    };
    struct TTagTextEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept;
    };

    const QStringList FLines;
    QStringView FText;  // the text being cut: part of a line, or FJoined
    QStringView FCarry; // unread text of an earlier line, holding no '<', before FText
    QString FJoined;    // unread text that spans lines
    bool FTextIsJoined = false;
    qsizetype FHead = 0;
    TCharSearch FLt{u'<'};
    TCharSearch FGt{u'>'};
    qsizetype FNextLine = 0;
    const TOFXTagInfo *FTag = nullptr;          // the tag of the item being cut
    std::unique_ptr<TOFXTagInfo> FUnlistedTag;  // holds a tag too long or too late for FTagInfo
    TOFXTagInfo *FPreviousTag = nullptr;        // the tag met before, when listed
    QStringView FValueText; // the value being cut: in the text being cut, or FValue
    QString FValue;         // its own string, when the cut made one
    bool FValueMade = false;
    bool FValueInLine = false;  // FValueText lies in a line of FLines
    bool FValueCleaned = false; // FValue came out of CDATA sections, entities already converted
    TSectionScan FSectionScan;
    bool FTagPresent = false;
    bool FValuePresent = false;
    bool FMoreLines = true;
    bool FNeedText = true;
    bool FStarted = false;
    int FPasses = 0; // passes since the last item
    // Node-based: the descriptions stay where they are while the table grows.
    std::unordered_map<QString, TOFXTagInfo, TTagTextHash, TTagTextEqual> FTagInfo;
};

// How the cut items reach the reader.
struct TOFXFeedShape {
    qsizetype FBatchItems = 2048;
    // The first batch is always cut on the caller's thread; when the text goes
    // on beyond it, the rest is cut on a thread of its own.
    bool FThreaded = true;
};

// The items of one read, batch by batch, cut inline or ahead on a thread of
// its own through a bounded queue (the reader cuts the next batch itself when
// none is ready and the thread is not at it). Either way the same CutBatch
// makes them.
class TOFXItemFeed
{
public:
    TOFXItemFeed(const QStringList &lines, TOFXFeedShape shape);
    // Stops the cutting thread and waits for it.
    ~TOFXItemFeed();
    TOFXItemFeed(const TOFXItemFeed &) = delete;
    TOFXItemFeed &operator=(const TOFXItemFeed &) = delete;

    // The next batch; valid until the next call. No call after a batch with FLast.
    TOFXItemBatch &Next();

private:
    void StartCutting();
    void CutAhead(const std::stop_token &stop);

    // Not beside the other members on the reader's stack, which the reader's
    // calls write next to all the time.
    const std::unique_ptr<TOFXItemCutter> FCutter;
    const TOFXFeedShape FShape;
    std::unique_ptr<TOFXItemBatch> FHandled; // the batch the reader has or had last
    bool FFirst = true;
    // Held while a batch is cut, by the thread or by the reader: whoever holds
    // it cuts the next batch and queues it before letting go, so batches reach
    // the reader in the order they were cut. FCutter is under it once the
    // thread runs, and so is FCutEnded (the last batch has been cut).
    std::mutex FCutting;
    bool FCutEnded = false;
    // Shared with the cutting thread, under FMutex.
    std::mutex FMutex;
    std::condition_variable_any FChanged;
    std::vector<std::unique_ptr<TOFXItemBatch>> FCut;   // cut, in order, not yet handed over
    std::vector<std::unique_ptr<TOFXItemBatch>> FSpare; // to be filled
    // Last, so that it is stopped and joined before the members above go.
    std::jthread FThread;
};
