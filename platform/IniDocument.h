#pragma once

#include "platform/TextFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace rtl {

// An ini file held in memory: an ordered list of sections, each an ordered list
// of "key=value" lines. Section names and keys match without regard to case; a
// value is the text after the first "=" of its line.
class TIniDocument
{
public:
    TIniDocument() = default;

    // Reads the document from a file; a missing file gives an empty document.
    // The encoding of the file's byte-order mark is kept for writing back. On a
    // read or decode failure the document is left empty and the status says why.
    LoadStatus Load(const QString &path);
    // Reads the document from lines as found in a file.
    void LoadLines(const QStringList &lines);
    void Clear();

    // UTF-8 with its byte-order mark unless the file read had UTF-16's.
    TextEncoding Encoding() const { return FEncoding; }
    void SetEncoding(TextEncoding encoding);

    // The file's bytes: each section as "[name]", its lines and one empty line,
    // every line ending in LF, after the byte-order mark.
    QByteArray ToBytes() const;
    // Writes through QSaveFile; false with a reason on failure.
    bool Save(const QString &path, QString *error = nullptr) const;

    bool IsEmpty() const { return FSections.empty(); }
    QStringList SectionNames() const;
    bool SectionExists(const QString &section) const;
    // Keys of the section's "key=value" lines, in order.
    QStringList Keys(const QString &section) const;
    // The section's lines as stored.
    QStringList SectionLines(const QString &section) const;
    // The lines of the whole document, section headers included.
    qsizetype LineCount() const;

    bool ValueExists(const QString &section, const QString &key) const;
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Replaces the key's line in place, or appends it to its section, or appends
    // the section to the document.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

private:
    struct Section {
        QString name;
        QStringList lines;
    };

    Section *FindSection(const QString &name);
    const Section *FindSection(const QString &name) const;
    static qsizetype FindKey(const Section &section, const QString &key);

    std::vector<Section> FSections;
    TextEncoding FEncoding = TextEncoding::Utf8Bom;
};

} // namespace rtl
