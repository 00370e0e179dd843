/*
 * Drives the real main window through a shown-window fixture against a scripted desktop. The
 * desktop records every open, save and message dialog, and answers each one from a queue of
 * choices or cancels set before the action that opens it. Settings that StoreSettings writes and
 * flushes beforehand are what the window reads when StartWindow shows it. At that first idle
 * moment the window asks for a statement file, which is cancelled unless a choice was queued.
 * Helpers read back files, grid cells, the shown tooltip and the top-down order of the
 * account-mapping rows. Tests that start the window more than once reset FWindow between starts,
 * so that each start reads the settings and builds its widgets anew.
 */
#include "app/ui/fm_form_main.h"

#include "app/shell/MainWindowModel.h"
#include "app/shell/Storage.h"
#include "app/shell/Version.h"
#include "app/ui/AccountMappingPanel.h"
#include "app/ui/SourceView.h"
#include "tests/support/Printers.h"
#include "tests/support/ScriptedDesktop.h"
#include "tests/support/ShownMainWindow.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing output file fails the
// comparisons that follow.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only the single empty entry left by a final newline is dropped. Blank lines inside the file
// stay, so the line count matches the file.
QStringList FileLines(const QString &path)
{
    QStringList lines = QString::fromUtf8(FileBytes(path)).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Qt shows tooltips in a top-level widget of class QTipLabel. Only a visible one counts, so a tip
// that was hidden earlier is not mistaken for the current one.
QLabel *ShownToolTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return qobject_cast<QLabel *>(widget);
    }
    return nullptr;
}

// Wrapping a tooltip can add line breaks, ordinary blanks and non-breaking spaces. Removing all
// three leaves only the characters that must match.
QString WithoutBlanksAndBreaks(QString text)
{
    return text.remove(u'\n').remove(u' ').remove(QChar::Nbsp);
}

// The tooltip that `widget` shows when the mouse rests on its centre, as
// plain text; empty when none shows.
QString ShowToolTip(QWidget *widget)
{
    // Sends the help event straight to the widget at its centre, so no mouse movement or tooltip
    // delay is involved.
    const QPoint at = widget->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    const QLabel *tip = ShownToolTip();
    if (!tip)
        return QString();
    // The tip's text is parsed as HTML and turned back into plain text, so escaped markup compares
    // as the characters it stands for.
    QTextDocument document;
    document.setHtml(tip->text());
    return document.toPlainText();
}

// The same room on either side, give or take the rounding of odd sizes.
::testing::AssertionResult IsCentred(const QWidget &window)
{
    const QRect screen = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    // QRect::right() is left + width - 1 for both rectangles, so the inclusive ends cancel out.
    // For example, a frame 800 wide at left 283 on a screen running from 0 to 1365 has 283 to
    // spare on each side, and the difference is 0. A difference of 1 is allowed for odd sizes.
    const int horizontal = (frame.left() - screen.left()) - (screen.right() - frame.right());
    const int vertical = (frame.top() - screen.top()) - (screen.bottom() - frame.bottom());
    if (std::abs(horizontal) <= 1 && std::abs(vertical) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "off centre by " << horizontal << ", " << vertical;
}

class MainWindowTest : public TestSupport::ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        ShownMainWindowTest::SetUp();
        // The first-start test expects the open dialog to begin in this folder when no load path
        // is stored.
        FDesktop.SetDownloadsFolder(QStringLiteral("/home/tester/Downloads"));
    }

    // Settings as an earlier run left them.
    void StoreSettings(const QList<std::pair<QString, QString>> &values)
    {
        // Binds the store again, so the values land in the same file the window reads when it
        // starts.
        InitStorage(QStringLiteral("Tarnwick"));
        for (const auto &[key, value] : values)
            Storage().WriteString(key, value);
        // Flushing puts the values on disk before the window's start reads them.
        Storage().Flush();
    }

    // The open dialog at the first idle moment is cancelled unless a choice was queued.
    TfmMain &StartWindow() { return ShowWindow(); }

    int GridRows() const { return Find<QTableView>(QStringLiteral("grTransactions"))->model()->rowCount(); }
    QString GridCell(int row, int column) const
    {
        const QAbstractItemModel *model = Find<QTableView>(QStringLiteral("grTransactions"))->model();
        return model->data(model->index(row, column)).toString();
    }

    // The mapping rows' indexes from the top of the panel down.
    QList<int> MappingRowsTopDown() const
    {
        QList<int> rows;
        const auto *area = FWindow->findChild<QScrollArea *>(QStringLiteral("ScrollboxMap"));
        // Without the panel the list is empty, which fails any comparison with expected rows.
        if (!area)
            return rows;
        const QLayout *layout = area->widget()->layout();
        // The layout's item order is the order on screen from the top. Only widgets named
        // accountMappingRow plus a number count, so the heading is skipped, and the row's index is
        // read from the number after that prefix.
        for (int i = 0; i < layout->count(); ++i) {
            const QWidget *widget = layout->itemAt(i)->widget();
            if (widget && widget->objectName().startsWith(QStringLiteral("accountMappingRow")))
                rows << widget->objectName().mid(QStringLiteral("accountMappingRow").size()).toInt();
        }
        return rows;
    }

    // A statement file of one transaction in an account of that label.
    QString StatementWithAccount(const QString &fileName, const QString &label, const QString &payee = "Shop")
    {
        const QString statement = FTemp.filePath(fileName);
        QFile file(statement);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes QIF text: an account block with the label as N and Bank as T, then one bank
        // transaction dated 01/04/2013 for -3.00 paid to the payee. The label and payee go in
        // unchanged, so each test controls every character the window receives.
        file.write(QStringLiteral("!Account\nN%1\nTBank\n^\n!Type:Bank\nD01/04/2013\nT-3.00\nP%2\n^\n")
                       .arg(label, payee)
                       .toUtf8());
        return statement;
    }

    void ClickBrowse(const QStringList &files)
    {
        // The choice must be queued before the click, because the dialog that the click opens
        // takes its answer from the queue.
        FDesktop.QueueOpenChoice(files);
        QTest::mouseClick(Find<QPushButton>(QStringLiteral("btBrowse")), Qt::LeftButton);
    }

};

} // namespace

