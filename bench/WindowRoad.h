#pragma once

#include <QString>
#include <QStringList>

// The benchmark's window mode: the real main window, offscreen, answering its
// own dialogs. It loads `files` through the window's open command at its
// first idle moment, paints the grid's first screen, scrolls to the last row
// and paints again, shows the Source tab's first and last screen, converts
// for the target at position `target` into `outFile`, and closes the window,
// which frees the transactions. With `interact` it also clicks into the
// Source tab and narrows the window, each painted. Prints
//   phase NAME SECONDS   (load, paint_first, paint_last, source_first,
//                         source_last[, source_click, source_resize], convert, clear)
//   transactions N
//   peak_rss_kb N
// Creates an offscreen QApplication when there is none; starts and ends the
// library's units and the settings (in a temporary folder) itself, so it is
// called instead of the library road. Returns the process exit code.
int RunWindowRoad(const QStringList &files, int target, const QString &outFile, bool interact = false);
