/*
 * A table-driven test of path splitting. The folder is everything up to and including the last
 * '/'. The name is the rest, the extension runs from the name's last dot and includes the dot, and
 * WithExtension replaces that extension or appends a new one.
 */
#include "app/shell/FilePaths.h"

#include "tests/support/Printers.h"

#include <gtest/gtest.h>

TEST(FilePaths, CutAtTheLastSlashAndTheNamesLastDot)
{
    struct Case {
        const char *Path;
        const char *Folder;
        const char *Name;
        const char *Extension;
        const char *WithIIF;
    };
    // Traced cases: in "/a/v1.2/report" the dot lies in the folder, so the extension is empty and
    // ".IIF" is appended. "jan." has the extension "." and becomes "jan.IIF". A path that ends in
    // '/' has an empty name, so it gets just ".IIF" after the folder.
    const Case cases[] = {
        {"/home/ann/v1.2/march.qfx", "/home/ann/v1.2/", "march.qfx", ".qfx", "/home/ann/v1.2/march.IIF"},
        {"/a/v1.2/report", "/a/v1.2/", "report", "", "/a/v1.2/report.IIF"},
        {"chase.checking.qif", "", "chase.checking.qif", ".qif", "chase.checking.IIF"},
        {"march.qfx", "", "march.qfx", ".qfx", "march.IIF"},
        {"jan.", "", "jan.", ".", "jan.IIF"},
        {"/home/ann/", "/home/ann/", "", "", "/home/ann/.IIF"},
        {"", "", "", "", ".IIF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Path);
        const QString path = QString::fromUtf8(c.Path);
        const TPathParts parts = SplitPath(path);
        EXPECT_EQ(parts.Folder, QString::fromUtf8(c.Folder));
        EXPECT_EQ(parts.Name, QString::fromUtf8(c.Name));
        EXPECT_EQ(FolderPart(path), QString::fromUtf8(c.Folder));
        EXPECT_EQ(NamePart(path), QString::fromUtf8(c.Name));
        EXPECT_EQ(NameExtension(path), QString::fromUtf8(c.Extension));
        // An empty path is split into empty parts, and WithExtension then returns just ".IIF".
        EXPECT_EQ(WithExtension(path, QStringLiteral(".IIF")), QString::fromUtf8(c.WithIIF));
    }
}