TEST_F(MainWindowTest, TheFirstStartCentresTheWindowAndOpensTheDialogOnceInDownloads)
{
    TfmMain &window = StartWindow();
    // Lets the dialog that opens at the first idle moment run, so the checks below see it already
    // answered.
    QCoreApplication::processEvents();

    // The caption holds the program's name with its version in brackets. With no origin file
    // nothing else follows the version.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarnwick (3.2.8)"));
    EXPECT_TRUE(IsCentred(window));

    EXPECT_EQ(Find<QComboBox>(QStringLiteral("cbQIFTarget"))->currentText(), QStringLiteral("Quicken 2015-16 for PC"));
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("cbQIFTarget"))->count(), 14);
    // For the default target the output date format is fixed, so it shows as a label while the
    // combo stays hidden.
    EXPECT_FALSE(Find<QLabel>(QStringLiteral("laQIFOutputDateFormat"))->isHidden());
    EXPECT_EQ(Find<QLabel>(QStringLiteral("laQIFOutputDateFormat"))->text(), QStringLiteral("MM/DD'YYYY"));
    EXPECT_TRUE(Find<QComboBox>(QStringLiteral("cbQIFOutputDateFormat"))->isHidden());
    EXPECT_TRUE(Find<QCheckBox>(QStringLiteral("ckOpenAfterSave"))->isChecked());
    EXPECT_EQ(Find<QTabWidget>(QStringLiteral("tcMain"))->currentIndex(), 0);

    // The state holders and the Excel command stay out of sight.
    EXPECT_TRUE(Find<QComboBox>(QStringLiteral("cbQIFDateFormat"))->isHidden());
    EXPECT_TRUE(Find<QCheckBox>(QStringLiteral("ckProcessAsIs"))->isHidden());
    EXPECT_TRUE(Find<QCheckBox>(QStringLiteral("ckSwitchPayeeMemo"))->isHidden());
    EXPECT_FALSE(Find<QAction>(QStringLiteral("miExcelToIIF"))->isVisible());

    // Exactly one dialog shows that the first start asks for a file only once. No choice was
    // queued, so it was cancelled and the grid stays empty.
    ASSERT_EQ(FDesktop.OpenDialogsShown().size(), 1u);
    const TOpenDialogState &shown = FDesktop.OpenDialogsShown().front();
    EXPECT_EQ(shown.InitialDir, QStringLiteral("/home/tester/Downloads"));
    EXPECT_EQ(shown.Title, QStringLiteral("Please select a bank file to convert"));
    EXPECT_EQ(shown.Filter, QStringLiteral("(QFX files)|*.qfx|(All Files) *.*|*.*"));
    EXPECT_TRUE(shown.MultiSelect);
    EXPECT_EQ(GridRows(), 0);
}

TEST_F(MainWindowTest, StoredTargetsSelectByNameWithoutRegardToCase)
{
    struct Case {
        const char *stored;
        const char *selected;
        bool dateComboShown;
    };
    // A stored target is selected by its name whatever its case, and an unknown name gives the
    // default. The date combo shows only for a target whose output format can be chosen, and the
    // fixed label shows otherwise.
    const Case cases[] = {
        {"ynab", "YNAB", true},
        {"myob", "MYOB", false},
        {"no longer a target", "Quicken 2015-16 for PC", false},
    };
    for (const Case &c : cases) {
        StoreSettings({{QStringLiteral("FileTarget"), QString::fromUtf8(c.stored)}});
        StartWindow();
        EXPECT_EQ(Find<QComboBox>(QStringLiteral("cbQIFTarget"))->currentText(), QString::fromUtf8(c.selected))
            << c.stored;
        EXPECT_EQ(!Find<QComboBox>(QStringLiteral("cbQIFOutputDateFormat"))->isHidden(), c.dateComboShown) << c.stored;
        EXPECT_EQ(Find<QLabel>(QStringLiteral("laQIFOutputDateFormat"))->isHidden(), c.dateComboShown) << c.stored;
        // Destroying the window between cases makes the next StoreSettings and StartWindow behave
        // as a new start.
        FWindow.reset();
    }
}

TEST_F(MainWindowTest, AStoredWidthOfZeroCentresAndAPlaceOffEveryScreenIsBroughtBack)
{
    StoreSettings({{QStringLiteral("formwidth"), QStringLiteral("0")},
                   {QStringLiteral("formheight"), QStringLiteral("300")},
                   {QStringLiteral("formleft"), QStringLiteral("3")},
                   {QStringLiteral("formtop"), QStringLiteral("4")}});
    TfmMain &centred = StartWindow();
    // The stored height of 300 is ignored together with the left and top, because the stored width
    // is zero.
    EXPECT_TRUE(IsCentred(centred));
    EXPECT_NE(centred.height(), 300);
    FWindow.reset();

    // A window closed on a screen that is gone opens where it can be seen,
    // at its size where that fits this screen (whatever its scale).
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Sizes are taken from the primary screen so the case holds at any resolution. A 1366x740 area
    // gives 853x555, which the window keeps while it is moved onto the screen.
    const QSize fits(area.width() * 5 / 8, area.height() * 3 / 4);
    StoreSettings({{QStringLiteral("formwidth"), QString::number(fits.width())},
                   {QStringLiteral("formheight"), QString::number(fits.height())},
                   {QStringLiteral("formleft"), QStringLiteral("9000")},
                   {QStringLiteral("formtop"), QStringLiteral("-7000")}});
    TfmMain &moved = StartWindow();
    EXPECT_EQ(moved.size(), fits);
    EXPECT_TRUE(moved.screen()->availableGeometry().contains(moved.frameGeometry()))
        << moved.frameGeometry().x() << " " << moved.frameGeometry().y();
    FWindow.reset();

    // Hand-edited values at the integer limits: in sight all the same.
    for (const char *extreme : {"2147483647", "-2147483648"}) {
        SCOPED_TRACE(extreme);
        // The width and height are always at the int maximum. Only the corner alternates between
        // the two limits, and both must be clamped and fitted to the screen.
        StoreSettings({{QStringLiteral("formwidth"), QStringLiteral("2147483647")},
                       {QStringLiteral("formheight"), QStringLiteral("2147483647")},
                       {QStringLiteral("formleft"), QString::fromLatin1(extreme)},
                       {QStringLiteral("formtop"), QString::fromLatin1(extreme)}});
        TfmMain &huge = StartWindow();
        EXPECT_TRUE(huge.screen()->availableGeometry().contains(huge.frameGeometry()))
            << huge.frameGeometry().x() << " " << huge.frameGeometry().y() << " " << huge.frameGeometry().width();
        FWindow.reset();
    }
}

