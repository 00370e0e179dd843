#include "app/ui/fm_form_main.h"

#include "app/shell/MainWindowModel.h"
#include "app/shell/Storage.h"
#include "app/ui/SourceView.h"
#include "tests/support/Printers.h"
#include "tests/support/ShownMainWindow.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>


namespace {

// What a load left in the window, as the user sees it and as closing stores it.
struct TWindowState {
    QStringList GridRows;    // payee and account name of each row
    QStringList MappingRows; // each row's name box and type, by row index
    QString FileNameBox;
    QStringList Source;
    QStringList ChosenFiles; // the open dialog's last choice
    QString LoadPath;        // stored at closing; empty until the window closed

    bool operator==(const TWindowState &) const = default;
};

void PrintTo(const TWindowState &state, std::ostream *os)
{
    *os << "rows " << state.GridRows.join(u'|').toStdString() << "; mapping "
        << state.MappingRows.join(u'|').toStdString() << "; file name box " << state.FileNameBox.toStdString()
        << "; " << state.Source.size() << " source lines; chosen " << state.ChosenFiles.join(u'|').toStdString()
        << "; loadpath " << state.LoadPath.toStdString();
}

// How the window answered one drag.
struct TDragAnswer {
    bool EnterAccepted = false;
    bool MoveAccepted = false;
    bool DropAccepted = false;
    Qt::DropAction Action = Qt::IgnoreAction;
};

class WindowDropsTest : public TestSupport::ShownMainWindowTest
{
protected:
    // Every window starts with a statement loaded, so a drop has lists to empty.
    TfmMain &StartWindow() { return ShownMainWindowTest::StartWindow({ShellFixture(QStringLiteral("savings.qif"))}); }

    TWindowState State() const
    {
        TWindowState state;
        const QAbstractItemModel *grid = Find<QTableView>(QStringLiteral("grTransactions"))->model();
        for (int row = 0; row < grid->rowCount(); ++row)
            state.GridRows << grid->index(row, 5).data().toString() + u'/' + grid->index(row, 20).data().toString();
        for (int row = 0; row < int(FWindow->Model().MappedAccounts().size()); ++row) {
            const QString index = QString::number(row);
            state.MappingRows << Find<QLineEdit>(QStringLiteral("edQIFAccountMapping") + index)->text() + u'/' +
                                     Find<QComboBox>(QStringLiteral("cbQIFAccountTypeMapping") + index)->currentText();
        }
        state.FileNameBox = Find<QLineEdit>(QStringLiteral("edFileName"))->text();
        state.Source = Find<TSourceView>(QStringLiteral("meSource"))->Lines();
        state.ChosenFiles = FWindow->Model().OpenDialog1.Files;
        return state;
    }

    // The state once the window has closed, with what closing stored.
    TWindowState StateAtClosing()
    {
        TWindowState state = State();
        FWindow->close();
        state.LoadPath = Storage().ReadString(QStringLiteral("loadpath"), QString());
        return state;
    }

