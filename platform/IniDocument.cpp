#include "platform/IniDocument.h"

#include "platform/Text.h"

namespace rtl {

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void IniDocument::clear()
{
    m_sections.clear();
    m_encoding = TextEncoding::Utf8Bom;
}

void IniDocument::setEncoding(TextEncoding encoding)
{
    // Settings files always carry a byte-order mark; a code-page file has none
    // and could not be told apart when read back.
    m_encoding = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE ? encoding
                                                                                        : TextEncoding::Utf8Bom;
}

LoadStatus IniDocument::load(const QString &path)
{
    clear();
    QStringList lines;
    TextEncoding detected = TextEncoding::Utf8;
    const LoadStatus status = LoadLines(path, lines, &detected);
    if (status == LoadStatus::NotFound)
        return LoadStatus::Ok;
    if (status != LoadStatus::Ok)
        return status;
    setEncoding(detected);
    loadLines(lines);
    return LoadStatus::Ok;
}

void IniDocument::loadLines(const QStringList &lines)
{
    m_sections.clear();
    Section *current = nullptr;
    for (const QString &raw : lines) {
        const QString line = Trim(raw);
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[' && line.back() == u']') {
            m_sections.push_back(Section{Trim(line.mid(1, line.size() - 2)), {}});
            current = &m_sections.back();
            continue;
        }
        if (!current)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            current->lines.append(line);
        else
            current->lines.append(Trim(line.left(eq)) + u'=' + Trim(line.mid(eq + 1)));
    }
}

QByteArray IniDocument::toBytes() const
{
    QStringList lines;
    for (const Section &section : m_sections) {
        lines.append(u'[' + section.name + u']');
        lines.append(section.lines);
        lines.append(QString());
    }
    return EncodeLines(lines, m_encoding);
}

bool IniDocument::save(const QString &path, QString *error) const
{
    return SaveBytes(path, toBytes(), error);
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names.append(section.name);
    return names;
}

IniDocument::Section *IniDocument::findSection(const QString &name)
{
    for (Section &section : m_sections)
        if (sameName(section.name, name))
            return &section;
    return nullptr;
}

const IniDocument::Section *IniDocument::findSection(const QString &name) const
{
    for (const Section &section : m_sections)
        if (sameName(section.name, name))
            return &section;
    return nullptr;
}

qsizetype IniDocument::findKey(const Section &section, const QString &key)
{
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        const QString &line = section.lines[i];
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && sameName(QStringView(line).left(eq), key))
            return i;
    }
    return -1;
}

bool IniDocument::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

QStringList IniDocument::keys(const QString &section) const
{
    QStringList result;
    if (const Section *s = findSection(section)) {
        for (const QString &line : s->lines) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq >= 0)
                result.append(line.left(eq));
        }
    }
    return result;
}

QStringList IniDocument::sectionLines(const QString &section) const
{
    const Section *s = findSection(section);
    return s ? s->lines : QStringList();
}

bool IniDocument::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key) >= 0;
}

QString IniDocument::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    if (!s)
        return defaultValue;
    const qsizetype i = findKey(*s, key);
    if (i < 0)
        return defaultValue;
    const QString &line = s->lines[i];
    return line.mid(line.indexOf(u'=') + 1);
}

void IniDocument::writeString(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    const QString line = key + u'=' + value;
    const qsizetype i = findKey(*s, key);
    if (i >= 0)
        s->lines[i] = line;
    else
        s->lines.append(line);
}

void IniDocument::deleteKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section)) {
        const qsizetype i = findKey(*s, key);
        if (i >= 0)
            s->lines.removeAt(i);
    }
}

void IniDocument::eraseSection(const QString &section)
{
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (sameName(it->name, section)) {
            m_sections.erase(it);
            return;
        }
    }
}

} // namespace rtl
