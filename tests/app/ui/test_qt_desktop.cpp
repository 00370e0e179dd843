#include "app/ui/QtDesktop.h"

#include "tests/support/Printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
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

// What a file dialog showed when it came up.
struct TShownDialog {
    QString Folder;
    QString Name;       // the text of its name box
    QString FilterText; // the filter as its list shows it
    bool AcceptEnabled = false;
};

// Runs `show` (which shows a file dialog of Qt's own widgets) and, once the
// dialog is up, notes what it shows and hands it to `act`. A dialog that is
// still up after `act` is cancelled, so a test never hangs on it.
template <typename Show, typename Act>
bool WithShownDialog(Show show, TShownDialog &shown, Act act)
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    QTimer::singleShot(0, [&shown, act] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog shows";
            return;
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const auto *filter = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        const auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (!name || !filter || !buttons) {
            ADD_FAILURE() << "not the dialog of Qt's own widgets";
            dialog->reject();
            return;
        }
        shown.Folder = dialog->directory().absolutePath();
        shown.Name = name->text();
        shown.FilterText = filter->currentText();
        const QPushButton *accept = buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                                        ? QDialogButtonBox::Save
                                                        : QDialogButtonBox::Open);
        shown.AcceptEnabled = accept && accept->isEnabled();
        // Typing goes to the name box as it does on a desktop, where the
        // dialog is the active window.
        QApplication::setActiveWindow(dialog);
        name->setFocus();
        act(*dialog, *name);
        if (dialog->isVisible())
            dialog->reject();
    });
    return show();
}

// Answers the next message box that shows with `button`, noting its text.
void AnswerNextBox(QMessageBox::StandardButton button, QString &text)
{
    QTimer::singleShot(0, [button, &text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box shows";
            return;
        }
        text = box->text();
        box->button(button)->click();
    });
}

// A message box that shows when none is expected fails the test and is
// closed, so the dialog under it can end.
void FailOnNextBox()
{
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "unexpected message: " << box->text().toStdString();
            box->reject();
        }
    });
}

} // namespace

// A name of 255 bytes, the most a file name holds: two-byte letters, then
// one-byte ones, then ".QIF".
QString LongestName(const QString &head)
{
    QString name = head;
    while (name.toUtf8().size() + 2 + 4 <= 255)
        name += QChar(0xE9);
    while (name.toUtf8().size() + 4 < 255)
        name += u'x';
    return name + QStringLiteral(".QIF");
}

// Whatever name the save dialog proposes or the user types, Save writes the
// name the dialog shows, in the folder it shows; Qt's reading of double quotes
// as marks around several names never applies to the one name saved.
TEST(QtDesktopTest, TheSaveDialogSavesTheNameItShowsInTheFolderItShows)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.path();
    // Names the quotes would cut out, as a folder and as a file.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("quoted")));
    QFile cut(folder + QStringLiteral("/best"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.close();
    ASSERT_EQ(LongestName(QStringLiteral("\"a\" ")).toUtf8().size(), 255);

    struct Case {
        QString Proposed;
        QString Typed; // empty: the proposed name is kept
    };
    const Case cases[] = {
        {QStringLiteral("it's \"quoted\" [*]-new.QIF"), {}},
        {QStringLiteral(" leading blank.QIF"), {}},
        {QStringLiteral("[a-z]*?.QIF"), {}},
        {QStringLiteral("\"quoted\".QIF"), {}},
        {LongestName(QStringLiteral("\"a\" ")), {}},
        {LongestName(QString()), {}},
        {QStringLiteral("export.QIF"), QStringLiteral("my \"best\" of [2013].QIF")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Proposed.toStdString());
        TQtDesktop desktop;
        TSaveDialogState state;
        state.Title = QStringLiteral("Please select folder and filename to save");
        state.Filter = QStringLiteral("(*.QIF)|*.QIF");
        state.InitialDir = folder + u'/';
        state.FileName = c.Proposed;
        TShownDialog shown;
        const bool saved = WithShownDialog([&] { return desktop.ExecuteSave(state); }, shown,
                                           [&c](QFileDialog &, QLineEdit &name) {
                                               if (!c.Typed.isEmpty()) {
                                                   name.selectAll();
                                                   QTest::keyClicks(&name, c.Typed);
                                               }
                                               FailOnNextBox();
                                               QTest::keyClick(&name, Qt::Key_Return);
                                           });
        const QString name = c.Typed.isEmpty() ? c.Proposed : c.Typed;
        EXPECT_EQ(shown.Folder, folder);
        EXPECT_EQ(shown.Name, c.Proposed);
        EXPECT_EQ(shown.FilterText, QStringLiteral("(*.QIF)"));
        EXPECT_TRUE(shown.AcceptEnabled);
        ASSERT_TRUE(saved);
        EXPECT_EQ(state.FileName, folder + u'/' + name);
        // The name is one a file can have.
        QFile written(state.FileName);
        EXPECT_TRUE(written.open(QIODevice::WriteOnly));
        written.remove();
    }
}

// A name that is there already is replaced only when the user says so, and
// the question names the file that would be replaced, as plain text.
TEST(QtDesktopTest, TheSaveDialogAsksBeforeReplacingTheFileItShows)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString name = QStringLiteral("<b>it's<br> \"quoted\".QIF");
    QFile existing(temp.filePath(name));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        TQtDesktop desktop;
        TSaveDialogState state;
        state.Filter = QStringLiteral("(*.QIF)|*.QIF");
        state.InitialDir = temp.path();
        state.FileName = name;
        TShownDialog shown;
        QString asked;
        const bool saved = WithShownDialog([&] { return desktop.ExecuteSave(state); }, shown,
                                           [answer, &asked](QFileDialog &, QLineEdit &edit) {
                                               AnswerNextBox(answer, asked);
                                               QTest::keyClick(&edit, Qt::Key_Return);
                                           });
        EXPECT_TRUE(asked.contains(name)) << asked.toStdString();
        EXPECT_EQ(saved, answer == QMessageBox::Yes);
        if (saved) {
            EXPECT_EQ(state.FileName, temp.filePath(name));
        }
    }
}

