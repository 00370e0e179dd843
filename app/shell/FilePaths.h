#pragma once

#include <QString>

// The parts of a file path as the window's commands cut it: at the last "/",
// and the extension from the last "." of the name part only, so a dotted
// folder ("/a/v1.2/report") never loses its dot.

// Everything up to and including the last "/"; empty when there is none.
QString FolderPart(const QString &path);
// Everything after the last "/".
QString NamePart(const QString &path);
// The name part's extension with its dot; empty when the name has no ".".
QString NameExtension(const QString &path);
// `path` with the name part's extension replaced by `extension` (appended when
// it has none).
QString WithExtension(const QString &path, const QString &extension);

struct TPathParts {
    QString Folder; // FolderPart
    QString Name;   // NamePart
};
TPathParts SplitPath(const QString &path);
