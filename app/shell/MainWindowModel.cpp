/*
 * Holds the parsed transactions of the loaded statement files and the account mapping rows, and
 * drives loading, account merging and QIF writing for the window. Loading runs from Browse or
 * EncodingChange through RunLoading, LoadFile, ImportLines and ImportWithConfirmedDateOrder to
 * Import, whose callbacks append each parsed transaction. CompleteLoad then fills in securities by
 * name and merges accounts with equal labels, adding one mapping row per remaining account.
 * Mapping edits set target names and types on the accounts and write them to the settings store,
 * keyed by row number. Convert asks for a file name and writes QIF bytes built from all
 * transactions in list order.
 */
#include "app/shell/MainWindowModel.h"

#include "app/shell/FilePaths.h"
#include "app/shell/Storage.h"
#include "core/recognition/DateHelper.h"
#include "core/importing/ParserHelper.h"
#include "core/qif/QIFFileAssembly.h"
#include "core/qif/QIFParser.h"
#include "core/utils/utils_cmd.h"
#include "platform/Parallel.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/VectorState.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace {

// Shown when a chosen path does not exist; LoadFile then still reads it.
const QString RenameFileMessage = QStringLiteral("Please rename the file, so it does not have accented characters.");
const QString CouldNotLoadMessage = QStringLiteral("Could not load file ");
const QString CannotSaveMessage = QStringLiteral("Cannot save to this file");
const QString UnknownLoadingError = QStringLiteral("An unknown error stopped the loading.");
const QString QIFExtension = QStringLiteral(".QIF");

// The mapping row's type box.
const QStringList AccountTypeItems{QStringLiteral("Bank"), QStringLiteral("CCard"), QStringLiteral("Cash"),
                                   QStringLiteral("Invst")};

// Passes over the whole list fetch this many transactions ahead.
constexpr size_t PrefetchAhead = 16;

// Lists of at least twice this many transactions are searched in pieces, on
// several threads.
constexpr qsizetype LeastPerPiece = 100000;

// Negative when `order` is none of the orders TDateHelper knows, which makes
// ImportWithConfirmedDateOrder keep its first reading.
int DateOrderPosition(const QString &order)
{
    return TDateHelper::GetDateFormatIndex(order);
}

// Puts the date-order state back as it was on every exit, so the next file
// starts from the window's order and other readers find the user's one.
class TDateOrderStateGuard
{
public:
    // Records both texts at construction, before the import changes them.
    TDateOrderStateGuard()
        : FPreferred(TDateHelper::PreferredDateFormat()), FConfirmed(TDateHelper::ConfirmedDateFormat())
    {
    }
    ~TDateOrderStateGuard()
    {
        // Both texts exactly as they were (SetPreferredDateFormat would rewrite them).
        TDateHelper::SetConfirmedDateFormat(FPreferred);
        // Restores the old preferred text by passing it through the confirmed slot. The confirmed
        // text is then put back in the next step.
        TDateHelper::SetConfirmedAsPreferredDateFormat();
        TDateHelper::SetConfirmedDateFormat(FConfirmed);
    }
    TDateOrderStateGuard(const TDateOrderStateGuard &) = delete;
    TDateOrderStateGuard &operator=(const TDateOrderStateGuard &) = delete;

private:
    QString FPreferred;
    QString FConfirmed;
};

// Runs `onExit` however the scope is left.
template <typename F>
class TScopeExit
{
public:
    explicit TScopeExit(F onExit) : FOnExit(std::move(onExit)) {}
    ~TScopeExit() { FOnExit(); }
    TScopeExit(const TScopeExit &) = delete;
    TScopeExit &operator=(const TScopeExit &) = delete;

private:
    F FOnExit;
};

// A credit card, cash or investment code picks its own default name; any other code gives
// "Checking".
QString DefaultAccountName(quint8 code)
{
    switch (code) {
    case AccountTypeCode::CreditCard:
        return QStringLiteral("CreditCard");
    case AccountTypeCode::Cash:
        return QStringLiteral("Cash");
    case AccountTypeCode::Investment:
        return QStringLiteral("Investments");
    default:
        return QStringLiteral("Checking");
    }
}

// The type item a code fixes; empty when the stored choice of the row applies.
QString AccountTypeForCode(quint8 code)
{
    switch (code) {
    case AccountTypeCode::CreditCard:
        return QStringLiteral("CCard");
    case AccountTypeCode::Cash:
        return QStringLiteral("Cash");
    case AccountTypeCode::Investment:
        return QStringLiteral("Invst");
    default:
        return QString();
    }
}

