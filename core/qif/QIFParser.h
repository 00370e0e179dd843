#pragma once

#include "core/model/ParsedTransaction.h"

#include <QList>
#include <QString>
#include <QStringList>

// QIF: the fourteen target applications, the record writer with its options,
// and the reader of QIF and QMTF files.

// Builds the target list on the first call (setting every target's index
// byte); when `list` is not nullptr its content is replaced by the names.
void AddQIFTargets(QStringList *list);

// Splits one QIF line into its field code ("K" codes take two characters),
// the whole value after the code, and, for "!" and "M" lines holding a ":",
// the key before the first ":" and the value after it (both trimmed).
void getQIFValue(const QString &line, QString &FieldCode, QString &WholeValue, QString &Key, QString &Value);

// Receives the lines of QIF records as they are written, one field at a time:
// its code (such as "D" or "!Type:") and its value. A line list collects them,
// a file encoder writes them out straight away.
class TQIFLineSink
{
public:
    virtual ~TQIFLineSink() = default;
    virtual void AddLine(QStringView Code, QStringView Value) = 0;
};

// A sink that appends every line, code and value joined, to a list.
class TQIFLineList final : public TQIFLineSink
{
public:
    explicit TQIFLineList(QStringList &Lines) : FLines(Lines) {}
    void AddLine(QStringView Code, QStringView Value) override;

private:
    QStringList &FLines;
};

class TQIFParser
{
public:
    TQIFParser() = delete;

    // --- writing ---

    // The date pattern a target requires; empty when the caller's choice applies.
    static QString OutputDateFormatForTarget(quint8 QIFTarget);
    // Clears `QIFLines`, fills it with the record of `T` and returns it. Removes
    // every "+" from the transaction's reference.
    static QStringList &TransactionToQIF(TParsedTransaction *T, QStringList &QIFLines, bool QIFDecimalComma,
                                         int AmountDecimals, int SharesDecimals, bool AlwaysMarkCleared,
                                         quint8 QIFTarget);
    // What TransactionToQIF writes, line by line into `Sink`.
    static void WriteTransaction(TParsedTransaction *T, TQIFLineSink &Sink, bool QIFDecimalComma,
                                 int AmountDecimals, int SharesDecimals, bool AlwaysMarkCleared, quint8 QIFTarget);
    // Adds `QIFType` + `QIFValue` unless the value is empty.
    static void TransactionItemToQIF(QStringList &QIFLines, const QString &QIFType, const QString &QIFValue);
    // Characters some targets choke on: "*" -> "-", "!" -> ".", "'" -> " ".
    static QString Cleanup(const QString &s);
    static QString GetInvestmentAction(const QString &RawAction);
    // "Bank", "CCard", "Cash" or "Invst" (or "Oth A"/"Oth L" for their codes).
    static QString QIFAccountType(const QString &RawAccountType, const QString &DefaultAccountType);
    // The same for an account-type code.
    static QString QIFAccountTypeOfCode(quint8 AccountType);
    // Clears `QIFLines` and puts the "!Type:" line of `A` in it; appends the
    // account's "!ACCOUNT" block to `AccountLines` when the target wants one.
    // A missing account is written as one without name or type.
    static QStringList &QIFAccountInfo(const TParsedAccount *A, QStringList &QIFLines, QStringList &AccountLines,
                                       const QString &DefaultAccountType, const QString &DefaultAccountLabel,
                                       quint8 QIFTarget);
    // The "!Type:" line QIFAccountInfo writes for `A`.
    static QString QIFAccountTypeLine(const TParsedAccount *A, const QString &DefaultAccountType);
    // Inserts an AutoSwitch account list of `AccList` (null entries skipped)
    // at the top of `QIFLines`.
    static QStringList &QIFAccountListInfo(const QList<TParsedAccount *> &AccList, QStringList &QIFLines,
                                           const QString &DefaultAccountType, const QString &DefaultAccountLabel);

    static void SetDateFormat(const QString &s);
    static void SetLimitMemo(bool value);
    static void SetLimitCategory(bool value);
    static void SetPassTransactionID(bool value);
    static void SetBuyChangeToReinvDiv(bool value);
    static void SetDuplicatePayeeMemo(bool value);
    static void SetUseMemoForPayee(bool value);
    static void SetRemap(quint8 PayeeAs, quint8 MemoAs, quint8 CheckAs, quint8 CategoryAs);

    // --- reading ---

    // Reads the lines of a QIF/QMTF file into accounts, transactions,
    // categories and securities; returns the number of records completed
    // (transactions and memorised payees). A line "^" followed by more text is
    // split in `list` into "^" and the rest.
    static int ParseStrings(QStringList &list, const QString &filename, const TLoadCallback &LoadCallback,
                            const TImportItemCallback &ViewCallback,
                            const TImportCategoryItemCallback &ViewCategoryCallback,
                            const TImportMemorizedItemCallback &ViewMemorizedCallback,
                            const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                            const QString &aCurrency);
    // Reads the file (rtl::LoadStatementLines) and parses it; any failure gives 0.
    static int ParseFile(const QString &filename, const TLoadCallback &LoadCallback,
                         const TImportItemCallback &ViewCallback,
                         const TImportCategoryItemCallback &ViewCategoryCallback,
                         const TImportMemorizedItemCallback &ViewMemorizedCallback,
                         const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                         const QString &aCurrency);
};

// Applies the configured field remapping to a record the reader completed.
void RemapAsConfigured(TParsedTransaction *T);

namespace QIFParserUnit {
void Initialize();
void Finalize();
}