// A window closed on a larger screen opens with its whole frame on this one,
// the buttons at the bottom included; one that fits opens and closes as stored.
TEST_F(MainWindowTest, AStoredGeometryOpensWithItsWholeFrameOnTheScreen)
{
    struct Case {
        QRect stored; // left and top of the frame, width and height of the client area
        bool kept;
    };
    // Sizes from this screen, whatever its scale.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The first stored size is three screens wide and two high, so it must be shrunk and is not
    // kept. The second is three quarters of the area, set an eighth of the width and a sixteenth
    // of the height in from the corner, so it fits and must come back unchanged.
    const Case cases[] = {
        {QRect(area.topLeft(), QSize(area.width() * 3, area.height() * 2)), false},
        {QRect(area.left() + area.width() / 8, area.top() + area.height() / 16, area.width() * 3 / 4, area.height() * 3 / 4),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.width());
        StoreSettings({{QStringLiteral("formleft"), QString::number(c.stored.x())},
                       {QStringLiteral("formtop"), QString::number(c.stored.y())},
                       {QStringLiteral("formwidth"), QString::number(c.stored.width())},
                       {QStringLiteral("formheight"), QString::number(c.stored.height())}});
        TfmMain &window = StartWindow();
        // Lets the window manager's frame and any later placement arrive before the frame geometry
        // is measured.
        QCoreApplication::processEvents();

        const QRect area = window.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
        // These buttons sit at the bottom of the window. Checking that they are visible and inside
        // the area shows that the client area was shrunk enough for them to stay on the screen.
        for (const char *name : {"btSave", "btChangeAmountSign"}) {
            const auto *button = Find<QPushButton>(QString::fromLatin1(name));
            EXPECT_TRUE(button->isVisible()) << name;
            EXPECT_TRUE(area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))) << name;
        }

        // Closing writes the geometry. The reads default to -1 so that a missing key can never
        // match.
        window.close();
        const QRect closed(Storage().ReadInteger(QStringLiteral("formleft"), -1),
                           Storage().ReadInteger(QStringLiteral("formtop"), -1),
                           Storage().ReadInteger(QStringLiteral("formwidth"), -1),
                           Storage().ReadInteger(QStringLiteral("formheight"), -1));
        EXPECT_EQ(closed == c.stored, c.kept);
        // The stored rectangle pairs the frame's top-left corner with the client area's size,
        // which is the form that both the settings and the stored case use.
        EXPECT_EQ(closed, QRect(frame.topLeft(), window.size()));
        FWindow.reset();
    }
}

TEST_F(MainWindowTest, TheCaptionCarriesTheOriginText)
{
    struct Case {
        QByteArray origin;
        QString caption;
    };
    // Only the first line of the origin file is used, trimmed and added after a hyphen, and it is
    // cut to 50 characters. A blank line adds nothing, and markup and the [*] mark are kept as
    // written.
    const Case cases[] = {
        {"  store build 7  \nsecond line\n", QStringLiteral("Tarnwick (3.2.8-store build 7)")},
        {QByteArray(60, 'x'), QStringLiteral("Tarnwick (3.2.8-") + QString(50, u'x') + u')'},
        {"      \n", QStringLiteral("Tarnwick (3.2.8)")},
        // Shown as written, markup and the title's modified-mark alike.
        {"<b>[*]</b>", QStringLiteral("Tarnwick (3.2.8-<b>[*]</b>)")},
    };
    const QString origin = FTemp.filePath(QStringLiteral("origin.txt"));
    for (const Case &c : cases) {
        QFile file(origin);
        // The file is truncated and rewritten for each case, and its path is set before each
        // start, so each caption reflects only that case's text.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.origin);
        file.close();
        SetOriginFilePath(origin);
        StartWindow();
        ASSERT_NE(FWindow->windowHandle(), nullptr);
        // The native window's title is what is actually shown. It is read after Qt's handling of
        // any [*] placeholder, and it still holds the text as written.
        EXPECT_EQ(FWindow->windowHandle()->title(), c.caption);
        FWindow.reset();
    }
}

TEST_F(MainWindowTest, ClosingWritesTheTwelveKeysInOrder)
{
    TfmMain &window = StartWindow();
    Find<QCheckBox>(QStringLiteral("ckOpenAfterSave"))->setChecked(false);
    window.close();

    QStringList keys;
    // Only lines with an equals sign after at least one character count as keys, so the [main]
    // header and blank lines are skipped.
    for (const QString &line : FileLines(Storage().FileName())) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            keys << line.left(equals);
    }
    EXPECT_EQ(keys, (QStringList{"loadpath", "savepath", "FileTarget", "outputqifdateformat", "formleft", "formtop",
                                 "formwidth", "formheight", "Maximized", "OpenAfterSave", "switchpayeedescription",
                                 "nobodydetection"}));
    // The default target and its fixed date format are written even though nothing was changed.
    EXPECT_EQ(Storage().ReadString(QStringLiteral("FileTarget"), QString()), QStringLiteral("Quicken 2015-16 for PC"));
    EXPECT_EQ(Storage().ReadString(QStringLiteral("outputqifdateformat"), QString()), QStringLiteral("MM/DD'YYYY"));
    EXPECT_EQ(Storage().ReadInteger(QStringLiteral("formwidth"), 0), window.width());
    EXPECT_FALSE(Storage().ReadBoolean(QStringLiteral("OpenAfterSave"), true));
    // The start's dialog was cancelled, so the load path is written empty. The fallback "x" would
    // show if the key were missing.
    EXPECT_TRUE(Storage().ReadString(QStringLiteral("loadpath"), QStringLiteral("x")).isEmpty());
}

// Closing writes the settings file once; the program's end, after the
// window, leaves that file as it is (a write would replace its inode).
TEST_F(MainWindowTest, ClosingWritesTheSettingsFileOnceAndTheEndLeavesIt)
{
    // A file is loaded so that the window has some state to write when it closes.
    FDesktop.QueueOpenChoice({ShellFixture(QStringLiteral("one_statement.ofx"))});
    TfmMain &window = StartWindow();
    const QString file = Storage().FileName();
    // Exactly one write when the window closes shows that its settings are written in one batch.
    const int writesBefore = Storage().FileWrites();
    window.close();
    EXPECT_EQ(Storage().FileWrites(), writesBefore + 1);
    const QByteArray closed = FileBytes(file);
    EXPECT_TRUE(closed.contains("\nnobodydetection=0\n"));

    // The file's inode is recorded so that a later rewrite, which would replace the file, can be
    // detected.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    const ino_t inode = status.st_ino;
    FWindow.reset();
    // Finalising the helper unit stands for the program's end after the window has gone.
    SettingsHelperUnit::Finalize();
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_ino, inode);
    EXPECT_EQ(FileBytes(file), closed);
}

