#include "app/ui/QtDesktop.h"

#include "app/shell/FilePaths.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

#include <memory>

namespace {

const QString MessageTitle = QStringLiteral("Tarnwick");

QString QtPatterns(const QString &mask)
{
    QStringList patterns;
    for (const QString &pattern : mask.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (!trimmed.isEmpty())
            patterns << (trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
    }
    return patterns.isEmpty() ? QStringLiteral("*") : patterns.join(u' ');
}

// A start folder that is gone (or a Downloads folder never created) would make
// the dialog show its parent with the folder's name as the file name.
QString StartFolder(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void SetUpFileDialog(QFileDialog &chooser, const QString &filter, const QString &fileName)
{
    const QStringList nameFilters = ToQtNameFilters(filter);
    if (!nameFilters.isEmpty()) {
        chooser.setNameFilters(nameFilters);
        chooser.selectNameFilter(nameFilters.first());
    }
    // The name part only, so the dialog stays in its start folder even when
    // the name kept from the last choice is a full path.
    if (!fileName.isEmpty())
        chooser.selectFile(NamePart(fileName));
}

} // namespace

QStringList ToQtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        result << parts[i].trimmed() + QStringLiteral(" (") + QtPatterns(parts[i + 1]) + u')';
    return result;
}

std::unique_ptr<QFileDialog> NewOpenDialog(const TOpenDialogState &dialog, QWidget *parent)
{
    auto chooser = std::make_unique<QFileDialog>(parent, dialog.Title, StartFolder(dialog.InitialDir));
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setFileMode(dialog.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // The descriptions say what each entry holds; the patterns would repeat it.
    chooser->setOption(QFileDialog::HideNameFilterDetails);
    SetUpFileDialog(*chooser, dialog.Filter, dialog.FileName);
    return chooser;
}

bool TQtDesktop::ExecuteOpen(TOpenDialogState &dialog)
{
    const std::unique_ptr<QFileDialog> chooser = NewOpenDialog(dialog, QApplication::activeWindow());
    if (chooser->exec() != QDialog::Accepted || chooser->selectedFiles().isEmpty())
        return false;
    dialog.Files = chooser->selectedFiles();
    dialog.FileName = dialog.Files.first();
    return true;
}

bool TQtDesktop::ExecuteSave(TSaveDialogState &dialog)
{
    QFileDialog chooser(QApplication::activeWindow(), dialog.Title, StartFolder(dialog.InitialDir));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setOption(QFileDialog::DontConfirmOverwrite, !dialog.OverwritePrompt);
    SetUpFileDialog(chooser, dialog.Filter, dialog.FileName);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return false;
    dialog.FileName = chooser.selectedFiles().first();
    return true;
}

std::unique_ptr<QMessageBox> NewMessageBox(const QString &text, int flags, QWidget *parent)
{
    const bool question = (flags & MbYesNo) != 0;
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, MessageTitle, text,
                                             question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    // The text holds file names and statement text: never markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

TModalResult TQtDesktop::ShowMessage(const QString &text, int flags)
{
    const bool question = (flags & MbYesNo) != 0;
    const std::unique_ptr<QMessageBox> box = NewMessageBox(text, flags, QApplication::activeWindow());
    switch (box->exec()) {
    case QMessageBox::Yes:
        return MrYes;
    case QMessageBox::No:
        return MrNo;
    case QMessageBox::Ok:
        return MrOk;
    default:
        // Closed with Escape or the title bar: the safe answer.
        return question ? MrNo : MrOk;
    }
}

QUrl BrowserUrl(const QString &address)
{
    // Tolerant, so an address with a blank (or another character that needs
    // escaping) is opened whole instead of refused.
    return QUrl(address, QUrl::TolerantMode);
}

void TQtDesktop::OpenUrl(const QString &url)
{
    // Handed to the desktop as an address, never to a shell.
    QDesktopServices::openUrl(BrowserUrl(url));
}

void TQtDesktop::SetBusy(bool busy)
{
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}
