/*
 * Cuts paths at the last "/". lastIndexOf gives -1 when there is none, and the +1 then makes the
 * folder empty and the name the whole path.
 */
#include "app/shell/FilePaths.h"

QString FolderPart(const QString &path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString NamePart(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString NameExtension(const QString &path)
{
    const QString name = NamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString WithExtension(const QString &path, const QString &extension)
{
    // Drops as many trailing units as the extension holds: "a/b.txt" with ".QIF" gives "a/b.QIF",
    // and "a/b" gives "a/b.QIF".
    return path.left(path.size() - NameExtension(path).size()) + extension;
}

TPathParts SplitPath(const QString &path)
{
    return {FolderPart(path), NamePart(path)};
}
