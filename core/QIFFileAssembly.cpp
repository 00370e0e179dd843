/*
 * Builds the full line list of a QIF file from transactions in their given order. TQIFParser
 * writes each record after its process-wide date format and category limit are set here. Account
 * headers, the AutoSwitch account list and security blocks are collected during the loop and
 * joined at the end.
 */
#include "QIFFileAssembly.h"

#include "FormatSettings.h"
#include "QIFParser.h"
#include "Text.h"

#include <QSet>

QStringList AssembleQIFFile(const std::vector<TParsedTransaction *> &transactions, quint8 target,
                            const QString &chosenDateFormat)
{
    // A target with a fixed date pattern overrides the chosen one.
    QString datePattern = TQIFParser::OutputDateFormatForTarget(target);
    if (datePattern.isEmpty())
        datePattern = chosenDateFormat;
    TQIFParser::SetDateFormat(datePattern);
    TQIFParser::SetLimitCategory(true);

    QStringList output;
    QStringList scratch;
    QStringList accountList;
    QStringList securityLines;
    QSet<QString> securityNames; // upper-cased names already written

    const TParsedAccount *headerAccount = nullptr;
    bool first = true;
    for (TParsedTransaction *T : transactions) {
        // A header is written at each change of account, so an account whose transactions are not
        // adjacent gets more than one header.
        if (first || T->Account() != headerAccount) {
            first = false;
            headerAccount = T->Account();
            output.append(TQIFParser::QIFAccountInfo(headerAccount, scratch, accountList, QStringLiteral("Bank"),
                                                     QStringLiteral("Checking"), target));
        }
        {
            // Record dates use "/" wherever the pattern has an unquoted one.
            rtl::ScopedSetting<QChar> dateSeparator(rtl::formatSettings().DateSeparator, QChar(u'/'));
            output.append(TQIFParser::TransactionToQIF(T, scratch, false, 2, 6, true, target));
        }
        if (!T->SecurityName().isEmpty() && !T->Ticker().isEmpty()) {
            // Securities are told apart by upper-cased name, and the first spelling and ticker
            // seen are kept.
            const QString key = rtl::UpperCase(T->SecurityName());
            if (!securityNames.contains(key)) {
                securityNames.insert(key);
                securityLines.append(QStringLiteral("!Type:Security"));
                securityLines.append(u'N' + T->SecurityName());
                securityLines.append(u'S' + T->Ticker());
                securityLines.append(QStringLiteral("^"));
            }
        }
    }

    QStringList file;
    file.reserve(accountList.size() + 2 + securityLines.size() + output.size());
    // The AutoSwitch wrapper appears only when the target wrote at least one account block.
    if (!accountList.isEmpty()) {
        file.append(QStringLiteral("!Option:AutoSwitch"));
        file.append(accountList);
        file.append(QStringLiteral("!Clear:AutoSwitch"));
    }
    file.append(securityLines);
    file.append(output);
    return file;
}
