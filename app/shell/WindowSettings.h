#pragma once

#include "app/shell/Desktop.h"

#include <QString>
#include <QStringList>

// The main window's settings in the application store, read once when the
// window is created and written when it closes.
struct TWindowSettings {
    QString LoadPath;            // "loadpath": the last statement file opened, full path
    QString SavePath;            // "savepath"
    QString FileTarget;          // "FileTarget": empty when no target is selected
    QString OutputQIFDateFormat; // "outputqifdateformat": empty when no item is selected
    int FormLeft = 0;            // "formleft"
    int FormTop = 0;             // "formtop"
    int FormWidth = 0;           // "formwidth": 0 centres the window at its designed size
    int FormHeight = 0;          // "formheight"
    bool Maximized = false;      // "Maximized"
    bool OpenAfterSave = true;   // "OpenAfterSave"
    bool SwitchPayeeDescription = false; // "switchpayeedescription"
    bool NoBodyDetection = false;        // "nobodydetection"
};

// What the window shows before its settings are read; these are the defaults
// of the keys that default to the window's current state.
struct TWindowSettingsDefaults {
    int Left = 0;
    int Top = 0;
    int Height = 0;
    bool Maximized = false;
    bool OpenAfterSave = true;
    bool SwitchPayeeDescription = false;
    bool NoBodyDetection = false;
};

// Reads every key through Storage(). With a "formwidth" of 0 the other three
// geometry keys are not read and keep the window's current values.
TWindowSettings ReadWindowSettings(const TWindowSettingsDefaults &current);
// Writes the twelve keys in the window's closing order ("FileTarget" and
// "outputqifdateformat" only when not empty) and flushes the store: the file
// is written once, with the bytes that a write per key would leave.
void WriteWindowSettings(const TWindowSettings &settings);

// The third target, "Quicken 2015-16 for PC", stays selected when the stored
// name matches none; the first date format likewise.
constexpr int DefaultQIFTargetIndex = 2;
constexpr int DefaultOutputDateFormatIndex = 0;
// Stored places and sizes are read within plus and minus this (the largest
// size a window can have), so the window's arithmetic cannot overflow.
constexpr int MaxStoredGeometry = (1 << 24) - 1;

// The index of the item equal to `text` without regard to ASCII letter case,
// or `defaultIndex`.
int FindComboItem(const QStringList &items, const QString &text, int defaultIndex);

// A path as folder (up to and including the last "/") and file name (after it).

// Sets up the open dialog from "loadpath": empty starts it in the Downloads
// folder; otherwise it starts in the file's folder with the file's name.
void ApplyLoadPath(const QString &loadPath, TOpenDialogState &dialog);
// The "loadpath" to write: the full path of the dialog's file, also when the
// dialog was never confirmed and holds only the name restored at creation.
QString LoadPathOf(const TOpenDialogState &dialog);
// Sets up the save dialog from "savepath": its folder and its file name.
void ApplySavePath(const QString &savePath, TSaveDialogState &dialog);