    // Drags `data` over `target` as the desktop does, through the window, and
    // drops it there when the window takes it (else the drag leaves). The
    // drop's work runs before this returns.
    TDragAnswer Drag(QWidget *target, const QMimeData &data,
                     Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
    {
        QWindow *window = FWindow->windowHandle();
        const QPointF at = target->mapTo(FWindow.get(), target->rect().center());
        TDragAnswer answer;
        QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        answer.EnterAccepted = enter.isAccepted();
        QDragMoveEvent move(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
        move.setAccepted(enter.isAccepted());
        QCoreApplication::sendEvent(window, &move);
        answer.MoveAccepted = move.isAccepted();
        if (answer.EnterAccepted && answer.MoveAccepted) {
            QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &drop);
            answer.DropAccepted = drop.isAccepted();
            answer.Action = drop.dropAction();
        } else {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
        }
        QCoreApplication::processEvents();
        return answer;
    }

    // The widgets a drop can land on, shown.
    QWidget *DropTarget(const QString &name)
    {
        auto *tabs = Find<QTabWidget>(QStringLiteral("tcMain"));
        if (name == QStringLiteral("source")) {
            tabs->setCurrentIndex(1);
            return Find<TSourceView>(QStringLiteral("meSource"))->viewport();
        }
        tabs->setCurrentIndex(0);
        if (name == QStringLiteral("grid"))
            return Find<QTableView>(QStringLiteral("grTransactions"))->viewport();
        if (name == QStringLiteral("window"))
            return Find<QPushButton>(QStringLiteral("btChangeAmountSign"))->parentWidget();
        return Find<QWidget>(name);
    }

};

} // namespace

TEST_F(WindowDropsTest, FilesDroppedAnywhereOpenAsIfChosenInTheOpenDialog)
{
    const QStringList files{ShellFixture(QStringLiteral("card.qif")), ShellFixture(QStringLiteral("one_statement.ofx"))};
    QList<QUrl> urls;
    for (const QString &path : files)
        urls << QUrl::fromLocalFile(path);

    // The same two files chosen in the dialog.
    StartWindow();
    FDesktop.QueueOpenChoice(files);
    QTest::mouseClick(Find<QPushButton>(QStringLiteral("btBrowse")), Qt::LeftButton);
    const TWindowState chosen = StateAtClosing();
    ASSERT_EQ(chosen.GridRows.size(), 2);
    ASSERT_EQ(chosen.MappingRows.size(), 2);
    ASSERT_EQ(chosen.FileNameBox, files[1]);
    ASSERT_EQ(chosen.LoadPath, files[0]);

    // Text boxes and lists among them: none takes the files' addresses as text.
    for (const QString &target : {QStringLiteral("window"), QStringLiteral("grid"), QStringLiteral("source"),
                                  QStringLiteral("edFileName"), QStringLiteral("edQIFAccountMapping0"),
                                  QStringLiteral("cbOFXEncoding")}) {
        SCOPED_TRACE(qPrintable(target));
        StartWindow();
        QMimeData data;
        data.setUrls(urls);
        data.setText(urls.first().toString());
        const TDragAnswer answer = Drag(DropTarget(target), data);
        EXPECT_TRUE(answer.EnterAccepted);
        EXPECT_TRUE(answer.MoveAccepted);
        EXPECT_TRUE(answer.DropAccepted);
        // A copy: the file manager never takes the file away.
        EXPECT_EQ(answer.Action, Qt::CopyAction);
        EXPECT_EQ(StateAtClosing(), chosen);
        EXPECT_TRUE(FDesktop.MessageTexts().isEmpty());
    }
    // Only the dialogs at each window's start.
    EXPECT_EQ(FDesktop.OpenDialogsShown().size(), 8u);
}

TEST_F(WindowDropsTest, ADragOfAnythingButFilesIsRefusedWhereItEntersAndChangesNothing)
{
    const QString file = ShellFixture(QStringLiteral("card.qif"));
    const QUrl fileUrl = QUrl::fromLocalFile(file);
    const QUrl web(QStringLiteral("https://bank.example/statement.qfx"));
    const QUrl folder = QUrl::fromLocalFile(FTemp.path());
    struct Case {
        const char *What;
        QList<QUrl> Urls;
        QString Text;
        Qt::DropActions Actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    };
    const Case cases[] = {
        {"text", {}, QStringLiteral("Groceries")},
        {"the text of a file's path", {}, file},
        {"a web address", {web}, web.toString()},
        {"a folder", {folder}, folder.toString()},
        {"a file and a folder", {fileUrl, folder}, QString()},
        {"a file and a web address", {fileUrl, web}, QString()},
        {"a file that may only be moved", {fileUrl}, QString(), Qt::MoveAction},
    };

    StartWindow();
    const TWindowState before = State();
    ASSERT_EQ(before.GridRows.size(), 1);
    for (const Case &c : cases) {
        for (const QString &target : {QStringLiteral("window"), QStringLiteral("grid"), QStringLiteral("source"),
                                      QStringLiteral("edFileName"), QStringLiteral("edQIFAccountMapping0")}) {
            SCOPED_TRACE(std::string(c.What) + " on " + target.toStdString());
            QMimeData data;
            if (!c.Urls.isEmpty())
                data.setUrls(c.Urls);
            if (!c.Text.isEmpty())
                data.setText(c.Text);
            QWidget *widget = DropTarget(target);
            const TDragAnswer answer = Drag(widget, data, c.Actions);
            EXPECT_FALSE(answer.EnterAccepted);
            EXPECT_FALSE(answer.MoveAccepted);

            // Dropped all the same, as a careless source might: still nothing.
            QDropEvent drop(widget->rect().center(), c.Actions, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &drop);
            QCoreApplication::processEvents();
            EXPECT_FALSE(drop.isAccepted());
            EXPECT_EQ(State(), before);
        }
    }
    EXPECT_TRUE(FDesktop.MessageTexts().isEmpty());
    EXPECT_EQ(FDesktop.OpenDialogsShown().size(), 1u);
}
