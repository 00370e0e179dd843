#include "app/ui/QtDesktop.h"

#include <gtest/gtest.h>

TEST(QtDesktopTest, DialogFiltersBecomeQtNameFilters)
{
    struct Case {
        QString filter;
        QStringList nameFilters;
    };
    const Case cases[] = {
        {QStringLiteral("(QFX files)|*.qfx|(All Files) *.*|*.*"),
         {QStringLiteral("(QFX files) (*.qfx)"), QStringLiteral("(All Files) *.* (*)")}},
        {QStringLiteral("(*.QIF)|*.QIF"), {QStringLiteral("(*.QIF) (*.QIF)")}},
        {QStringLiteral("Statements|*.ofx;*.qfx; *.qbo"), {QStringLiteral("Statements (*.ofx *.qfx *.qbo)")}},
        {QStringLiteral("Anything|"), {QStringLiteral("Anything (*)")}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToQtNameFilters(c.filter), c.nameFilters) << qPrintable(c.filter);
}
