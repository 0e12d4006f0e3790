/*
 * Builds a search dialog over the row set that ListWindow supplies, with a text field and
 * "Pesquisar" on top, the grid in the middle and the OK and back buttons below. pesquisar closes
 * the row set, gives it a statement that QuerySearch builds from the base statement, the search
 * prefix and the typed text, reopens it, refreshes the model and makes the first row current. The
 * first search runs on the first show, so the caller must call setFiltro and setCampo before
 * showing the window. After an OK result, resultado reads a field of the current row. fitColumns
 * re-fits the column widths after each search and each resize.
 */
#include "utilities/ui/QueryWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlField>
#include <QTableView>
#include <QVBoxLayout>

#include "widgets/RowSetGrid.h"
#include "widgets/WindowParts.h"
#include "data/RowSetModel.h"
#include "data/HostDatabase.h"
#include "utilities/QuerySearch.h"

QueryWindow::QueryWindow(HostDatabase &dm, QWidget *parent) : ListWindow(dm.connection(), parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmCosulta"));
    // The host's own caption, "Cosulta" included: keep it.
    setWindowTitle(QStringLiteral("Cosulta ..."));

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("edtPesquisa"));
    m_search = plainButton(QStringLiteral("Pesquisar"), this, QStringLiteral("btnPesquisar"), 90);
    auto *top = new QHBoxLayout;
    top->addWidget(m_text, 1);
    top->addWidget(m_search);

    // The model reads the row set that pesquisar reopens, so the model needs refresh() after every
    // reopen before the grid shows the new rows.
    m_model = new RowSetModel(&rows(), this);
    m_grid = rowSetGrid(m_model, QString(), false, this);
    setList(m_grid);

    createButtons({QStringLiteral("&OK"), QStringLiteral("btnOk"), QStringLiteral("btnVoltar"), 90, false, false});
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk());
    buttons->addWidget(btnVoltar());

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(700, 460);

    connect(m_text, &QLineEdit::returnPressed, this, &QueryWindow::pesquisar);
    connect(m_search, &QPushButton::clicked, this, &QueryWindow::pesquisar);
}

QTableView *QueryWindow::grid() const
{
    return m_grid;
}

void QueryWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when the window is restored. Only
    // the first show the application asks for runs the search, so showing the window again keeps
    // the current search.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    pesquisar();
}

void QueryWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void QueryWindow::pesquisar()
{
    RowSet &result = rows();
    // The row set is closed before its statement is replaced. If the open fails, the error goes to
    // the database handler, and the model and columns are refreshed all the same.
    result.close();
    result.setStatement(QuerySearch::statement(m_filtro, m_campo, m_text->text()));
    if (!result.open())
        m_dm.handleDatabaseError(result.lastError());
    m_model->refresh();
    fitColumns();
    // selectRow also makes row 0 current, so OK right after a search returns the first row's
    // values.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

QVariant QueryWindow::resultado(const QString &field) const
{
    const QModelIndex current = m_grid->currentIndex();
    // Null when the row set is closed or no row is current. An unknown field name also gives null,
    // because fieldIndex returns a negative index.
    if (!rows().isOpen() || !current.isValid())
        return QVariant();
    const int column = rows().fieldIndex(field);
    return column < 0 ? QVariant() : rows().value(current.row(), column);
}

void QueryWindow::fitColumns()
{
    // No columns means nothing is open to measure.
    const int columns = m_model->columnCount();
    if (columns == 0)
        return;
    const QFontMetrics titles(m_grid->horizontalHeader()->font());
    QList<int> titleWidths;
    QList<int> sizes;
    const QSqlRecord record = rows().record();
    for (int c = 0; c < columns; ++c) {
        // Each title is measured with one extra 'A' as padding. A header "CODIGO" is measured as
        // "CODIGOA".
        titleWidths << titles.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString() + QLatin1Char('A'));
        const QSqlField field = record.field(c);
        // Only text fields have a size; numbers and dates count as 0.
        sizes << (field.metaType().id() == QMetaType::QString ? qMax(0, field.length()) : 0);
    }
    // The width of six 'A's in the header font is passed as the unit. widths must have one entry
    // for each column, because the loop below reads widths.at(c) for every c.
    const QList<int> widths = QuerySearch::fitColumns(titleWidths, sizes, m_grid->viewport()->width(), m_grid->width(),
                                                      titles.horizontalAdvance(QStringLiteral("AAAAAA")));
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnWidth(c, widths.at(c));
}
