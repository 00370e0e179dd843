#include "core/qif/QIFFileAssembly.h"

#include "core/qif/QIFParser.h"
#include "platform/FormatSettings.h"
#include "platform/Parallel.h"
#include "platform/Text.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>

namespace {

const QString FileDefaultAccountType = QStringLiteral("Bank");
const QString FileDefaultAccountLabel = QStringLiteral("Checking");

using TTextSet = std::unordered_set<QString, rtl::TTextHash, rtl::TTextEqual>;

// Sets the writer up as a conversion does.
void prepareWriter(quint8 target, const QString &chosenDateFormat)
{
    QString datePattern = TQIFParser::OutputDateFormatForTarget(target);
    if (datePattern.isEmpty())
        datePattern = chosenDateFormat;
    TQIFParser::SetDateFormat(datePattern);
    TQIFParser::SetLimitCategory(true);
}

// Records are written on several threads when there are enough of them: each
// thread takes one stretch of consecutive transactions.
constexpr qsizetype LeastRecordsPerStretch = 16384;

// What the file's head needs of one stretch of transactions: the accounts of
// the runs that start in it, and the securities with a ticker as their names
// first appear in it.
struct THeadParts {
    std::vector<const TParsedAccount *> RunAccounts;
    std::vector<std::pair<QString, QString>> Securities; // name, ticker
};

// Writes the transactions [begin, end): per run of consecutive transactions of
// one account its "!Type:" header, then its records. A run that began before
// `begin` goes on without a header. Returns what the head needs of them.
THeadParts writeStretch(const std::vector<TParsedTransaction *> &transactions, size_t begin, size_t end,
                        quint8 target, TQIFLineSink &sink)
{
    THeadParts head;
    TTextSet namesSeen; // names as written, so repeats cost no upper-casing later
    const TParsedAccount *runAccount = begin > 0 ? transactions[begin - 1]->Account() : nullptr;
    for (size_t i = begin; i < end; ++i) {
        TParsedTransaction *T = transactions[i];
        if (i == 0 || T->Account() != runAccount) {
            runAccount = T->Account();
            head.RunAccounts.push_back(runAccount);
            sink.AddLine(TQIFParser::QIFAccountTypeLine(runAccount, FileDefaultAccountType), QStringView());
        }
        const QString &name = T->SecurityName();
        if (!name.isEmpty() && !T->Ticker().isEmpty() && namesSeen.insert(name).second) {
            head.Securities.emplace_back(name, T->Ticker());
        }
        TQIFParser::WriteTransaction(T, sink, false, 2, 6, true, target);
    }
    return head;
}

// The lines at the top of the file: the AutoSwitch list of the accounts that
// get a block, then one block per security name (case ignored) with a ticker,
// in the order they first appear. `stretches` are in file order, so the first
// appearance of a name in the first stretch that has it is its first in all.
QStringList fileHead(const std::vector<THeadParts> &stretches, quint8 target)
{
    QStringList scratch;
    QStringList accountList;
    QStringList securityLines;
    TTextSet namesSeen;
    TTextSet securityNames; // upper-cased names already written
    for (const THeadParts &stretch : stretches) {
        for (const TParsedAccount *A : stretch.RunAccounts)
            TQIFParser::QIFAccountInfo(A, scratch, accountList, FileDefaultAccountType, FileDefaultAccountLabel, target);
    }
    for (const THeadParts &stretch : stretches) {
        for (const auto &[name, ticker] : stretch.Securities) {
            if (!namesSeen.insert(name).second)
                continue;
            if (!securityNames.insert(rtl::UpperCase(name)).second)
                continue;
            securityLines.append(QStringLiteral("!Type:Security"));
            securityLines.append(u'N' + name);
            securityLines.append(u'S' + ticker);
            securityLines.append(QStringLiteral("^"));
        }
    }

    QStringList head;
    if (!accountList.isEmpty()) {
        head.append(QStringLiteral("!Option:AutoSwitch"));
        head.append(accountList);
        head.append(QStringLiteral("!Clear:AutoSwitch"));
    }
    head.append(securityLines);
    return head;
}

// The separators every record is written with, set once around all of them,
// so records written on several threads only read the process-wide settings.
class TRecordSeparators
{
public:
    TRecordSeparators()
        : FDate(rtl::FormatSettings().DateSeparator, QChar(u'/')), // where the pattern has an unquoted one
          FDecimal(rtl::FormatSettings().DecimalSeparator, QChar(u'.')) // as each record sets it
    {
    }

private:
    rtl::TScopedSetting<QChar> FDate;
    rtl::TScopedSetting<QChar> FDecimal;
};

// Encodes lines as they come, each followed by a LF, into the growing file.
// A single-byte code page is written straight into the bytes. A multi-byte one
// goes through rtl::EncodeAnsi, which learns each character's bytes once per
// call: the text is gathered into chunks, cut at line ends so that no
// character is ever split.
class EncodingSink final : public TQIFLineSink
{
public:
    explicit EncodingSink(int codePage)
        : FCodePage(codePage == 0 ? rtl::AnsiCodePage() : codePage)
    {
        if (!rtl::IsMultiByteCodePage(FCodePage))
            FSingleByte.emplace(FCodePage);
    }
    void AddLine(QStringView Code, QStringView Value) override
    {
        if (FSingleByte)
            encodeLine(Code, Value);
        else
            gatherLine(Code, Value);
    }
    QByteArray take()
    {
        flush();
        FBytes.truncate(FSize);
        return std::move(FBytes);
    }

private:
    static constexpr qsizetype ChunkSize = 64 * 1024;

