/*
 * Implements a company search list that runs one of two queries on TABEMPRESA and shows the result
 * in a RowSetGrid. EntityModel sets the header font and centres the CODAUDESP title. Each time the
 * program shows the window, it loads the statement limited to tipo 1 and 2. The check box switches
 * between that statement and the full one through reopen, which closes the row set, runs the new
 * statement, refreshes the model, sets column widths and selects the first row. The getters read
 * named columns from rows().
 */
#include "widgets/EntitySearchWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "widgets/RowSetGrid.h"
#include "data/RowSetModel.h"
#include "data/HostDatabase.h"

namespace {

// Titles: "SAGRES" over CODAUDESP, centred, bold and underlined.
class EntityModel : public RowSetModel {
public:
    using RowSetModel::RowSetModel;

    // Every header section gets an Arial font; only the horizontal CODAUDESP section is bold,
    // underlined and centred, and all other roles fall through to RowSetModel.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Without a row set no section is treated as CODAUDESP.
        const bool sagres = orientation == Qt::Horizontal && rowSet() &&
                            rowSet()->fieldName(section).compare(QLatin1String("CODAUDESP"), Qt::CaseInsensitive) == 0;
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

} // namespace

EntitySearchWindow::EntitySearchWindow(HostDatabase &dm, QWidget *parent) : ListWindow(dm.connection(), parent), m_dm(dm)
{
    setWindowTitle(QStringLiteral("Pesquisa de Empresas"));

    auto *model = new EntityModel(&rows(), this);
    model->setHeader(QStringLiteral("CODAUDESP"), QStringLiteral("SAGRES"));

    m_grid = new RowSetGrid(model, this);
    // Rows painted by row number (the first row is number 1, odd); the
    // selected row in orange; text always black.
    m_grid->setItemDelegate(new RowSetDelegate(
        model, RowSetDelegate::Colours{RowSetGrid::oddRow(), RowSetGrid::evenRow(), RowSetGrid::currentRow()},
        m_grid));
    m_grid->setShowGrid(true);
    m_grid->setDarkTitles();
    m_grid->setCursorFollowsSelection();
    QHeaderView *titles = m_grid->horizontalHeader();
    titles->setFont(QFont(QStringLiteral("Arial")));
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setList(m_grid);

    m_all = new QCheckBox(QStringLiteral("Mostrar Todas Entidades"), this);
    // The &Ok text gives the button Alt+O as its shortcut.
    createButtons({QStringLiteral("&Ok"), QString(), QString(), 90, false, true});

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_all);
    buttons->addStretch();
    buttons->addWidget(btnOk());
    buttons->addWidget(btnVoltar());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 8);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // Width of the client area as designed; the grid's columns fill it.
    resize(517, 360);

    // clicked comes only from the user or click(), not from setChecked, so setting the box in code
    // does not reload the list.
    connect(m_all, &QCheckBox::clicked, this,
            [this](bool checked) { reopen(checked ? allStatement() : typesStatement()); });
}

QString EntitySearchWindow::typesStatement()
{
    return QStringLiteral("select EMPRESA, NOME, CODAUDESP from TABEMPRESA where tipo in (1,2) order by EMPRESA");
}

QString EntitySearchWindow::allStatement()
{
    return QStringLiteral("select EMPRESA, NOME, CODAUDESP from TABEMPRESA order by EMPRESA");
}

QTableView *EntitySearchWindow::grid() const
{
    return m_grid;
}

void EntitySearchWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example a restore after minimising;
    // skipping them keeps the loaded list and its selection.
    if (!event->spontaneous())
        reopen(typesStatement());
}

void EntitySearchWindow::reopen(const QString &statement)
{
    RowSet &list = rows();
    list.close();
    list.setStatement(statement);
    // On a failed open the error goes to the database handler, and the model is still refreshed.
    if (!list.open())
        m_dm.handleDatabaseError(list.lastError());
    m_grid->listModel()->refresh();
    // Widths and the first-row selection are set only when there are rows.
    if (m_grid->listModel()->rowCount() > 0) {
        m_grid->setColumnWidth(0, 70);
        m_grid->setColumnWidth(1, 346);
        m_grid->setColumnWidth(2, 71);
        m_grid->selectRow(0);
    }
}

QVariant EntitySearchWindow::EMPRESA() const
{
    return rows().value(QStringLiteral("EMPRESA"));
}

QVariant EntitySearchWindow::NOME() const
{
    return rows().value(QStringLiteral("NOME"));
}

QVariant EntitySearchWindow::CODAUDESP() const
{
    return rows().value(QStringLiteral("CODAUDESP"));
}
