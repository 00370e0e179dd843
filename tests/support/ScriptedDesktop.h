#pragma once

#include "app/shell/Desktop.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// A desktop that plays a script instead of showing anything, for tests of the
// window's rules. It installs itself while it lives.
//
// - Questions (MesBox with the bit 4) take their answers from a queue; an
//   unscripted question fails the test and is answered "No". Notices (OK only)
//   are answered "OK" and take nothing from the queue.
// - Open and save dialogs take their outcome from queues of choices (files
//   confirmed, or cancel); an empty queue cancels. Each dialog is recorded with
//   the state it was shown with, before the choice was applied.
// - Opened addresses are recorded; the Downloads folder is whatever was set.
// - The busy cursor is counted: shown and taken back must pair up.
class TScriptedDesktop : public TDesktop
{
public:
    struct TMessage {
        QString Text;
        int Flags = 0;
        TModalResult Answer = MrNone;
        bool WhileBusy = false; // shown under the busy cursor
    };

    TScriptedDesktop();
    ~TScriptedDesktop() override;
    TScriptedDesktop(const TScriptedDesktop &) = delete;
    TScriptedDesktop &operator=(const TScriptedDesktop &) = delete;

    // The script.
    void QueueAnswer(TModalResult answer);
    void QueueOpenChoice(const QStringList &files);
    void QueueOpenCancel();
    void QueueSaveChoice(const QString &fileName);
    void QueueSaveCancel();
    void SetDownloadsFolder(const QString &path);

    // What was shown.
    const std::vector<TMessage> &Messages() const { return FMessages; }
    QStringList MessageTexts() const;
    const std::vector<TOpenDialogState> &OpenDialogsShown() const { return FOpenDialogsShown; }
    const std::vector<TSaveDialogState> &SaveDialogsShown() const { return FSaveDialogsShown; }
    const QStringList &OpenedUrls() const { return FOpenedUrls; }
    // How often the busy cursor was shown, and how many are shown now.
    int BusyShown() const { return FBusyShown; }
    int BusyDepth() const { return FBusyDepth; }
    // True when every scripted answer and choice was used.
    bool ScriptUsedUp() const;

    // TDesktop
    bool ExecuteOpen(TOpenDialogState &dialog) override;
    bool ExecuteSave(TSaveDialogState &dialog) override;
    TModalResult ShowMessage(const QString &text, int flags) override;
    void OpenUrl(const QString &url) override;
    QString DownloadsFolder() const override;
    void SetBusy(bool busy) override;

private:
    TDesktop *FPrevious = nullptr;
    std::deque<TModalResult> FAnswers;
    std::deque<std::optional<QStringList>> FOpenChoices;
    std::deque<std::optional<QString>> FSaveChoices;
    QString FDownloadsFolder = QStringLiteral("/home/tester/Downloads");
    std::vector<TMessage> FMessages;
    std::vector<TOpenDialogState> FOpenDialogsShown;
    std::vector<TSaveDialogState> FSaveDialogsShown;
    QStringList FOpenedUrls;
    int FBusyShown = 0;
    int FBusyDepth = 0;
};
