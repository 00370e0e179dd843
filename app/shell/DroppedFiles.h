#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

// Which drags the window takes: statement files dragged from a file manager,
// and nothing else. A drag is taken only when every item it carries is a local
// regular file; text, web addresses, folders, devices, files that are gone and
// any mix of these with files are refused whole, so a drop never opens part of
// what the user meant.

// The full paths of the files `urls` names, in their order; nullopt refuses.
std::optional<QStringList> DroppedStatementFiles(const QList<QUrl> &urls);
// The same for what a drag carries; a drag without addresses (plain text, say)
// is refused.
std::optional<QStringList> DroppedStatementFiles(const QMimeData *data);