// Compares case-insensitively and returns the box's own spelling. A stored text that matches no
// item falls back to "Bank", the first item.
QString MatchingTypeItem(const QString &text)
{
    for (const QString &item : AccountTypeItems) {
        if (item.compare(text, Qt::CaseInsensitive) == 0)
            return item;
    }
    return AccountTypeItems.first();
}

// Keys go by mapping row number, not by account. Whatever account lands in row 0 next time finds
// "DefaultAccountType0".
QString AccountTypeKey(int row)
{
    return QStringLiteral("DefaultAccountType") + QString::number(row);
}

QString AccountNameKey(int row)
{
    return QStringLiteral("DefaultAccountName") + QString::number(row);
}

// Case-insensitive: ".qif", ".Qif" and ".QIF" all count.
bool IsQIFExtension(const QString &extension)
{
    return rtl::UpperCase(extension) == QIFExtension;
}

} // namespace

TMainWindowModel::TMainWindowModel(QObject *parent)
    : QObject(parent)
{
    // An empty function installs the default importer, so FImport always holds a function.
    SetImportFunction({});
}

TMainWindowModel::~TMainWindowModel()
{
    DestroyTransactions(transactions);
}

TParsedTransaction *TMainWindowModel::Transaction(int row) const
{
    // Gives null for a row outside the list, so a caller may ask for any row.
    return row >= 0 && size_t(row) < transactions.size() ? transactions[size_t(row)].get() : nullptr;
}

void TMainWindowModel::SetImportFunction(TImportFunction importFunction)
{
    if (importFunction) {
        FImport = std::move(importFunction);
        return;
    }
    // The default importer passes no category or memorized-item callbacks, and an empty last
    // argument.
    FImport = [](QStringList &list, const QString &filename, const TLoadCallback &LoadCallback,
                 const TImportItemCallback &ViewCallback, const TImportResetCallback &ResetCallback,
                 const QString &aDateFormat) {
        return TParserHelper::GetImportTransactions(list, filename, LoadCallback, ViewCallback,
                                                    TImportCategoryItemCallback(), TImportMemorizedItemCallback(),
                                                    ResetCallback, aDateFormat, QString());
    };
}

// ---------------------------------------------------------------------------
// Loading

bool TMainWindowModel::Browse()
{
    // Without a desktop, or when the dialog is cancelled, the list is neither cleared nor
    // reloaded.
    TDesktop *desktop = Desktop();
    if (!desktop || !desktop->ExecuteOpen(OpenDialog1))
        return false;
    OpenChosenFiles(OpenDialog1.Files);
    return true;
}

void TMainWindowModel::OpenChosenFiles(const QStringList &chosen)
{
    if (chosen.isEmpty())
        return;
    // `chosen` may be the dialog's own list, which the dialog then takes over.
    const QStringList files = chosen;
    // The dialog state records these files as if they had been chosen there.
    OpenDialog1.Files = files;
    OpenDialog1.FileName = files.first();
    // The list is cleared once. The files then add up into one list, each announced by fileLoading
    // before it is read.
    ClearListView();
    RunLoading([this, &files] {
        for (const QString &path : files) {
            emit fileLoading(path);
            LoadFile(path);
        }
    });
}

void TMainWindowModel::EncodingChange(const QString &fileNameText)
{
    if (fileNameText.isEmpty())
        return;
    // Clears the list, then reloads only the named file; an empty name changes nothing.
    ClearListView();
    RunLoading([this, &fileNameText] { LoadSelectedFile(fileNameText); });
}

void TMainWindowModel::RunLoading(const std::function<void()> &loading)
{
    // An exception ends all remaining files. Its message, or a stock one when it has none, is
    // shown. The transactions added before it are kept, completed and mapped, as after a finished
    // load.
    QString failure;
    try {
        loading();
        return;
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = UnknownLoadingError;
    }
    MesBox(failure.isEmpty() ? UnknownLoadingError : failure, 0);
    // What the failed import handed over stays; nothing may be converted unseen.
    PopulateMoreTransactionDetails();
    emit rowCountChanged(TransactionCount());
    UpdateAccountMapping();
}

void TMainWindowModel::LoadSelectedFile(const QString &aFileName)
{
    LoadFile(aFileName);
}

