/*
 * Stands in for the desktop during tests: it makes itself the current desktop for its lifetime.
 * The Queue methods fill first-in-first-out scripts. ExecuteOpen, ExecuteSave and ShowMessage take
 * from the front of these scripts and record every call. SetBusy keeps a nesting count, so each
 * recorded message notes whether a busy cursor was showing.
 */
#include "tests/support/ScriptedDesktop.h"

#include <gtest/gtest.h>

TScriptedDesktop::TScriptedDesktop()
    : FPrevious(Desktop())
{
    SetDesktop(this);
}

TScriptedDesktop::~TScriptedDesktop()
{
    // Puts the previous desktop back only while this one is still current, so a desktop installed
    // later stays in place.
    if (Desktop() == this)
        SetDesktop(FPrevious);
}

void TScriptedDesktop::QueueAnswer(TModalResult answer)
{
    FAnswers.push_back(answer);
}

void TScriptedDesktop::QueueOpenChoice(const QStringList &files)
{
    FOpenChoices.emplace_back(files);
}

void TScriptedDesktop::QueueOpenCancel()
{
    FOpenChoices.emplace_back(std::nullopt);
}

void TScriptedDesktop::QueueSaveChoice(const QString &fileName)
{
    FSaveChoices.emplace_back(fileName);
}

void TScriptedDesktop::QueueSaveCancel()
{
    FSaveChoices.emplace_back(std::nullopt);
}

void TScriptedDesktop::SetDownloadsFolder(const QString &path)
{
    FDownloadsFolder = path;
}

QStringList TScriptedDesktop::MessageTexts() const
{
    QStringList texts;
    for (const TMessage &message : FMessages)
        texts << message.Text;
    return texts;
}

bool TScriptedDesktop::ScriptUsedUp() const
{
    return FAnswers.empty() && FOpenChoices.empty() && FSaveChoices.empty();
}

bool TScriptedDesktop::ExecuteOpen(TOpenDialogState &dialog)
{
    // Recorded before any choice is written into it, so tests see the dialog as it was shown.
    FOpenDialogsShown.push_back(dialog);
    if (FOpenChoices.empty())
        return false;
    const std::optional<QStringList> choice = FOpenChoices.front();
    FOpenChoices.pop_front();
    // A queued empty list cancels, just as QueueOpenCancel does.
    if (!choice || choice->isEmpty())
        return false;
    dialog.Files = *choice;
    // With several files chosen, the first becomes FileName: {"a.qif", "b.qif"} gives "a.qif".
    dialog.FileName = choice->first();
    return true;
}

bool TScriptedDesktop::ExecuteSave(TSaveDialogState &dialog)
{
    FSaveDialogsShown.push_back(dialog);
    if (FSaveChoices.empty())
        return false;
    const std::optional<QString> choice = FSaveChoices.front();
    FSaveChoices.pop_front();
    if (!choice)
        return false;
    dialog.FileName = *choice;
    return true;
}

TModalResult TScriptedDesktop::ShowMessage(const QString &text, int flags)
{
    TModalResult answer = MrOk;
    // Only Yes/No questions take an answer from the queue; a notice returns MrOk and leaves the
    // queue alone.
    if (flags & MbYesNo) {
        if (FAnswers.empty()) {
            ADD_FAILURE() << "Unscripted question: " << text.toStdString();
            // Answering No lets the code under test go on after the failure is recorded.
            answer = MrNo;
        } else {
            answer = FAnswers.front();
            FAnswers.pop_front();
            EXPECT_TRUE(answer == MrYes || answer == MrNo)
                << "A question is answered Yes or No: " << text.toStdString();
        }
    }
    FMessages.push_back({text, flags, answer, FBusyDepth > 0});
    return answer;
}

void TScriptedDesktop::OpenUrl(const QString &url)
{
    FOpenedUrls << url;
}

QString TScriptedDesktop::DownloadsFolder() const
{
    return FDownloadsFolder;
}

void TScriptedDesktop::SetBusy(bool busy)
{
    if (busy) {
        ++FBusyShown;
        ++FBusyDepth;
        return;
    }
    // Each show raises the depth and each take-back lowers it; messages count as WhileBusy while
    // the depth is above zero.
    EXPECT_GT(FBusyDepth, 0) << "The busy cursor was taken back more often than shown";
    --FBusyDepth;
}
