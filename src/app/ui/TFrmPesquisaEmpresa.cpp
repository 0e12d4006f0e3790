/*
 * Shows rows of TABEMPRESA in a read-only grid over a RowSet through EntityModel, with
 * RowColourDelegate painting the rows. The RowSet is opened when the dialog is shown, using the
 * types statement, and reopened with the other statement whenever the checkbox is clicked. The
 * model is refreshed after every reopen. Each change of the grid's current row, and each Ok, seeks
 * the RowSet cursor to that row. So after the dialog ends, EMPRESA, NOME and CODAUDESP return the
 * row the user chose.
 */
#include "app/ui/TFrmPesquisaEmpresa.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "app/ui/BackdropHost.h"
#include "data/RowSetModel.h"
#include "data/Tdm.h"

namespace {

// Titles: "SAGRES" over CODAUDESP, centred, bold and underlined.
class EntityModel : public RowSetModel {
public:
    using RowSetModel::RowSetModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // sagres is true only for a horizontal title whose field is CODAUDESP, compared without
        // case. It needs a row set to be present.
        const bool sagres = orientation == Qt::Horizontal && rowSet() &&
                            rowSet()->fieldName(section).compare(QLatin1String("CODAUDESP"), Qt::CaseInsensitive) == 0;
        // Every title is drawn in Arial. Only the CODAUDESP column is made bold and underlined.
        if (role == Qt::FontRole) {
            QFont font(QStringLiteral("Arial"));
            font.setBold(sagres);
            font.setUnderline(sagres);
            return font;
        }
        if (role == Qt::TextAlignmentRole && sagres)
            return int(Qt::AlignCenter);
        return RowSetModel::headerData(section, orientation, role);
    }
};

// Rows painted by row number (the first row is number 1, odd); the selected
// row in orange; text always black.
class RowColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // Row index 0 is row number 1, which is odd, so it gets the first colour. Index 1 gets the
        // second, and the two alternate from there.
        QColor background = (index.row() + 1) % 2 == 1 ? QColor(218, 218, 197) : QColor(249, 249, 247);
        if (opt.state & (QStyle::State_Selected | QStyle::State_HasFocus))
            background = QColor(255, 182, 108);
        painter->fillRect(opt.rect, background);
        // Clearing the selected and focus states and the background brush stops the base paint
        // from drawing the style's highlight over the fill just made.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        opt.backgroundBrush = Qt::NoBrush;
        opt.palette.setColor(QPalette::Text, Qt::black);
        QStyledItemDelegate::paint(painter, opt, index);
    }
};

} // namespace

TFrmPesquisaEmpresa::TFrmPesquisaEmpresa(Tdm &dm, QWidget *parent) : QDialog(parent), m_dm(dm), m_list(dm.Conexao())
{
    setWindowTitle(QStringLiteral("Pesquisa de Empresas"));

    m_model = new EntityModel(&m_list, this);
    m_model->setHeader(QStringLiteral("CODAUDESP"), QStringLiteral("SAGRES"));

    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new RowColourDelegate(m_grid));
    // Whole rows are selected, one at a time, and never edited. This keeps the current index a
    // single row for syncCursor.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->setShowGrid(true);
    QHeaderView *titles = m_grid->horizontalHeader();
    titles->setHighlightSections(false);
    QPalette titlePalette = titles->palette();
    titlePalette.setColor(QPalette::Button, QColor(51, 98, 115));
    titlePalette.setColor(QPalette::ButtonText, Qt::white);
    titles->setPalette(titlePalette);
    titles->setFont(QFont(QStringLiteral("Arial")));
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_all = new QCheckBox(QStringLiteral("Mostrar Todas Entidades"), this);
    m_ok = new QPushButton(QStringLiteral("&Ok"), this);
    m_back = new QPushButton(QStringLiteral("&Voltar"), this);
    m_ok->setDefault(true);
    m_ok->setMinimumWidth(90);
    m_back->setMinimumWidth(90);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_all);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_back);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 8);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // Width of the client area as designed; the grid's columns fill it.
    resize(517, 360);

    // The clicked signal fires on user clicks, not on setChecked. Checked lists every entity;
    // unchecked returns to types 1 and 2.
    connect(m_all, &QCheckBox::clicked, this,
            [this](bool checked) { reopen(checked ? allStatement() : typesStatement()); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The cursor is synced again before ending, so the accessors read the grid's current row
        // whatever happened to the cursor since the last row change.
        syncCursor();
        done(kResultOk);
    });
    connect(m_back, &QPushButton::clicked, this, [this] { done(kResultCancel); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { syncCursor(); });
    // A double-click goes through the Ok button, so it takes the same sync and result 1.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { m_ok->click(); });
}

TFrmPesquisaEmpresa::~TFrmPesquisaEmpresa()
{
    m_list.close();
}

QString TFrmPesquisaEmpresa::typesStatement()
{
    return QStringLiteral("select EMPRESA, NOME, CODAUDESP from TABEMPRESA where tipo in (1,2) order by EMPRESA");
}

QString TFrmPesquisaEmpresa::allStatement()
{
    return QStringLiteral("select EMPRESA, NOME, CODAUDESP from TABEMPRESA order by EMPRESA");
}

void TFrmPesquisaEmpresa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when restoring a minimised
    // window. Only the show requested by the program reloads the list, so restoring keeps the
    // selection.
    if (!event->spontaneous())
        reopen(typesStatement());
}

void TFrmPesquisaEmpresa::reopen(const QString &statement)
{
    m_list.close();
    m_list.setStatement(statement);
    if (!m_list.open())
        m_dm.TRATA_ERRO_BANCO(m_list.lastError());
    m_model->refresh();
    // Widths and the first-row selection are applied only when there are rows. The widths 70 + 346
    // + 71 = 487 fit inside the 517-pixel dialog. With no rows there is no current index, and
    // syncCursor leaves the cursor alone.
    if (m_model->rowCount() > 0) {
        m_grid->setColumnWidth(0, 70);
        m_grid->setColumnWidth(1, 346);
        m_grid->setColumnWidth(2, 71);
        m_grid->selectRow(0);
    }
}

void TFrmPesquisaEmpresa::syncCursor()
{
    const QModelIndex current = m_grid->currentIndex();
    // An invalid index, when nothing is current, leaves the cursor where it was.
    if (current.isValid())
        m_list.seek(current.row());
}

QVariant TFrmPesquisaEmpresa::EMPRESA() const
{
    // Reads the RowSet's current row, which is the one syncCursor last sought, not necessarily the
    // grid's highlighted row.
    return m_list.value(QStringLiteral("EMPRESA"));
}

QVariant TFrmPesquisaEmpresa::NOME() const
{
    return m_list.value(QStringLiteral("NOME"));
}

QVariant TFrmPesquisaEmpresa::CODAUDESP() const
{
    return m_list.value(QStringLiteral("CODAUDESP"));
}