TEST_F(MainWindowTest, ReturnStartsConvertFromTheGridButOnlyEndsEditingInATextBox)
{
    FDesktop.QueueOpenChoice({ShellFixture(QStringLiteral("one_statement.ofx"))});
    TfmMain &window = StartWindow();
    ASSERT_EQ(GridRows(), 1);

    auto *grid = Find<QTableView>(QStringLiteral("grTransactions"));
    grid->setFocus();
    // The queued cancel answers the save dialog that Return starts, so the test keeps going and
    // can count dialogs.
    FDesktop.QueueSaveCancel();
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(FDesktop.SaveDialogsShown().size(), 1u);
    // The proposed save name is the loaded file's base name with a .QIF extension.
    EXPECT_EQ(FDesktop.SaveDialogsShown().front().FileName, QStringLiteral("one_statement.QIF"));

    auto *nameBox = Find<QLineEdit>(QStringLiteral("edQIFAccountMapping0"));
    nameBox->setFocus();
    QTest::keyClicks(nameBox, QStringLiteral("X"));
    QTest::keyClick(nameBox, Qt::Key_Return);
    // Return in a mapping box only ends the edit: no second dialog opens, and the edited name is
    // already in the store under DefaultAccountName0.
    EXPECT_EQ(FDesktop.SaveDialogsShown().size(), 1u);
    EXPECT_EQ(Storage().ReadString(QStringLiteral("DefaultAccountName0"), QString()), QStringLiteral("CheckingX"));

    // From the Source tab as well.
    Find<QTabWidget>(QStringLiteral("tcMain"))->setCurrentIndex(1);
    Find<TSourceView>(QStringLiteral("meSource"))->setFocus();
    FDesktop.QueueSaveCancel();
    // The keypad's Enter in the source view starts a conversion too.
    QTest::keyClick(Find<TSourceView>(QStringLiteral("meSource")), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(FDesktop.SaveDialogsShown().size(), 2u);
    // Every queued answer was used, so no dialog was expected that never opened.
    EXPECT_TRUE(FDesktop.ScriptUsedUp());
    (void)window;
}

TEST_F(MainWindowTest, ReturnInTheFileNameBoxStartsConvert)
{
    // Open, then Return at once: the focus is in the file-name box after the load.
    FDesktop.QueueOpenChoice({ShellFixture(QStringLiteral("one_statement.ofx"))});
    StartWindow();
    ASSERT_EQ(GridRows(), 1);
    auto *fileName = Find<QLineEdit>(QStringLiteral("edFileName"));
    // After a load the file-name box has the focus, so an immediate Return lands there.
    EXPECT_EQ(QApplication::focusWidget(), fileName);
    FDesktop.QueueSaveCancel();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(FDesktop.SaveDialogsShown().size(), 1u);
    EXPECT_EQ(FDesktop.SaveDialogsShown().front().Title, QStringLiteral("Please select folder and filename to save"));

    // Enter on the keypad as well, after the focus was elsewhere.
    Find<QPushButton>(QStringLiteral("btSave"))->setFocus();
    fileName->setFocus();
    FDesktop.QueueSaveCancel();
    QTest::keyClick(fileName, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(FDesktop.SaveDialogsShown().size(), 2u);
    EXPECT_TRUE(FDesktop.ScriptUsedUp());
}

TEST_F(MainWindowTest, AnAccountLabelFromTheFileIsShownAsWrittenNeverAsMarkup)
{
    const QString statement = FTemp.filePath(QStringLiteral("markup.qif"));
    QFile file(statement);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The account label is written as markup, so a label that rendered rich text would show bold
    // text instead of the tags.
    file.write("!Account\nN<b>X</b>\nTBank\n^\n!Type:Bank\nD01/04/2013\nT-3.00\nPShop\n^\n");
    file.close();
    FDesktop.QueueOpenChoice({statement});
    StartWindow();
    ASSERT_EQ(GridRows(), 1);

    auto *label = Find<QLabel>(QStringLiteral("laQIFAccountMapping0"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("<b>X</b>"));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Every label of the window shows its text as written.
    for (const QLabel *any : FWindow->findChildren<QLabel *>())
        EXPECT_EQ(any->textFormat(), Qt::PlainText) << qPrintable(any->objectName() + u' ' + any->text());
}

TEST_F(MainWindowTest, ALongAccountLabelIsElidedSoItsRowFitsThePanel)
{
    const QString longLabel = QStringLiteral("<b>My very long account name at the First National Bank of Somewhere Far "
                                             "Away, checking 1234567890</b>");
    const QString statement = FTemp.filePath(QStringLiteral("long_label.qif"));
    QFile file(statement);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("!Account\nN" + longLabel.toUtf8() + "\nTBank\n^\n!Type:Bank\nD01/04/2013\nT-3.00\nPShop\n^\n");
    file.close();
    FDesktop.QueueOpenChoice({statement});
    StartWindow();
    ASSERT_EQ(GridRows(), 1);

    auto *area = Find<QScrollArea>(QStringLiteral("ScrollboxMap"));
    auto *label = Find<QLabel>(QStringLiteral("laQIFAccountMapping0"));
    ASSERT_NE(area, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), longLabel);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // A label narrower than its text's full advance shows that the text was elided and not laid
    // out in full.
    EXPECT_LT(label->width(), label->fontMetrics().horizontalAdvance(longLabel)) << "the label is to be elided";
    // The tooltip shows the whole label as written.
    EXPECT_EQ(WithoutBlanksAndBreaks(ShowToolTip(label)), WithoutBlanksAndBreaks(longLabel));
    // Hiding the tip keeps it from being found by a later ShownToolTip call.
    QToolTip::hideText();

    const QRect visible = area->viewport()->rect();
    // Each widget of the row is mapped into the viewport, and its right edge must not pass the
    // visible right edge.
    for (const QWidget *widget : {static_cast<QWidget *>(label), Find<QWidget>(QStringLiteral("edQIFAccountMapping0")),
                                  Find<QWidget>(QStringLiteral("cbQIFAccountTypeMapping0"))}) {
        const QRect placed(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        EXPECT_LE(placed.right(), visible.right()) << qPrintable(widget->objectName());
    }
    const QWidget *heading = Find<QWidget>(QStringLiteral("AccountMappingLabel"));
    const QRect headingPlaced(heading->mapTo(area->viewport(), QPoint(0, 0)), heading->size());
    EXPECT_TRUE(visible.contains(headingPlaced)) << "heading at " << headingPlaced.x() << ", " << headingPlaced.y();
}

TEST_F(MainWindowTest, AFileOfEndlessAccentsShowsTheHeadOfEachTextOnly)
{
    // One million U+0301 combining accents, each a separate QChar, so nothing on screen can show
    // them all.
    const QString accents(1000000, QChar(0x301));
    const QString statement = FTemp.filePath(QStringLiteral("accents.qif"));
    QFile file(statement);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("!Account\nNa%1\nTBank\n^\n!Type:Bank\nD01/04/2013\nT-3.00\nPb%1\nMc%1\n^\n")
                   .arg(accents)
                   .toUtf8());
    file.close();
    FDesktop.QueueOpenChoice({statement});
    StartWindow();
    ASSERT_EQ(GridRows(), 1);
    // The model keeps the payee whole; only what is shown is shortened.
    ASSERT_EQ(FWindow->Model().Transaction(0)->Payee(), u'b' + accents);

    auto *grid = Find<QTableView>(QStringLiteral("grTransactions"));
    // A non-null grab shows that the grid painted the cut text without failing.
    EXPECT_FALSE(grid->viewport()->grab().isNull());
    const QString head(255, QChar(0x301));
    // Grid cells and the label show the first letter, then 255 accents, then an ellipsis. Column 5
    // holds the payee (P) and column 7 holds the memo line (M).
    EXPECT_EQ(GridCell(0, 5), u'b' + head + u'\u2026');
    EXPECT_EQ(GridCell(0, 7), u'c' + head + u'\u2026');
    auto *label = Find<QLabel>(QStringLiteral("laQIFAccountMapping0"));
    EXPECT_EQ(label->text(), u'a' + head + u'\u2026');
    auto *nameBox = Find<QLineEdit>(QStringLiteral("edQIFAccountMapping0"));
    EXPECT_EQ(nameBox->maxLength(), 255);
    // The name box allows 255 characters, so it holds the letter and 254 accents, with no
    // ellipsis.
    EXPECT_EQ(nameBox->text(), u'a' + QString(254, QChar(0x301)));
    EXPECT_FALSE(Find<QWidget>(QStringLiteral("ScrollboxMap"))->grab().isNull());
}

TEST_F(MainWindowTest, ThreeFilesOfOneSelectionFillOneList)
{
    const QStringList files{ShellFixture(QStringLiteral("one_statement.ofx")), ShellFixture(QStringLiteral("card.qif")),
                            ShellFixture(QStringLiteral("savings.qif"))};
    FDesktop.QueueOpenChoice(files);
    StartWindow();

    // The file-name box and the source tab show the last file of the selection, while the grid
    // holds one row from each of the three files.
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("edFileName"))->text(), files[2]);
    EXPECT_EQ(GridRows(), 3);
    EXPECT_EQ(GridCell(2, 5), QStringLiteral("From savings"));
    Find<QTabWidget>(QStringLiteral("tcMain"))->setCurrentIndex(1);
    EXPECT_EQ(Find<TSourceView>(QStringLiteral("meSource"))->Lines(), FileLines(files[2]));

    // Newest row on top; the heading above them all.
    EXPECT_EQ(MappingRowsTopDown(), (QList<int>{2, 1, 0}));
    EXPECT_EQ(Find<QLabel>(QStringLiteral("AccountMappingLabel"))->text(), QStringLiteral("Map Account Names:"));
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("edQIFAccountMapping1"))->text(), QStringLiteral("Card"));
    EXPECT_EQ(Find<QComboBox>(QStringLiteral("cbQIFAccountTypeMapping1"))->currentText(), QStringLiteral("CCard"));

    // A new selection starts again at row 0, under the heading that stays.
    ClickBrowse({ShellFixture(QStringLiteral("card.qif"))});
    EXPECT_EQ(GridRows(), 1);
    EXPECT_EQ(MappingRowsTopDown(), (QList<int>{0}));
    EXPECT_EQ(Find<QLineEdit>(QStringLiteral("edQIFAccountMapping0"))->text(), QStringLiteral("Card"));
    EXPECT_NE(FWindow->findChild<QLabel *>(QStringLiteral("AccountMappingLabel")), nullptr);

    // A cancelled dialog changes nothing.
    FDesktop.QueueOpenCancel();
    // This menu item opens the same dialog. Three dialogs in all, counting the first start and the
    // browse, show that it opened and that its cancel changed nothing.
    Find<QAction>(QStringLiteral("MenuItem5"))->trigger();
    EXPECT_EQ(GridRows(), 1);
    EXPECT_EQ(FDesktop.OpenDialogsShown().size(), 3u);
}

