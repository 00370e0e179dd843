/*
 * Checks that the main window's texts stay readable at the desktop font and at 14 pt, with the
 * splitter where the window puts it or pushed to either end. TTextRecorder, a proxy style set on a
 * widget, records each text that drawItemText draws, with its rectangle and font, while Paint
 * grabs the widget; ExpectReadable then requires each piece to fit its rectangle and to be either
 * the whole text or a head ending in an ellipsis whose tooltip reads whole. The fixture writes QIF
 * statements to the temporary folder, starts the window in the chosen font, moves the splitter,
 * and settles posted layout events before anything is measured. Each test resets the window and
 * restores the saved application font after every case, because TearDown restores it only once.
 */
#include "app/ui/fm_form_main.h"

#include "app/shell/Storage.h"
#include "app/shell/Version.h"
#include "tests/support/ShownMainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Elided text ends in this one character, so ExpectReadable checks for it and chops one character
// to get the head that was shown.
const QChar Ellipsis(0x2026);

// Every text the style draws, where it draws it, and in which font.
class TTextRecorder : public QProxyStyle
{
public:
    // One drawItemText call. Font is the painter's font at that moment, so a width can be measured
    // in the font actually used.
    struct TDrawn {
        QString Text;
        QRect Rect;
        QFont Font;
    };

    // Records the text and then draws it as the base style would, so the widget still paints
    // normally. Empty texts are left out, so a widget that draws nothing leaves the list empty,
    // and ExpectReadable fails on that.
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole) const override
    {
        if (!text.isEmpty())
            FDrawn.push_back({text, rect, painter->font()});
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    }

    // The texts drawn when `widget` paints itself.
    std::vector<TDrawn> Paint(QWidget *widget)
    {
        // Clearing first keeps texts from an earlier paint out of this widget's list. Only texts
        // drawn through this recorder are caught, so the widget needs setStyle with it beforehand.
        FDrawn.clear();
        widget->grab();
        return FDrawn;
    }

private:
    // Mutable because QStyle declares drawItemText const, yet each call has to append here.
    mutable std::vector<TDrawn> FDrawn;
};

// Qt shows a tooltip as a top-level widget of class QTipLabel. The first visible one is returned,
// or null when no tip shows.
QLabel *ShownToolTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return qobject_cast<QLabel *>(widget);
    }
    return nullptr;
}

// The tooltip `widget` shows with the mouse at `at`, as plain text without
// line breaks; empty when none shows.
QString ToolTipAt(QWidget *widget, const QPoint &at)
{
    // Hiding first stops a tip left by an earlier call from being read as this widget's.
    QToolTip::hideText();
    // Sending the ToolTip help event straight to the widget asks for its tip at `at` at once,
    // without waiting for the hover delay.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    const QLabel *tip = ShownToolTip();
    if (!tip)
        return QString();
    // The tip may be rich text. Rendering it through QTextDocument gives the plain words, and
    // turning breaks and non-breaking spaces into spaces lets a wrapped tip compare equal to the
    // one-line whole text.
    QTextDocument document;
    document.setHtml(tip->text());
    QString plain = document.toPlainText().replace(u'\n', u' ').replace(QChar::Nbsp, u' ');
    QToolTip::hideText();
    return plain;
}

// What shows of `whole` in `drawn`: the whole text where it fits, else its
// head with an ellipsis, and then the whole text in the tooltip at that place.
void ExpectReadable(const std::vector<TTextRecorder::TDrawn> &drawn, const QString &whole, QWidget *tipOwner,
                    const QString &what)
{
    SCOPED_TRACE(qPrintable(what));
    ASSERT_FALSE(drawn.empty()) << "nothing drawn";
    for (const TTextRecorder::TDrawn &d : drawn) {
        // Each piece is measured in the font it was drawn in, so a larger application font is
        // taken into account.
        const int width = QFontMetrics(d.Font).horizontalAdvance(d.Text);
        EXPECT_LE(width, d.Rect.width()) << "\"" << qPrintable(d.Text) << "\" is cut by its place";
        if (d.Text == whole)
            continue;
        // A cut piece passes when, for example, whole "Quicken 2015-16 for PC" is drawn as
        // "Quicken 2015" plus the ellipsis. Chopping the ellipsis leaves a prefix of the whole
        // text, and the tooltip at the piece's centre must then read the whole text.
        EXPECT_TRUE(d.Text.endsWith(Ellipsis)) << "\"" << qPrintable(d.Text) << "\" for \"" << qPrintable(whole) << "\"";
        EXPECT_TRUE(whole.startsWith(d.Text.chopped(1))) << qPrintable(d.Text);
        EXPECT_EQ(ToolTipAt(tipOwner, d.Rect.center()), whole);
    }
}

