#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>

struct zip;

namespace rtl {

// No part of a workbook package is read beyond this many uncompressed bytes,
// whatever size its directory declares.
constexpr qint64 MaxPackagePartBytes = 256 * 1024 * 1024;

// A zip package read from memory (libzip). Entry names match without regard to
// case, as package part names do.
class TZipPackage
{
public:
    TZipPackage() = default;
    TZipPackage(const TZipPackage &) = delete;
    TZipPackage &operator=(const TZipPackage &) = delete;
    ~TZipPackage();

    // `bytes` must outlive the package; false with a reason when it is no zip.
    bool Open(const QByteArray &bytes, QString *error);
    bool Contains(const QString &name) const;
    // Hands the entry's uncompressed bytes to `sink` in pieces; the sink
    // returns false to stop. False with a reason when the entry is missing or
    // damaged, exceeds MaxPackagePartBytes, or the sink stopped.
    using TSink = std::function<bool(const char *data, std::size_t size)>;
    bool ReadEntry(const QString &name, const TSink &sink, QString *error) const;

private:
    zip *FArchive = nullptr;
};

} // namespace rtl
