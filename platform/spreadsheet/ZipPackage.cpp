/*
 * Reads a zip package from memory with libzip. Open builds a buffer source over the caller's bytes
 * without taking ownership and opens it read-only. Contains and ReadEntry find entries by name
 * without regard to case, and ReadEntry streams one entry through a fixed buffer into the caller's
 * sink, stopping at MaxPackagePartBytes. Failures are written as text into an optional QString,
 * and the archive is discarded when the package is destroyed.
 */
#include "platform/spreadsheet/ZipPackage.h"

#include <zip.h>

#include <memory>

namespace rtl {

namespace {

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

struct TZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

} // namespace

TZipPackage::~TZipPackage()
{
    // zip_discard closes the archive without writing anything back.
    if (FArchive)
        zip_discard(FArchive);
}

bool TZipPackage::Open(const QByteArray &bytes, QString *error)
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The freep argument of 0 means the source never frees the bytes, which is why the header
    // requires the bytes to outlive the package.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zipError);
    if (!source) {
        SetError(error, QString::fromUtf8(zip_error_strerror(&zipError)));
        zip_error_fini(&zipError);
        return false;
    }
    // On success the archive takes over the source. On failure it stays with the caller, hence the
    // explicit zip_source_free below.
    FArchive = zip_open_from_source(source, ZIP_RDONLY, &zipError);
    if (!FArchive) {
        zip_source_free(source);
        SetError(error, QStringLiteral("not a readable zip package: ") + QString::fromUtf8(zip_error_strerror(&zipError)));
        zip_error_fini(&zipError);
        return false;
    }
    zip_error_fini(&zipError);
    return true;
}

bool TZipPackage::Contains(const QString &name) const
{
    return FArchive && zip_name_locate(FArchive, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

bool TZipPackage::ReadEntry(const QString &name, const TSink &sink, QString *error) const
{
    // A package that was never opened gets index -1 and the same "no part" reason as a missing
    // entry.
    const zip_int64_t index = FArchive ? zip_name_locate(FArchive, name.toUtf8().constData(), ZIP_FL_NOCASE) : -1;
    if (index < 0) {
        SetError(error, QStringLiteral("the package has no part ") + name);
        return false;
    }
    const std::unique_ptr<zip_file_t, TZipFileCloser> file(zip_fopen_index(FArchive, zip_uint64_t(index), 0));
    if (!file) {
        SetError(error, QStringLiteral("cannot open part ") + name + QStringLiteral(": ")
                            + QString::fromUtf8(zip_strerror(FArchive)));
        return false;
    }
    char buffer[64 * 1024];
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            SetError(error, QStringLiteral("damaged part ") + name + QStringLiteral(": ")
                                + QString::fromUtf8(zip_file_strerror(file.get())));
            return false;
        }
        // zip_fread returns 0 once the entry is exhausted, which is the only successful way out of
        // the loop.
        if (got == 0)
            return true;
        // The limit counts bytes actually decompressed, not the size the directory declares. The
        // piece that crosses the limit is never handed to the sink.
        total += got;
        if (total > MaxPackagePartBytes) {
            SetError(error, QStringLiteral("part ") + name + QStringLiteral(" is too large"));
            return false;
        }
        if (!sink(buffer, std::size_t(got)))
            return false; // the sink keeps its own reason
    }
}

} // namespace rtl
