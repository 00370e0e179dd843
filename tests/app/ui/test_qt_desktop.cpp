#include "app/ui/QtDesktop.h"

#include "tests/support/Printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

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

// The open dialog names its filters by their descriptions only, as written,
// with the first entry selected; the entries keep their patterns.
TEST(QtDesktopTest, TheOpenDialogShowsItsFilterDescriptionsOnlyAndSelectsTheFirst)
{
    TOpenDialogState state;
    state.Title = QStringLiteral("Please select a bank file to convert");
    state.Filter = QStringLiteral("(QFX files)|*.qfx|(All Files) *.*|*.*");
    state.MultiSelect = true;
    const std::unique_ptr<QFileDialog> dialog = NewOpenDialog(state, nullptr);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->testOption(QFileDialog::HideNameFilterDetails));
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"(QFX files) (*.qfx)", "(All Files) *.* (*)"}));
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("(QFX files)"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    // What the user reads in the dialog's own list of filters.
    const auto *shown = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(shown, nullptr);
    QStringList items;
    for (int i = 0; i < shown->count(); ++i)
        items << shown->itemText(i);
    EXPECT_EQ(items, (QStringList{"(QFX files)", "(All Files) *.*"}));
    EXPECT_EQ(shown->currentIndex(), 0);
}

namespace {

// Takes the addresses that the desktop would hand to the browser.
class TUrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> Urls;
    Q_INVOKABLE void Open(const QUrl &url) { Urls << url; }
};

} // namespace

TEST(QtDesktopTest, MessageBoxesAreOfTheConfirmationKindAndShowTheirTextAsWritten)
{
    struct Case {
        int flags;
        QMessageBox::StandardButtons buttons;
    };
    const Case cases[] = {
        {MbYesNo, QMessageBox::Yes | QMessageBox::No},
        {MbYesNo | MbInformation, QMessageBox::Yes | QMessageBox::No},
        {MbInformation, QMessageBox::Ok},
        {0, QMessageBox::Ok},
    };
    const QString text = QStringLiteral("File <b>x</b><img src=\"/dev/zero\"> exists. Overwrite?");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        const std::unique_ptr<QMessageBox> box = NewMessageBox(text, c.flags, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), c.buttons);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), text);
    }
}

TEST(QtDesktopTest, TheShownBoxReturnsTheButtonThatClosedIt)
{
    TQtDesktop desktop;
    struct Case {
        int flags;
        QMessageBox::StandardButton press; // NoButton: closed with Escape
        TModalResult result;
    };
    const Case cases[] = {
        {MbYesNo, QMessageBox::Yes, MrYes},
        {MbYesNo, QMessageBox::No, MrNo},
        {MbYesNo, QMessageBox::NoButton, MrNo},
        {MbInformation, QMessageBox::Ok, MrOk},
        {MbInformation, QMessageBox::NoButton, MrOk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        QString shown;
        QTimer::singleShot(0, [&c, &shown] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->text();
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(desktop.ShowMessage(QStringLiteral("<i>a.qfx</i> is created."), c.flags), c.result);
        EXPECT_EQ(shown, QStringLiteral("<i>a.qfx</i> is created."));
    }
}

TEST(QtDesktopTest, AnAddressWithABlankReachesTheBrowserWhole)
{
    TUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    TQtDesktop desktop;
    desktop.OpenUrl(QStringLiteral("https://heldmark.com/support/tarnwick"));
    desktop.OpenUrl(QStringLiteral("https://heldmark.com/support/my page?q=a b"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    ASSERT_EQ(recorder.Urls.size(), 2);
    EXPECT_EQ(recorder.Urls[0].toEncoded(), QByteArray("https://heldmark.com/support/tarnwick"));
    EXPECT_EQ(recorder.Urls[1].toEncoded(), QByteArray("https://heldmark.com/support/my%20page?q=a%20b"));
    EXPECT_TRUE(BrowserUrl(QStringLiteral("https://heldmark.com/a b")).isValid());
}

#include "test_qt_desktop.moc"
