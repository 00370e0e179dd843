#pragma once

#include <QString>
#include <QStringList>

// The benchmark's window mode: the real main window, offscreen, answering its
// own dialogs. It loads `files` through the window's open command at its
// first idle moment, paints the grid's first screen, scrolls to the last row
// and paints again, converts for the target at position `target` into
// `outFile`, and closes the window, which frees the transactions. Prints
//   phase NAME SECONDS   (load, paint_first, paint_last, convert, clear)
//   transactions N
//   peak_rss_kb N
// Creates an offscreen QApplication when there is none; starts and ends the
// library's units and the settings (in a temporary folder) itself, so it is
// called instead of the library road. Returns the process exit code.
int RunWindowRoad(const QStringList &files, int target, const QString &outFile);
