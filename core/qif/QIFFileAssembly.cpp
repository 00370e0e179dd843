#include "core/qif/QIFFileAssembly.h"

#include "core/qif/QIFParser.h"
#include "platform/FormatSettings.h"
#include "platform/Text.h"
#include "platform/TextCodec.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace {

const QString FileDefaultAccountType = QStringLiteral("Bank");
const QString FileDefaultAccountLabel = QStringLiteral("Checking");

// Sets the writer up as a conversion does.
void prepareWriter(quint8 target, const QString &chosenDateFormat)
{
    QString datePattern = TQIFParser::OutputDateFormatForTarget(target);
    if (datePattern.isEmpty())
        datePattern = chosenDateFormat;
    TQIFParser::SetDateFormat(datePattern);
    TQIFParser::SetLimitCategory(true);
}

// Calls `onAccount` at the start of every run of consecutive transactions of
// one account, and `onTransaction` for every transaction.
template <typename OnAccount, typename OnTransaction>
void walkAccountRuns(const std::vector<TParsedTransaction *> &transactions, OnAccount onAccount,
                     OnTransaction onTransaction)
{
    const TParsedAccount *headerAccount = nullptr;
    bool first = true;
    for (TParsedTransaction *T : transactions) {
        if (first || T->Account() != headerAccount) {
            first = false;
            headerAccount = T->Account();
            onAccount(headerAccount);
        }
        onTransaction(T);
    }
}

// The lines at the top of the file: the AutoSwitch list of the accounts that
// get a block, then one block per security name (case ignored) with a ticker,
// in the order they first appear.
QStringList fileHead(const std::vector<TParsedTransaction *> &transactions, quint8 target)
{
    QStringList scratch;
    QStringList accountList;
    QStringList securityLines;
    QSet<QString> namesSeen;     // names as written, so repeats cost no upper-casing
    QSet<QString> securityNames; // upper-cased names already written
    walkAccountRuns(
        transactions,
        [&](const TParsedAccount *A) {
            TQIFParser::QIFAccountInfo(A, scratch, accountList, FileDefaultAccountType, FileDefaultAccountLabel, target);
        },
        [&](const TParsedTransaction *T) {
            const QString &name = T->SecurityName();
            if (name.isEmpty() || T->Ticker().isEmpty() || namesSeen.contains(name))
                return;
            namesSeen.insert(name);
            const QString key = rtl::UpperCase(name);
            if (securityNames.contains(key))
                return;
            securityNames.insert(key);
            securityLines.append(QStringLiteral("!Type:Security"));
            securityLines.append(u'N' + name);
            securityLines.append(u'S' + T->Ticker());
            securityLines.append(QStringLiteral("^"));
        });

    QStringList head;
    if (!accountList.isEmpty()) {
        head.append(QStringLiteral("!Option:AutoSwitch"));
        head.append(accountList);
        head.append(QStringLiteral("!Clear:AutoSwitch"));
    }
    head.append(securityLines);
    return head;
}

// Per run of one account its "!Type:" header, then its records.
void writeBody(const std::vector<TParsedTransaction *> &transactions, quint8 target, TQIFLineSink &sink)
{
    // Record dates use "/" wherever the pattern has an unquoted one.
    rtl::TScopedSetting<QChar> dateSeparator(rtl::FormatSettings().DateSeparator, QChar(u'/'));
    walkAccountRuns(
        transactions,
        [&](const TParsedAccount *A) {
            sink.AddLine(TQIFParser::QIFAccountTypeLine(A, FileDefaultAccountType), QStringView());
        },
        [&](TParsedTransaction *T) { TQIFParser::WriteTransaction(T, sink, false, 2, 6, true, target); });
}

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
        FBytes.squeeze(); // growth leaves spare room behind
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

} // namespace

QStringList AssembleQIFFile(const std::vector<TParsedTransaction *> &transactions, quint8 target,
                            const QString &chosenDateFormat)
{
    prepareWriter(target, chosenDateFormat);
    QStringList file = fileHead(transactions, target);
    TQIFLineList sink(file);
    writeBody(transactions, target, sink);
    return file;
}

QByteArray EncodeQIFFile(const std::vector<TParsedTransaction *> &transactions, quint8 target,
                         const QString &chosenDateFormat, int codePage)
{
    prepareWriter(target, chosenDateFormat);
    EncodingSink sink(codePage);
    for (const QString &line : fileHead(transactions, target))
        sink.AddLine(line, QStringView());
    writeBody(transactions, target, sink);
    return sink.take();
}
