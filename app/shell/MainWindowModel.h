#pragma once

#include "app/shell/Desktop.h"
#include "core/model/ParsedTransaction.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The main window's state and rules without its widgets: the transaction list
// and the accounts that have a mapping row, loading statement files into them,
// the mapping rows' decisions, the sign flip and Convert. The widgets show
// what the signals tell them and forward every user action here.
class TMainWindowModel : public QObject
{
    Q_OBJECT

public:
    // Owning: destroying a transaction takes it out of its account.
    using TTransactionList = TOwnedTransactions;

    // The hand-over of one file's lines to the readers; returns the number of
    // records found. TParserHelper::GetImportTransactions unless replaced.
    using TImportFunction =
        std::function<int(QStringList &list, const QString &filename, const TLoadCallback &LoadCallback,
                          const TImportItemCallback &ViewCallback, const TImportResetCallback &ResetCallback,
                          const QString &aDateFormat)>;

    // What building a mapping row decided.
    struct TMappingRow {
        int Index = -1;   // row index, the position in mappedAccounts
        QString Label;    // the account's label when the row was built
        QString NameText; // the QIF account name box
        QString TypeText; // the QIF account type: "Bank", "CCard", "Cash" or "Invst"
    };

    // How the right-hand panel shows the output date format for a target.
    struct TDateFormatDisplay {
        bool ShowDateCombo = true; // the target fixes no pattern: the user picks one
        QString FixedPattern;      // the target's pattern, shown as a label otherwise
    };

    // The most UTF-16 units a mapping row's name box holds: what the QIF
    // writer writes of a payee or memo.
    static constexpr qsizetype QIFAccountNameLimit = 255;

    explicit TMainWindowModel(QObject *parent = nullptr);
    ~TMainWindowModel() override;

    // --- state
    TOpenDialogState OpenDialog1;
    TSaveDialogState SaveDialog1;

    const TTransactionList &Transactions() const { return transactions; }
    int TransactionCount() const { return int(transactions.size()); }
    // Item `row` of the list; nullptr outside it.
    TParsedTransaction *Transaction(int row) const;
    // Not owned: the accounts live in ParsedAccounts.
    const std::vector<TParsedAccount *> &MappedAccounts() const { return mappedAccounts; }

    // Position of the hidden input date-order list cbQIFDateFormat ("M/D/Y",
    // "D/M/Y", "Y/M/D"): the order handed to each import.
    int DateOrderIndex() const { return FDateOrderIndex; }
    void SetDateOrderIndex(int index) { FDateOrderIndex = index; }

    void SetImportFunction(TImportFunction importFunction);

    // --- loading
    // The open command: shows the open dialog and loads every chosen file into
    // an emptied list; false when the dialog was cancelled (nothing changes).
    bool Browse();
    // Everything that follows a confirmed choice of `files` in the open
    // dialog, in their order: what Browse does after the dialog, and what
    // files dropped on the window do.
    void OpenChosenFiles(const QStringList &files);
    // Reads one file and imports it. An error of the import escapes.
    void LoadFile(const QString &aFileName);
    // The import of one file's lines (LoadFile after the reading): the Source
    // tab shows them and the readers hand their transactions to the list, all
    // dates of the file in one order. Returns the number of records found.
    int ImportLines(QStringList &lines, const QString &aFileName);
    void LoadSelectedFile(const QString &aFileName);
    // The encoding was changed: reloads the file named by the file-name box.
    void EncodingChange(const QString &fileNameText);
    void ClearListView();

    // The import's callbacks.
    void AddTransactionCallback(TParsedTransaction *T);
    bool LoadingProgress(int mode, int progress);
    void ChangeDateFormat();

    void PopulateMoreTransactionDetails();
    void UpdateAccountMapping();
    // The same two, the list searched in `pieceCount` pieces at once (the two
    // above choose the count by the list's length; tests force several).
    void PopulateMoreTransactionDetails(int pieceCount);
    void UpdateAccountMapping(int pieceCount);

    // --- account mapping
    // Builds the row of `A`; nullopt when it has one already. A name longer
    // than QIFAccountNameLimit is shown cut, and the cut, trimmed, becomes the
    // account's target name.
    std::optional<TMappingRow> AddAccountMapping(TParsedAccount *A);
    // The name box of row `row` holds `text`: the account takes it at once.
    void MappingNameEdited(int row, const QString &text);
    // The editing of the name box ended: the account takes the text and the
    // row position remembers it.
    void edQIFAccountMappingChange(int row, const QString &text);
    // The user picked `typeText` in the type box of row `row` (empty: none).
    void AccountTypeMappingChange(int row, const QString &typeText);

    // --- grid command
    // Deposit and withdrawal trade places in every transaction, split parts
    // change sign; the grid is told to repaint in every case.
    void ChangeAmountSign();

    // --- convert
    // Proposes a name, asks for the file and writes the QIF for the target at
    // `targetIndex` (the target's own date pattern, else `outputDateFormat`);
    // true when a file was written.
    bool Convert(const QString &fileNameText, int targetIndex, const QString &outputDateFormat);
    bool SaveQIFFile(const QString &aFileName, int targetIndex, const QString &outputDateFormat);
    // The bytes SaveQIFFile writes: the whole QIF file in the ANSI code page.
    QByteArray QIFFileBytes(int targetIndex, const QString &outputDateFormat) const;
    static TDateFormatDisplay QIFTargetChange(int targetIndex);

    // The naming rules of Convert.
    static QString ProposedQIFFileName(const QString &fileNameText);
    static QString ForcedQIFFileName(const QString &chosen);

signals:
    void rowCountChanged(int count);
    void sourceLinesChanged(const QStringList &lines);
    void mappingRowAdded(int row, const QString &label, const QString &nameText, const QString &typeText);
    void mappingRowsCleared();
    // Just before `path` is loaded as part of a selection.
    void fileLoading(const QString &path);
    // The transactions' values changed in place: every cell is to be asked again.
    void valuesChanged();

private:
    int ImportWithConfirmedDateOrder(QStringList &lines, const QString &aFileName);
    int Import(QStringList &lines, const QString &aFileName, const QString &dateOrder);
    void DiscardTransactionsFrom(size_t first, const QSet<TParsedAccount *> &accountsBefore);
    void CompleteLoad(int n);
    // Runs a loading command; an error it raises is shown and the grid and the
    // mapping are brought up to date with what was loaded.
    void RunLoading(const std::function<void()> &loading);

    TTransactionList transactions;
    std::vector<TParsedAccount *> mappedAccounts; // not owned
    QSet<TParsedAccount *> FMapped;               // the same accounts, for lookups
    int FDateOrderIndex = 0;
    TImportFunction FImport;
};
