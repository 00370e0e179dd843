// Runs the road of one conversion and reports how long each phase took.
//
//   tarnwick-bench [--target N] [--date-format PATTERN]
//                  [--date-order m/d/y|d/m/y|y/m/d] [--out FILE] FILE...
//   tarnwick-bench --window [--interact] [--target N] [--out FILE] FILE...
//
// All FILEs form one selection, loaded in order into one transaction list. The
// default road is the window's own model without its widgets: the same
// reading, import, merge, mapping and QIF assembly (straight into the bytes of
// the ANSI code page, so "assemble" includes the encoding). --window drives
// the real main window offscreen instead (built with the desktop program);
// --interact adds a click into its Source tab and a change of its width.

#include "app/shell/MainWindowModel.h"
#include "app/shell/Storage.h"
#include "core/UnitLifecycle.h"
#include "core/recognition/DateHelper.h"
#include "platform/TextFile.h"
#ifdef TARNWICK_BENCH_WINDOW
#include "bench/WindowRoad.h"
#endif

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Phases in the order they are reported; a phase may run once per file.
class Phases {
public:
    class Scope {
    public:
        Scope(Phases &p, int index) : p_(p), index_(index), start_(Clock::now()) {}
        ~Scope() { p_.seconds_[size_t(index_)] += std::chrono::duration<double>(Clock::now() - start_).count(); }

    private:
        Phases &p_;
        int index_;
        Clock::time_point start_;
    };

    int add(const char *name)
    {
        names_.push_back(name);
        seconds_.push_back(0);
        return int(names_.size()) - 1;
    }
    Scope time(int index) { return Scope(*this, index); }
    void print() const
    {
        for (size_t i = 0; i < names_.size(); ++i)
            std::printf("phase %s %.6f\n", names_[i], seconds_[i]);
    }

private:
    std::vector<const char *> names_;
    std::vector<double> seconds_;
};

long peakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

int usage(const char *why)
{
    if (why)
        std::fprintf(stderr, "tarnwick-bench: %s\n", why);
    std::fprintf(stderr,
                 "usage: tarnwick-bench [--target N] [--date-format PATTERN]\n"
                 "                      [--date-order m/d/y|d/m/y|y/m/d] [--out FILE] FILE...\n"
                 "       tarnwick-bench --window [--interact] [--target N] [--out FILE] FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int target = 2;
    QString dateFormat = QStringLiteral("MM/DD'YYYY");
    QString dateOrder = QStringLiteral("m/d/y");
    QString outPath;
    QStringList files;
    bool window = false;
    bool interact = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--window") {
            window = true;
            continue;
        }
        if (a == "--interact") {
            interact = true;
            continue;
        }
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--target" || a == "--date-format" || a == "--date-order" || a == "--out") {
            const char *v = value();
            if (!v)
                return usage((a + " needs a value").c_str());
            if (a == "--target") {
                char *end = nullptr;
                long t = std::strtol(v, &end, 10);
                if (*v == '\0' || *end != '\0' || t < 0 || t > 13)
                    return usage("--target must be 0 to 13");
                target = int(t);
            } else if (a == "--date-format") {
                dateFormat = QString::fromLocal8Bit(v);
            } else if (a == "--date-order") {
                dateOrder = QString::fromLocal8Bit(v);
                if (dateOrder != u"m/d/y" && dateOrder != u"d/m/y" && dateOrder != u"y/m/d")
                    return usage("--date-order must be m/d/y, d/m/y or y/m/d");
            } else {
                outPath = QString::fromLocal8Bit(v);
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else {
            files << QString::fromLocal8Bit(argv[i]);
        }
    }
    if (files.isEmpty())
        return usage("no statement file given");

    if (interact && !window)
        return usage("--interact needs --window");
    if (window) {
#ifdef TARNWICK_BENCH_WINDOW
        return RunWindowRoad(files, target, outPath, interact);
#else
        return usage("--window needs the build with the desktop program");
#endif
    }

    QCoreApplication application(argc, argv);
    UnitLifecycle::InitializeCoreUnits();
    // The store stays unbound: the benchmark never reads or writes the user's settings.
    SettingsHelperUnit::Initialize();

    Phases phases;
    const int pRead = phases.add("read");
    const int pImport = phases.add("import");
    const int pSecurities = phases.add("securities");
    const int pMerge = phases.add("merge");
    const int pAssemble = phases.add("assemble"); // straight into ANSI bytes
    const int pWrite = phases.add("write");
    const int pDestroy = phases.add("destroy");

    int failures = 0;
    auto model = std::make_unique<TMainWindowModel>();
    model->SetDateOrderIndex(int(TDateHelper::GetDefaultDateFormats().indexOf(dateOrder)));

    // The steps of the window's LoadFile, each timed as its phase.
    for (const QString &path : files) {
        rtl::TStatementLines read;
        {
            auto t = phases.time(pRead);
            read = rtl::LoadStatementLines(path);
        }
        if (read.Status != rtl::LoadStatus::Ok) {
            std::fprintf(stderr, "tarnwick-bench: could not load file %s\n", qPrintable(path));
            ++failures;
            continue;
        }
        int n;
        {
            auto t = phases.time(pImport);
            n = model->ImportLines(read.Lines, path);
        }
        {
            // Releasing the lines belongs to reading them.
            auto t = phases.time(pRead);
            read.Lines = QStringList();
        }
        {
            auto t = phases.time(pSecurities);
            model->PopulateMoreTransactionDetails();
        }
        if (n > 0) {
            auto t = phases.time(pMerge);
            model->UpdateAccountMapping();
        }
    }

    QByteArray bytes;
    {
        auto t = phases.time(pAssemble);
        bytes = model->QIFFileBytes(target, dateFormat);
    }
    if (!outPath.isEmpty()) {
        auto t = phases.time(pWrite);
        QString error;
        if (!rtl::SaveBytes(outPath, bytes, &error)) {
            std::fprintf(stderr, "tarnwick-bench: cannot save to %s: %s\n", qPrintable(outPath),
                         qPrintable(error));
            ++failures;
        }
    }
    bytes = QByteArray();

    const int count = model->TransactionCount();
    {
        auto t = phases.time(pDestroy);
        model.reset();
        SettingsHelperUnit::Finalize();
        UnitLifecycle::FinalizeCoreUnits();
    }

    phases.print();
    std::printf("transactions %d\n", count);
    std::printf("peak_rss_kb %ld\n", peakRssKb());
    return failures ? 1 : 0;
}
