// Shows the real window offscreen with statement files loaded through its own
// open command and saves a picture of it:
//   tarnwick-screenshot OUT.png FILE...
// Settings go to a temporary folder, so the user's own are never touched.

#include "app/shell/Storage.h"
#include "app/ui/AutoDesktop.h"
#include "app/ui/fm_form_main.h"
#include "core/UnitLifecycle.h"

#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: tarnwick-screenshot OUT.png FILE...\n");
        return 2;
    }
    QTemporaryDir settings;
    UnitLifecycle::InitializeCoreUnits();
    SettingsHelperUnit::Initialize();
    SetStorageBaseFolder(settings.path());
    int result = 0;
    {
        TAutoDesktop desktop(arguments.mid(1), QString());
        TfmMain window;
        window.show();
        while (desktop.OpenDialogsShown() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (auto *grid = window.findChild<QTableView *>(QStringLiteral("grTransactions")))
            grid->selectRow(0);
        QCoreApplication::processEvents();
        for (const QString &message : desktop.Messages())
            std::fprintf(stderr, "tarnwick-screenshot: %s\n", qPrintable(message));
        if (!window.grab().save(arguments.first())) {
            std::fprintf(stderr, "tarnwick-screenshot: cannot write %s\n", qPrintable(arguments.first()));
            result = 1;
        }
    }
    SettingsHelperUnit::Finalize();
    UnitLifecycle::FinalizeCoreUnits();
    return result;
}
