#pragma once

#include "app/shell/Desktop.h"

#include <QString>

// The menu commands that no other part of the window holds: the online help
// and Excel-to-IIF.

// The maker's web site, home of the online help page.
extern const QString MakerHost;

// "https://" + MakerHost + "/support/tarnwick".
QString OnlineHelpAddress();
// Opens the online help page in the default browser; a browser that does not
// start goes unnoticed.
void OnlineHelp();

// The text the Excel-to-IIF command shows for every failure from opening the
// workbook to the final message.
extern const QString CannotOpenExcelMessage;

// The IIF file of a workbook: its path with the extension of the file-name
// part (from its last ".") replaced by ".IIF", or ".IIF" appended when the
// name has none. A dot in a folder name is no extension.
QString IIFFileName(const QString &workbookPath);

// Where the open dialog starts for the command, from the text of the
// file-name box: a dialog without a start folder gets the text's folder when
// it exists, else the Downloads folder; a non-blank text also gives the
// dialog its file name.
void PrepareWorkbookDialog(TOpenDialogState &OpenDialog1, const QString &fileNameText);

// Excel-to-IIF: asks for a workbook through the statements' open dialog and
// saves its active sheet as tab-separated text beside it, with the extension
// ".IIF". The dialog keeps the workbook's name as its file name.
void ExcelToIIF(TOpenDialogState &OpenDialog1, const QString &fileNameText);