void TMainWindowModel::LoadFile(const QString &aFileName)
{
    if (!QFileInfo::exists(aFileName))
        MesBox(RenameFileMessage, 0);
    rtl::TStatementLines read = rtl::LoadStatementLines(aFileName);
    // A missing file was reported above and is imported as no lines.
    if (read.Status != rtl::LoadStatus::Ok && read.Status != rtl::LoadStatus::NotFound) {
        // Any other failed status stops this file only; the next files in OpenChosenFiles are
        // still loaded.
        MesBox(CouldNotLoadMessage + aFileName, 0);
        return;
    }
    CompleteLoad(ImportLines(read.Lines, aFileName));
}

int TMainWindowModel::ImportLines(QStringList &lines, const QString &aFileName)
{
    // The view receives the lines before the import, which may change them.
    emit sourceLinesChanged(lines);
    return ImportWithConfirmedDateOrder(lines, aFileName);
}

void TMainWindowModel::CompleteLoad(int n)
{
    // Securities are filled in even when nothing was imported. The row count and the mapping are
    // updated only when n > 0.
    PopulateMoreTransactionDetails();
    if (n > 0) {
        emit rowCountChanged(TransactionCount());
        UpdateAccountMapping();
    }
}

int TMainWindowModel::Import(QStringList &lines, const QString &aFileName, const QString &dateOrder)
{
    rtl::ClearUpperVectorState();
    // Progress always answers true, so the import is never cancelled here. Each parsed transaction
    // is appended to the list, and a reset moves to the next date order and clears the list.
    return FImport(
        lines, aFileName, [this](int mode, int progress) { return LoadingProgress(mode, progress); },
        [this](TParsedTransaction *T) { AddTransactionCallback(T); }, [this] { ChangeDateFormat(); }, dateOrder);
}

// A file is read in the window's date order; when its unambiguous dates prove
// another order, it is read once more in that one, so all its dates share one.
int TMainWindowModel::ImportWithConfirmedDateOrder(QStringList &lines, const QString &aFileName)
{
    const QString order = TDateHelper::GetDateFormatByIndex(FDateOrderIndex, &TDateHelper::GetDefaultDateFormats());
    // Records the date-order state before it is overwritten, so it is restored on return and on
    // exception alike.
    TDateOrderStateGuard restoreDateOrder;
    TDateHelper::SetPreferredDateFormat(order);

    const QStringList original = lines; // the reader may change the list it reads
    // Marks where this file's transactions begin and which accounts already existed, so a second
    // reading can drop exactly what this file added.
    const size_t first = transactions.size();
    const QList<TParsedAccount *> &accounts = ParsedAccounts();
    const QSet<TParsedAccount *> accountsBefore(accounts.cbegin(), accounts.cend());

    const int n = Import(lines, aFileName, order);
    // The first reading stands when no rescan is asked for, or when the confirmed order is none of
    // the known ones.
    if (!TDateHelper::RescanNeeded())
        return n;
    const QString confirmed = TDateHelper::ConfirmedDateFormat();
    if (DateOrderPosition(confirmed) < 0)
        return n;
    // Drops this file's transactions and its new empty accounts, makes the confirmed order
    // preferred and reads the saved lines again. Earlier files stay untouched.
    DiscardTransactionsFrom(first, accountsBefore);
    TDateHelper::SetConfirmedAsPreferredDateFormat();
    lines = original;
    return Import(lines, aFileName, TDateHelper::GetDateFormatByIndex(DateOrderPosition(confirmed)));
}

void TMainWindowModel::DiscardTransactionsFrom(size_t first, const QSet<TParsedAccount *> &accountsBefore)
{
    // Pops from the back, so only transactions appended after `first` go.
    while (transactions.size() > first) {
        std::unique_ptr<TParsedTransaction> T = std::move(transactions.back());
        transactions.pop_back();
        // Parts live in their account only; they go with their transaction.
        const QList<TParsedTransaction *> parts = T->Split();
        // Emptied before the parts are deleted, so the transaction no longer holds pointers to
        // them.
        T->Split().clear();
        for (TParsedTransaction *part : parts)
            delete part;
    }
    const QList<TParsedAccount *> accounts = ParsedAccounts();
    for (TParsedAccount *A : accounts) {
        // Only accounts that did not exist before and now hold no transactions are deleted.
        // Accounts of earlier files stay, even when empty.
        if (A && !accountsBefore.contains(A) && !A->HasTransactions())
            delete A;
    }
}

void TMainWindowModel::AddTransactionCallback(TParsedTransaction *T)
{
    // A null transaction is skipped; the list owns every other one.
    if (T)
        transactions.emplace_back(T);
}