TEST_F(MainWindowTest, PickingAnEncodingReloadsOnlyTheLastFile)
{
    auto *encoding = static_cast<QComboBox *>(nullptr);
    StartWindow();
    encoding = Find<QComboBox>(QStringLiteral("cbOFXEncoding"));
    // Nothing loaded: nothing to reload.
    QTest::keyClick(encoding, Qt::Key_Down);
    EXPECT_EQ(GridRows(), 0);
    EXPECT_TRUE(FDesktop.MessageTexts().isEmpty());

    ClickBrowse({ShellFixture(QStringLiteral("card.qif")), ShellFixture(QStringLiteral("savings.qif"))});
    ASSERT_EQ(GridRows(), 2);
    // After a two-file selection, a new encoding reloads only the last file, so one row from the
    // savings file remains and it is numbered 0.
    QTest::keyClick(encoding, Qt::Key_Down);
    EXPECT_EQ(GridRows(), 1);
    EXPECT_EQ(GridCell(0, 5), QStringLiteral("From savings"));
    EXPECT_EQ(MappingRowsTopDown(), (QList<int>{0}));
}

TEST_F(MainWindowTest, ATypedAccountNameAndTypeReachTheQIFWhenConvertComesFromTheMenu)
{
    FDesktop.QueueOpenChoice({ShellFixture(QStringLiteral("one_statement.ofx"))});
    StartWindow();
    auto *target = Find<QComboBox>(QStringLiteral("cbQIFTarget"));
    // The target is chosen because its output begins with the account block that the line check
    // below reads.
    target->setCurrentIndex(target->findText(QStringLiteral("Quicken 2017 for PC")));

    auto *nameBox = Find<QLineEdit>(QStringLiteral("edQIFAccountMapping0"));
    EXPECT_EQ(nameBox->text(), QStringLiteral("Checking"));
    nameBox->setFocus();
    nameBox->selectAll();
    QTest::keyClicks(nameBox, QStringLiteral("Household"));
    auto *typeBox = Find<QComboBox>(QStringLiteral("cbQIFAccountTypeMapping0"));
    // Down moves the type to the next item, and the choice is in the store at once under
    // DefaultAccountType0.
    QTest::keyClick(typeBox, Qt::Key_Down); // "CCard"
    EXPECT_EQ(Storage().ReadString(QStringLiteral("DefaultAccountType0"), QString()), QStringLiteral("CCard"));

    // The menu takes no focus, so the box is still being edited.
    const QString out = FTemp.filePath(QStringLiteral("out.QIF"));
    FDesktop.QueueSaveChoice(out);
    // The focus is put back in the name box, so the edit is still open when the menu item
    // converts. The output must still carry the typed name.
    nameBox->setFocus();
    Find<QAction>(QStringLiteral("MenuItem6"))->trigger();

    const QStringList lines = FileLines(out);
    ASSERT_GE(lines.size(), 6);
    // The first six lines hold the account block with the typed name and type, between the
    // auto-switch lines.
    EXPECT_EQ(lines.mid(0, 6), (QStringList{"!Option:AutoSwitch", "!ACCOUNT", "NHousehold", "TCCard", "^",
                                            "!Clear:AutoSwitch"}));
    EXPECT_TRUE(FDesktop.MessageTexts().isEmpty());
}

