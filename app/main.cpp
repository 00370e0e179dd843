#include "core/UnitLifecycle.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    UnitLifecycle::InitializeCoreUnits();
    int result = 0;
    {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Tarnwick (" TARNWICK_VERSION ")"));
        window.resize(812, 584);
        window.show();
        result = app.exec();
    }
    UnitLifecycle::FinalizeCoreUnits();
    return result;
}
