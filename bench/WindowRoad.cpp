/*
 * Drives the real main window offscreen along one timed road. RunWindowRoad creates the
 * application when none exists and points settings at a temporary folder. TAutoDesktop answers the
 * window's dialogs, and TPhaseClock times each phase: it is restarted before the phase and
 * reported after it. PaintView makes each phase include its painting, and ClickInto sends a
 * synthetic mouse click. The desktop and window live in an inner scope, so both are destroyed
 * before the settings and units are finalized.
 */
#include "bench/WindowRoad.h"

#include "app/shell/MainWindowModel.h"
#include "app/shell/Storage.h"
#include "app/ui/AutoDesktop.h"
#include "app/ui/SourceView.h"
#include "app/ui/fm_form_main.h"
#include "core/UnitLifecycle.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Returns the peak resident size in the kilobytes the kernel prints, or -1 when the file cannot be
// opened or has no such line. For example, "VmHWM:   123456 kB" gives "   123456 kB" after mid(6),
// then "123456" once it is trimmed and split on spaces.
long PeakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Report prints the seconds since the last Start, so Start must come before each phase; 1500000000
// ns prints as "phase load 1.500000".
class TPhaseClock
{
public:
    void Start() { FTimer.start(); }
    void Report(const char *name) const { std::printf("phase %s %.6f\n", name, double(FTimer.nsecsElapsed()) / 1e9); }

private:
    QElapsedTimer FTimer;
};

// Paints a view now, as the screen would show it.
void PaintView(QAbstractScrollArea *view)
{
    // Pending layout and update work runs first, so the grab that follows paints the view in its
    // settled state.
    QCoreApplication::processEvents();
    view->viewport()->grab();
}

std::unique_ptr<QApplication> OffscreenApplication()
{
    // An existing application is left in place and null is returned; the caller then checks that
    // it is a QApplication.
    if (QCoreApplication::instance())
        return nullptr;
    // The platform has to be chosen before the QApplication is built. argc and argv are static
    // because QApplication keeps references to them for its whole life.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tarnwick-bench";
    static char *argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

// A click of the left button in the middle of a view, as the mouse gives it.
void ClickInto(QAbstractScrollArea *view)
{
    QWidget *viewport = view->viewport();
    const QPointF local = QRectF(viewport->rect()).center();
    const QPointF global = viewport->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
}

} // namespace

int RunWindowRoad(const QStringList &files, int target, const QString &outFile, bool interact)
{
    const std::unique_ptr<QApplication> application = OffscreenApplication();
    // An existing application that is only a QCoreApplication cannot host widgets, so the road
    // ends with code 2.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "tarnwick-bench: the window needs a QApplication\n");
        return 2;
    }
    QTemporaryDir settings;
    UnitLifecycle::InitializeCoreUnits();
    SettingsHelperUnit::Initialize();
    // This is set before the window exists, so the window reads and writes its settings in the
    // temporary folder.
    SetStorageBaseFolder(settings.path());

    int exitCode = 0;
    long count = 0;
    {
        // The desktop is declared before the window, so it outlives the window, including while
        // the window closes.
        TAutoDesktop desktop(files, outFile);
        TPhaseClock clock;

        clock.Start();
        auto window = std::make_unique<TfmMain>();
        // The target is chosen before show, so it is already in place when the idle open and the
        // later convert run.
        window->findChild<QComboBox *>(QStringLiteral("cbQIFTarget"))->setCurrentIndex(target);
        window->show();
        // The window opens its open dialog by itself at its first idle moment.
        while (desktop.OpenDialogsShown() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        clock.Report("load");
        count = window->Model().TransactionCount();

        auto *grid = window->findChild<QTableView *>(QStringLiteral("grTransactions"));
        clock.Start();
        PaintView(grid);
        clock.Report("paint_first");

        clock.Start();
        grid->scrollToBottom();
        PaintView(grid);
        clock.Report("paint_last");

        // The Source tab lays out the raw lines only once it is shown.
        auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tcMain"));
        auto *source = window->findChild<TSourceView *>(QStringLiteral("meSource"));
        clock.Start();
        tabs->setCurrentWidget(source);
        PaintView(source);
        clock.Report("source_first");

        clock.Start();
        source->verticalScrollBar()->setValue(source->verticalScrollBar()->maximum());
        PaintView(source);
        clock.Report("source_last");

        if (interact) {
            clock.Start();
            ClickInto(source);
            PaintView(source);
            clock.Report("source_click");

            // A narrower window wraps every line of the Source tab anew.
            clock.Start();
            window->resize(window->width() - 120, window->height());
            PaintView(source);
            clock.Report("source_resize");
        }
        tabs->setCurrentIndex(0);

        clock.Start();
        window->findChild<QPushButton *>(QStringLiteral("btSave"))->click();
        clock.Report("convert");

        clock.Start();
        window->close();
        // The window is destroyed inside the "clear" phase, so freeing the transactions counts
        // toward that time.
        window.reset();
        clock.Report("clear");

        // Every message the desktop collected is printed, and any message at all turns the exit
        // code into 1.
        for (const QString &message : desktop.Messages()) {
            std::fprintf(stderr, "tarnwick-bench: %s\n", qPrintable(message));
            exitCode = 1;
        }
    }
    SettingsHelperUnit::Finalize();
    UnitLifecycle::FinalizeCoreUnits();
    std::printf("transactions %ld\n", count);
    std::printf("peak_rss_kb %ld\n", PeakRssKb());
    return exitCode;
}