class WindowSizesTest : public TestSupport::ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        ShownMainWindowTest::SetUp();
        // Points the desktop's downloads folder at this test's temporary folder before any window
        // starts.
        FDesktop.SetDownloadsFolder(FTemp.path());
    }

    void TearDown() override
    {
        ShownMainWindowTest::TearDown();
        // Puts back the font saved when the fixture was built, after the base teardown, so a 14 pt
        // font cannot reach the next test.
        QApplication::setFont(FFont);
    }

    // A statement of `accounts` accounts with `perAccount` transactions each.
    QString Statement(int accounts, int perAccount)
    {
        // Each account gets a header and then `perAccount` bank transactions with payees "Shop 0",
        // "Shop 1" and so on. Statement(2, 30), for example, writes "Account 0" and "Account 1"
        // with 30 transactions each to statement2x30.qif, so the same counts always reuse the same
        // file.
        QByteArray text;
        for (int a = 0; a < accounts; ++a) {
            text += "!Account\nNAccount " + QByteArray::number(a) + "\nTBank\n^\n!Type:Bank\n";
            for (int t = 0; t < perAccount; ++t)
                text += "D01/04/2013\nT-3.00\nPShop " + QByteArray::number(t) + "\n^\n";
        }
        const QString path = FTemp.filePath(QStringLiteral("statement%1x%2.qif").arg(accounts).arg(perAccount));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Lets every layout that a change of size, font or rows asks for run to
    // its end: a widget's new least size reaches the splitter only through
    // events that the first layouts post, however busy the machine.
    static void Settle()
    {
        // Eight rounds of delivering posted events and then processing the rest, so events posted
        // by one round's layouts are handled in the next.
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The window at its designed size with `statement` loaded, in a font of
    // `pointSize` points (0: the desktop's).
    TfmMain &StartWindow(const QString &statement, qreal pointSize)
    {
        // A size of zero or less keeps the desktop font. Otherwise a copy with only the point size
        // changed becomes the application font before the window is built, so the window lays
        // itself out in it from the start.
        if (pointSize > 0) {
            QFont large = FFont;
            large.setPointSizeF(pointSize);
            QApplication::setFont(large);
        }
        ShownMainWindowTest::StartWindow({statement});
        // The scroll bars that the loaded rows' layouts show, and their layouts.
        Settle();
        return *FWindow;
    }

    // Designed leaves the splitter as the window placed it. The two limits give one side all the
    // width, so the other is squeezed as far as the splitter allows.
    enum TSplit { Designed, PanelLimit, GridLimit };
    void Split(TSplit split)
    {
        if (split == Designed)
            return;
        auto *splitter = FWindow->findChild<QSplitter *>();
        ASSERT_NE(splitter, nullptr);
        // Asking for 100000 against 0 hands every pixel the splitter can give to one side; the
        // splitter then fits the sizes to the real width and the sides' limits.
        splitter->setSizes(split == PanelLimit ? QList<int>{100000, 0} : QList<int>{0, 100000});
        Settle();
    }

    // Every label, check box, list and grid caption that shows reads whole or
    // cut with an ellipsis, and a cut one shows whole in its tooltip.
    void ExpectEveryTextReadable()
    {
        // A tooltip is a label of the window's, gone once it hides.
        QList<QPointer<QLabel>> labels;
        // The labels are listed as guarded pointers before any painting or tooltip work. A label
        // deleted in the meantime reads as null and is skipped below.
        for (QLabel *label : FWindow->findChildren<QLabel *>())
            labels << label;
        for (QLabel *label : labels) {
            // Window labels such as tooltips are skipped, as are hidden and empty labels.
            // Word-wrapping labels are skipped too, because they spread text over lines instead of
            // eliding it.
            if (!label || label->isWindow() || !label->isVisibleTo(FWindow.get()) || label->text().isEmpty() ||
                label->wordWrap())
                continue;
            // The recorder stays set as the label's style, so later paints also go through it.
            label->setStyle(&FRecorder);
            ExpectReadable(FRecorder.Paint(label), label->text(), label, label->objectName() + u' ' + label->text());
        }
        for (QCheckBox *check : FWindow->findChildren<QCheckBox *>()) {
            if (!check->isVisibleTo(FWindow.get()))
                continue;
            check->setStyle(&FRecorder);
            ExpectReadable(FRecorder.Paint(check), check->text(), check, check->text());
        }
        for (QComboBox *combo : FWindow->findChildren<QComboBox *>()) {
            if (!combo->isVisibleTo(FWindow.get()))
                continue;
            combo->setStyle(&FRecorder);
            ExpectReadable(FRecorder.Paint(combo), combo->currentText(), combo, combo->objectName());
            // The drop-down shows every item whole.
            combo->showPopup();
            const QAbstractItemView *view = combo->view();
            for (int row = 0; row < combo->count(); ++row) {
                const QModelIndex index = view->model()->index(row, combo->modelColumn());
                EXPECT_GE(view->visualRect(index).width(), view->sizeHintForIndex(index).width())
                    << qPrintable(combo->itemText(row));
            }
            combo->hidePopup();
        }
    }

    // The captions of the grid's columns from `first` on, as far as they show.
    void ExpectCaptionsReadable(int first)
    {
        auto *grid = Find<QTableView>(QStringLiteral("grTransactions"));
        QHeaderView *header = grid->horizontalHeader();
        // Scrolling by the position of column `first` brings that column to the viewport's left
        // edge, and the narrower columns after it into view.
        grid->horizontalScrollBar()->setValue(header->sectionPosition(first));
        Settle();
        header->setStyle(&FRecorder);
        const std::vector<TTextRecorder::TDrawn> drawn = FRecorder.Paint(header->viewport());
        ASSERT_FALSE(drawn.empty());
        for (int column = 0; column < header->count(); ++column) {
            // Built in viewport coordinates, to match the recorded rectangles. Columns scrolled
            // wholly out of view are skipped.
            const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                                header->height());
            if (!section.intersects(header->viewport()->rect()))
                continue;
            std::vector<TTextRecorder::TDrawn> in;
            for (const TTextRecorder::TDrawn &d : drawn) {
                // A drawn text belongs to the column whose section holds its centre. That text
                // must then also lie entirely within the section.
                if (section.contains(d.Rect.center()))
                    in.push_back(d);
            }
            const QString caption = grid->model()->headerData(column, Qt::Horizontal).toString();
            ExpectReadable(in, caption, header->viewport(), caption);
            for (const TTextRecorder::TDrawn &d : in)
                EXPECT_TRUE(section.contains(d.Rect)) << qPrintable(caption) << " leaves its section";
        }
    }

    // Taken when the fixture is built, before any test changes the application font.
    const QFont FFont = QApplication::font();
    TTextRecorder FRecorder;
};

} // namespace

