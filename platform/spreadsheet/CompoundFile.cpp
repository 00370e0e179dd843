// libgsf pulls in GLib, whose headers must come before Qt's keywords exist.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include "platform/spreadsheet/CompoundFile.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace rtl {

namespace {

// Takes the "Workbook" stream out of an OLE2 compound file held in memory, using libgsf. The
// library is set up once per process, with its console warnings silenced. The bytes are wrapped as
// a GsfInput and opened as an MSOLE infile. The child stream is then found by name, ignoring case,
// and copied out in reads of 64 KiB. Every GObject is held by a unique_ptr with TObjectUnref, so
// each early return drops its references.
struct TObjectUnref {
    void operator()(void *object) const { g_object_unref(object); }
};
using TInputPtr = std::unique_ptr<GsfInput, TObjectUnref>;
using TInfilePtr = std::unique_ptr<GsfInfile, TObjectUnref>;

bool Fail(QString *error, const QString &reason)
{
    // Returns false so that callers can write "return Fail(...)".
    if (error)
        *error = reason;
    return false;
}

// The child stream whose name matches `name` without regard to case.
TInputPtr ChildByName(GsfInfile *infile, const char *name)
{
    const int count = gsf_infile_num_children(infile);
    for (int i = 0; i < count; ++i) {
        const char *childName = gsf_infile_name_by_index(infile, i);
        // Compares ASCII letters only, without regard to case; the first matching child wins.
        if (childName && g_ascii_strcasecmp(childName, name) == 0)
            return TInputPtr(gsf_infile_child_by_index(infile, i));
    }
    return TInputPtr();
}

} // namespace

bool ReadWorkbookStream(const QByteArray &file, QByteArray &stream, QString *error)
{
    static std::once_flag initialized;
    // call_once keeps the setup from running twice, even when several threads read workbooks at
    // once.
    std::call_once(initialized, [] {
        gsf_init();
        // A damaged file makes the library complain on the console before it
        // fails; the failure itself is reported to the caller.
        g_log_set_handler("libgsf:msole", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                          [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
    });

    // Cleared first, so `stream` is empty on every failure path.
    stream.clear();
    const TInputPtr input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()),
                                               gsf_off_t(file.size()), FALSE));
    if (!input)
        return Fail(error, QStringLiteral("out of memory"));
    GError *gerror = nullptr;
    const TInfilePtr infile(gsf_infile_msole_new(input.get(), &gerror));
    if (!infile) {
        const QString reason = gerror ? QString::fromUtf8(gerror->message) : QString();
        // The message is copied into `reason` before the GError is freed.
        if (gerror)
            g_error_free(gerror);
        return Fail(error, QStringLiteral("not a readable compound file: ") + reason);
    }
    const TInputPtr workbook = ChildByName(infile.get(), "Workbook");
    if (!workbook) {
        // A "Book" stream without "Workbook" tells the older format apart from a file that holds
        // no workbook at all.
        if (ChildByName(infile.get(), "Book"))
            return Fail(error, QStringLiteral("a workbook of Excel 5.0/95 or older is not read"));
        return Fail(error, QStringLiteral("the compound file holds no workbook"));
    }
    // A stream of a compound file is never larger than the file itself.
    const gsf_off_t size = gsf_input_size(workbook.get());
    // Checked before the reserve below, so a damaged size field cannot make it reserve more than
    // the file holds.
    if (size < 0 || size > gsf_off_t(file.size()))
        return Fail(error, QStringLiteral("the workbook stream is damaged"));
    QByteArray data;
    data.reserve(qsizetype(size));
    gsf_off_t remaining = size;
    while (remaining > 0) {
        // For a 150 KiB stream the reads are 64, 64 and 22 KiB.
        const size_t piece = size_t(std::min<gsf_off_t>(remaining, 64 * 1024));
        const guint8 *bytes = gsf_input_read(workbook.get(), piece, nullptr);
        if (!bytes)
            return Fail(error, QStringLiteral("the workbook stream is damaged"));
        data.append(reinterpret_cast<const char *>(bytes), qsizetype(piece));
        remaining -= gsf_off_t(piece);
    }
    // Assigned only once the whole stream has been read.
    stream = std::move(data);
    return true;
}

} // namespace rtl