bool TMainWindowModel::LoadingProgress(int mode, int progress)
{
    return true;
}

void TMainWindowModel::ChangeDateFormat()
{
    // Cycles through three orders, 0, 1, 2, 0. The list is cleared because the reading starts
    // over.
    FDateOrderIndex = (FDateOrderIndex + 1) % 3;
    ClearListView();
}

void TMainWindowModel::PopulateMoreTransactionDetails()
{
    PopulateMoreTransactionDetails(rtl::PieceCount(qsizetype(transactions.size()), LeastPerPiece));
}

void TMainWindowModel::PopulateMoreTransactionDetails(int pieceCount)
{
    rtl::ClearUpperVectorState();
    // Nothing to complete from before the first registration.
    const TSecurityList *registry = SecuritiesIfExists();
    if (!registry)
        return;
    // Finding the transactions to complete only reads them, so the list is
    // searched in pieces; completing them gives many of them the same texts,
    // so that is done here, in list order.
    std::vector<std::vector<TParsedTransaction *>> wanted(size_t(std::max(pieceCount, 1)));
    rtl::RunPieces(int(wanted.size()), [&](int piece) {
        const rtl::TPieceBounds bounds = rtl::PieceBounds(transactions.size(), int(wanted.size()), piece);
        for (size_t i = bounds.First; i < bounds.Last; ++i) {
            // Prefetches heads 16 transactions ahead and details 8 ahead, staying within the
            // piece's own bounds.
            if (i + PrefetchAhead < bounds.Last)
                transactions[i + PrefetchAhead]->PrefetchHead();
            if (i + PrefetchAhead / 2 < bounds.Last)
                transactions[i + PrefetchAhead / 2]->PrefetchDetails();
            TParsedTransaction *T = transactions[i].get();
            // By name only: without a name the lookup would erase an id read from the file.
            if (!T->SecurityName().isEmpty() && T->Ticker().isEmpty())
                wanted[size_t(piece)].push_back(T);
        }
    });
    // A single lookup built from the registry serves every completion.
    TSecurityNameLookup names(*registry);
    for (const std::vector<TParsedTransaction *> &found : wanted) {
        for (size_t k = 0; k < found.size(); ++k) {
            if (k + PrefetchAhead / 2 < found.size())
                found[k + PrefetchAhead / 2]->PrefetchDetails();
            found[k]->PopulateSecurityByName(names);
        }
    }
}

void TMainWindowModel::UpdateAccountMapping()
{
    UpdateAccountMapping(rtl::PieceCount(qsizetype(transactions.size()), LeastPerPiece));
}

void TMainWindowModel::UpdateAccountMapping(int pieceCount)
{
    rtl::ClearUpperVectorState();
    // The list is cut, in pieces, into runs of transactions of one account
    // (reading only); each run is then decided at once, in list order. Labels
    // do not change during the merge, so each account's label is worked out
    // once, and each label is looked up once per account.
    struct TRun {
        size_t First;
        TParsedAccount *Account; // nullptr: transactions without an account
    };
    // One run list per piece, at least one piece.
    std::vector<std::vector<TRun>> runs(size_t(std::max(pieceCount, 1)));
    rtl::RunPieces(int(runs.size()), [&](int piece) {
        const rtl::TPieceBounds bounds = rtl::PieceBounds(transactions.size(), int(runs.size()), piece);
        std::vector<TRun> &found = runs[size_t(piece)];
        for (size_t i = bounds.First; i < bounds.Last; ++i) {
            if (i + PrefetchAhead < bounds.Last)
                transactions[i + PrefetchAhead]->PrefetchHead();
            TParsedAccount *A = transactions[i]->GetAccount();
            // A new run starts where the account changes. A piece boundary also starts one, so
            // neighbouring runs may share an account; the merge treats them like any other runs.
            if (found.empty() || found.back().Account != A)
                found.push_back({i, A});
        }
    });

    std::unordered_map<QString, TParsedAccount *, rtl::TTextHash, rtl::TTextEqual> firstByLabel; // case-folded label -> first account
    std::vector<TParsedAccount *> inOrder;          // the map's entries in insertion order
    // Maps each account to the one it merges into, itself for the first of its label. Each account
    // is entered once, so its label is folded and looked up only once.
    QHash<TParsedAccount *, TParsedAccount *> mergeInto;
    std::vector<TRun> all;
    for (const std::vector<TRun> &found : runs)
        all.insert(all.end(), found.begin(), found.end());
    for (size_t r = 0; r < all.size(); ++r) {
        TParsedAccount *A = all[r].Account;
        if (!A)
            continue;
        auto known = mergeInto.constFind(A);
        if (known == mergeInto.constEnd()) {
            // Labels are compared case-folded: "Checking" and "CHECKING" merge into whichever was
            // met first in list order.
            const QString label = A->AccountLabel().toCaseFolded();
            auto first = firstByLabel.find(label);
            if (first == firstByLabel.end()) {
                firstByLabel.emplace(label, A);
                inOrder.push_back(A);
                known = mergeInto.insert(A, A);
            } else {
                known = mergeInto.insert(A, first->second);
            }
        }
        if (known.value() != A) {
            // A run ends where the next one starts; the last run reaches the end of the list, e.g.
            // runs at 0 and 40 in 100 transactions cover 0–40 and 40–100.
            const size_t end = r + 1 < all.size() ? all[r + 1].First : transactions.size();
            SwitchAccounts(transactions, all[r].First, end, known.value());
        }
    }
    // Mapping rows follow the order in which each label was first met; accounts merged into
    // another get no row.
    for (TParsedAccount *A : inOrder)
        AddAccountMapping(A);
}

