/*
 * Turns the active sheet of a workbook file into tab-separated text. The file is read into memory
 * under MaxWorkbookFileBytes, and its leading bytes choose the XLSX or the XLS reader. The sheet
 * is then written as tab text capped at MaxTabTextUnits, encoded in an ANSI code page and saved.
 * Each public step turns std::bad_alloc into the reason "out of memory". SaveActiveSheetAsTabText
 * chains the three steps and stops at the first that fails, leaving that step's reason in `error`.
 */
#include "platform/spreadsheet/Spreadsheet.h"

#include "platform/TextCodec.h"
#include "platform/TextFile.h"
#include "platform/spreadsheet/TsvWriter.h"
#include "platform/spreadsheet/XlsReader.h"
#include "platform/spreadsheet/XlsxReader.h"

#include <QFile>

#include <algorithm>
#include <new>

namespace rtl {

namespace {

// The text written is never longer than this (a sheet of far-apart cells
// would otherwise become gigabytes of tabs).
constexpr qint64 MaxTabTextUnits = 256 * 1024 * 1024;

bool Fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool ReadWorkbookFile(const QString &path, QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, file.errorString());
    // A size known up front is refused before any memory is taken.
    if (file.size() > MaxWorkbookFileBytes)
        return Fail(error, QStringLiteral("the workbook is too large"));
    // Memory of the file's own size: a read of the largest size allowed would
    // reserve all of it for every workbook. A file that tells no size (a pipe)
    // or grows meanwhile is read on in steps, up to one byte past the limit.
    constexpr qint64 StepBytes = 1024 * 1024;
    // A pipe reports size 0, so its buffer starts empty and grows in steps.
    bytes.resize(file.size());
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The loop stops at the end of a file with a size, or once past the limit. A pipe
            // grows by 1 MiB at a time up to limit + 1 bytes. Filling that last byte ends the
            // loop, and the check below then refuses the file.
            if (filled > MaxWorkbookFileBytes || (!file.isSequential() && file.atEnd()))
                break;
            bytes.resize(std::min(filled + StepBytes, MaxWorkbookFileBytes + 1));
        }
        const qint64 got = file.read(bytes.data() + filled, bytes.size() - filled);
        // 0 is the end of data and -1 a read error; the error is reported after the loop.
        if (got <= 0)
            break;
        filled += got;
    }
    // Cuts off the space not filled, for a file that turned out shorter than its reported size.
    bytes.resize(filled);
    if (file.error() != QFileDevice::NoError)
        return Fail(error, file.errorString());
    if (bytes.size() > MaxWorkbookFileBytes)
        return Fail(error, QStringLiteral("the workbook is too large"));
    return true;
}

} // namespace

TWorkbookFormat DetectWorkbookFormat(QByteArrayView bytes)
{
    static constexpr char Zip[] = {'P', 'K', 3, 4};
    static constexpr unsigned char CompoundFile[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The ZIP local-header signature marks an XLSX; the eight-byte compound-file signature below
    // marks an XLS.
    if (bytes.startsWith(QByteArrayView(Zip, sizeof Zip)))
        return TWorkbookFormat::Xlsx;
    if (bytes.startsWith(QByteArrayView(CompoundFile, sizeof CompoundFile)))
        return TWorkbookFormat::Xls;
    return TWorkbookFormat::Unknown;
}

bool ReadActiveSheet(const QString &workbookPath, TWorkbookSheet &sheet, QString *error)
{
    // Reset first, and again in the catch, so `sheet` is empty after any failure.
    sheet = TWorkbookSheet();
    try {
        QByteArray bytes;
        if (!ReadWorkbookFile(workbookPath, bytes, error))
            return false;
        switch (DetectWorkbookFormat(bytes)) {
        case TWorkbookFormat::Xlsx:
            return ReadXlsxActiveSheet(bytes, sheet, error);
        case TWorkbookFormat::Xls:
            return ReadXlsActiveSheet(bytes, sheet, error);
        case TWorkbookFormat::Unknown:
            break;
        }
        return Fail(error, QStringLiteral("the file is no workbook"));
    } catch (const std::bad_alloc &) {
        sheet = TWorkbookSheet();
        return Fail(error, QStringLiteral("out of memory"));
    }
}

bool EncodeTabText(const TWorkbookSheet &sheet, QByteArray &bytes, QString *error, int codePage)
{
    try {
        QString text;
        // TabText refuses a sheet whose text would pass the cap, rather than truncating it.
        if (!TabText(sheet, text, MaxTabTextUnits))
            return Fail(error, QStringLiteral("the sheet is too large"));
        bytes = EncodeAnsi(text, codePage);
        return true;
    } catch (const std::bad_alloc &) {
        return Fail(error, QStringLiteral("out of memory"));
    }
}

bool SaveActiveSheetAsTabText(const QString &workbookPath, const QString &outputPath, QString *error)
{
    TWorkbookSheet sheet;
    QByteArray bytes;
    // The && chain stops at the first failure, so a failed read never writes the output file.
    return ReadActiveSheet(workbookPath, sheet, error) && EncodeTabText(sheet, bytes, error)
           && SaveBytes(outputPath, bytes, error);
}

} // namespace rtl
