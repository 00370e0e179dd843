/*
 * Loads and saves the main window's settings through the shared Storage() store, and maps stored
 * paths to and from the open and save dialogs' state. Geometry read from the store is clamped so
 * later window arithmetic stays within int. Writing holds back the file write until every key is
 * set and then flushes once.
 */
#include "app/shell/WindowSettings.h"

#include "app/shell/FilePaths.h"
#include "app/shell/Storage.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

const QString KeyLoadPath = QStringLiteral("loadpath");
const QString KeySavePath = QStringLiteral("savepath");
const QString KeyFileTarget = QStringLiteral("FileTarget");
const QString KeyOutputDateFormat = QStringLiteral("outputqifdateformat");
const QString KeyFormLeft = QStringLiteral("formleft");
const QString KeyFormTop = QStringLiteral("formtop");
const QString KeyFormWidth = QStringLiteral("formwidth");
const QString KeyFormHeight = QStringLiteral("formheight");
const QString KeyMaximized = QStringLiteral("Maximized");
const QString KeyOpenAfterSave = QStringLiteral("OpenAfterSave");
const QString KeySwitchPayeeDescription = QStringLiteral("switchpayeedescription");
const QString KeyNoBodyDetection = QStringLiteral("nobodydetection");

// A hand-edited place or size near the integer limits would overflow the
// window's sums; no screen is this large, and the window is brought into sight.
int ReadGeometry(const TStorage &store, const QString &key, int value)
{
    // For example, a stored formleft of −2000000000 is read as −16777215.
    return std::clamp(store.ReadInteger(key, value), -MaxStoredGeometry, MaxStoredGeometry);
}

} // namespace

TWindowSettings ReadWindowSettings(const TWindowSettingsDefaults &current)
{
    TStorage &store = Storage();
    TWindowSettings settings;
    settings.LoadPath = store.ReadString(KeyLoadPath, QString());
    settings.SavePath = store.ReadString(KeySavePath, QString());
    settings.FileTarget = store.ReadString(KeyFileTarget, QString());
    settings.OutputQIFDateFormat = store.ReadString(KeyOutputDateFormat, QString());
    // These keep the window's current place unless a stored width says otherwise.
    settings.FormLeft = current.Left;
    settings.FormTop = current.Top;
    settings.FormHeight = current.Height;
    // A missing or zero width means no geometry was saved, and the left, top and height keys are
    // skipped even if present.
    settings.FormWidth = ReadGeometry(store, KeyFormWidth, 0);
    if (settings.FormWidth != 0) {
        settings.FormHeight = ReadGeometry(store, KeyFormHeight, current.Height);
        settings.FormLeft = ReadGeometry(store, KeyFormLeft, current.Left);
        settings.FormTop = ReadGeometry(store, KeyFormTop, current.Top);
    }
    settings.Maximized = store.ReadBoolean(KeyMaximized, current.Maximized);
    settings.OpenAfterSave = store.ReadBoolean(KeyOpenAfterSave, current.OpenAfterSave);
    settings.SwitchPayeeDescription = store.ReadBoolean(KeySwitchPayeeDescription, current.SwitchPayeeDescription);
    settings.NoBodyDetection = store.ReadBoolean(KeyNoBodyDetection, current.NoBodyDetection);
    return settings;
}

void WriteWindowSettings(const TWindowSettings &settings)
{
    TStorage &store = Storage();
    // Closing writes the file once, not once per key.
    const TStorage::TWriteHold hold(store);
    store.WriteString(KeyLoadPath, settings.LoadPath);
    store.WriteString(KeySavePath, settings.SavePath);
    // An empty value is not written, so a previously stored target stays in the file.
    if (!settings.FileTarget.isEmpty())
        store.WriteString(KeyFileTarget, settings.FileTarget);
    if (!settings.OutputQIFDateFormat.isEmpty())
        store.WriteString(KeyOutputDateFormat, settings.OutputQIFDateFormat);
    store.WriteInteger(KeyFormLeft, settings.FormLeft);
    store.WriteInteger(KeyFormTop, settings.FormTop);
    store.WriteInteger(KeyFormWidth, settings.FormWidth);
    store.WriteInteger(KeyFormHeight, settings.FormHeight);
    store.WriteBoolean(KeyMaximized, settings.Maximized);
    store.WriteBoolean(KeyOpenAfterSave, settings.OpenAfterSave);
    store.WriteBoolean(KeySwitchPayeeDescription, settings.SwitchPayeeDescription);
    store.WriteBoolean(KeyNoBodyDetection, settings.NoBodyDetection);
    store.Flush();
}

int FindComboItem(const QStringList &items, const QString &text, int defaultIndex)
{
    // Both sides are upper-cased, and the first match wins when items repeat.
    const QString wanted = rtl::UpperCase(text);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (rtl::UpperCase(items[i]) == wanted)
            return int(i);
    return defaultIndex;
}

void ApplyLoadPath(const QString &loadPath, TOpenDialogState &dialog)
{
    if (loadPath.isEmpty()) {
        // FileName is left as it was, so only the folder is set.
        GetDownloadsFolder(dialog.InitialDir);
        return;
    }
    const TPathParts parts = SplitPath(loadPath);
    dialog.InitialDir = parts.Folder;
    dialog.FileName = parts.Name;
}

QString LoadPathOf(const TOpenDialogState &dialog)
{
    // A confirmed choice holds a full path; a name restored at creation is put
    // back into its folder, so the next start opens there again.
    if (dialog.FileName.isEmpty() || dialog.FileName.contains(u'/') || dialog.InitialDir.isEmpty())
        return dialog.FileName;
    QString folder = dialog.InitialDir;
    // A folder given without a trailing "/" still joins to a single separator.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + dialog.FileName;
}

void ApplySavePath(const QString &savePath, TSaveDialogState &dialog)
{
    const TPathParts parts = SplitPath(savePath);
    dialog.InitialDir = parts.Folder;
    dialog.FileName = parts.Name;
}