void TMainWindowModel::ClearListView()
{
    // Transactions and mapping rows are cleared together, so no mapping row outlives the list it
    // was built from.
    DestroyTransactions(transactions);
    emit rowCountChanged(0);
    mappedAccounts.clear();
    FMapped.clear();
    emit mappingRowsCleared();
}

// ---------------------------------------------------------------------------
// Account mapping

std::optional<TMainWindowModel::TMappingRow> TMainWindowModel::AddAccountMapping(TParsedAccount *A)
{
    // Null or already mapped accounts add no row; FMapped makes that check a single lookup.
    if (!A || FMapped.contains(A))
        return std::nullopt;
    mappedAccounts.push_back(A);
    FMapped.insert(A);

    TMappingRow row;
    // A row's index is its place in mappedAccounts, which is also the number in its settings keys.
    row.Index = int(mappedAccounts.size()) - 1;
    row.Label = A->AccountLabel();

    const quint8 code = A->AccountType();
    // A fixed type comes from the code. Any other code takes the type stored for this row, "Bank"
    // when none is stored, matched to a box item.
    row.TypeText = AccountTypeForCode(code);
    if (row.TypeText.isEmpty())
        row.TypeText = MatchingTypeItem(Storage().ReadString(AccountTypeKey(row.Index), QStringLiteral("Bank")));
    A->SetTargetAccountRawType(row.TypeText);

    // An account without a name from the file takes the name stored for its row. With still none,
    // a default plus the row number is used: "Checking" in row 0, "Checking2" in row 2.
    if (A->AccountName().isEmpty())
        A->SetAccountName(Storage().ReadString(AccountNameKey(row.Index), QString()));
    if (A->AccountName().isEmpty()) {
        row.NameText = DefaultAccountName(code);
        if (row.Index > 0)
            row.NameText += QString::number(row.Index);
        A->SetAccountName(row.NameText);
        A->SetTargetAccountName(row.NameText);
    } else {
        row.NameText = A->AccountName();
        // The name box holds no more than the QIF writer writes of a payee or
        // memo; a longer name is cut here, so the QIF holds what the box shows.
        if (row.NameText.size() > QIFAccountNameLimit) {
            row.NameText = rtl::LeadingUnits(row.NameText, QIFAccountNameLimit);
            // Only the target name is cut and trimmed; the account's own name stays whole.
            A->SetTargetAccountName(rtl::Trim(row.NameText));
        }
    }

    emit mappingRowAdded(row.Index, row.Label, row.NameText, row.TypeText);
    return row;
}

void TMainWindowModel::MappingNameEdited(int row, const QString &text)
{
    // Sets the account's target name only; unlike edQIFAccountMappingChange, nothing goes to the
    // settings store.
    if (row >= 0 && size_t(row) < mappedAccounts.size())
        mappedAccounts[size_t(row)]->SetTargetAccountName(rtl::Trim(text));
}

void TMainWindowModel::edQIFAccountMappingChange(int row, const QString &text)
{
    if (row < 0 || size_t(row) >= mappedAccounts.size())
        return;
    mappedAccounts[size_t(row)]->SetTargetAccountName(rtl::Trim(text));
    // The settings store keeps the text untrimmed, while the account gets it trimmed.
    Storage().WriteString(AccountNameKey(row), text);
}

