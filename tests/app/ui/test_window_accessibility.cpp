#include "app/ui/fm_form_main.h"

#include "tests/support/Printers.h"
#include "tests/support/ShownMainWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>


namespace {

// What a screen reader is told of a control, as Qt's accessibility reports it.
struct TToldAs {
    QString Name;
    QString LabelledBy; // the names of the labels that label it
    QString Description;

    bool operator==(const TToldAs &) const = default;
};

void PrintTo(const TToldAs &told, std::ostream *os)
{
    *os << "name \"" << told.Name.toStdString() << "\", labelled by \"" << told.LabelledBy.toStdString()
        << "\", description \"" << told.Description.toStdString() << '"';
}

TToldAs ToldAs(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return {};
    TToldAs told;
    told.Name = accessible->text(QAccessible::Name);
    QStringList labels;
    for (const auto &[label, relation] : accessible->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    told.LabelledBy = labels.join(u'|');
    told.Description = accessible->text(QAccessible::Description);
    return told;
}

// The controls Tab reaches, in order, from the file-name box round to it again.
QList<QWidget *> TabChain(QWidget *first)
{
    QList<QWidget *> chain;
    QWidget *widget = first;
    do {
        // A widget with a focus proxy hands Tab's focus on to it.
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
            !widget->focusProxy() && widget->window() == first->window())
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return chain;
}

class WindowAccessibilityTest : public TestSupport::ShownMainWindowTest
{
protected:
    // A statement of one account with that name.
    QString StatementOfAccount(const QString &fileName, const QString &accountName)
    {
        const QString statement = FTemp.filePath(fileName);
        QFile file(statement);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("!Account\nN%1\nTBank\n^\n!Type:Bank\nD01/04/2013\nT-3.00\nPShop\n^\n")
                       .arg(accountName)
                       .toUtf8());
        return statement;
    }
};

} // namespace

TEST_F(WindowAccessibilityTest, EveryControlTabReachesTellsAScreenReaderWhatItIs)
{
    StartWindow({ShellFixture(QStringLiteral("card.qif")), ShellFixture(QStringLiteral("savings.qif"))});
    // A target without a fixed pattern, so the date format list shows.
    auto *target = Find<QComboBox>(QStringLiteral("cbQIFTarget"));
    target->setCurrentIndex(target->findText(QStringLiteral("YNAB")));

    // A list's name is its current item, so it is known by its label or its
    // description, and the tab bar by its current tab; buttons and the check
    // box by their captions.
    struct Control {
        const char *Object;
        TToldAs Told;
    };
    const Control transactionsPage[] = {
        {"edFileName", {"File name", "", ""}},
        {"btBrowse", {"Browse", "", ""}},
        {"qt_tabwidget_tabbar", {"Transactions", "", ""}},
        {"grTransactions", {"Transactions", "", ""}},
        {"edQIFAccountMapping1", {"Savings", "Savings", ""}},
        {"cbQIFAccountTypeMapping1", {"Bank", "", "Type of Savings"}},
        {"edQIFAccountMapping0", {"Card", "Card", ""}},
        {"cbQIFAccountTypeMapping0", {"CCard", "", "Type of Card"}},
        {"cbOFXEncoding", {"Western (ANSI)", "Encoding:", ""}},
        {"cbQIFTarget", {"YNAB", "QIF target:", ""}},
        {"cbQIFOutputDateFormat", {"MM/DD'YYYY", "Date format:", ""}},
        {"ckOpenAfterSave", {"Open after save", "", ""}},
        {"btChangeAmountSign", {"Change amount sign", "", ""}},
        {"btSave", {"Convert", "", ""}},
    };
    QStringList expectedOrder;
    QStringList order;
    for (const Control &control : transactionsPage)
        expectedOrder << QString::fromUtf8(control.Object);
    // The mapping panel's scroll area only holds the rows: it takes no focus.
    for (QWidget *widget : TabChain(Find<QWidget>(QStringLiteral("edFileName"))))
        order << widget->objectName();
    EXPECT_EQ(order, expectedOrder);
    for (const Control &control : transactionsPage) {
        SCOPED_TRACE(control.Object);
        EXPECT_EQ(ToldAs(Find<QWidget>(QString::fromUtf8(control.Object))), control.Told);
    }

    // Each tab by its caption, in the tab widget that says what they switch.
    QAccessibleInterface *tabBar = QAccessible::queryAccessibleInterface(Find<QWidget>("qt_tabwidget_tabbar"));
    QStringList tabNames;
    for (int i = 0; i < tabBar->childCount(); ++i) {
        if (tabBar->child(i)->role() == QAccessible::PageTab)
            tabNames << tabBar->child(i)->text(QAccessible::Name);
    }
    EXPECT_EQ(tabNames, (QStringList{"Transactions", "Source"}));
    EXPECT_EQ(tabBar->parent()->text(QAccessible::Name), QStringLiteral("Views"));

    // The Source page's view comes after the tabs when it shows.
    Find<QTabWidget>(QStringLiteral("tcMain"))->setCurrentIndex(1);
    order.clear();
    for (QWidget *widget : TabChain(Find<QWidget>(QStringLiteral("edFileName"))))
        order << widget->objectName();
    EXPECT_EQ(order, (QStringList{"edFileName", "btBrowse", "qt_tabwidget_tabbar", "meSource"}));
    EXPECT_EQ(ToldAs(Find<QWidget>(QStringLiteral("meSource"))).Name, QStringLiteral("Source"));
}

// An account's label comes from the file: read as written, bounded, and never
// a keyboard shortcut.
TEST_F(WindowAccessibilityTest, AMappingRowIsReadByItsAccountLabelAsWritten)
{
    const QString longName(10000, u'A');
    StartWindow({StatementOfAccount(QStringLiteral("att.qif"), QStringLiteral("AT&T Card")),
                 StatementOfAccount(QStringLiteral("long.qif"), longName)});

    const TToldAs ampersand = ToldAs(Find<QWidget>(QStringLiteral("edQIFAccountMapping0")));
    EXPECT_EQ(ampersand.Name, QStringLiteral("AT&T Card"));
    EXPECT_EQ(ToldAs(Find<QWidget>(QStringLiteral("cbQIFAccountTypeMapping0"))).Description,
              QStringLiteral("Type of AT&T Card"));
    // Alt+T is no way into the row's name box.
    auto *grid = Find<QWidget>(QStringLiteral("grTransactions"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // The head of a long label, as the row shows it.
    const QString shownHead = Find<QLabel>(QStringLiteral("laQIFAccountMapping1"))->text();
    ASSERT_LT(shownHead.size(), 300);
    ASSERT_TRUE(shownHead.startsWith(QStringLiteral("AAAA")));
    const TToldAs longRow = ToldAs(Find<QWidget>(QStringLiteral("edQIFAccountMapping1")));
    EXPECT_EQ(longRow.Name, shownHead);
    EXPECT_EQ(longRow.LabelledBy, shownHead);
    EXPECT_EQ(ToldAs(Find<QWidget>(QStringLiteral("cbQIFAccountTypeMapping1"))).Description,
              QStringLiteral("Type of ") + shownHead);
}
