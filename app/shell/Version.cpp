/*
 * Builds the version string from the compiled-in version number and an optional origin text. The
 * origin text is read from the first line of a file found beside the program or set by a test. The
 * result is cached in KeptVersion until SetOriginFilePath or ResetVersion clears it.
 */
#include "app/shell/Version.h"

#include "platform/Text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace {

constexpr qsizetype OriginTextLength = 50;
// Enough bytes for fifty characters of any encoding form, however long the line.
constexpr qint64 OriginBytesRead = 4096;

// nullopt means not yet computed. A computed version is never empty, because it starts with the
// version number.
std::optional<QString> KeptVersion;
QString OriginPathOverride;

QString OriginFilePath()
{
    if (!OriginPathOverride.isEmpty())
        return OriginPathOverride;
    const QString binDir = QCoreApplication::applicationDirPath() + u'/';
    // The installed layout is tried before the build tree, and the first existing file wins.
    for (const char *relative : {"../share/tarnwick/origin.txt", "../resources/origin.txt"}) {
        const QString path = binDir + QLatin1String(relative);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// Trim(the first 50 characters of the file's first line); empty on any failure.
QString OriginText(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most 4096 bytes are decoded, so a huge file costs no more than a short one.
    QString text = QString::fromUtf8(file.read(OriginBytesRead));
    // A leading byte-order mark would otherwise count as the first character.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    // The line is cut to 50 characters before trimming, so leading blanks use up part of the 50.
    return rtl::Trim(text.left(lineEnd < 0 ? text.size() : lineEnd).left(OriginTextLength));
}

} // namespace

QString GetVersion()
{
    if (!KeptVersion) {
        QString version = QStringLiteral(TARNWICK_VERSION);
        const QString origin = OriginText(OriginFilePath());
        // An empty or unreadable origin leaves the plain version number with no trailing "-".
        if (!origin.isEmpty())
            version += u'-' + origin;
        KeptVersion = version;
    }
    return *KeptVersion;
}

void SetOriginFilePath(const QString &path)
{
    OriginPathOverride = path;
    ResetVersion();
}

void ResetVersion()
{
    KeptVersion.reset();
}
