/*
 * Small text helpers: a 32-bit FNV-1a hash of the UTF-8 bytes, an integer maximum, a two-way text
 * choice and a list joiner.
 */
#include "core/utils/utils_cmd.h"

#include <QByteArray>

QString FNV1aHash(const QString &s)
{
    const QByteArray bytes = s.toUtf8();
    quint32 hash = 0x811C9DC5u;
    for (const char c : bytes) {
        hash ^= quint32(quint8(c));
        hash *= 0x01000193u;
    }
    return QString::number(hash);
}

int mymaxint(int a, int b)
{
    return b > a ? b : a;
}

QString iif(bool condition, const QString &whenTrue, const QString &whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

QString join(const QString &separator, const QStringList &list, TPrepareFunction prepare)
{
    QString result;
    // Cleared after the first item, so separators go only between items; an empty list yields an
    // empty text.
    bool first = true;
    for (const QString &item : list) {
        if (!first)
            result += separator;
        result += prepare ? prepare(item) : item;
        first = false;
    }
    return result;
}
