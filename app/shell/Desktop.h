#pragma once

#include <QString>
#include <QStringList>

// What the window asks of the desktop: files chosen in the open and save
// dialogs, answers to message boxes, addresses opened in the browser. The
// program installs the Qt implementation (app/ui); tests install a scripted one.

// The state a file dialog keeps between its uses.
struct TOpenDialogState {
    QString Title;
    QString Filter;     // "description|mask|description|mask..."
    QString InitialDir; // start folder; empty: none
    QString FileName;   // after a confirmed choice: the full path of the first file
    QStringList Files;  // the files of the last confirmed choice, in the order chosen
    bool MultiSelect = false;
};

struct TSaveDialogState {
    QString Title;
    QString Filter;
    QString InitialDir;
    QString FileName;       // after a confirmed choice: the full path chosen
    bool OverwritePrompt = true;
};

// Where a file dialog opens and the name it shows. A file name that holds a
// full path opens in that file's folder, so the file is there to be chosen
// again; otherwise, or when that folder is gone, the dialog opens in its start
// folder (`fallback` when that is empty or gone) with the name part only.
struct TDialogStart {
    QString Folder;
    QString Name;
};
TDialogStart DialogStart(const QString &initialDir, const QString &fileName, const QString &fallback);

// Message box buttons, as MesBox returns them.
enum TModalResult { MrNone = 0, MrOk = 1, MrYes = 6, MrNo = 7 };

// Flags of MesBox: only the bit 4 has an effect (Yes and No instead of OK).
constexpr int MbYesNo = 4;
constexpr int MbInformation = 64;

class TDesktop
{
public:
    virtual ~TDesktop() = default;

    // Shows the open dialog; true when the user confirmed a choice, which then
    // fills `dialog.Files` and sets `dialog.FileName` to the first of them.
    virtual bool ExecuteOpen(TOpenDialogState &dialog) = 0;
    // Shows the save dialog; true when confirmed, with `dialog.FileName` set.
    virtual bool ExecuteSave(TSaveDialogState &dialog) = 0;
    // A modal message with OK, or Yes and No when `flags` has the bit 4.
    virtual TModalResult ShowMessage(const QString &text, int flags) = 0;
    // Opens an address in the default browser; failures go unnoticed.
    virtual void OpenUrl(const QString &url) = 0;
    // The user's Downloads folder, without a trailing "/".
    virtual QString DownloadsFolder() const;
    // Shows (true) or takes back (false) the busy cursor; calls pair up.
    virtual void SetBusy(bool busy);
};

// The desktop in use; nullptr until one is installed (then dialogs are
// cancelled, messages answered with MrNone and addresses not opened).
TDesktop *Desktop();
// Installs `desktop` (not owned; nullptr uninstalls).
void SetDesktop(TDesktop *desktop);

// The helpers the window's commands call.
TModalResult MesBox(const QString &text, int flags);
void BrowseURL(const QString &url);
void GetDownloadsFolder(QString &path);

// Shows the busy cursor of the installed desktop while it lives, so it is
// taken back on every way out of a long step.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;

private:
    TDesktop *FDesktop; // not owned; the one installed when the step began
};
