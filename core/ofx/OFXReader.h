#pragma once

#include "core/model/ImportCallbacks.h"
#include "core/ofx/OFXItemCutter.h"

#include <QString>
#include <QStringList>

// TOFXParser::ParseStrings with the shape of its feed of items given, so that
// tests can read small statements through the cutting thread and large ones
// without it. ParseStrings reads with the default shape.
int ReadOFXLines(const QStringList &lines, const QString &filename, const TLoadCallback &LoadCallback,
                 const TImportItemCallback &ViewCallback, TOFXFeedShape shape);
