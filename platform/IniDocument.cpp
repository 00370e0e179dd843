/*
 * Holds an ini file as an ordered vector of sections, each keeping its lines already normalised to
 * "key=value" form. Load reads and decodes the file's lines through the shared text helpers, and
 * LoadLines parses them, keeping only the lines that belong to a section. Every lookup and edit
 * goes through FindSection and FindKey, which match names case-insensitively and stop at the first
 * hit. ToBytes rebuilds the text from the sections and encodes it with the kept encoding.
 */
#include "platform/IniDocument.h"

#include "platform/Text.h"

namespace rtl {

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void TIniDocument::Clear()
{
    FSections.clear();
    // Resetting the encoding here makes a document that is reused after loading a UTF-16 file
    // write UTF-8 with a BOM again.
    FEncoding = TextEncoding::Utf8Bom;
}

void TIniDocument::SetEncoding(TextEncoding encoding)
{
    // Settings files always carry a byte-order mark; a code-page file has none
    // and could not be told apart when read back.
    FEncoding = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE ? encoding
                                                                                        : TextEncoding::Utf8Bom;
}

LoadStatus TIniDocument::Load(const QString &path)
{
    // Clearing first is why a failed read leaves the document empty.
    Clear();
    QStringList lines;
    TextEncoding detected = TextEncoding::Utf8;
    const LoadStatus status = rtl::LoadLines(path, lines, &detected);
    // A missing file is not an error: the result is an empty document with status Ok.
    if (status == LoadStatus::NotFound)
        return LoadStatus::Ok;
    if (status != LoadStatus::Ok)
        return status;
    // A detected plain UTF-8 or code-page file is saved back as UTF-8 with a BOM, through
    // SetEncoding.
    SetEncoding(detected);
    LoadLines(lines);
    return LoadStatus::Ok;
}

void TIniDocument::LoadLines(const QStringList &lines)
{
    FSections.clear();
    Section *current = nullptr;
    for (const QString &raw : lines) {
        const QString line = Trim(raw);
        // Blank lines and ';' comments are dropped, so they are gone after a save.
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[' && line.back() == u']') {
            // A repeated header gets its own entry, but FindSection only ever returns the first
            // one with that name.
            FSections.push_back(Section{Trim(line.mid(1, line.size() - 2)), {}});
            current = &FSections.back();
            continue;
        }
        // Lines that come before the first header have no section and are discarded.
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            current->lines.append(line);
        else
            current->lines.append(Trim(line.left(eq)) + u'=' + Trim(line.mid(eq + 1)));
    }
}

QByteArray TIniDocument::ToBytes() const
{
    QStringList lines;
    for (const Section &section : FSections) {
        lines.append(u'[' + section.name + u']');
        lines.append(section.lines);
        // Each section is followed by an empty line, the last one included.
        lines.append(QString());
    }
    return EncodeLines(lines, FEncoding);
}

bool TIniDocument::Save(const QString &path, QString *error) const
{
    return SaveBytes(path, ToBytes(), error);
}

QStringList TIniDocument::SectionNames() const
{
    QStringList names;
    for (const Section &section : FSections)
        names.append(section.name);
    return names;
}

TIniDocument::Section *TIniDocument::FindSection(const QString &name)
{
    for (Section &section : FSections)
        if (sameName(section.name, name))
            return &section;
    return nullptr;
}

const TIniDocument::Section *TIniDocument::FindSection(const QString &name) const
{
    for (const Section &section : FSections)
        if (sameName(section.name, name))
            return &section;
    return nullptr;
}

qsizetype TIniDocument::FindKey(const Section &section, const QString &key)
{
    // This is a linear scan that returns the first match, so a duplicate key further down is never
    // read, replaced or deleted.
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        const QString &line = section.lines[i];
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && sameName(QStringView(line).left(eq), key))
            return i;
    }
    return -1;
}

bool TIniDocument::SectionExists(const QString &section) const
{
    return FindSection(section) != nullptr;
}

QStringList TIniDocument::Keys(const QString &section) const
{
    QStringList result;
    if (const Section *s = FindSection(section)) {
        for (const QString &line : s->lines) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq >= 0)
                result.append(line.left(eq));
        }
    }
    return result;
}

QStringList TIniDocument::SectionLines(const QString &section) const
{
    const Section *s = FindSection(section);
    return s ? s->lines : QStringList();
}

qsizetype TIniDocument::LineCount() const
{
    qsizetype count = 0;
    for (const Section &s : FSections)
        count += 1 + s.lines.size();
    return count;
}

bool TIniDocument::ValueExists(const QString &section, const QString &key) const
{
    const Section *s = FindSection(section);
    return s && FindKey(*s, key) >= 0;
}

QString TIniDocument::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = FindSection(section);
    if (!s)
        return defaultValue;
    const qsizetype i = FindKey(*s, key);
    if (i < 0)
        return defaultValue;
    const QString &line = s->lines[i];
    // For "k=" this returns an empty string, not the default.
    return line.mid(line.indexOf(u'=') + 1);
}

void TIniDocument::WriteString(const QString &section, const QString &key, const QString &value)
{
    Section *s = FindSection(section);
    if (!s) {
        // A new section is appended at the end, under the name exactly as the caller passed it.
        FSections.push_back(Section{section, {}});
        s = &FSections.back();
    }
    const QString line = key + u'=' + value;
    const qsizetype i = FindKey(*s, key);
    if (i >= 0)
        s->lines[i] = line;
    else
        s->lines.append(line);
}

void TIniDocument::DeleteKey(const QString &section, const QString &key)
{
    if (Section *s = FindSection(section)) {
        const qsizetype i = FindKey(*s, key);
        if (i >= 0)
            s->lines.removeAt(i);
    }
}

void TIniDocument::EraseSection(const QString &section)
{
    for (auto it = FSections.begin(); it != FSections.end(); ++it) {
        if (sameName(it->name, section)) {
            // Only the first section with a matching name is erased. Returning at once avoids
            // using the iterator that erase has invalidated.
            FSections.erase(it);
            return;
        }
    }
}

} // namespace rtl
