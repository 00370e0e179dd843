// Prints what the GUI tests see of the machine they run on: the locale, its
// decimal separator, the family the Source tab's font resolves to, the
// screen's scale and the zone's offset. The test command checks with it
// that a pass under another machine's conditions really runs under them.
#include "app/ui/SourceView.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDateTime>
#include <QFontInfo>
#include <QScreen>
#include <QTextStream>

int main(int argc, char **argv)
{
    TestSupport::PinTheDesktop();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    out << "locale " << QLocale::system().name() << '\n'
        << "decimal " << QLocale::system().decimalPoint() << '\n'
        << "font " << QFontInfo(TSourceView::FixedPitchFont()).family() << '\n'
        << "scale " << QGuiApplication::primaryScreen()->devicePixelRatio() << '\n'
        << "utc_offset_minutes " << QDateTime::currentDateTime().offsetFromUtc() / 60 << '\n';
    return 0;
}