    void encodeLine(QStringView code, QStringView value)
    {
        // At most one byte per UTF-16 unit is written, into room made ahead
        // (doubling), so a line costs no resizing of its own.
        const qsizetype most = code.size() + value.size() + 1;
        if (FBytes.size() - FSize < most)
            FBytes.resize(std::max({2 * FBytes.size(), FSize + most, ChunkSize}));
        char *const start = FBytes.data() + FSize;
        char *end = FSingleByte->Encode(code, start);
        end = FSingleByte->Encode(value, end);
        *end++ = '\n';
        FSize += end - start;
    }
    void gatherLine(QStringView code, QStringView value)
    {
        FText.append(code).append(value).append(u'\n');
        if (FText.size() >= ChunkSize)
            flush();
    }
    void flush()
    {
        if (FText.isEmpty())
            return;
        FBytes.append(rtl::EncodeAnsi(FText, FCodePage));
        FSize = FBytes.size();
        FText.truncate(0);
    }

    const int FCodePage;
    std::optional<rtl::TSingleByteEncoder> FSingleByte;
    QString FText;
    QByteArray FBytes;   // the file so far in its first FSize bytes
    qsizetype FSize = 0;
};

// The head, then the bodies, as one text. Each body is copied into its place
// on a thread of its own, so a large file is joined at the pace of the copies
// side by side.
QByteArray joinInParallel(const QByteArray &head, const std::vector<QByteArray> &bodies)
{
    std::vector<qsizetype> offsets;
    qsizetype size = head.size();
    for (const QByteArray &body : bodies) {
        offsets.push_back(size);
        size += body.size();
    }
    QByteArray joined(size, Qt::Uninitialized);
    char *const out = joined.data();
    std::memcpy(out, head.constData(), size_t(head.size()));
    rtl::RunPieces(int(bodies.size()), [&](int piece) {
        const QByteArray &body = bodies[size_t(piece)];
        std::memcpy(out + offsets[size_t(piece)], body.constData(), size_t(body.size()));
    });
    return joined;
}

} // namespace

QStringList AssembleQIFFile(const std::vector<TParsedTransaction *> &transactions, quint8 target,
                            const QString &chosenDateFormat)
{
    prepareWriter(target, chosenDateFormat);
    QStringList body;
    TQIFLineList sink(body);
    std::vector<THeadParts> headParts;
    {
        TRecordSeparators separators;
        headParts.push_back(writeStretch(transactions, 0, transactions.size(), target, sink));
    }
    QStringList file = fileHead(headParts, target);
    file.append(body);
    return file;
}

QByteArray EncodeQIFFile(const std::vector<TParsedTransaction *> &transactions, quint8 target,
                         const QString &chosenDateFormat, int codePage)
{
    return EncodeQIFFileInStretches(transactions, target, chosenDateFormat, codePage,
                                    rtl::PieceCount(qsizetype(transactions.size()), LeastRecordsPerStretch));
}

QByteArray EncodeQIFFileInStretches(const std::vector<TParsedTransaction *> &transactions, quint8 target,
                                    const QString &chosenDateFormat, int codePage, int stretches)
{
    prepareWriter(target, chosenDateFormat);
    if (codePage == 0)
        codePage = rtl::AnsiCodePage(); // asked here, not by every thread

    const size_t count = transactions.size();
    const int pieces = std::max(stretches, 1);
    std::vector<THeadParts> headParts(static_cast<size_t>(pieces));
    std::vector<QByteArray> bodies(static_cast<size_t>(pieces));
    {
        TRecordSeparators separators;
        rtl::RunPieces(pieces, [&](int piece) {
            EncodingSink sink(codePage);
            const rtl::TPieceBounds stretch = rtl::PieceBounds(count, pieces, piece);
            headParts[size_t(piece)] = writeStretch(transactions, stretch.First, stretch.Last, target, sink);
            bodies[size_t(piece)] = sink.take();
        });
    }
    EncodingSink head(codePage);
    for (const QString &line : fileHead(headParts, target))
        head.AddLine(line, QStringView());
    return joinInParallel(head.take(), bodies);
}
