#include "app/shell/Desktop.h"

#include <QStandardPaths>

namespace {

TDesktop *InstalledDesktop = nullptr;

QString StandardDownloadsFolder()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QString TDesktop::DownloadsFolder() const
{
    return StandardDownloadsFolder();
}

void TDesktop::SetBusy(bool)
{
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
