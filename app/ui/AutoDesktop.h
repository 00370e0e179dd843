#pragma once

#include "app/shell/Desktop.h"

#include <QString>
#include <QStringList>

// A desktop that answers by itself, for tools that drive the real window
// without a person: the open dialog gets the given files, the save dialog the
// given name, a question "No" and a notice "OK". Messages are kept to be told.
// It installs itself while it lives.
class TAutoDesktop : public TDesktop
{
public:
    TAutoDesktop(QStringList openFiles, QString saveFile);
    ~TAutoDesktop() override;
    TAutoDesktop(const TAutoDesktop &) = delete;
    TAutoDesktop &operator=(const TAutoDesktop &) = delete;

    int OpenDialogsShown() const { return FOpenDialogsShown; }
    const QStringList &Messages() const { return FMessages; }

    bool ExecuteOpen(TOpenDialogState &dialog) override;
    bool ExecuteSave(TSaveDialogState &dialog) override;
    TModalResult ShowMessage(const QString &text, int flags) override;
    void OpenUrl(const QString &url) override;

private:
    TDesktop *FPrevious = nullptr;
    QStringList FOpenFiles;
    QString FSaveFile;
    int FOpenDialogsShown = 0;
    QStringList FMessages;
};
