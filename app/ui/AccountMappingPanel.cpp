#include "app/ui/AccountMappingPanel.h"

#include "app/shell/DisplayText.h"
#include "app/shell/MainWindowModel.h"
#include "app/ui/ElidedLabel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QStringList AccountTypeItems{QStringLiteral("Bank"), QStringLiteral("CCard"), QStringLiteral("Cash"),
                                   QStringLiteral("Invst")};

} // namespace

TAccountMappingPanel::TAccountMappingPanel(QWidget *parent)
    : QWidget(parent)
{
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
}

TAccountMappingPanel::~TAccountMappingPanel()
{
    ClearRows();
}

void TAccountMappingPanel::CreateScrollArea()
{
    FScrollboxMap = new QScrollArea(this);
    FScrollboxMap->setObjectName(QStringLiteral("ScrollboxMap"));
    FScrollboxMap->setWidgetResizable(true);
    FScrollboxMap->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScrollboxMap->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab goes to the rows' boxes, and the area scrolls to the one in focus.
    FScrollboxMap->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget(FScrollboxMap);
    FRowsLayout = new QVBoxLayout(content);
    FRowsLayout->setContentsMargins(0, 0, 0, 0);
    FRowsLayout->setSpacing(0);
    FRowsLayout->addStretch(1);
    FScrollboxMap->setWidget(content);
    FLayout->addWidget(FScrollboxMap);
}

void TAccountMappingPanel::CreateHeading()
{
    FAccountMappingLabel = new QLabel(QStringLiteral("Map Account Names:"), FRowsLayout->parentWidget());
    FAccountMappingLabel->setObjectName(QStringLiteral("AccountMappingLabel"));
    FAccountMappingLabel->setTextFormat(Qt::PlainText);
    FAccountMappingLabel->setAlignment(Qt::AlignCenter);
    // Wrapped where the panel is narrower than the heading (a large font).
    FAccountMappingLabel->setWordWrap(true);
    FAccountMappingLabel->setContentsMargins(4, 4, 8, 0);
    FRowsLayout->insertWidget(0, FAccountMappingLabel);
}

void TAccountMappingPanel::AddRow(int row, const QString &label, const QString &nameText, const QString &typeText)
{
    if (!FScrollboxMap)
        CreateScrollArea();
    const bool firstRow = !FAccountMappingLabel;

    TMappingRowWidgets widgets;
    widgets.Container = new QWidget(FRowsLayout->parentWidget());
    widgets.Container->setObjectName(QStringLiteral("accountMappingRow") + QString::number(row));
    auto *rowLayout = new QVBoxLayout(widgets.Container);
    rowLayout->setContentsMargins(6, 2, 2, 2);
    rowLayout->setSpacing(0);

    // The label comes from the statement file: plain text, never markup, of
    // any length. Its head, elided to the panel's width, keeps the row inside
    // the panel, which scrolls vertically only; its tooltip shows the rest.
    auto *rowLabel = new TElidedLabel(BoundedDisplayText(label), BoundedDisplayText(label, ToolTipTextLimit),
                                      widgets.Container);
    rowLabel->setObjectName(QStringLiteral("laQIFAccountMapping") + QString::number(row));
    rowLabel->setContentsMargins(0, 0, 4, 0);
    widgets.NameBox = new QLineEdit(widgets.Container);
    // Limited before the text arrives, so no longer name is ever laid out.
    widgets.NameBox->setMaxLength(int(TMainWindowModel::QIFAccountNameLimit));
    widgets.NameBox->setText(nameText);
    widgets.NameBox->setObjectName(QStringLiteral("edQIFAccountMapping") + QString::number(row));
    widgets.NameBox->setProperty("tag", row);
    widgets.TypeBox = new QComboBox(widgets.Container);
    widgets.TypeBox->setObjectName(QStringLiteral("cbQIFAccountTypeMapping") + QString::number(row));
    widgets.TypeBox->setProperty("tag", row);
    widgets.TypeBox->addItems(AccountTypeItems);
    widgets.TypeBox->setCurrentIndex(std::max(0, int(AccountTypeItems.indexOf(typeText))));

    // What a screen reader tells of the row's boxes: the name box is labelled
    // by the account's label, the type list (known by its current item) says
    // whose type it holds. The name box carries the label as its name too, as
    // it is written: a label holding "&" is no buddy, which would make the "&"
    // a keyboard mnemonic and drop it from what is read.
    const QString shownLabel = rowLabel->text();
    widgets.NameBox->setAccessibleName(shownLabel);
    if (!shownLabel.contains(u'&'))
        rowLabel->setBuddy(widgets.NameBox);
    widgets.TypeBox->setAccessibleDescription(QStringLiteral("Type of ") + shownLabel);

    rowLayout->addWidget(rowLabel);
    rowLayout->addWidget(widgets.NameBox);
    rowLayout->addWidget(widgets.TypeBox);
    widgets.Container->setFixedHeight(widgets.Container->sizeHint().height());

    // The newest row goes on top, directly under the heading.
    FRowsLayout->insertWidget(FAccountMappingLabel ? 1 : 0, widgets.Container);
    accountMappingLayouts.push_back(widgets);
    if (firstRow)
        CreateHeading();
    // Attached after the row shows its values, so building it reports nothing.
    ConnectRow(row, widgets);
    // The panel's least width may have grown with the row.
    updateGeometry();
    emit rowBuilt(widgets.NameBox, widgets.TypeBox);
}

QSize TAccountMappingPanel::minimumSizeHint() const
{
    if (!FScrollboxMap)
        return QWidget::minimumSizeHint();
    // The rows' least width beside the vertical scroll bar, kept free for it
    // so rows that come to need it still show whole.
    int chrome = 2 * FScrollboxMap->frameWidth() + FScrollboxMap->verticalScrollBar()->sizeHint().width();
    if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, FScrollboxMap))
        chrome += style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, FScrollboxMap);
    return {FScrollboxMap->widget()->minimumSizeHint().width() + chrome, QWidget::minimumSizeHint().height()};
}

void TAccountMappingPanel::ConnectRow(int row, const TMappingRowWidgets &widgets)
{
    QLineEdit *nameBox = widgets.NameBox;
    connect(nameBox, &QLineEdit::textEdited, this, [this, row](const QString &text) { emit nameEdited(row, text); });
    // Leaving the box or pressing Return reports it only when the user changed it.
    connect(nameBox, &QLineEdit::editingFinished, this, [this, row, nameBox] {
        if (!nameBox->isModified())
            return;
        nameBox->setModified(false);
        emit nameChanged(row, nameBox->text());
    });
    QComboBox *typeBox = widgets.TypeBox;
    connect(typeBox, &QComboBox::activated, this, [this, row, typeBox](int index) {
        emit typePicked(row, index >= 0 ? typeBox->itemText(index) : QString());
    });
}

void TAccountMappingPanel::ClearRows()
{
    for (const TMappingRowWidgets &widgets : accountMappingLayouts) {
        // A box that loses its focus while it goes must not report into the
        // rows that replace it.
        QObject::disconnect(widgets.NameBox, nullptr, this, nullptr);
        QObject::disconnect(widgets.TypeBox, nullptr, this, nullptr);
        delete widgets.Container;
    }
    accountMappingLayouts.clear();
    updateGeometry();
}
