/*
 * Reads the active sheet of an Office Open XML workbook held in memory as a zip package.
 * ReadXlsxActiveSheet follows relationships: the package's relationships name the workbook part,
 * whose sheet list, first view and properties give the active sheet's relationship id and the date
 * system. The workbook's own relationships then map that id to a worksheet part and locate the
 * shared strings and styles. Each XML part is fed through ReadXmlPart to a handler that reports
 * problems through Fail. The shared strings and the date flags of each style are collected before
 * the worksheet, because TWorksheetHandler builds each cell from them as it reads.
 */
#include "platform/spreadsheet/XlsxReader.h"

#include "platform/DateTime.h"
#include "platform/spreadsheet/NumberFormats.h"
#include "platform/spreadsheet/XmlEventReader.h"
#include "platform/spreadsheet/ZipPackage.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace rtl {

namespace {

// No single text of a workbook (a cell, a string, a format) is longer than
// this; the spreadsheet itself stops at 32,767 characters.
constexpr std::size_t MaxElementTextBytes = 1024 * 1024;

// Relationship types are matched without regard to case.
bool EndsWith(const QString &text, QLatin1StringView suffix)
{
    return text.endsWith(suffix, Qt::CaseInsensitive);
}

// A part name from a relationship target: absolute ("/xl/...") from the
// package root, otherwise relative to `baseFolder` ("xl/"); "." and ".."
// resolved. The result has no leading "/".
QString ResolvePartName(const QString &baseFolder, const QString &target)
{
    // For example, with base "xl/": "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml",
    // "../docProps/app.xml" becomes "docProps/app.xml", and "/xl/styles.xml" becomes
    // "xl/styles.xml". A ".." at the root is dropped, so no result climbs above it.
    const QString joined = target.startsWith(u'/') ? target : baseFolder + target;
    QStringList parts;
    for (const QString &part : joined.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return parts.join(u'/');
}

QString FolderOf(const QString &partName)
{
    const qsizetype slash = partName.lastIndexOf(u'/');
    // Keeps the trailing slash: "xl/workbook.xml" gives "xl/", and a name without a slash gives an
    // empty folder.
    return slash < 0 ? QString() : partName.left(slash + 1);
}

QString RelationshipsPartOf(const QString &partName)
{
    const qsizetype slash = partName.lastIndexOf(u'/');
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". A name without a slash gives "_rels/"
    // plus the whole name plus ".rels".
    return FolderOf(partName) + QStringLiteral("_rels/") + partName.mid(slash + 1) + QStringLiteral(".rels");
}

// Text as stored: _xHHHH_ stands for the character with that code (how the
// format keeps control characters such as a carriage return).
QString DecodeStoredText(const std::string &utf8)
{
    QString text = QString::fromUtf8(utf8);
    // Most texts hold no escape and are returned without the copying loop.
    if (!text.contains(QLatin1StringView("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // An escape is 7 characters long, "_x" plus 4 hex digits plus "_", for example "_x000D_"
        // for a carriage return. When the 4 characters are not hex, the underscore is copied as it
        // is and the scan goes on.
        if (text[i] == u'_' && i + 6 < n && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                // Four hex digits give at most 0xFFFF, so the code fits one UTF-16 unit.
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<long long> ParseInteger(std::string_view text)
{
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12" parses, while "12a", " 12" and "+12" do not.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(std::string_view text)
{
    // Leading spaces and plus signs, and trailing spaces, are removed, because from_chars accepts
    // none of them: " +1.5 " gives 1.5. Non-finite results such as "inf" are refused.
    while (!text.empty() && (text.front() == ' ' || text.front() == '+'))
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A cell reference such as "AB12" as a zero-based row and column.
bool ParseCellReference(std::string_view ref, std::uint32_t &row, std::uint32_t &column)
{
    std::size_t i = 0;
    std::uint64_t col = 0;
    // At most 4 letters are taken, in either case. "AB12" gives column 1 * 26 + 2 = 28, stored as
    // 27, and row 11. "XFD" gives 16384, the largest column accepted. A fifth letter or a "$"
    // makes the reference fail.
    for (; i < ref.size() && i < 4; ++i) {
        char c = ref[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        if (c < 'A' || c > 'Z')
            break;
        col = col * 26 + std::uint64_t(c - 'A' + 1);
    }
    if (i == 0 || col > MaxSheetColumns)
        return false;
    const auto number = ParseInteger(ref.substr(i));
    // The row must be from 1 to MaxSheetRows, so "A0" fails.
    if (!number || *number < 1 || *number > MaxSheetRows)
        return false;
    row = std::uint32_t(*number - 1);
    column = std::uint32_t(col - 1);
    return true;
}

// A serial of the workbook's date system from an ISO 8601 date and time.
std::optional<double> SerialFromIsoDate(const QString &text, bool date1904)
{
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    TDate value = 0;
    if (!TryEncodeDate(date.year(), date.month(), date.day(), value))
        return std::nullopt;
    // The time is taken from the 8 characters after the separator at index 10. An unreadable time
    // is dropped and the date alone is kept.
    if (text.size() > 11) {
        const QTime time = QTime::fromString(text.mid(11, 8), Qt::ISODate);
        if (time.isValid())
            value += time.msecsSinceStartOfDay() / 86400000.0;
    }
    // A 1904-system serial is 1462 lower than the same day's 1900-system serial.
    if (date1904)
        return value - 1462;
    // The 1900 system counts a 29 February 1900, so its serials before March lie one lower.
    return value < 61 ? value - 1 : value;
}

// Collects the text of a string item: its <t> directly, or the <t> of each
// rich-text run joined; phonetic runs (<rPh>) are not part of the text.
class TStringItemText
{
public:
    // The depth counts nested phonetic runs, and a <t> inside one is not collected.
    void Start(std::string_view name)
    {
        if (name == "rPh")
            ++FPhoneticDepth;
        else if (name == "t" && FPhoneticDepth == 0)
            FInText = true;
    }
    void End(std::string_view name)
    {
        if (name == "rPh" && FPhoneticDepth > 0)
            --FPhoneticDepth;
        else if (name == "t")
            FInText = false;
    }
    // False when the text grows beyond any cell's.
    bool Characters(std::string_view text)
    {
        if (!FInText)
            return true;
        FText.append(text);
        // The limit counts UTF-8 bytes, not characters.
        return FText.size() <= MaxElementTextBytes;
    }
    QString Take()
    {
        // Decodes the escapes and clears all state, so one object serves item after item.
        // StartCell calls it only to discard text left from an earlier cell.
        QString text = DecodeStoredText(FText);
        FText.clear();
        FInText = false;
        FPhoneticDepth = 0;
        return text;
    }

private:
    std::string FText;
    int FPhoneticDepth = 0;
    bool FInText = false;
};

const QString TooLongText = QStringLiteral("a text in the workbook is too long");

struct TRelationship {
    QString FId;
    QString FType;
    QString FTarget; // resolved part name
};

class TRelationshipsHandler : public TXmlHandler
{
public:
    explicit TRelationshipsHandler(QString baseFolder) : FBaseFolder(std::move(baseFolder)) {}

    void StartElement(std::string_view name, const TXmlAttributes &attributes) override
    {
        if (name != "Relationship")
            return;
        const char *id = attributes.Value("Id");
        const char *type = attributes.Value("Type");
        const char *target = attributes.Value("Target");
        const char *mode = attributes.Value("TargetMode");
        // Relationships without an id or target, and external ones, are not kept. A sheet pointing
        // outside the package therefore finds no part.
        if (!id || !target || (mode && std::string_view(mode) == "External"))
            return;
        FRelationships.push_back({QString::fromUtf8(id), type ? QString::fromUtf8(type) : QString(),
                                  ResolvePartName(FBaseFolder, QString::fromUtf8(target))});
    }
    void EndElement(std::string_view) override {}
    void Characters(std::string_view) override {}

    // The first relationship with the id, in document order.
    const TRelationship *ById(const QString &id) const
    {
        for (const auto &r : FRelationships)
            if (r.FId == id)
                return &r;
        return nullptr;
    }
    // The first relationship, in document order, whose type ends with the suffix.
    const TRelationship *ByTypeSuffix(QLatin1StringView suffix) const
    {
        for (const auto &r : FRelationships)
            if (EndsWith(r.FType, suffix))
                return &r;
        return nullptr;
    }

private:
    QString FBaseFolder;
    std::vector<TRelationship> FRelationships;
};

class TWorkbookHandler : public TXmlHandler
{
public:
    void StartElement(std::string_view name, const TXmlAttributes &attributes) override
    {
        if (name == "sheet") {
            // A sheet without an id still gets an empty entry, so indexes keep following the sheet
            // order that activeTab counts in.
            const char *id = attributes.NamespacedValue("id");
            FSheetRelationIds.append(id ? QString::fromUtf8(id) : QString());
        } else if (name == "workbookView" && !FSeenView) {
            FSeenView = true;
            if (const char *tab = attributes.Value("activeTab"))
                if (const auto index = ParseInteger(tab); index && *index >= 0)
                    FActiveTab = *index;
        } else if (name == "workbookPr") {
            if (const char *value = attributes.Value("date1904"))
                FDate1904 = std::string_view(value) == "1" || std::string_view(value) == "true";
        }
    }
    void EndElement(std::string_view) override {}
    void Characters(std::string_view) override {}

    QStringList FSheetRelationIds;
    long long FActiveTab = 0;
    bool FDate1904 = false;

private:
    bool FSeenView = false;
};

class TSharedStringsHandler : public TXmlHandler
{
public:
    void StartElement(std::string_view name, const TXmlAttributes &) override
    {
        // Elements inside an item go to the item text, which keeps only the <t> text outside
        // phonetic runs.
        if (name == "si") {
            FInItem = true;
        } else if (FInItem) {
            FItem.Start(name);
        }
    }
    void EndElement(std::string_view name) override
    {
        if (name == "si" && FInItem) {
            FInItem = false;
            // Every <si> adds one string, even an empty one, so a cell's index is the item's
            // position.
            FStrings.push_back(FItem.Take());
            FUnits += FStrings.back().size();
            if (FUnits > MaxSheetTextUnits || FStrings.size() > MaxSheetCells)
                Fail(QStringLiteral("the shared strings are too large"));
        } else if (FInItem) {
            FItem.End(name);
        }
    }
    void Characters(std::string_view text) override
    {
        if (FInItem && !FItem.Characters(text))
            Fail(TooLongText);
    }

    std::vector<QString> FStrings;

private:
    TStringItemText FItem;
    qint64 FUnits = 0;
    bool FInItem = false;
};

class TStylesHandler : public TXmlHandler
{
public:
    void StartElement(std::string_view name, const TXmlAttributes &attributes) override
    {
        // Custom formats are recorded wherever <numFmt> appears, keyed by numeric id.
        if (name == "numFmt") {
            const char *id = attributes.Value("numFmtId");
            const char *code = attributes.Value("formatCode");
            const auto number = id ? ParseInteger(id) : std::nullopt;
            if (number && code)
                FCustomFormats[*number] = IsDateFormatCode(QString::fromUtf8(code));
        } else if (name == "cellXfs") {
            // Only <xf> elements inside <cellXfs> are counted, so the position in FCellFormatIds
            // is the index a cell's "s" attribute names.
            FInCellFormats = true;
        } else if (name == "xf" && FInCellFormats) {
            const char *id = attributes.Value("numFmtId");
            const auto number = id ? ParseInteger(id) : std::nullopt;
            // An <xf> without a readable numFmtId counts as 0, so the formats after it keep their
            // indexes.
            FCellFormatIds.push_back(number ? *number : 0);
            if (FCellFormatIds.size() > MaxSheetCells)
                Fail(QStringLiteral("too many cell formats"));
        }
    }
    void EndElement(std::string_view name) override
    {
        if (name == "cellXfs")
            FInCellFormats = false;
    }
    void Characters(std::string_view) override {}

    // For each cell format index, whether it shows a date.
    std::vector<bool> DateStyles() const
    {
        std::vector<bool> styles;
        styles.reserve(FCellFormatIds.size());
        for (const long long id : FCellFormatIds) {
            const auto custom = FCustomFormats.find(id);
            // A custom format decides first. Otherwise only ids below 164 are asked of the
            // built-in table, so id 200 without a <numFmt> is not a date.
            styles.push_back(custom != FCustomFormats.end() ? custom->second
                                                            : id < 164 && IsBuiltInDateFormat(int(id)));
        }
        return styles;
    }

private:
    std::unordered_map<long long, bool> FCustomFormats; // id: whether it shows a date
    std::vector<long long> FCellFormatIds;
    bool FInCellFormats = false;
};

class TWorksheetHandler : public TXmlHandler
{
public:
    TWorksheetHandler(TWorkbookSheet &sheet, const std::vector<QString> &sharedStrings,
                      const std::vector<bool> &dateStyles)
        : FSheet(sheet), FSharedStrings(sharedStrings), FDateStyles(dateStyles)
    {
    }

    void StartElement(std::string_view name, const TXmlAttributes &attributes) override
    {
        // Inside a cell only <v> and inline string text are collected. A formula's <f> text is
        // ignored, so the cached value in <v> is the value kept.
        if (FInCell) {
            if (name == "v") {
                FInValue = true;
            } else if (name == "is") {
                FInInline = true;
            } else if (FInInline) {
                FInlineText.Start(name);
            }
        } else if (name == "row") {
            StartRow(attributes.Value("r"));
        } else if (name == "c") {
            StartCell(attributes);
        }
    }

    void EndElement(std::string_view name) override
    {
        if (!FInCell)
            return;
        if (name == "c") {
            FInCell = false;
            EndCell();
        } else if (name == "v") {
            FInValue = false;
        } else if (name == "is") {
            FInInline = false;
        } else if (FInInline) {
            FInlineText.End(name);
        }
    }

    void Characters(std::string_view text) override
    {
        if (FInValue) {
            // Appended, because an element's text may arrive in more than one call.
            FValue.append(text);
            if (FValue.size() > MaxElementTextBytes)
                Fail(TooLongText);
        } else if (FInInline && !FInlineText.Characters(text)) {
            Fail(TooLongText);
        }
    }

private:
    // Starts a row. A row without "r" follows the previous row, or is row 0 when it comes first;
    // the column count restarts at 0.
    void StartRow(const char *number)
    {
        if (number) {
            const auto value = ParseInteger(number);
            if (!value || *value < 1 || *value > MaxSheetRows)
                return Fail(QStringLiteral("a row number out of range"));
            FRow = std::uint32_t(*value - 1);
        } else {
            // For example, <row r="5"> and then an unnumbered <row> give zero-based rows 4 and 5.
            FRow = FRowSeen ? FRow + 1 : 0;
        }
        FRowSeen = true;
        FNextColumn = 0;
    }

    void StartCell(const TXmlAttributes &attributes)
    {
        FInCell = true;
        FValue.clear();
        FInlineText.Take();
        // A cell's own reference decides its position, whatever its row says. A cell without one
        // takes the current row and the column after the previous cell: after "C3", a cell without
        // "r" gets column 3.
        if (const char *ref = attributes.Value("r")) {
            if (!ParseCellReference(ref, FCellRow, FCellColumn))
                return Fail(QStringLiteral("a bad cell reference"));
        } else {
            // Cells that come before any <row> go to row 0.
            FCellRow = FRowSeen ? FRow : 0;
            FCellColumn = FNextColumn;
        }
        FNextColumn = FCellColumn + 1;
        const char *type = attributes.Value("t");
        // A cell without a type is a number.
        FType = type ? type : "n";
        FIsDate = false;
        if (const char *style = attributes.Value("s")) {
            const auto index = ParseInteger(style);
            // A style index that is negative, past the cellXfs read, or unreadable does not mark a
            // date.
            FIsDate = index && *index >= 0 && std::size_t(*index) < FDateStyles.size() && FDateStyles[*index];
        }
    }

    void EndCell()
    {
        const std::optional<TCell> cell = CellValue();
        // Nothing is added once the handler has failed, or when the cell holds no value.
        if (!Failure().isEmpty() || !cell)
            return;
        // A full sheet and a position outside the limits give different reasons.
        if (!FSheet.Add(FCellRow, FCellColumn, *cell))
            Fail(FSheet.IsFull() ? QStringLiteral("the sheet is too large") : QStringLiteral("a cell out of range"));
    }

    std::optional<TCell> CellValue()
    {
        // An inline string's text comes from <is>, not <v>, so it is taken even when <v> is empty.
        if (FType == "inlineStr")
            return TCell::Text(FInlineText.Take());
        if (FType == "s") {
            // Read as a number, so "3.0" names string 3, while "3.5" and negative indexes fail. An
            // empty or non-numeric <v> yields no cell and no error.
            const auto index = ParseNumber(FValue);
            if (!index)
                return std::nullopt;
            if (*index < 0 || *index >= double(FSharedStrings.size()) || *index != std::floor(*index)) {
                Fail(QStringLiteral("a shared string index out of range"));
                return std::nullopt;
            }
            return TCell::Text(FSharedStrings[std::size_t(*index)]);
        }
        // An empty <v> means the cell holds no value and no cell is kept.
        if (FValue.empty())
            return std::nullopt; // no value: an empty (perhaps only formatted) cell
        if (FType == "str")
            return TCell::Text(DecodeStoredText(FValue));
        if (FType == "b")
            return TCell::Boolean(FValue == "1" || FValue == "true");
        if (FType == "e")
            return TCell::Error(QString::fromUtf8(FValue));
        // ISO dates become date serials of the workbook's date system, which is why FDate1904 must
        // be set before the worksheet is read. A value that cannot be read as a date is kept as
        // text.
        if (FType == "d") {
            const QString text = QString::fromUtf8(FValue);
            if (const auto serial = SerialFromIsoDate(text, FSheet.FDate1904))
                return TCell::Number(*serial, true);
            return TCell::Text(text);
        }
        // The style's date flag marks the number. A value that is not a number is kept as decoded
        // text.
        if (const auto number = ParseNumber(FValue))
            return TCell::Number(*number, FIsDate);
        return TCell::Text(DecodeStoredText(FValue));
    }

    TWorkbookSheet &FSheet;
    const std::vector<QString> &FSharedStrings;
    // The handler holds references: the strings and date flags must outlive it.
    const std::vector<bool> &FDateStyles;

    std::uint32_t FRow = 0;
    bool FRowSeen = false;
    std::uint32_t FNextColumn = 0;

    bool FInCell = false;
    bool FInValue = false;
    bool FInInline = false;
    std::uint32_t FCellRow = 0;
    std::uint32_t FCellColumn = 0;
    std::string FType;
    bool FIsDate = false;
    std::string FValue;
    TStringItemText FInlineText;
};

// The workbook part named by the package's relationships.
QString WorkbookPartName(const TZipPackage &package)
{
    TRelationshipsHandler packageRelationships{QString()};
    const QString rels = QStringLiteral("_rels/.rels");
    // The package relationships are optional and their errors are ignored. When they are missing,
    // unreadable, or name a part that is not there, the usual name is used.
    if (package.Contains(rels) && ReadXmlPart(package, rels, packageRelationships, nullptr))
        if (const auto *r = packageRelationships.ByTypeSuffix(QLatin1StringView("/officeDocument")))
            if (package.Contains(r->FTarget))
                return r->FTarget;
    return QStringLiteral("xl/workbook.xml");
}

// An optional part of the workbook: by its relationship, else by its usual name.
QString OptionalPartName(const TZipPackage &package, const TRelationshipsHandler &relationships,
                         QLatin1StringView typeSuffix, const QString &folder, const QString &usualName)
{
    if (const auto *r = relationships.ByTypeSuffix(typeSuffix))
        if (package.Contains(r->FTarget))
            return r->FTarget;
    // An empty name means the part is missing, and the caller then skips it.
    return package.Contains(folder + usualName) ? folder + usualName : QString();
}

} // namespace

bool ReadXlsxActiveSheet(const QByteArray &bytes, TWorkbookSheet &sheet, QString *error)
{
    // Reset first, so every failure leaves an empty sheet.
    sheet = TWorkbookSheet();
    TZipPackage package;
    if (!package.Open(bytes, error))
        return false;

    const QString workbookPart = WorkbookPartName(package);
    const QString folder = FolderOf(workbookPart);
    TWorkbookHandler workbook;
    if (!ReadXmlPart(package, workbookPart, workbook, error))
        return false;
    if (workbook.FSheetRelationIds.isEmpty()) {
        if (error)
            *error = QStringLiteral("the workbook has no sheets");
        return false;
    }
    TRelationshipsHandler relationships(folder);
    const QString relationshipsPart = RelationshipsPartOf(workbookPart);
    // Unlike the package's relationships, a failure to read the workbook's relationships ends the
    // read.
    if (!ReadXmlPart(package, relationshipsPart, relationships, error))
        return false;

    // FActiveTab is never negative. An index past the sheets falls back to the first sheet.
    const qsizetype active = workbook.FActiveTab < workbook.FSheetRelationIds.size() ? workbook.FActiveTab : 0;
    const TRelationship *sheetRelationship = relationships.ById(workbook.FSheetRelationIds[active]);
    if (!sheetRelationship) {
        if (error)
            *error = QStringLiteral("the active sheet has no part");
        return false;
    }

    TSharedStringsHandler sharedStrings;
    const QString stringsPart = OptionalPartName(package, relationships, QLatin1StringView("/sharedStrings"),
                                                 folder, QStringLiteral("sharedStrings.xml"));
    // Read before the worksheet, because cells index these strings as they are read.
    if (!stringsPart.isEmpty() && !ReadXmlPart(package, stringsPart, sharedStrings, error))
        return false;

    TStylesHandler styles;
    const QString stylesPart = OptionalPartName(package, relationships, QLatin1StringView("/styles"), folder,
                                                QStringLiteral("styles.xml"));
    if (!stylesPart.isEmpty() && !ReadXmlPart(package, stylesPart, styles, error))
        return false;
    // Computed once, so each cell's style lookup is a single index.
    const std::vector<bool> dateStyles = styles.DateStyles();

    // Set before the worksheet is read, because "d" cells are converted with it during the read.
    sheet.FDate1904 = workbook.FDate1904;
    TWorksheetHandler worksheet(sheet, sharedStrings.FStrings, dateStyles);
    if (!ReadXmlPart(package, sheetRelationship->FTarget, worksheet, error)) {
        // Cells read before the failure are dropped.
        sheet = TWorkbookSheet();
        return false;
    }
    // Sorts the cells and keeps the last one at each position.
    sheet.Finish();
    return true;
}

} // namespace rtl
