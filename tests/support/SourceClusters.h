#pragma once

#include "app/ui/SourceClusters.h"

#include <QStringList>

namespace TestSupport {

// `text` cut into the clusters the Source tab walks, one after the other.
inline QStringList Clusters(const QString &text)
{
    QStringList clusters;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = ClusterEnd(text, at);
        clusters << text.mid(at, end - at);
        at = end;
    }
    return clusters;
}

} // namespace TestSupport