TEST_F(WindowSizesTest, EveryTextReadsWholeOrCutWithAnEllipsisAtBothSplitterLimits)
{
    struct Case {
        const char *what;
        qreal pointSize; // 0: the desktop's
        TSplit split;
    };
    const Case cases[] = {
        {"the desktop's font, designed", 0, Designed},
        {"the desktop's font, the panel at its limit", 0, PanelLimit},
        {"the desktop's font, the grid at its limit", 0, GridLimit},
        {"14 pt, designed", 14, Designed},
        {"14 pt, the panel at its limit", 14, PanelLimit},
        {"14 pt, the grid at its limit", 14, GridLimit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StartWindow(Statement(2, 30), c.pointSize);
        Split(c.split);
        ExpectEveryTextReadable();
        // The target with the longest name, and a list's arrow beside it.
        auto *target = Find<QComboBox>(QStringLiteral("cbQIFTarget"));
        int longest = 0;
        // Starts with item 0 and keeps the first item with the most characters, so of two equal
        // lengths the earlier one wins.
        for (int i = 1; i < target->count(); ++i) {
            if (target->itemText(i).size() > target->itemText(longest).size())
                longest = i;
        }
        target->setCurrentIndex(longest);
        ExpectEveryTextReadable();
        FWindow.reset();
        QApplication::setFont(FFont);
    }
}

TEST_F(WindowSizesTest, EachSideOfTheSplitterKeepsItsLeastWidth)
{
    for (const qreal pointSize : {0.0, 14.0}) {
        SCOPED_TRACE(pointSize);
        StartWindow(Statement(1, 60), pointSize);
        auto *grid = Find<QTableView>(QStringLiteral("grTransactions"));
        // With 60 rows the grid needs its vertical scroll bar, which narrows the viewport that the
        // first column must still fit into.
        ASSERT_TRUE(grid->verticalScrollBar()->isVisible()) << "the rows are to need the scroll bar";

        Split(GridLimit);
        const int firstColumn = grid->horizontalHeader()->sectionSize(0);
        EXPECT_GE(grid->viewport()->width(), firstColumn) << "the first column shows whole";
        EXPECT_EQ(grid->horizontalHeader()->sectionViewportPosition(0), 0);

        // The labels whole, and beside them the lists' arrows.
        Split(PanelLimit);
        QWidget *panel = Find<QWidget>(QStringLiteral("paOUT"));
        const QRect inside = panel->rect();
        for (QComboBox *combo : {Find<QComboBox>(QStringLiteral("cbOFXEncoding")),
                                 Find<QComboBox>(QStringLiteral("cbQIFTarget")),
                                 Find<QComboBox>(QStringLiteral("cbQIFOutputDateFormat"))}) {
            combo->show();
            Settle();
            QStyleOptionComboBox option;
            option.initFrom(combo);
            // Asking for every sub-control gives the arrow's rectangle as a full combo box draws
            // it. Mapped into the panel, that rectangle must lie inside the panel.
            option.subControls = QStyle::SC_All;
            const QRect arrow =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
            EXPECT_TRUE(inside.contains(QRect(combo->mapTo(panel, arrow.topLeft()), arrow.size())))
                << qPrintable(combo->objectName());
            EXPECT_GE(combo->width(), combo->minimumSizeHint().width()) << qPrintable(combo->objectName());
        }
        for (const QLabel *label : panel->findChildren<QLabel *>()) {
            // Only the visible, unwrapped labels ending in a colon are checked, and each must be
            // as wide as its whole text.
            if (label->isVisibleTo(panel) && !label->wordWrap() && label->text().endsWith(u':')) {
                EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                    << qPrintable(label->text());
            }
        }
        FWindow.reset();
        QApplication::setFont(FFont);
    }
}

TEST_F(WindowSizesTest, EveryQIFTargetShowsWholeAtTheDesignedSize)
{
    for (const qreal pointSize : {0.0, 14.0}) {
        SCOPED_TRACE(pointSize);
        StartWindow(Statement(1, 1), pointSize);
        auto *target = Find<QComboBox>(QStringLiteral("cbQIFTarget"));
        EXPECT_EQ(target->currentText(), QStringLiteral("Quicken 2015-16 for PC"));
        target->setStyle(&FRecorder);
        for (int i = 0; i < target->count(); ++i) {
            target->setCurrentIndex(i);
            const std::vector<TTextRecorder::TDrawn> drawn = FRecorder.Paint(target);
            // Exactly one text is drawn for each item, and it must be the item's whole text at
            // full width.
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn.front().Text, target->itemText(i));
            EXPECT_LE(QFontMetrics(drawn.front().Font).horizontalAdvance(drawn.front().Text),
                      drawn.front().Rect.width());
        }
        FWindow.reset();
        QApplication::setFont(FFont);
    }
}