// The open dialog's file name is the full path of the last choice: the next
// opening shows that file in its folder, so Return loads it again; the start
// folder stays as it was for the state kept.
TEST(QtDesktopTest, TheOpenDialogShowsTheLastChosenFileInItsFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("start")));
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("bank")));
    const QString chosen = temp.filePath(QStringLiteral("bank/it's \"april\".qfx"));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile restored(temp.filePath(QStringLiteral("start/march.qfx")));
    ASSERT_TRUE(restored.open(QIODevice::WriteOnly));
    restored.close();

    struct Case {
        QString FileName;
        QString Folder;
        QString Name;
        bool Opens;
    };
    const Case cases[] = {
        {chosen, temp.filePath(QStringLiteral("bank")), QStringLiteral("it's \"april\".qfx"), true},
        // The name restored at start is in the start folder.
        {QStringLiteral("march.qfx"), temp.filePath(QStringLiteral("start")), QStringLiteral("march.qfx"), true},
        // A folder gone since: the start folder, with the name only.
        {temp.filePath(QStringLiteral("gone/may.qfx")), temp.filePath(QStringLiteral("start")), QStringLiteral("may.qfx"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.FileName.toStdString());
        TQtDesktop desktop;
        TOpenDialogState state;
        state.Filter = QStringLiteral("(QFX files)|*.qfx|(All Files) *.*|*.*");
        state.InitialDir = temp.filePath(QStringLiteral("start")) + u'/';
        state.FileName = c.FileName;
        state.MultiSelect = true;
        TShownDialog shown;
        const bool opened = WithShownDialog([&] { return desktop.ExecuteOpen(state); }, shown,
                                            [&shown](QFileDialog &, QLineEdit &name) {
                                                // Return on a name not there only tells so,
                                                // in a box of its own.
                                                if (shown.AcceptEnabled)
                                                    QTest::keyClick(&name, Qt::Key_Return);
                                            });
        EXPECT_EQ(shown.Folder, c.Folder);
        EXPECT_EQ(shown.Name, c.Name);
        EXPECT_EQ(shown.FilterText, QStringLiteral("(QFX files)"));
        EXPECT_EQ(shown.AcceptEnabled, c.Opens);
        EXPECT_EQ(opened, c.Opens);
        if (c.Opens) {
            EXPECT_EQ(state.Files, QStringList{c.Folder + u'/' + c.Name});
        }
        EXPECT_EQ(state.InitialDir, temp.filePath(QStringLiteral("start")) + u'/');
    }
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
