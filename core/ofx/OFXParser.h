#pragma once

#include "core/model/ParsedTransaction.h"
#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

// Reading (and writing) of OFX-family statements: .ofx .qfx .qbo .ofc .aso.
// SGML (one tag per line, values without closing tags) and XML statements read
// alike, because the reader only cuts the text into a tag and the text after it.
class TOFXParser
{
public:
    TOFXParser() = delete;

    // Reads a statement given as lines. Every account it creates gets the name
    // part of `filename`; every transaction it reads is handed to `ViewCallback`
    // after the scan, account by account. Returns the number of transactions
    // read (also those whose reporting the load callback cut short).
    static int ParseStrings(const QStringList &list, const QString &filename, const TLoadCallback &LoadCallback,
                            const TImportItemCallback &ViewCallback);
    // Loads the file (rtl::LoadStatementLines) and reads it with ParseStrings;
    // a file that cannot be loaded raises "Could not load file".
    static int ParseFile(const QString &filename, const TLoadCallback &LoadCallback,
                         const TImportItemCallback &ViewCallback);
    // "YYYYMMDDHHMMSS.XXX[gmt offset:tz name]", only the date part required;
    // local date and time without any zone shift; 0 when not a date.
    static TDate OFXStrToDate(const QString &s);
    static TDate OFXStrToDate(QStringView s);

    // --- Writer (OFXWriter.cpp): appends the lines of an SGML statement
    // (header version 102) to a caller's list. Its options are process-wide.
    static void SetOFXVersion(int OFXVersion);
    static void SetQFXVersion(int QFXVersion);
    static void SetEncoding(const QString &encoding);
    static void SetCloseAllTags(bool value);
    static void SetKeepAsInSource(bool value);
    static void SetNonNumericChecks(bool value);
    static void SetAddDescriptionToPayee(bool value);
    static void SetSwitchPayeeDescription(bool value);
    static void SetGenerateUniqueReference(bool value);
    static void SetDeterministicReference(bool value);
    static void SetPayeeMemoDuplicate(bool Value);
    static void MakeSplitTransactionsSeparate(bool value);
    // Trimmed; an empty text restores the start value.
    static void SetDefaultAccountID(const QString &s);
    static void SetDefaultBankID(const QString &s);
    static void SetDefaultCurrency(const QString &s);
    static void SetDefaultAccountType(const QString &s);
    static void SetBranchID(const QString &value);
    static void SetForceCurrency(bool Force, const QString &Currency);
    static void SetLimitMemo(bool value, int limit);
    static QString GetDefaultAccountID();
    static QString GetDefaultBankID();
    static QString GetDefaultCurrency();
    static QString GetDefaultAccountType();
    // Replace the list's content. The version lists record each variant's
    // position: pass the chosen item's index to SetOFXVersion/SetQFXVersion.
    static void FillCurrencies(QStringList &list);
    static void FillOFXEncoding(QStringList &list);
    static void FillOFXVersions(QStringList &list);
    static void FillQFXVersions(QStringList &list);

    // Adds OFXTag + trimmed value (+ closing tag), nothing for an empty value.
    static void AddOFXTag(QStringList &OFXLines, const QString &OFXTag, const QString &value, bool CloseThisTag);
    // An empty ADateFormat gives the standard form; the zone suffix uses the
    // current UTC offset.
    static QString OFXDateToStr(TDate d, const QString &ADateFormat);
    static QString OFXDateToStrShort(TDate d);
    static void AddOFXHeader(QStringList &OFXLines, const QString &INTUBID);
    static void AddOFXFooter(QStringList &OFXLines);
    static void AddAccountTypeHeader(QStringList &OFXLines, TParsedAccount *A);
    static void AddAccountTypeFooter(QStringList &OFXLines, TParsedAccount *A);
    static void AddAccountHeader(QStringList &OFXLines, TParsedAccount *A);
    static void AddAccountFooter(QStringList &OFXLines, TParsedAccount *A);
    static void OFXSecurities(QStringList &OFXLines, const TSecurityList &LSecurities);
    // Writes T's record, or one record per non-zero split part (which it
    // changes: date, payee, memo). Stores T's check number back cleaned.
    static void AddTransaction(QStringList &OFXLines, TParsedTransaction *T);
    static void TransactionItemToOFX(QStringList &OFXLines, const QString &OFXType, const QString &OFXValue);
    static QString NormalizeASCII(const QString &s);
    // "BUYX" gives "BUY", "SELLX" "SELL"; otherwise the upper-cased text.
    static QString GetInvestmentAction(const QString &RawAction);
};

// Every "&amp;", in any letter case, becomes "&"; no other entity is touched.
QString ConvertSpecialCharacters(const QString &s);

// "&", "<" and ">" as entities, in one pass (an entity in the input is escaped again).
QString EscapeOFXString(const QString &s);

// Advances the process-wide row counter and returns its new value.
int RowCounter();

// Start values of the writer options, the recorded variant positions and the
// row counter; part of the OFXParser unit's start.
void InitializeOFXWriterOptions();
// Releases the text options; part of the OFXParser unit's end.
void FinalizeOFXWriterOptions();

namespace OFXParserUnit {
void Initialize();
void Finalize();
}
