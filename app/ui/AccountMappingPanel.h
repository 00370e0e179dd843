#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The mapping area of the right-hand panel: a heading and one row per account
// (its label, the QIF account name box and the QIF account type box), the
// newest row on top. It shows what the window's model decided and reports what
// the user does with a row by the row's index.
class TAccountMappingPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TAccountMappingPanel(QWidget *parent = nullptr);
    ~TAccountMappingPanel() override;

    // Builds row `row` on top of the rows built before it.
    void AddRow(int row, const QString &label, const QString &nameText, const QString &typeText);
    // Destroys every row; the heading and the scrolling area stay.
    void ClearRows();
    int RowCount() const { return int(accountMappingLayouts.size()); }
    // As wide as the widest row's least width (its type list whole) and the
    // heading's longest word, beside room for the scroll bar that shows when
    // the rows do not fit: never narrower than a row can show.
    QSize minimumSizeHint() const override;

    // None until the first row is built.
    QScrollArea *ScrollboxMap() const { return FScrollboxMap; }
    QLabel *AccountMappingLabel() const { return FAccountMappingLabel; }

signals:
    // Every change of a name box's text by the user.
    void nameEdited(int row, const QString &text);
    // The user changed a name box and then pressed Return or left it.
    void nameChanged(int row, const QString &text);
    // The user picked an item of a type box.
    void typePicked(int row, const QString &typeText);
    // A row was built; the window puts its boxes in the Tab order.
    void rowBuilt(QWidget *nameBox, QWidget *typeBox);

private:
    struct TMappingRowWidgets {
        QWidget *Container = nullptr;
        QLineEdit *NameBox = nullptr;
        QComboBox *TypeBox = nullptr;
    };

    void CreateScrollArea();
    void CreateHeading();
    void ConnectRow(int row, const TMappingRowWidgets &widgets);

    QVBoxLayout *FLayout = nullptr;
    QScrollArea *FScrollboxMap = nullptr;
    QVBoxLayout *FRowsLayout = nullptr;
    QLabel *FAccountMappingLabel = nullptr;
    std::vector<TMappingRowWidgets> accountMappingLayouts; // in creation order
};
