/*
 * Answers the open and save dialogs from the given files and name by itself, and records each
 * message text it is asked to show.
 */
#include "app/ui/AutoDesktop.h"

TAutoDesktop::TAutoDesktop(QStringList openFiles, QString saveFile)
    : FPrevious(Desktop())
    , FOpenFiles(std::move(openFiles))
    , FSaveFile(std::move(saveFile))
{
    SetDesktop(this);
}

TAutoDesktop::~TAutoDesktop()
{
    // Restores the earlier desktop only while this one is still installed, so a desktop installed
    // later stays.
    if (Desktop() == this)
        SetDesktop(FPrevious);
}

bool TAutoDesktop::ExecuteOpen(TOpenDialogState &dialog)
{
    // Counted before the empty check, so a refused dialog counts too.
    ++FOpenDialogsShown;
    if (FOpenFiles.isEmpty())
        return false;
    dialog.Files = FOpenFiles;
    dialog.FileName = FOpenFiles.first();
    return true;
}

bool TAutoDesktop::ExecuteSave(TSaveDialogState &dialog)
{
    if (FSaveFile.isEmpty())
        return false;
    dialog.FileName = FSaveFile;
    return true;
}

TModalResult TAutoDesktop::ShowMessage(const QString &text, int flags)
{
    FMessages << text;
    return (flags & MbYesNo) != 0 ? MrNo : MrOk;
}

void TAutoDesktop::OpenUrl(const QString &url)
{
}
