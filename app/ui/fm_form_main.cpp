#include "app/ui/fm_form_main.h"

#include "app/shell/DroppedFiles.h"
#include "app/shell/MainWindowModel.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/Storage.h"
#include "app/shell/TransactionGrid.h"
#include "app/shell/TransactionTableModel.h"
#include "app/shell/Version.h"
#include "app/shell/WindowSettings.h"
#include "app/ui/AccountMappingPanel.h"
#include "app/ui/ElidedComboBox.h"
#include "app/ui/ElidedHeaderView.h"
#include "app/ui/ElidedLabel.h"
#include "app/ui/SourceView.h"
#include "core/qif/QIFParser.h"
#include "core/recognition/DateHelper.h"
#include "platform/DateTime.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <exception>
#include <optional>
#include <utility>

namespace {

const QString ApplicationName = QStringLiteral("Tarnwick");

const QString OpenDialogTitle = QStringLiteral("Please select a bank file to convert");
const QString OpenDialogFilter = QStringLiteral("(QFX files)|*.qfx|(All Files) *.*|*.*");
const QString SaveDialogTitle = QStringLiteral("Please select folder and filename to save");
const QString UnexpectedFailure = QStringLiteral("An unexpected error stopped the command.");

const QStringList EncodingItems{QStringLiteral("Western (ANSI)"), QStringLiteral("UTF8"), QStringLiteral("Polish"),
                                QStringLiteral("Hebrew"), QStringLiteral("Japanese")};
const QStringList OutputDateFormatItems{QStringLiteral("MM/DD'YYYY"), QStringLiteral("MM/DD/YYYY"),
                                        QStringLiteral("DD/MM/YYYY"), QStringLiteral("YYYY/MM/DD"),
                                        QStringLiteral("DD/MMM/YYYY"), QStringLiteral("YYYY-MM-DD")};
const QStringList InputDateOrderItems{QStringLiteral("M/D/Y"), QStringLiteral("D/M/Y"), QStringLiteral("Y/M/D")};

constexpr int TopBarHeight = 25;
constexpr int BottomBarHeight = 23;
constexpr int BarMargin = 8;
constexpr int BrowseButtonWidth = 93;
constexpr int ChangeSignButtonWidth = 139;
constexpr int ConvertButtonWidth = 75;
constexpr int OutputPanelWidth = 222;
constexpr int OutputRowHeight = 24;
constexpr int SplitterHandleWidth = 5;
constexpr int GridRowHeight = 21;
constexpr int TargetDropDownCount = 12;

QStringList ComboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QString SelectedText(const QComboBox *combo)
{
    return combo->currentIndex() >= 0 ? combo->currentText() : QString();
}

// Window managers frame a window within moments of its mapping; a frame that
// changes later (a new theme, say) is the user's business.
constexpr int FrameSettlingTime = 2000; // ms

TScreenAreas ScreenAreasFor(const QScreen *own)
{
    TScreenAreas screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.Available << screen->availableGeometry();
    if (own)
        screens.Own = own->availableGeometry();
    return screens;
}

// Empty until the window manager has framed the window.
QMargins FrameMarginsOf(const QWidget &window)
{
    return window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
}

// A caption shown as written: the origin text may hold "[*]", which a window
// title would take for its modified-mark and drop; doubled, it shows once.
QString LiteralCaption(QString caption)
{
    return caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

bool IsReturnKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// Decides every drag over one window, whichever of its widgets is under it,
// before that widget sees it: a text box never takes a dragged file or address
// as text. Statement files are taken as a copy (the file manager never moves
// them away); anything else is refused where the drag enters, so the no-drop
// cursor shows and nothing changes.
class TFileDropFilter final : public QObject
{
public:
    TFileDropFilter(QWidget *window, std::function<void(const QStringList &)> dropped)
        : QObject(window)
        , FWindow(window)
        , FDropped(std::move(dropped))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::DragLeave &&
            type != QEvent::Drop)
            return false;
        const auto *widget = qobject_cast<const QWidget *>(watched);
        if (!widget || widget->window() != FWindow)
            return false;
        if (type == QEvent::DragLeave) {
            FDecided = {};
            return true;
        }
        auto *drag = static_cast<QDropEvent *>(event);
        // Decided where the drag enters and looked at once more where it drops;
        // the moves between follow the entry, without asking the disk again.
        if (type != QEvent::DragMove || FDecided.Data != drag->mimeData())
            FDecided = {drag->mimeData(), DroppedStatementFiles(drag->mimeData())};
        const std::optional<QStringList> files = FDecided.Files;
        if (type == QEvent::Drop)
            FDecided = {};
        if (!files || !drag->possibleActions().testFlag(Qt::CopyAction)) {
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        if (type == QEvent::Drop)
            FDropped(*files);
        return true;
    }

private:
    struct TDecision {
        const QMimeData *Data = nullptr;
        std::optional<QStringList> Files;
    };

    const QWidget *FWindow;
    std::function<void(const QStringList &)> FDropped;
    TDecision FDecided;
};

} // namespace

