#pragma once

#include "platform/DateTime.h"
#include "platform/IniDocument.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Per-user settings in an ini file of one section "main" (string lists in a
// section "main_" + key of their own), held in memory and written back at every
// change; a TWriteHold gathers a run of changes into one write.
//
// A file that cannot be read or written never stops the program: the store goes
// on in memory and tells the user once through the problem notifier. A document
// that failed to load is never written over its file, so the user's file
// survives whatever made it unreadable.
class TStorage
{
public:
    enum class TWriteMode {
        EveryFlush,   // every flush rewrites the file
        ChangesOnly,  // the file is created when missing and rewritten only when the document changed
    };

    explicit TStorage(TWriteMode mode = TWriteMode::EveryFlush);
    virtual ~TStorage();
    TStorage(const TStorage &) = delete;
    TStorage &operator=(const TStorage &) = delete;

    QString FileName() const;
    // Everything of the file name up to and including its last "/".
    QString StorageFolder() const;

    // Binds the store to a file: loads it (a missing file gives an empty
    // document) and writes it back at once, so the file exists afterwards.
    void AssignFile(const QString &aFileName);
    // Writes the document back, then loads it again from the file.
    void Reload();

    QString ReadString(const QString &key, const QString &value) const;
    int ReadInteger(const QString &key, int value) const;
    bool ReadBoolean(const QString &key, bool value) const;
    double ReadFloat(const QString &key, double value) const;
    TDate ReadDate(const QString &key, TDate value) const;

    void WriteString(const QString &key, const QString &value);
    void WriteInteger(const QString &key, int value);
    void WriteBoolean(const QString &key, bool value);
    void WriteFloat(const QString &key, double value);
    void WriteDate(const QString &key, TDate value);

    void DeleteValue(const QString &key);
    bool ValueStored(const QString &key) const;

    void WriteStringList(const QString &key, const QStringList &value);
    // Leaves `value` untouched when the store has no document.
    void ReadStringList(const QString &key, QStringList &value) const;

    // Writes the document to the file; while a hold lives, at the hold's end.
    void Flush();

    // While it lives the store's flushes are held back; at its end (the
    // outermost one's, when holds nest) a held flush writes the file once.
    class TWriteHold
    {
    public:
        explicit TWriteHold(TStorage &store);
        ~TWriteHold();
        TWriteHold(const TWriteHold &) = delete;
        TWriteHold &operator=(const TWriteHold &) = delete;

    private:
        TStorage &FStore;
    };

    // How many times the file has been written since the store was made.
    int FileWrites() const;

private:
    void WriteFile();
    void ReleaseIni();
    void LoadDocument();
    void SetValue(const QString &section, const QString &key, const QString &value);
    void TellProblem(const QString &message);

    TWriteMode FWriteMode;
    QString FIniFileName;
    std::unique_ptr<rtl::TIniDocument> FIni;
    bool FKeptOffDisk = false;   // the file failed to load: never written over
    bool FProblemTold = false;
    QByteArray FBytesOnDisk;     // the document as last loaded or written
    int FHolds = 0;              // live TWriteHolds
    bool FFlushHeld = false;     // a flush came while held
    int FFileWrites = 0;
};

// The application's store and the maker-wide store, created unbound on first use.
TStorage &Storage();
TStorage &HeldmarkStorage();

// Binds both stores: "<folder>/<appName>.ini" and "<folder>/heldmark.ini", each
// directly in the settings base folder when found there, otherwise in its
// sub-folder "Heldmark/" (created when missing).
void InitStorage(const QString &appName);

// The settings base folder, with a trailing "/": the one set, or else the
// user's configuration folder (XDG_CONFIG_HOME, normally ~/.config/).
QString StorageBaseFolder();
// Binds the stores under another base folder (tests); empty: the user's.
void SetStorageBaseFolder(const QString &folder);

// Receives the text to show the user when settings cannot be read or saved;
// called at most once per store binding. Empty (the default): nobody is told.
// The stores are written once more at the unit's end, after the window is gone:
// a window that installs a notifier removes it when it is destroyed.
void SetStorageProblemNotifier(std::function<void(const QString &)> notifier);

// Start and end of the settings unit: at the end both stores are written back
// when their document differs from what they last wrote (or the file is gone)
// and freed, the application's first; the base folder and notifier are reset.
namespace SettingsHelperUnit {
void Initialize();
void Finalize();
} // namespace SettingsHelperUnit
