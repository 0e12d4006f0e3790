/*
 * Standalone form of the search dialog, built directly on QDialog. It owns its row set m_result on
 * the Tdm connection and wires its own OK and Voltar buttons. pesquisar reopens m_result with the
 * statement QuerySearch builds from the base statement, the prefix and the typed text, then
 * refreshes the model and makes the first row current. The first search runs on the first show the
 * application asks for. resultado reads a field of the current row. fitColumns re-fits the widths
 * after each search and resize.
 */
#include "utilities/ui/TfrmCosulta.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlField>
#include <QTableView>
#include <QVBoxLayout>

#include "app/ui/BackdropHost.h"
#include "data/RowSetModel.h"
#include "data/Tdm.h"
#include "utilities/QuerySearch.h"
#include "utilities/ui/UtilityWidgets.h"

// m_result is created in the initializer from dm.Conexao(), so it exists before the model that
// holds a pointer to it is built.
TfrmCosulta::TfrmCosulta(Tdm &dm, QWidget *parent) : QDialog(parent), m_dm(dm), m_result(dm.Conexao())
{
    setObjectName(QStringLiteral("frmCosulta"));
    setWindowTitle(QStringLiteral("Cosulta ..."));

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("edtPesquisa"));
    m_search = plainButton(QStringLiteral("Pesquisar"), this);
    m_search->setObjectName(QStringLiteral("btnPesquisar"));
    auto *top = new QHBoxLayout;
    top->addWidget(m_text, 1);
    top->addWidget(m_search);

    m_model = new RowSetModel(&m_result, this);
    m_grid = rowSetGrid(m_model, QString(), false, this);

    m_ok = plainButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_back = plainButton(QStringLiteral("&Voltar"), this);
    m_back->setObjectName(QStringLiteral("btnVoltar"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_back);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(700, 460);

    connect(m_text, &QLineEdit::returnPressed, this, &TfrmCosulta::pesquisar);
    connect(m_search, &QPushButton::clicked, this, &TfrmCosulta::pesquisar);
    // OK and Voltar end the dialog with kResultOk and kResultCancel.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(kResultOk); });
    connect(m_back, &QPushButton::clicked, this, [this] { done(kResultCancel); });
    // The press of a double-click has already made the clicked cell current, so OK then returns
    // that row.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { m_ok->click(); });
}

TfrmCosulta::~TfrmCosulta()
{
    // The grid outlives the result while the dialog hides its children.
    m_model->setRowSet(nullptr);
    // The row set is closed only after the model has let go of it.
    m_result.close();
}

void TfrmCosulta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system. Only the first show the application asks for
    // searches, so showing the window again keeps the current results.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    pesquisar();
}

void TfrmCosulta::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void TfrmCosulta::pesquisar()
{
    // Closed before the statement changes. After a failed open, the error goes to TRATA_ERRO_BANCO
    // and the grid is refreshed anyway.
    m_result.close();
    m_result.setStatement(QuerySearch::statement(m_filtro, m_campo, m_text->text()));
    if (!m_result.open())
        m_dm.TRATA_ERRO_BANCO(m_result.lastError());
    m_model->refresh();
    fitColumns();
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

QVariant TfrmCosulta::resultado(const QString &field) const
{
    const QModelIndex current = m_grid->currentIndex();
    // Null when m_result is closed, no row is current or the field name is unknown.
    if (!m_result.isOpen() || !current.isValid())
        return QVariant();
    const int column = m_result.fieldIndex(field);
    return column < 0 ? QVariant() : m_result.value(current.row(), column);
}

// Each header is measured with an extra 'A', so "NOME" counts as "NOMEA". A text field of length
// 60 gives a size of 60, and a number gives 0. These lists go to QuerySearch::fitColumns with the
// viewport width, the grid width and the width of six 'A's.
void TfrmCosulta::fitColumns()
{
    const int columns = m_model->columnCount();
    if (columns == 0)
        return;
    const QFontMetrics titles(m_grid->horizontalHeader()->font());
    QList<int> titleWidths;
    QList<int> sizes;
    const QSqlRecord record = m_result.record();
    for (int c = 0; c < columns; ++c) {
        titleWidths << titles.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString() + QLatin1Char('A'));
        const QSqlField field = record.field(c);
        // Only text fields have a size; numbers and dates count as 0.
        sizes << (field.metaType().id() == QMetaType::QString ? qMax(0, field.length()) : 0);
    }
    const QList<int> widths = QuerySearch::fitColumns(titleWidths, sizes, m_grid->viewport()->width(), m_grid->width(),
                                                      titles.horizontalAdvance(QStringLiteral("AAAAAA")));
    // widths must hold one width for each column, because every index up to columns - 1 is read.
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnWidth(c, widths.at(c));
}