TEST_F(MainWindowTest, ChangeAmountSignTwiceRestoresTheAmounts)
{
    FDesktop.QueueOpenChoice({ShellFixture(QStringLiteral("one_statement.ofx"))});
    StartWindow();
    auto *button = Find<QPushButton>(QStringLiteral("btChangeAmountSign"));
    // Column 2 holds the signed amount, column 3 the deposit and column 4 the withdrawal. The
    // fixture's amount is negative, so it appears as a withdrawal.
    const QString amount = GridCell(0, 2);
    const QString withdrawal = GridCell(0, 4);
    ASSERT_TRUE(amount.startsWith(u'-'));

    QTest::mouseClick(button, Qt::LeftButton);
    // One press flips the sign: the amount loses its minus and the same value moves from
    // withdrawal to deposit. A second press puts both back.
    EXPECT_EQ(GridCell(0, 2), amount.mid(1));
    EXPECT_EQ(GridCell(0, 3), withdrawal);
    EXPECT_TRUE(GridCell(0, 4).isEmpty());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(GridCell(0, 2), amount);
    EXPECT_EQ(GridCell(0, 4), withdrawal);
}

TEST_F(MainWindowTest, PickingATargetShowsTheDateListOrTheTargetsFixedPattern)
{
    StartWindow();
    auto *target = Find<QComboBox>(QStringLiteral("cbQIFTarget"));
    auto *combo = Find<QComboBox>(QStringLiteral("cbQIFOutputDateFormat"));
    auto *label = Find<QLabel>(QStringLiteral("laQIFOutputDateFormat"));

    target->setCurrentIndex(target->findText(QStringLiteral("YNAB")));
    EXPECT_TRUE(combo->isVisible());
    EXPECT_FALSE(label->isVisible());

    target->setCurrentIndex(target->findText(QStringLiteral("MYOB")));
    EXPECT_FALSE(combo->isVisible());
    EXPECT_TRUE(label->isVisible());
    // For this target the date pattern is fixed, so it shows as a label instead of the combo.
    EXPECT_EQ(label->text(), QStringLiteral("DD/MM/YY"));
    // The pattern lines up with the target box above it.
    EXPECT_EQ(label->geometry().left(), target->geometry().left());
    EXPECT_EQ(label->width(), target->width());
}

TEST_F(MainWindowTest, AFailingImportIsShownAndTheWindowStaysUsable)
{
    StartWindow();
    // Every import now throws, so the next load must report the exception's text and leave the
    // grid empty.
    FWindow->Model().SetImportFunction([](QStringList &, const QString &, const TLoadCallback &,
                                          const TImportItemCallback &, const TImportResetCallback &,
                                          const QString &) -> int { throw std::runtime_error("the reader broke"); });
    ClickBrowse({ShellFixture(QStringLiteral("card.qif")), ShellFixture(QStringLiteral("savings.qif"))});
    EXPECT_EQ(FDesktop.MessageTexts(), QStringList{QStringLiteral("the reader broke")});
    EXPECT_EQ(GridRows(), 0);

    // Setting an empty function lets loading work again, which the one-row load that follows
    // shows.
    FWindow->Model().SetImportFunction({});
    ClickBrowse({ShellFixture(QStringLiteral("savings.qif"))});
    EXPECT_EQ(GridRows(), 1);
    const QString out = FTemp.filePath(QStringLiteral("after.QIF"));
    FDesktop.QueueSaveChoice(out);
    QTest::mouseClick(Find<QPushButton>(QStringLiteral("btSave")), Qt::LeftButton);
    // A conversion after the failure writes the savings file's payee, so the window stayed usable.
    EXPECT_TRUE(FileLines(out).contains(QStringLiteral("PFrom savings")));
}

TEST_F(MainWindowTest, TheGridShowsTheColumnsAndIgnoresHeaderClicks)
{
    FDesktop.QueueOpenChoice({ShellFixture(QStringLiteral("one_statement.ofx"))});
    StartWindow();
    auto *grid = Find<QTableView>(QStringLiteral("grTransactions"));
    QHeaderView *header = grid->horizontalHeader();
    ASSERT_EQ(header->count(), 26);
    struct Column {
        int index;
        const char *caption;
        int width;
    };
    // The columns' captions and widths are checked at the edges and at a few typical columns. The
    // 26 sections run from the row number to the last split column.
    for (const Column &c : {Column{0, "Row #", 65}, Column{3, "Deposit", 91}, Column{4, "Withdrawal", 91},
                            Column{5, "Name", 143}, Column{25, "Split 4", 130}}) {
        EXPECT_EQ(grid->model()->headerData(c.index, Qt::Horizontal).toString(), QString::fromUtf8(c.caption));
        EXPECT_EQ(header->sectionSize(c.index), c.width) << c.caption;
    }
    EXPECT_EQ(grid->rowHeight(0), 21);
    EXPECT_FALSE(header->sectionsMovable());

    const QString before = GridCell(0, 5);
    // A click 5 pixels inside the name column's header must neither select cells nor sort them.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(5) + 5, 5));
    EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(GridCell(0, 5), before);
    EXPECT_FALSE(header->isSortIndicatorShown());

    // No cell can be edited.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 5)).center());
    EXPECT_TRUE(grid->findChildren<QLineEdit *>().isEmpty());
}

