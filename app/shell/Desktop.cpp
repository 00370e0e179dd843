/*
 * Holds the one installed desktop in a file-level pointer and routes the window's helpers through
 * it. While none is installed, MesBox answers MrNone, BrowseURL does nothing and
 * GetDownloadsFolder falls back to the standard Downloads folder. TBusyCursor pairs SetBusy calls
 * around a scope.
 */
#include "app/shell/Desktop.h"

#include "app/shell/FilePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

TDesktop *InstalledDesktop = nullptr;

QString StandardDownloadsFolder()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Trailing slashes are chopped, but a lone "/" is kept so the root stays a path:
    // "/home/u/Downloads/" becomes "/home/u/Downloads".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString TDesktop::DownloadsFolder() const
{
    return StandardDownloadsFolder();
}

// By default no busy cursor is shown.
void TDesktop::SetBusy(bool)
{
}

namespace {

bool IsFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

TDialogStart DialogStart(const QString &initialDir, const QString &fileName, const QString &fallback)
{
    const TPathParts parts = SplitPath(fileName);
    // Only an absolute folder that exists wins, so a bare name or a relative path opens in the
    // start folder instead.
    if (QDir::isAbsolutePath(parts.Folder) && IsFolder(parts.Folder))
        return {parts.Folder, parts.Name};
    // A start folder that is gone (or a Downloads folder never created) would
    // make the dialog show its parent with the folder's name as the file name.
    return {IsFolder(initialDir) ? initialDir : fallback, parts.Name};
}

TDesktop *Desktop()
{
    return InstalledDesktop;
}

void SetDesktop(TDesktop *desktop)
{
    InstalledDesktop = desktop;
}

TModalResult MesBox(const QString &text, int flags)
{
    return InstalledDesktop ? InstalledDesktop->ShowMessage(text, flags) : MrNone;
}

void BrowseURL(const QString &url)
{
    if (InstalledDesktop)
        InstalledDesktop->OpenUrl(url);
}

void GetDownloadsFolder(QString &path)
{
    path = InstalledDesktop ? InstalledDesktop->DownloadsFolder() : StandardDownloadsFolder();
}

// Keeps the desktop installed now, so the destructor takes back the cursor on that same desktop
// even if another is installed meanwhile.
TBusyCursor::TBusyCursor()
    : FDesktop(InstalledDesktop)
{
    if (FDesktop)
        FDesktop->SetBusy(true);
}

TBusyCursor::~TBusyCursor()
{
    if (FDesktop)
        FDesktop->SetBusy(false);
}