TfmMain::TfmMain(QWidget *parent)
    : QMainWindow(parent)
    , FModel(std::make_unique<TMainWindowModel>())
{
    setObjectName(QStringLiteral("fmMain"));
    CreateMenu();
    auto *client = new QWidget(this);
    auto *clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    clientLayout->addWidget(CreateTopBar());
    tcMain = new QTabWidget(client);
    tcMain->setObjectName(QStringLiteral("tcMain"));
    tsTransactions = CreateTransactionsTab();
    tsSource = CreateSourceTab();
    tcMain->addTab(tsTransactions, QStringLiteral("Transactions"));
    tcMain->addTab(tsSource, QStringLiteral("Source"));
    tcMain->setCurrentWidget(tsTransactions);
    clientLayout->addWidget(tcMain, 1);
    setCentralWidget(client);
    CreateStateHolders(paOUT);
    SetTabOrder();
    NameControls();
    ConnectModel();
    // Every widget's drags, those of mapping rows built later included.
    setAcceptDrops(true);
    qApp->installEventFilter(new TFileDropFilter(this, [this](const QStringList &files) { FilesDropped(files); }));
    resize(DesignWidth, DesignHeight + menuBar()->sizeHint().height());
    FormCreate();
    SizeOutputPanel();
}

TfmMain::~TfmMain()
{
    // The rows go before the model their signals report to.
    FMappingPanel->ClearRows();
    SetStorageProblemNotifier({});
}

// ---------------------------------------------------------------------------
// Layout

void TfmMain::CreateMenu()
{
    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("File"));
    MenuItem5 = fileMenu->addAction(QStringLiteral("Browse"), this, &TfmMain::MenuItem5Click);
    MenuItem5->setObjectName(QStringLiteral("MenuItem5"));
    MenuItem6 = fileMenu->addAction(QStringLiteral("Save"), this, &TfmMain::MenuItem6Click);
    MenuItem6->setObjectName(QStringLiteral("MenuItem6"));
    miExcelToIIF = fileMenu->addAction(QStringLiteral("Convert Excel with IIF layout to IIF format..."), this,
                                       &TfmMain::miExcelToIIFClick);
    miExcelToIIF->setObjectName(QStringLiteral("miExcelToIIF"));
    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("Help"));
    MenuItem2 = helpMenu->addAction(QStringLiteral("Online Help"), this, &TfmMain::MenuItem2Click);
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
}

QWidget *TfmMain::CreateTopBar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(BarMargin, BarMargin, BarMargin, BarMargin);
    edFileName = new QLineEdit(bar);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setFixedHeight(TopBarHeight);
    btBrowse = new QPushButton(QStringLiteral("Browse"), bar);
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    btBrowse->setFixedSize(BrowseButtonWidth, TopBarHeight);
    btBrowse->setAutoDefault(true);
    connect(btBrowse, &QPushButton::clicked, this, &TfmMain::btBrowseClick);
    layout->addWidget(edFileName, 1);
    layout->addWidget(btBrowse);
    return bar;
}

