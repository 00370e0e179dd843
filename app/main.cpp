#include "app/shell/Desktop.h"
#include "app/shell/Storage.h"
#include "app/ui/QtDesktop.h"
#include "app/ui/fm_form_main.h"
#include "core/UnitLifecycle.h"

#include <QApplication>

// The program takes no arguments: everything starts from the window.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
