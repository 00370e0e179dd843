#pragma once

#include "app/shell/Desktop.h"
#include "app/shell/WindowPlacement.h"

#include <QMainWindow>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class TAccountMappingPanel;
class TMainWindowModel;
class TSourceView;
class TTransactionTableModel;

// The main window: the file-name bar, the grid with the mapping panel and the
// output choices, the Source tab and the menu. It reads its settings when it is
// created, opens the open dialog by itself at the first idle moment and writes
// its settings when it closes. Every rule lives in TMainWindowModel; the
// handlers here forward to it and show what it reports.
class TfmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    TMainWindowModel &Model() const { return *FModel; }

    // Design size of the client area.
    static constexpr int DesignWidth = 812;
    static constexpr int DesignHeight = 584;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Creation, in its order.
    void FormCreate();
    void CreateMenu();
    QWidget *CreateTopBar();
    QWidget *CreateTransactionsTab();
    QWidget *CreateGrid();
    QWidget *CreateOutputPanel();
    void SizeOutputPanel();
    QWidget *CreateSourceTab();
    void CreateStateHolders(QWidget *owner);
    void SetTabOrder();
    void NameControls();
    void ConnectModel();
    void RestoreSettings();
    void RestoreGeometry(int left, int top, int width, int height);
    void PlaceWindow();
    void MoveClientArea(const QRect &client, const QMargins &frame);
    void FrameSeen();
    void FrameSettled();

    // Commands and events.
    void AppIdle();
    void FormCloseQuery();
    void btBrowseClick();
    // Statement files dropped on the window.
    void FilesDropped(const QStringList &files);
    void btSaveClick();
    void btChangeAmountSignClick();
    void cbEncodingChange();
    void cbQIFTargetChange(int index);
    void MenuItem2Click();
    void MenuItem5Click();
    void MenuItem6Click();
    void miExcelToIIFClick();
    void MappingNameEdited(int row, const QString &text);
    void edQIFAccountMappingChange(int row, const QString &text);
    void AccountTypeMappingChange(int row, const QString &typeText);
    void MappingRowBuilt(QWidget *nameBox, QWidget *typeBox);

    // The Source tab keeps the lines as they are and draws only what is on screen.
    void SourceLinesChanged(const QStringList &lines);

    // Runs a command; whatever escapes it is shown, and the window goes on.
    void RunCommand(const std::function<void()> &command);

    std::unique_ptr<TMainWindowModel> FModel;
    TTransactionTableModel *FGridModel = nullptr; // owned by the window
    QStringList ColumnNames;
    bool FirstTime = false;
    struct TPlacement {
        QRect Client;            // the stored or designed geometry
        bool Centred = false;    // no stored geometry: centred on the screen
        bool Pending = false;    // placed again when it is shown
        TFrameSettling Settling; // and once more when the frame turns up after that
    };
    TPlacement FPlacement;

    // Widgets, owned by the window.
    QLineEdit *edFileName = nullptr;
    QPushButton *btBrowse = nullptr;
    QTabWidget *tcMain = nullptr;
    QWidget *tsTransactions = nullptr;
    QWidget *tsSource = nullptr;
    QSplitter *FSplitter = nullptr;
    QTableView *grTransactions = nullptr;
    QPushButton *btChangeAmountSign = nullptr;
    QPushButton *btSave = nullptr;
    QWidget *paOUT = nullptr;
    TAccountMappingPanel *FMappingPanel = nullptr;
    QComboBox *cbOFXEncoding = nullptr;
    QComboBox *cbQIFTarget = nullptr;
    QComboBox *cbQIFOutputDateFormat = nullptr;
    QLabel *laQIFOutputDateFormat = nullptr;
    QCheckBox *ckOpenAfterSave = nullptr;
    QComboBox *cbQIFDateFormat = nullptr;
    QCheckBox *ckProcessAsIs = nullptr;
    QCheckBox *ckSwitchPayeeMemo = nullptr;
    TSourceView *meSource = nullptr;
    QAction *MenuItem5 = nullptr;
    QAction *MenuItem6 = nullptr;
    QAction *miExcelToIIF = nullptr;
    QAction *MenuItem2 = nullptr;
};
