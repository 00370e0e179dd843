#pragma once

#include <QString>
#include <QStringList>

// Passed to join to turn each item into the text that is joined; may be null.
using TPrepareFunction = QString (*)(const QString &s);

// FNV-1a (32-bit) of the text's UTF-8 bytes, as an unsigned decimal number.
QString FNV1aHash(const QString &s);
// The larger of the two; the first on a tie.
int mymaxint(int a, int b);
// Both texts are evaluated by the caller.
QString iif(bool condition, const QString &whenTrue, const QString &whenFalse);
// The items in order, each through prepare when given, separated by separator.
QString join(const QString &separator, const QStringList &list, TPrepareFunction prepare = nullptr);
