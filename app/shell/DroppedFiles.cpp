#include "app/shell/DroppedFiles.h"

#include <QFileInfo>
#include <QMimeData>

namespace {

// A file address names a file of this machine only without a host, or with
// the host that means this machine.
bool NamesThisMachine(const QUrl &url)
{
    return url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
}

} // namespace

std::optional<QStringList> DroppedStatementFiles(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return std::nullopt;
    QStringList files;
    files.reserve(urls.size());
    for (const QUrl &url : urls) {
        if (!NamesThisMachine(url))
            return std::nullopt;
        QUrl local = url;
        local.setHost(QString());
        // A regular file, or a link to one: not a folder, a device or a pipe,
        // which would never end reading.
        const QFileInfo file(local.toLocalFile());
        if (!file.isFile())
            return std::nullopt;
        files << file.absoluteFilePath();
    }
    return files;
}

std::optional<QStringList> DroppedStatementFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    return DroppedStatementFiles(data->urls());
}