QWidget *TfmMain::CreateTransactionsTab()
{
    auto *tab = new QWidget(this);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FSplitter = new QSplitter(Qt::Horizontal, tab);
    FSplitter->setHandleWidth(SplitterHandleWidth);
    FSplitter->setChildrenCollapsible(false);
    FSplitter->addWidget(CreateGrid());
    FSplitter->addWidget(CreateOutputPanel());
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    layout->addWidget(FSplitter, 1);

    auto *bottomBar = new QWidget(tab);
    auto *barLayout = new QHBoxLayout(bottomBar);
    barLayout->setContentsMargins(BarMargin, BarMargin, BarMargin, BarMargin);
    btChangeAmountSign = new QPushButton(QStringLiteral("Change amount sign"), bottomBar);
    btChangeAmountSign->setObjectName(QStringLiteral("btChangeAmountSign"));
    btChangeAmountSign->setFixedSize(ChangeSignButtonWidth, BottomBarHeight);
    btChangeAmountSign->setAutoDefault(true);
    connect(btChangeAmountSign, &QPushButton::clicked, this, &TfmMain::btChangeAmountSignClick);
    btSave = new QPushButton(QStringLiteral("Convert"), bottomBar);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setFixedSize(ConvertButtonWidth, BottomBarHeight);
    // Drawn as the default button; Return reaches it through keyPressEvent.
    btSave->setDefault(true);
    connect(btSave, &QPushButton::clicked, this, &TfmMain::btSaveClick);
    barLayout->addWidget(btChangeAmountSign);
    barLayout->addStretch(1);
    barLayout->addWidget(btSave);
    layout->addWidget(bottomBar);
    return tab;
}

