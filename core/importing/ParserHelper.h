#pragma once

#include "core/model/ParsedTransaction.h"

#include <QString>
#include <QStringList>

// The one entry point of an import: picks the reader by the file's extension.
class TParserHelper
{
public:
    TParserHelper() = delete;

    // Hands `list` (the file's lines) to the OFX reader for the OFX family
    // (the extension, upper-cased and without its dot, followed by "," is
    // looked for in "OFX,QFX,OFC,QBO,ASO,"), to the QIF reader for QIF and
    // QMTF; returns the reader's record count, or 0 (no callback called) when
    // no reader takes the file. The QIF reader may change `list`.
    static int GetImportTransactions(QStringList &list, const QString &filename, const TLoadCallback &LoadCallback,
                                     const TImportItemCallback &ViewCallback,
                                     const TImportCategoryItemCallback &ViewCategoryCallback,
                                     const TImportMemorizedItemCallback &ViewMemorizedCallback,
                                     const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                                     const QString &aCurrency);
};