TEST_F(MainWindowTest, OnlineHelpOpensTheMakersSupportPage)
{
    StartWindow();
    Find<QAction>(QStringLiteral("MenuItem2"))->trigger();
    // Exactly one address is opened, and only its scheme and ending path are checked.
    ASSERT_EQ(FDesktop.OpenedUrls().size(), 1);
    EXPECT_TRUE(FDesktop.OpenedUrls().first().startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(FDesktop.OpenedUrls().first().endsWith(QStringLiteral("/support/tarnwick")));
}

TEST_F(MainWindowTest, TheHiddenExcelItemConvertsAWorkbookAndClosingRemembersIt)
{
    TfmMain &window = StartWindow();
    ASSERT_TRUE(QDir().mkpath(FTemp.filePath(QStringLiteral("Books"))));
    const QString workbook = FTemp.filePath(QStringLiteral("Books/jan.xlsx"));
    ASSERT_TRUE(QFile::copy(TestSupport::fixturePath(QStringLiteral("spreadsheet/sheets.xlsx")), workbook));
    // The box holds a path that does not exist. Only its file name is passed to the dialog the
    // hidden item opens.
    Find<QLineEdit>(QStringLiteral("edFileName"))->setText(QStringLiteral("/nowhere/feb.xlsx"));

    FDesktop.QueueOpenChoice({workbook});
    QAction *item = Find<QAction>(QStringLiteral("miExcelToIIF"));
    ASSERT_FALSE(item->isVisible());
    // The item can be triggered even though it is hidden.
    item->trigger();

    // The statements' dialog, given the box's file name.
    ASSERT_EQ(FDesktop.OpenDialogsShown().size(), 2u);
    EXPECT_EQ(FDesktop.OpenDialogsShown()[1].Title, QStringLiteral("Please select a bank file to convert"));
    EXPECT_EQ(FDesktop.OpenDialogsShown()[1].FileName, QStringLiteral("feb.xlsx"));
    const QString iif = FTemp.filePath(QStringLiteral("Books/jan.IIF"));
    // The output has the workbook's base name with an .IIF extension, in the workbook's folder.
    // Its first line is a tab-separated header ending in CR LF, and the grid stays empty because
    // nothing is loaded.
    EXPECT_EQ(FDesktop.MessageTexts(), QStringList{iif + QStringLiteral(" is created.")});
    EXPECT_TRUE(FileBytes(iif).startsWith("!TRNS\tDATE\tAMOUNT\tMEMO\r\n"));
    EXPECT_EQ(GridRows(), 0);

    window.close();
    // The workbook's path becomes the load path, so the next start opens in its folder.
    EXPECT_EQ(Storage().ReadString(QStringLiteral("loadpath"), QString()), workbook);
}

TEST_F(MainWindowTest, TextFromTheFileShowsEveryCharacterOnOneLine)
{
    const QString label = QStringLiteral("Line\u2028Sep\u2029Account");
    const QString payee = QStringLiteral("Pay\u2028ee");
    FDesktop.QueueOpenChoice({StatementWithAccount(QStringLiteral("separators.qif"), label, payee)});
    StartWindow();
    ASSERT_EQ(GridRows(), 1);

    // U+2028 and U+2029 would break the text into lines, so each is shown as a space, both in the
    // grid and in the label.
    EXPECT_EQ(GridCell(0, 5), QStringLiteral("Pay ee"));
    EXPECT_EQ(Find<QLabel>(QStringLiteral("laQIFAccountMapping0"))->text(), QStringLiteral("Line Sep Account"));
    // What is shown changes nothing that is kept.
    EXPECT_EQ(FWindow->Model().Transaction(0)->Payee(), payee);
    EXPECT_EQ(FWindow->Model().Transaction(0)->AccountName(), label);
}

TEST_F(MainWindowTest, ALabelsToolTipShowsTheWholeLabelInLinesThatFitTheScreen)
{
    QString markup;
    // Repeats until there are at least 1024 characters, then cuts to exactly 1024, which can end
    // partway through a tag.
    while (markup.size() < 1024)
        markup += QStringLiteral("<b>Bold</b> & ");
    markup.truncate(1024);
    const QString accents(1000000, QChar(0x301));
    struct Case {
        const char *what;
        QString label;
        QString shown; // blanks and line breaks aside
        bool broken;
    };
    // A long word with no blanks and the long markup must wrap into several lines, while
    // separators stay on one line as spaces. A million accents are cut to the letter, 4095 accents
    // and an ellipsis.
    const Case cases[] = {
        {"300 letters, no blank", QStringLiteral("ACCT") + QString(296, u'W'), QStringLiteral("ACCT") + QString(296, u'W'),
         true},
        {"1,024 characters of markup", markup, markup, true},
        {"separators", QStringLiteral("Line\u2028Sep\u2029Account"), QStringLiteral("Line Sep Account"), false},
        {"a million accents", u'a' + accents, u'a' + QString(4095, QChar(0x301)) + u'\u2026', false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FDesktop.QueueOpenChoice({StatementWithAccount(QStringLiteral("tip.qif"), c.label)});
        StartWindow();
        ASSERT_EQ(GridRows(), 1);
        auto *label = Find<QLabel>(QStringLiteral("laQIFAccountMapping0"));
        const QString plain = ShowToolTip(label);
        const QLabel *tip = ShownToolTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(WithoutBlanksAndBreaks(plain), WithoutBlanksAndBreaks(c.shown));
        EXPECT_EQ(plain.contains(u'\n'), c.broken);
        const QRect screen = label->screen()->availableGeometry();
        // The tip must be no wider than the screen and lie wholly within its available area.
        EXPECT_LE(tip->width(), screen.width());
        EXPECT_TRUE(screen.contains(tip->geometry()))
            << tip->x() << "," << tip->y() << " " << tip->width() << "x" << tip->height();
        QToolTip::hideText();
        FWindow.reset();
    }
}

TEST_F(MainWindowTest, TheMappingRowsShowWholeAtTheSplittersLimitAndWithALargeFont)
{
    const QString longLabel = QStringLiteral("My very long account name at the First National Bank of Somewhere Far "
                                             "Away, checking 1234567890");
    const QFont original = QApplication::font();
    enum TSplitter { Designed, LimitAfterLoad, LimitBeforeLoad };
    struct Case {
        const char *what;
        qreal pointSize; // 0: the desktop's
        TSplitter splitter;
    };
    const Case cases[] = {
        {"the desktop's font, the splitter at its limit", 0, LimitAfterLoad},
        {"the desktop's font, the splitter at its limit before the load", 0, LimitBeforeLoad},
        {"14 pt, the designed width", 14, Designed},
        {"14 pt, the splitter at its limit", 14, LimitAfterLoad},
    };
    // Asking the splitter for sizes of 100000 and 0 pushes its handle as far as the panes' minimum
    // sizes allow. The pane check confirms that the right pane really narrowed.
    const auto dragSplitterToItsLimit = [this] {
        auto *splitter = FWindow->findChild<QSplitter *>();
        ASSERT_NE(splitter, nullptr);
        splitter->setSizes({100000, 0});
        QCoreApplication::processEvents();
        EXPECT_LT(Find<QWidget>(QStringLiteral("paOUT"))->width(), 222);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A point size of 0 keeps the desktop's font.
        if (c.pointSize > 0) {
            QFont large = original;
            large.setPointSizeF(c.pointSize);
            QApplication::setFont(large);
        }
        const QString statement = StatementWithAccount(QStringLiteral("long.qif"), longLabel);
        // For the before-load case nothing is queued, so the start's dialog is cancelled and the
        // file is only loaded after the drag.
        if (c.splitter != LimitBeforeLoad)
            FDesktop.QueueOpenChoice({statement});
        StartWindow();
        if (c.splitter == LimitBeforeLoad) {
            dragSplitterToItsLimit();
            ClickBrowse({statement});
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(GridRows(), 1);
        if (c.splitter == LimitAfterLoad)
            dragSplitterToItsLimit();

        // Maps a widget into the window's coordinates, so the viewport and each row widget are
        // compared in the same frame.
        const auto placed = [this](const QWidget *widget) {
            return QRect(widget->mapTo(FWindow.get(), QPoint(0, 0)), widget->size());
        };
        // Only the horizontal extent is compared, since the rows can scroll vertically but must
        // never need a horizontal scroll.
        const auto inside = [](const QRect &area, const QRect &rect) {
            return ::testing::AssertionResult(rect.left() >= area.left() && rect.right() <= area.right())
                   << "[" << rect.left() << ", " << rect.right() << "] in [" << area.left() << ", " << area.right()
                   << "]";
        };
        const QRect visible = placed(Find<QScrollArea>(QStringLiteral("ScrollboxMap"))->viewport());
        auto *nameBox = Find<QLineEdit>(QStringLiteral("edQIFAccountMapping0"));
        auto *typeBox = Find<QComboBox>(QStringLiteral("cbQIFAccountTypeMapping0"));
        for (const QWidget *widget : {static_cast<QWidget *>(Find<QLabel>(QStringLiteral("laQIFAccountMapping0"))),
                                      static_cast<QWidget *>(nameBox), static_cast<QWidget *>(typeBox)})
            EXPECT_TRUE(inside(visible, placed(widget))) << qPrintable(widget->objectName());
        // The name box and the type box share the width of the row.
        EXPECT_EQ(nameBox->width(), typeBox->width());
        QStyleOptionComboBox option;
        option.initFrom(typeBox);
        option.currentText = typeBox->currentText();
        option.subControls = QStyle::SC_All;
        // The style gives the arrow's rectangle in the combo's own coordinates. Moving it by the
        // combo's position checks that the arrow itself is in view, and not only the box.
        const QRect arrow =
            typeBox->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, typeBox);
        EXPECT_TRUE(inside(visible, arrow.translated(placed(typeBox).topLeft()))) << "the type list's arrow";

        // The heading is wrapped, not cut.
        auto *heading = Find<QLabel>(QStringLiteral("AccountMappingLabel"));
        EXPECT_TRUE(inside(visible, placed(heading)));
        // A width no less than the minimum hint and a height no less than what that width needs
        // show that the heading wraps instead of being cut.
        EXPECT_GE(heading->width(), heading->minimumSizeHint().width());
        EXPECT_GE(heading->height(), heading->heightForWidth(heading->width()));

        // The grid's and the bottom rows' heights stay as designed.
        EXPECT_EQ(Find<QTableView>(QStringLiteral("grTransactions"))->rowHeight(0), 21);
        EXPECT_EQ(Find<QComboBox>(QStringLiteral("cbOFXEncoding"))->height(), 24);
        // The application font is restored before the next case, so a case's large font does not
        // carry over.
        QApplication::setFont(original);
        FWindow.reset();
    }
}

TEST_F(MainWindowTest, TabWalksTheWindowInReadingOrderAndCtrlTabLeavesTheGrid)
{
    // Tab from one widget to the next, Shift+Tab backwards; out of the grid
    // with Ctrl as well.
    const auto walk = [this](const QStringList &order, bool forward) {
        auto *grid = Find<QTableView>(QStringLiteral("grTransactions"));
        Find<QWidget>(order.first())->setFocus();
        QStringList seen;
        // Each step records the focused widget's name and then presses Tab or Shift+Tab, except
        // after the last entry. On the grid Ctrl is added, since plain Tab moves between cells. If
        // no widget has the focus, the walk stops early and the shorter list fails the comparison.
        for (qsizetype i = 0; i < order.size(); ++i) {
            QWidget *from = QApplication::focusWidget();
            seen << (from ? from->objectName() : QString());
            if (!from)
                break;
            Qt::KeyboardModifiers modifiers = forward ? Qt::NoModifier : Qt::ShiftModifier;
            if (from == grid)
                modifiers |= Qt::ControlModifier;
            if (i + 1 < order.size())
                QTest::keyClick(from, forward ? Qt::Key_Tab : Qt::Key_Backtab, modifiers);
        }
        return seen;
    };
    // Walking backwards must visit the same widgets in reverse order.
    const auto reversed = [](QStringList names) {
        std::reverse(names.begin(), names.end());
        return names;
    };

    FDesktop.QueueOpenChoice({ShellFixture(QStringLiteral("one_statement.ofx")),
                              ShellFixture(QStringLiteral("card.qif")), ShellFixture(QStringLiteral("savings.qif"))});
    StartWindow();
    ASSERT_EQ(MappingRowsTopDown(), (QList<int>{2, 1, 0}));
    // The mapping rows come in their top-down order, 2, 1 and then 0, each name box before its
    // type box. The walk ends back at the first widget, so the order wraps around.
    const QStringList threeRows{"edFileName",           "btBrowse",
                                "qt_tabwidget_tabbar",  "grTransactions",
                                "edQIFAccountMapping2", "cbQIFAccountTypeMapping2",
                                "edQIFAccountMapping1", "cbQIFAccountTypeMapping1",
                                "edQIFAccountMapping0", "cbQIFAccountTypeMapping0",
                                "cbOFXEncoding",        "cbQIFTarget",
                                "ckOpenAfterSave",      "btChangeAmountSign",
                                "btSave",               "edFileName"};
    EXPECT_EQ(walk(threeRows, true), threeRows);
    EXPECT_EQ(walk(reversed(threeRows), false), reversed(threeRows));

    // Tab alone keeps moving between the grid's cells.
    auto *grid = Find<QTableView>(QStringLiteral("grTransactions"));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Plain Tab in the grid moves from column 0 to column 1 and keeps the focus in the grid.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex().column(), 1);

    // Rows built again at a load, and the date format once it shows.
    auto *target = Find<QComboBox>(QStringLiteral("cbQIFTarget"));
    // The date combo shows for this target, so it joins the order after the target box. The new
    // selection rebuilds the rows, leaving row 0 alone.
    target->setCurrentIndex(target->findText(QStringLiteral("YNAB")));
    ClickBrowse({ShellFixture(QStringLiteral("card.qif"))});
    QCoreApplication::processEvents(); // the new row shows
    const QStringList oneRow{"edFileName",
                             "btBrowse",
                             "qt_tabwidget_tabbar",
                             "grTransactions",
                             "edQIFAccountMapping0",
                             "cbQIFAccountTypeMapping0",
                             "cbOFXEncoding",
                             "cbQIFTarget",
                             "cbQIFOutputDateFormat",
                             "ckOpenAfterSave",
                             "btChangeAmountSign",
                             "btSave",
                             "edFileName"};
    EXPECT_EQ(walk(oneRow, true), oneRow);
    EXPECT_EQ(walk(reversed(oneRow), false), reversed(oneRow));
}
