/*
 * Implements the online help link and the Excel-to-IIF command. ExcelToIIF prepares the open
 * dialog from the file-name box, runs it through the desktop, then hands the chosen workbook to
 * SaveWorkbookAsIIF, which reads its active sheet, asks before replacing an existing IIF file and
 * writes tab-separated text. A refused overwrite ends silently; every other failure, including an
 * exception, ends in CannotOpenExcelMessage.
 */
#include "app/shell/MenuCommands.h"

#include "app/shell/FilePaths.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <QFileInfo>

#include <exception>

const QString MakerHost = QStringLiteral("heldmark.com");

const QString CannotOpenExcelMessage = QStringLiteral(
    "It looks like I cannot open this excel file. Please make sure it is not opened in Excel right now, otherwise "
    "save it as CSV or copy to clipboard (press CTRL+A, then CTRL+C) and click Paste from clipboard here.");

namespace {

const QString OnlineHelpPath = QStringLiteral("/support/tarnwick");
const QString IIFExtension = QStringLiteral(".IIF");

bool FolderExists(const QString &folder)
{
    // QFileInfo follows symbolic links.
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

// Declined is kept apart from Failed so that refusing to overwrite shows no error message.
enum class TSaveOutcome { Saved, Declined, Failed };

// The steps that can fail, in their order: read the workbook, ask before
// replacing its IIF file, write it.
TSaveOutcome SaveWorkbookAsIIF(const QString &workbookPath, QString &outputName)
{
    // A large workbook takes a while; the cursor says so, but never over a message.
    rtl::TWorkbookSheet sheet;
    {
        const TBusyCursor busy;
        if (!rtl::ReadActiveSheet(workbookPath, sheet))
            return TSaveOutcome::Failed;
    }
    outputName = IIFFileName(workbookPath);
    // Any answer but Yes declines, and the existing file is left untouched.
    if (QFileInfo::exists(outputName)
        && MesBox(QStringLiteral("File ") + outputName + QStringLiteral(" exists. Overwrite?"), MbYesNo) != MrYes)
        return TSaveOutcome::Declined;
    // The old file stays until the new one was written whole, so a failed
    // save loses nothing.
    const TBusyCursor busy;
    QByteArray bytes;
    // An encoding failure and a write failure both count as Failed, so both show the same message.
    if (!rtl::EncodeTabText(sheet, bytes) || !rtl::SaveBytes(outputName, bytes))
        return TSaveOutcome::Failed;
    return TSaveOutcome::Saved;
}

} // namespace

QString OnlineHelpAddress()
{
    return QStringLiteral("https://") + MakerHost + OnlineHelpPath;
}

void OnlineHelp()
{
    BrowseURL(OnlineHelpAddress());
}

QString IIFFileName(const QString &workbookPath)
{
    return WithExtension(workbookPath, IIFExtension);
}

void PrepareWorkbookDialog(TOpenDialogState &OpenDialog1, const QString &fileNameText)
{
    // Text of only blanks counts as empty: the dialog's file name stays as it was.
    if (rtl::Trim(fileNameText).isEmpty()) {
        if (OpenDialog1.InitialDir.isEmpty())
            GetDownloadsFolder(OpenDialog1.InitialDir);
        return;
    }
    const TPathParts parts = SplitPath(fileNameText);
    // A start folder the dialog already has wins over the text's folder; only the file name
    // follows the text.
    if (OpenDialog1.InitialDir.isEmpty()) {
        if (FolderExists(parts.Folder))
            OpenDialog1.InitialDir = parts.Folder;
        else
            GetDownloadsFolder(OpenDialog1.InitialDir);
    }
    OpenDialog1.FileName = parts.Name;
}

void ExcelToIIF(TOpenDialogState &OpenDialog1, const QString &fileNameText)
{
    PrepareWorkbookDialog(OpenDialog1, fileNameText);
    TDesktop *desktop = Desktop();
    // Without a desktop, or when the dialog is cancelled, the command ends with no message.
    if (!desktop || !desktop->ExecuteOpen(OpenDialog1))
        return;
    // A dialog that filled Files uses its first entry; otherwise FileName is the workbook.
    const QString workbookPath = OpenDialog1.Files.isEmpty() ? OpenDialog1.FileName : OpenDialog1.Files.first();

    try {
        QString outputName;
        switch (SaveWorkbookAsIIF(workbookPath, outputName)) {
        case TSaveOutcome::Saved:
            MesBox(outputName + QStringLiteral(" is created."), MbInformation);
            return;
        case TSaveOutcome::Declined:
            return;
        case TSaveOutcome::Failed:
            break;
        }
    } catch (const std::exception &) {
        // Reported below like every other failure.
    }
    MesBox(CannotOpenExcelMessage, MbInformation);
}
