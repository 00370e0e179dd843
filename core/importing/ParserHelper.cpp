#include "core/importing/ParserHelper.h"

#include "core/ofx/OFXParser.h"
#include "core/qif/QIFParser.h"
#include "platform/Text.h"

namespace {

// The extension of the name part, from its last "." (dot included); empty
// when the name part has none.
QString extractFileExt(const QString &filename)
{
    const qsizetype nameStart = filename.lastIndexOf(u'/') + 1;
    const qsizetype dot = filename.lastIndexOf(u'.');
    return dot >= nameStart ? filename.mid(dot) : QString();
}

} // namespace

int TParserHelper::GetImportTransactions(QStringList &list, const QString &filename,
                                         const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                                         const TImportCategoryItemCallback &ViewCategoryCallback,
                                         const TImportMemorizedItemCallback &ViewMemorizedCallback,
                                         const TImportResetCallback &ResetCallback, const QString &aDateFormat,
                                         const QString &aCurrency)
{
    const QString ext = rtl::UpperCase(extractFileExt(filename)).mid(1);
    // A substring test: an empty extension and any tail of a listed one match.
    if (QStringLiteral("OFX,QFX,OFC,QBO,ASO,").contains(ext + u','))
        return TOFXParser::ParseStrings(list, filename, LoadCallback, ViewCallback);
    if (ext == u"QIF" || ext == u"QMTF")
        return TQIFParser::ParseStrings(list, filename, LoadCallback, ViewCallback, ViewCategoryCallback,
                                        ViewMemorizedCallback, ResetCallback, aDateFormat, aCurrency);
    return 0;
}