void TMainWindowModel::AccountTypeMappingChange(int row, const QString &typeText)
{
    if (row < 0 || size_t(row) >= mappedAccounts.size())
        return;
    mappedAccounts[size_t(row)]->SetTargetAccountRawType(rtl::Trim(typeText));
    // An empty type is still set on the account but not stored, so the row's stored choice
    // survives.
    if (!typeText.isEmpty())
        Storage().WriteString(AccountTypeKey(row), typeText);
}

// ---------------------------------------------------------------------------
// Grid command

void TMainWindowModel::ChangeAmountSign()
{
    const auto repaint = [this] { emit valuesChanged(); };
    // valuesChanged is emitted however the loop ends, an exception included.
    TScopeExit<decltype(repaint)> repaintInAnyCase(repaint);
    // Swaps the in and out amounts and negates each split part's amount, so running the command
    // twice brings back the values.
    for (const auto &T : transactions) {
        const double amountIn = T->AmountIn();
        T->SetAmountIn(T->AmountOut());
        T->SetAmountOut(amountIn);
        for (TParsedTransaction *P : T->Split()) {
            if (P)
                P->SetSplitAmount(-P->SplitAmount());
        }
    }
}

// ---------------------------------------------------------------------------
// Convert

QString TMainWindowModel::ProposedQIFFileName(const QString &fileNameText)
{
    // Uses the name part only. "x.qif" proposes "x-new.QIF", so the source file is not offered for
    // overwriting; "stmt.csv" proposes "stmt.QIF".
    const QString name = NamePart(fileNameText);
    if (IsQIFExtension(NameExtension(name)))
        return WithExtension(name, QStringLiteral("-new") + QIFExtension);
    return WithExtension(name, QIFExtension);
}

QString TMainWindowModel::ForcedQIFFileName(const QString &chosen)
{
    // The dialog asked about this very file.
    if (IsQIFExtension(NameExtension(chosen)))
        return chosen;
    // "out" and "out.txt" both become "out.QIF".
    return WithExtension(chosen, QIFExtension);
}

bool TMainWindowModel::Convert(const QString &fileNameText, int targetIndex, const QString &outputDateFormat)
{
    const QString proposed = ProposedQIFFileName(fileNameText);
    // The dialog starts in the source file's folder, showing the proposed name.
    SaveDialog1.InitialDir = FolderPart(fileNameText);
    SaveDialog1.FileName = proposed;
    SaveDialog1.Filter = QStringLiteral("(*") + QIFExtension + QStringLiteral(")|*") + QIFExtension;
    TDesktop *desktop = Desktop();
    if (!desktop || !desktop->ExecuteSave(SaveDialog1))
        return false;

    const QString chosen = SaveDialog1.FileName;
    const QString fileName = ForcedQIFFileName(chosen);
    // The dialog asked about the chosen name only.
    if (fileName != chosen && QFileInfo::exists(fileName)
        && MesBox(QStringLiteral("File ") + fileName + QStringLiteral(" exists. Overwrite?"), MbYesNo) != MrYes)
        return false;
    return SaveQIFFile(fileName, targetIndex, outputDateFormat);
}

bool TMainWindowModel::SaveQIFFile(const QString &aFileName, int targetIndex, const QString &outputDateFormat)
{
    // A failed write is reported once and returns false.
    if (!rtl::SaveBytes(aFileName, QIFFileBytes(targetIndex, outputDateFormat))) {
        MesBox(CannotSaveMessage, 0);
        return false;
    }
    return true;
}

QByteArray TMainWindowModel::QIFFileBytes(int targetIndex, const QString &outputDateFormat) const
{
    rtl::ClearUpperVectorState();
    const quint8 target = quint8(mymaxint(0, targetIndex));
    // The writer gets raw pointers in list order; the list keeps ownership.
    std::vector<TParsedTransaction *> ordered;
    ordered.reserve(transactions.size());
    for (const auto &T : transactions)
        ordered.push_back(T.get());
    return EncodeQIFFile(ordered, target, outputDateFormat, 0);
}

TMainWindowModel::TDateFormatDisplay TMainWindowModel::QIFTargetChange(int targetIndex)
{
    TDateFormatDisplay display;
    display.FixedPattern = TQIFParser::OutputDateFormatForTarget(quint8(mymaxint(0, targetIndex)));
    // The date combo shows only for targets without a fixed output pattern.
    display.ShowDateCombo = display.FixedPattern.isEmpty();
    return display;
}
