#include "app/ui/QtDesktop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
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

// Opens `chooser` where `DialogStart` says, with its filters shown by their
// descriptions only (the patterns would repeat them) and the first selected;
// returns where it opened.
TDialogStart SetUpFileDialog(QFileDialog &chooser, const QString &initialDir, const QString &filter,
                             const QString &fileName)
{
    const TDialogStart start = DialogStart(initialDir, fileName, QDir::homePath());
    chooser.setDirectory(start.Folder);
    chooser.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList nameFilters = ToQtNameFilters(filter);
    if (!nameFilters.isEmpty()) {
        chooser.setNameFilters(nameFilters);
        chooser.selectNameFilter(nameFilters.first());
    }
    // The name alone: the dialog is in its folder already, and the name is
    // shown as written whatever its characters.
    if (!start.Name.isEmpty())
        chooser.selectFile(start.Name);
    return start;
}

// Qt's dialog reads double quotes in its name box as marks around several
// names, so a name holding them is cut to the part between them. A save
// dialog saves one file: there the box holds one name, exactly as shown.
class TSaveFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    // The file chosen: the full path of the name shown, in the folder shown.
    QString ChosenFile() const { return FChosen.isEmpty() ? selectedFiles().value(0) : FChosen; }

    void accept() override
    {
        const auto *nameBox = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString typed = nameBox ? nameBox->text() : QString();
        // Without quotes Qt reads the box as one name itself, and keeps its
        // ways with "~", ".." and the name of a folder to go into.
        if (!typed.contains(u'"')) {
            FChosen.clear();
            QFileDialog::accept();
            return;
        }
        const QString path = directory().absoluteFilePath(typed);
        const QFileInfo info(path);
        if (info.isDir()) {
            setDirectory(path);
            return;
        }
        if (info.exists() && !testOption(DontConfirmOverwrite)) {
            // Qt's own question, with the name as plain text.
            QMessageBox ask(QMessageBox::Warning, windowTitle(),
                            tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName()),
                            QMessageBox::Yes | QMessageBox::No, this);
            ask.setDefaultButton(QMessageBox::No);
            ask.setTextFormat(Qt::PlainText);
            if (ask.exec() != QMessageBox::Yes)
                return;
        }
        FChosen = path;
        QDialog::accept();
    }

private:
    QString FChosen;
};

// Marks `path` chosen in the dialog's list of files, so the dialog takes it as
// it is whatever its name holds (typed, a name with quotes would be cut) and
// its button to open is enabled. Nothing when the file is not there.
void ChooseListedFile(QFileDialog &chooser, const QString &path)
{
    auto *list = chooser.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    auto *files = list ? qobject_cast<QFileSystemModel *>(list->model()) : nullptr;
    if (!files || !QFileInfo(path).isFile())
        return;
    const QModelIndex index = files->index(path);
    if (index.isValid())
        list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
    auto chooser = std::make_unique<QFileDialog>(parent, dialog.Title);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setFileMode(dialog.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const TDialogStart start = SetUpFileDialog(*chooser, dialog.InitialDir, dialog.Filter, dialog.FileName);
    if (!start.Name.isEmpty())
        ChooseListedFile(*chooser, chooser->directory().absoluteFilePath(start.Name));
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
    TSaveFileDialog chooser(QApplication::activeWindow(), dialog.Title);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setOption(QFileDialog::DontConfirmOverwrite, !dialog.OverwritePrompt);
    SetUpFileDialog(chooser, dialog.InitialDir, dialog.Filter, dialog.FileName);
    if (chooser.exec() != QDialog::Accepted || chooser.ChosenFile().isEmpty())
        return false;
    dialog.FileName = chooser.ChosenFile();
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