QWidget *TfmMain::CreateGrid()
{
    grTransactions = new QTableView(this);
    grTransactions->setObjectName(QStringLiteral("grTransactions"));
    grTransactions->setHorizontalHeader(new TElidedHeaderView(Qt::Horizontal, grTransactions));
    PopulateColumnsAndMappings(ColumnNames);
    const std::vector<TGridColumnSpec> columns = PopulateGridColumns(ColumnNames);
    FGridModel = new TTransactionTableModel(FModel.get(), columns, this);
    grTransactions->setModel(FGridModel);

    // Rows are never measured: a million of them cost what one screen costs.
    QHeaderView *rows = grTransactions->verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(GridRowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->hide();
    QHeaderView *header = grTransactions->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    for (size_t i = 0; i < columns.size(); ++i)
        header->resizeSection(int(i), columns[i].Width);
    // The splitter stops where the first column still shows whole, beside
    // the scroll bar that many rows bring.
    const auto holdFirstColumn = [this, header] {
        grTransactions->setMinimumWidth(2 * grTransactions->frameWidth() + header->sectionSize(0) +
                                        grTransactions->verticalScrollBar()->sizeHint().width());
    };
    holdFirstColumn();
    connect(header, &QHeaderView::sectionResized, this, [holdFirstColumn](int logicalIndex) {
        if (logicalIndex == 0)
            holdFirstColumn();
    });

    grTransactions->setAlternatingRowColors(true);
    grTransactions->setShowGrid(true);
    grTransactions->setSelectionBehavior(QAbstractItemView::SelectRows);
    grTransactions->setSelectionMode(QAbstractItemView::SingleSelection);
    grTransactions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grTransactions->setSortingEnabled(false);
    grTransactions->setWordWrap(false);
    grTransactions->setTabKeyNavigation(true);
    // Tab moves between the cells, so Ctrl+Tab leaves the grid.
    grTransactions->installEventFilter(this);
    return grTransactions;
}

QWidget *TfmMain::CreateOutputPanel()
{
    paOUT = new QWidget(this);
    paOUT->setObjectName(QStringLiteral("paOUT"));
    auto *layout = new QVBoxLayout(paOUT);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FMappingPanel = new TAccountMappingPanel(paOUT);
    FMappingPanel->setObjectName(QStringLiteral("accountMappingPanel"));
    layout->addWidget(FMappingPanel, 1);

    auto *rows = new QWidget(paOUT);
    auto *grid = new QGridLayout(rows);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(0);
    const auto addLabel = [rows, grid](const QString &text, int row) {
        auto *label = new QLabel(text, rows);
        label->setTextFormat(Qt::PlainText);
        label->setFixedHeight(OutputRowHeight);
        grid->addWidget(label, row, 0);
        return label;
    };

    QLabel *encodingLabel = addLabel(QStringLiteral("Encoding:"), 0);
    cbOFXEncoding = new TElidedComboBox(rows);
    cbOFXEncoding->setObjectName(QStringLiteral("cbOFXEncoding"));
    cbOFXEncoding->addItems(EncodingItems);
    cbOFXEncoding->setCurrentIndex(0);
    grid->addWidget(cbOFXEncoding, 0, 1);

    QLabel *targetLabel = addLabel(QStringLiteral("QIF target:"), 1);
    cbQIFTarget = new TElidedComboBox(rows);
    cbQIFTarget->setObjectName(QStringLiteral("cbQIFTarget"));
    cbQIFTarget->setMaxVisibleItems(TargetDropDownCount);
    grid->addWidget(cbQIFTarget, 1, 1);

    // The fixed pattern of a target shows in the combo's place, so both share the cell.
    QLabel *dateFormatLabel = addLabel(QStringLiteral("Date format:"), 2);
    cbQIFOutputDateFormat = new TElidedComboBox(rows);
    cbQIFOutputDateFormat->setObjectName(QStringLiteral("cbQIFOutputDateFormat"));
    cbQIFOutputDateFormat->addItems(OutputDateFormatItems);
    cbQIFOutputDateFormat->setCurrentIndex(0);
    grid->addWidget(cbQIFOutputDateFormat, 2, 1);
    laQIFOutputDateFormat = new TElidedLabel(QString(), QString(), rows);
    laQIFOutputDateFormat->setObjectName(QStringLiteral("laQIFOutputDateFormat"));
    laQIFOutputDateFormat->setTextFormat(Qt::PlainText);
    laQIFOutputDateFormat->setFixedHeight(OutputRowHeight);
    grid->addWidget(laQIFOutputDateFormat, 2, 1);

    ckOpenAfterSave = new QCheckBox(QStringLiteral("Open after save"), rows);
    ckOpenAfterSave->setObjectName(QStringLiteral("ckOpenAfterSave"));
    ckOpenAfterSave->setChecked(true);
    ckOpenAfterSave->setFixedHeight(OutputRowHeight);
    grid->addWidget(ckOpenAfterSave, 3, 0, 1, 2);
    for (QComboBox *combo : {cbOFXEncoding, cbQIFTarget, cbQIFOutputDateFormat})
        combo->setFixedHeight(OutputRowHeight);
    // A screen reader knows a list by its label: as its name it reads the current item.
    encodingLabel->setBuddy(cbOFXEncoding);
    targetLabel->setBuddy(cbQIFTarget);
    dateFormatLabel->setBuddy(cbQIFOutputDateFormat);
    grid->setColumnStretch(1, 1);
    // The splitter stops where the labels still show whole beside the lists'
    // arrows, which cut their items with an ellipsis, and where the widest
    // mapping row still shows whole.
    layout->addWidget(rows);

    connect(cbOFXEncoding, &QComboBox::activated, this, &TfmMain::cbEncodingChange);
    connect(cbQIFTarget, &QComboBox::currentIndexChanged, this, &TfmMain::cbQIFTargetChange);
    return paOUT;
}

// As designed, and wide enough that the lists show every item whole, the
// chosen QIF target among them.
void TfmMain::SizeOutputPanel()
{
    // The lists were filled while the window was hidden, which left the
    // layout's measure from before.
    QWidget *rows = cbQIFTarget->parentWidget();
    rows->layout()->invalidate();
    const int panel = std::max(OutputPanelWidth, rows->sizeHint().width());
    FSplitter->setSizes({DesignWidth - panel - SplitterHandleWidth, panel});
}

QWidget *TfmMain::CreateSourceTab()
{
    meSource = new TSourceView(this);
    meSource->setObjectName(QStringLiteral("meSource"));
    meSource->setFont(TSourceView::FixedPitchFont());
    return meSource;
}

// Never shown: they only hold the values the settings and the loading use.
void TfmMain::CreateStateHolders(QWidget *owner)
{
    cbQIFDateFormat = new QComboBox(owner);
    cbQIFDateFormat->setObjectName(QStringLiteral("cbQIFDateFormat"));
    cbQIFDateFormat->addItems(InputDateOrderItems);
    cbQIFDateFormat->setCurrentIndex(0);
    cbQIFDateFormat->hide();
    ckProcessAsIs = new QCheckBox(owner);
    ckProcessAsIs->setObjectName(QStringLiteral("ckProcessAsIs"));
    ckProcessAsIs->hide();
    ckSwitchPayeeMemo = new QCheckBox(owner);
    ckSwitchPayeeMemo->setObjectName(QStringLiteral("ckSwitchPayeeMemo"));
    ckSwitchPayeeMemo->hide();
    FModel->SetDateOrderIndex(cbQIFDateFormat->currentIndex());
    connect(cbQIFDateFormat, &QComboBox::currentIndexChanged, this,
            [this](int index) { FModel->SetDateOrderIndex(std::max(0, index)); });
}

void TfmMain::ConnectModel()
{
    TMainWindowModel *model = FModel.get();
    connect(model, &TMainWindowModel::fileLoading, edFileName, &QLineEdit::setText);
    connect(model, &TMainWindowModel::sourceLinesChanged, this, &TfmMain::SourceLinesChanged);
    connect(model, &TMainWindowModel::mappingRowAdded, FMappingPanel, &TAccountMappingPanel::AddRow);
    connect(model, &TMainWindowModel::mappingRowsCleared, FMappingPanel, &TAccountMappingPanel::ClearRows);
    connect(FMappingPanel, &TAccountMappingPanel::nameEdited, this, &TfmMain::MappingNameEdited);
    connect(FMappingPanel, &TAccountMappingPanel::nameChanged, this, &TfmMain::edQIFAccountMappingChange);
    connect(FMappingPanel, &TAccountMappingPanel::typePicked, this, &TfmMain::AccountTypeMappingChange);
    connect(FMappingPanel, &TAccountMappingPanel::rowBuilt, this, &TfmMain::MappingRowBuilt);
}

// Tab follows the reading order: the file name and Browse, the tabs, the grid,
// the mapping rows as they show (MappingRowBuilt), the output choices and the
// bottom buttons. The Source tab's view comes after the tabs when it shows, as
// the Transactions tab's widgets are hidden then.
void TfmMain::SetTabOrder()
{
    // The tab widget hands its focus to its tab bar: kept right before the bar
    // (as created), Tab reaches the bar once.
    QWidget::setTabOrder(edFileName, btBrowse);
    QWidget::setTabOrder(btBrowse, tcMain);
    const QList<QWidget *> order{tcMain->tabBar(), grTransactions,  cbOFXEncoding,      cbQIFTarget,
                                 cbQIFOutputDateFormat, ckOpenAfterSave, btChangeAmountSign, btSave,
                                 meSource};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// What a screen reader tells of the controls without a caption or label of
// their own. The tab bar, like a list, is read by its current tab; the tab
// widget around it says what the tabs switch.
void TfmMain::NameControls()
{
    edFileName->setAccessibleName(QStringLiteral("File name"));
    tcMain->setAccessibleName(QStringLiteral("Views"));
    grTransactions->setAccessibleName(QStringLiteral("Transactions"));
    meSource->setAccessibleName(QStringLiteral("Source"));
}

// The newest row shows on top, directly under the heading: its boxes come
// right after the grid, before the rows built earlier.
void TfmMain::MappingRowBuilt(QWidget *nameBox, QWidget *typeBox)
{
    QWidget::setTabOrder(grTransactions, nameBox);
    QWidget::setTabOrder(nameBox, typeBox);
}

bool TfmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grTransactions && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const bool control = key->modifiers().testFlag(Qt::ControlModifier);
        const bool backward = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
        if (control && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            focusNextPrevChild(!backward);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Creation and closing

void TfmMain::FormCreate()
{
    FirstTime = false;
    DefaultYear = rtl::CurrentYear();
    // The grid's columns were registered with the grid above.
    SetStorageProblemNotifier([](const QString &message) { MesBox(message, 0); });
    InitStorage(ApplicationName);
    setWindowTitle(LiteralCaption(ApplicationName + QStringLiteral(" (") + GetVersion() + u')'));
    miExcelToIIF->setVisible(false);

    TOpenDialogState &open = FModel->OpenDialog1;
    open.Title = OpenDialogTitle;
    open.Filter = OpenDialogFilter;
    open.MultiSelect = true;
    TSaveDialogState &save = FModel->SaveDialog1;
    save.Title = SaveDialogTitle;
    save.OverwritePrompt = true;

    QStringList targets;
    AddQIFTargets(&targets);
    cbQIFTarget->clear();
    cbQIFTarget->addItems(targets);
    cbQIFTarget->setCurrentIndex(DefaultQIFTargetIndex);

    RestoreSettings();

    FirstTime = true;
    // Runs once the event loop has shown the window and has nothing else to do.
    QTimer::singleShot(0, this, &TfmMain::AppIdle);
}

void TfmMain::RestoreSettings()
{
    TWindowSettingsDefaults current;
    current.Left = x();
    current.Top = y();
    current.Height = height();
    current.Maximized = isMaximized();
    current.OpenAfterSave = ckOpenAfterSave->isChecked();
    current.SwitchPayeeDescription = ckSwitchPayeeMemo->isChecked();
    current.NoBodyDetection = ckProcessAsIs->isChecked();
    const TWindowSettings settings = ReadWindowSettings(current);

    cbQIFTarget->setCurrentIndex(
        FindComboItem(ComboItems(cbQIFTarget), settings.FileTarget, cbQIFTarget->currentIndex()));
    cbQIFOutputDateFormat->setCurrentIndex(
        FindComboItem(ComboItems(cbQIFOutputDateFormat), settings.OutputQIFDateFormat, DefaultOutputDateFormatIndex));
    ApplyLoadPath(settings.LoadPath, FModel->OpenDialog1);
    ApplySavePath(settings.SavePath, FModel->SaveDialog1);
    ckOpenAfterSave->setChecked(settings.OpenAfterSave);
    ckProcessAsIs->setChecked(settings.NoBodyDetection);
    ckSwitchPayeeMemo->setChecked(settings.SwitchPayeeDescription);
    RestoreGeometry(settings.FormLeft, settings.FormTop, settings.FormWidth, settings.FormHeight);
    if (settings.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfmMain::RestoreGeometry(int left, int top, int width, int height)
{
    FPlacement.Centred = width <= 0 || height <= 0;
    FPlacement.Client = FPlacement.Centred ? QRect(QPoint(0, 0), size()) : QRect(left, top, width, height);
    FPlacement.Pending = true;
    PlaceWindow();
}

// The stored place is the frame's outer corner. The frame is known at the
// earliest once the window is shown, so the place is worked out again then,
// and once more if the frame turns up only after that.
void TfmMain::PlaceWindow()
{
    const QMargins frame = FrameMarginsOf(*this);
    const QRect client = FPlacement.Centred && screen()
                             ? CentredClientArea(FPlacement.Client.size(), frame, screen()->availableGeometry())
                             : FPlacement.Client.translated(frame.left(), frame.top());
    MoveClientArea(FittedClientArea(client, frame, ScreenAreasFor(screen())), frame);
}

void TfmMain::MoveClientArea(const QRect &client, const QMargins &frame)
{
    resize(client.size());
    move(client.topLeft() - QPoint(frame.left(), frame.top()));
}

void TfmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FPlacement.Pending)
        return;
    FPlacement.Pending = false;
    if (!isMaximized())
        PlaceWindow();
    FPlacement.Settling.Start(FrameMarginsOf(*this));
    QTimer::singleShot(FrameSettlingTime, this, &TfmMain::FrameSettled);
}

// The frame turns up with the move and resize that framing brings.
void TfmMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    FrameSeen();
}

void TfmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FrameSeen();
}

void TfmMain::FrameSeen()
{
    if (!FPlacement.Settling.IsSettling())
        return;
    const QMargins frame = FrameMarginsOf(*this);
    const bool maximized =
        windowState().testAnyFlags(Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
    if (const std::optional<QRect> client =
            FPlacement.Settling.FrameSeen(geometry(), frame, maximized, ScreenAreasFor(screen())))
        MoveClientArea(*client, frame);
}

// A frame that came without a move or resize is looked at once more.
void TfmMain::FrameSettled()
{
    FrameSeen();
    FPlacement.Settling.Stop();
}

void TfmMain::AppIdle()
{
    if (!FirstTime)
        return;
    FirstTime = false;
    btBrowseClick();
}

void TfmMain::closeEvent(QCloseEvent *event)
{
    RunCommand([this] { FormCloseQuery(); });
    // Closing is never refused.
    event->accept();
}

void TfmMain::FormCloseQuery()
{
    TWindowSettings settings;
    settings.LoadPath = LoadPathOf(FModel->OpenDialog1);
    settings.SavePath = FModel->SaveDialog1.FileName;
    settings.FileTarget = SelectedText(cbQIFTarget);
    settings.OutputQIFDateFormat = SelectedText(cbQIFOutputDateFormat);
    // A maximised window keeps the place it had before, for when it is restored.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    const QPoint frameOffset = geometry().topLeft() - pos();
    settings.FormLeft = normal.x() - frameOffset.x();
    settings.FormTop = normal.y() - frameOffset.y();
    settings.FormWidth = normal.width();
    settings.FormHeight = normal.height();
    settings.Maximized = isMaximized();
    settings.OpenAfterSave = ckOpenAfterSave->isChecked();
    settings.SwitchPayeeDescription = ckSwitchPayeeMemo->isChecked();
    settings.NoBodyDetection = ckProcessAsIs->isChecked();
    WriteWindowSettings(settings);
}

// ---------------------------------------------------------------------------
// Commands

void TfmMain::RunCommand(const std::function<void()> &command)
{
    QString failure;
    try {
        command();
        return;
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    MesBox(failure.isEmpty() ? UnexpectedFailure : failure, 0);
}

// Return starts Convert from anywhere in the window, as a default button does,
// the file-name box included (the focus is there after every load). A mapping
// name box keeps it: there Return ends the editing (the name is taken at
// once), so a name is never confirmed and converted in one key stroke.
// A focused button takes Return itself and so runs its own command.
void TfmMain::keyPressEvent(QKeyEvent *event)
{
    const QWidget *focus = focusWidget();
    const bool endsEditing = focus != edFileName && qobject_cast<const QLineEdit *>(focus);
    if (IsReturnKey(event) && !endsEditing && btSave->isEnabled()) {
        event->accept();
        btSave->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfmMain::btBrowseClick()
{
    RunCommand([this] { FModel->Browse(); });
}

// The drop is answered first, so the file manager goes on at once; the files
// then open as if chosen in the open dialog.
void TfmMain::FilesDropped(const QStringList &files)
{
    QMetaObject::invokeMethod(
        this, [this, files] { RunCommand([this, &files] { FModel->OpenChosenFiles(files); }); },
        Qt::QueuedConnection);
}

void TfmMain::btSaveClick()
{
    RunCommand([this] {
        FModel->Convert(edFileName->text(), cbQIFTarget->currentIndex(), SelectedText(cbQIFOutputDateFormat));
    });
}

void TfmMain::btChangeAmountSignClick()
{
    RunCommand([this] { FModel->ChangeAmountSign(); });
}

void TfmMain::cbEncodingChange()
{
    RunCommand([this] { FModel->EncodingChange(edFileName->text()); });
}

void TfmMain::cbQIFTargetChange(int index)
{
    const TMainWindowModel::TDateFormatDisplay display = TMainWindowModel::QIFTargetChange(index);
    laQIFOutputDateFormat->setText(display.FixedPattern);
    cbQIFOutputDateFormat->setVisible(display.ShowDateCombo);
    laQIFOutputDateFormat->setVisible(!display.ShowDateCombo);
}

void TfmMain::MenuItem2Click()
{
    RunCommand([] { OnlineHelp(); });
}

void TfmMain::MenuItem5Click()
{
    btBrowse->click();
}

void TfmMain::MenuItem6Click()
{
    btSave->click();
}

void TfmMain::miExcelToIIFClick()
{
    RunCommand([this] { ExcelToIIF(FModel->OpenDialog1, edFileName->text()); });
}

void TfmMain::MappingNameEdited(int row, const QString &text)
{
    RunCommand([this, row, &text] { FModel->MappingNameEdited(row, text); });
}

void TfmMain::edQIFAccountMappingChange(int row, const QString &text)
{
    RunCommand([this, row, &text] { FModel->edQIFAccountMappingChange(row, text); });
}

void TfmMain::AccountTypeMappingChange(int row, const QString &typeText)
{
    RunCommand([this, row, &typeText] { FModel->AccountTypeMappingChange(row, typeText); });
}

// ---------------------------------------------------------------------------
// Source tab

void TfmMain::SourceLinesChanged(const QStringList &lines)
{
    meSource->SetLines(lines);
}