TEST_F(WindowSizesTest, GridCaptionsElideWithinTheirColumnsWhateverTheAlignment)
{
    for (const qreal pointSize : {0.0, 14.0}) {
        for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
            SCOPED_TRACE(testing::Message() << pointSize << " pt, alignment " << int(alignment));
            StartWindow(Statement(1, 3), pointSize);
            auto *grid = Find<QTableView>(QStringLiteral("grTransactions"));
            grid->horizontalHeader()->setDefaultAlignment(alignment | Qt::AlignVCenter);
            // From the first column on, and from the narrow ones ("Reimburse" to "Ticker").
            ExpectCaptionsReadable(0);
            ExpectCaptionsReadable(11);
            FWindow.reset();
            QApplication::setFont(FFont);
        }
    }
}

TEST_F(WindowSizesTest, TheMappingPanelScrollsOnlyWhenItsRowsDoNotFit)
{
    for (const qreal pointSize : {0.0, 14.0}) {
        for (const int accounts : {1, 2, 12}) {
            SCOPED_TRACE(testing::Message() << pointSize << " pt, " << accounts << " accounts");
            StartWindow(Statement(accounts, 1), pointSize);
            auto *area = Find<QScrollArea>(QStringLiteral("ScrollboxMap"));
            ASSERT_NE(area, nullptr);
            const QWidget *rows = area->widget();
            // A layout whose height depends on its width is asked for its height at the viewport's
            // width. Any other layout gives its least size hint. The need is taken before Settle,
            // so it does not depend on a scroll bar that may appear.
            const int needed = rows->layout()->hasHeightForWidth()
                                   ? rows->layout()->totalHeightForWidth(area->viewport()->width())
                                   : rows->minimumSizeHint().height();
            const bool fits = needed <= area->maximumViewportSize().height();
            Settle();
            // The cases are chosen so that one or two accounts fit and twelve overflow, and the
            // scroll bar must show exactly when they overflow.
            EXPECT_EQ(fits, accounts <= 2) << "the case is to " << (accounts <= 2 ? "fit" : "overflow");
            EXPECT_EQ(area->verticalScrollBar()->isVisible(), !fits);
            // Whatever shows, every row shows whole across.
            for (const QWidget *row : rows->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (row->isVisible()) {
                    // A row's right edge, mapped into the viewport, must not pass the viewport's
                    // width, whether or not the scroll bar shows.
                    EXPECT_LE(row->mapTo(area->viewport(), QPoint(row->width(), 0)).x(), area->viewport()->width());
                }
            }
            FWindow.reset();
            QApplication::setFont(FFont);
        }
    }
}
