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
class IniDocument
{
public:
    IniDocument() = default;

    // Reads the document from a file; a missing file gives an empty document.
    // The encoding of the file's byte-order mark is kept for writing back. On a
    // read or decode failure the document is left empty and the status says why.
    LoadStatus load(const QString &path);
    // Reads the document from lines as found in a file.
    void loadLines(const QStringList &lines);
    void clear();

    // UTF-8 with its byte-order mark unless the file read had UTF-16's.
    TextEncoding encoding() const { return m_encoding; }
    void setEncoding(TextEncoding encoding);

    // The file's bytes: each section as "[name]", its lines and one empty line,
    // every line ending in LF, after the byte-order mark.
    QByteArray toBytes() const;
    // Writes through QSaveFile; false with a reason on failure.
    bool save(const QString &path, QString *error = nullptr) const;

    bool isEmpty() const { return m_sections.empty(); }
    QStringList sectionNames() const;
    bool sectionExists(const QString &section) const;
    // Keys of the section's "key=value" lines, in order.
    QStringList keys(const QString &section) const;
    // The section's lines as stored.
    QStringList sectionLines(const QString &section) const;

    bool valueExists(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Replaces the key's line in place, or appends it to its section, or appends
    // the section to the document.
    void writeString(const QString &section, const QString &key, const QString &value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

private:
    struct Section {
        QString name;
        QStringList lines;
    };

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    static qsizetype findKey(const Section &section, const QString &key);

    std::vector<Section> m_sections;
    TextEncoding m_encoding = TextEncoding::Utf8Bom;
};

} // namespace rtl
