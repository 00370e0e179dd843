#pragma once

#include "app/shell/Desktop.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

// The desktop of the running program: Qt's file dialogs (native where the
// desktop offers them), message boxes, and the default browser reached without
// a shell.
class TQtDesktop : public TDesktop
{
public:
    bool ExecuteOpen(TOpenDialogState &dialog) override;
    bool ExecuteSave(TSaveDialogState &dialog) override;
    TModalResult ShowMessage(const QString &text, int flags) override;
    void OpenUrl(const QString &url) override;
    void SetBusy(bool busy) override;
};

// The open dialog for `dialog`, not yet shown: its filters by their
// descriptions only, the first entry selected, and opened where DialogStart
// says with the file of its name chosen when it is there.
std::unique_ptr<QFileDialog> NewOpenDialog(const TOpenDialogState &dialog, QWidget *parent);

// The message box MesBox shows: of the confirmation kind, with Yes and No when
// `flags` has the bit 4, else OK, and its text shown as plain text.
std::unique_ptr<QMessageBox> NewMessageBox(const QString &text, int flags, QWidget *parent);

// The address handed to the desktop's browser.
QUrl BrowserUrl(const QString &address);

// Turns a dialog filter "description|mask|description|mask..." into Qt name
// filters "description (patterns)". Masks list their patterns with ";", and
// "*.*" means every file, as it does in such filters, so it becomes "*".
QStringList ToQtNameFilters(const QString &filter);
