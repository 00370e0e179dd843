#pragma once

#include <QString>

// The version text of the window caption: the version number, then "-" and the
// origin text when the origin file gives one. Computed at the first call and
// kept for the run.
//
// The origin file is looked for, from the folder of the running program:
//   ../share/tarnwick/origin.txt   the installed layout (<prefix>/bin/tarnwick)
//   ../resources/origin.txt        the build tree (<build>/app/tarnwick reads <build>/resources/origin.txt)
// The first that exists is read: Trim(the first 50 characters of its first line).
QString GetVersion();

// Reads the origin text from `path` from now on (tests); empty: the places above.
// Forgets the kept text.
void SetOriginFilePath(const QString &path);
// Forgets the kept text, so the next GetVersion reads the origin file again.
void ResetVersion();
