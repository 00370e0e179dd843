#include "app/shell/Desktop.h"
#include "app/shell/Storage.h"
#include "app/ui/QtDesktop.h"
#include "app/ui/fm_form_main.h"
#include "core/UnitLifecycle.h"

#include <QApplication>
#include <QIcon>

namespace {

// The desktop knows the program by this id: its entry, metainfo and icon are
// installed under it, and the window names its entry with it.
const QString AppId = QStringLiteral(TARNWICK_APP_ID);
// The window manager's class of the window (WM_CLASS), the entry's StartupWMClass.
const QString WindowClass = QStringLiteral("Tarnwick");

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

// The program takes no arguments: everything starts from the window.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(WindowClass);
    QGuiApplication::setDesktopFileName(AppId);
    QApplication::setWindowIcon(AppIcon());
    UnitLifecycle::InitializeCoreUnits();
    SettingsHelperUnit::Initialize();
    TQtDesktop desktop;
    SetDesktop(&desktop);
    int result = 0;
    {
        TfmMain window;
        window.show();
        result = app.exec();
    }
    SetDesktop(nullptr);
    // Writes both settings stores back before the library's units end.
    SettingsHelperUnit::Finalize();
    UnitLifecycle::FinalizeCoreUnits();
    return result;
}
