/*
 * Base dialog for the send-reference windows. A subclass creates its filter and reference widgets
 * and passes them, with captions, note and columns, to build(). Through virtuals it also supplies
 * the filter statement, the chosen reference, the refusal message and per-cell checks. The
 * SendReferenceList member owns the rows, and a RowSetModel over them feeds the grid. Each action
 * first commits any open cell editor, then works on the list, then calls refreshGrid to re-read
 * the model and restore a current cell. On the first show, prepare() runs and the list opens with
 * an empty statement.
 */
#include "utilities/ui/SendReferenceWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "widgets/BackdropHost.h"
#include "widgets/UnsavedEditsGuard.h"
#include "widgets/WindowParts.h"
#include "data/RowSetModel.h"
#include "data/HostDatabase.h"

// Nothing is built here. The subclass constructor must call build() before the window is shown,
// because showEvent and every action use m_model and m_grid.
SendReferenceWindow::SendReferenceWindow(HostDatabase &dm, UserDialogs &dialogs, SendReferenceList::Definition definition,
                                         QWidget *parent)
    : QDialog(parent), m_dm(dm), m_list(dm, dialogs, std::move(definition))
{
}

SendReferenceWindow::~SendReferenceWindow()
{
    // The grid outlives the list while the dialog hides its children.
    if (m_model)
        m_model->setRowSet(nullptr);
}

void SendReferenceWindow::build(const Layout &layout)
{
    // The layout is kept because refreshGrid needs its columns and alterarTodas needs its
    // reference widget.
    m_layout = layout;
    setWindowTitle(layout.caption);

    m_filtrar = plainButton(QStringLiteral("Filtrar"), this, QStringLiteral("btnFiltrar"), 90);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(layout.filters, 1);
    filterRow->addWidget(m_filtrar, 0, Qt::AlignBottom);

    m_model = new RowSetModel(&m_list.rows(), this);
    RowSetGrid *grid = rowSetGrid(m_model, layout.highlightEmptyField, true, this);
    m_grid = grid;
    // The cell check is installed only when the grid's delegate is a RowSetDelegate. It routes to
    // the virtual cellRefusal, which by default refuses nothing.
    if (auto *cells = qobject_cast<RowSetDelegate *>(grid->itemDelegate()))
        cells->setCheck([this](const QString &field, const QString &typed) { return cellRefusal(field, typed); });
    grid->sayRefusals(m_list.dialogs());
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *referenceLabel = new QLabel(QStringLiteral("Selecione a Referência que Deseja Importar no SAGRES"), this);
    m_alterarTodas = plainButton(QStringLiteral("Alterar Todas"), this, QStringLiteral("btnAlterarTodas"), 110);
    auto *note = new QLabel(layout.note, this);
    note->setObjectName(QStringLiteral("lblNota"));
    note->setStyleSheet(QStringLiteral("color: #8a1a1a;"));
    auto *chooser = new QVBoxLayout;
    chooser->addWidget(referenceLabel);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(layout.reference);
    valueRow->addWidget(m_alterarTodas);
    valueRow->addStretch();
    chooser->addLayout(valueRow);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(chooser);
    bottom->addSpacing(24);
    bottom->addWidget(note, 1);
    auto *bottomBox = new QGroupBox(this);
    bottomBox->setLayout(bottom);

    m_salvar = plainButton(QStringLiteral("&Salvar"), this, QStringLiteral("btnSalvar"), 100);
    m_voltar = plainButton(QStringLiteral("&Voltar"), this, QStringLiteral("btnVoltar"), 100);
    auto *footer = new QHBoxLayout;
    footer->addStretch();
    footer->addWidget(m_salvar);
    footer->addWidget(m_voltar);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 8);
    main->addWidget(titleBand(layout.heading, this, maintenanceBand()));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 0);
    body->addLayout(filterRow);
    body->addWidget(m_grid, 1);
    body->addWidget(bottomBox);
    body->addLayout(footer);
    main->addLayout(body, 1);
    resize(900, 600);

    connect(m_filtrar, &QPushButton::clicked, this, &SendReferenceWindow::filtrar);
    connect(m_alterarTodas, &QPushButton::clicked, this, &SendReferenceWindow::alterarTodas);
    connect(m_salvar, &QPushButton::clicked, this, &SendReferenceWindow::salvar);
    connect(m_voltar, &QPushButton::clicked, this, &SendReferenceWindow::voltar);
    // The guard is given a predicate over the grid and the list's rows, evaluated when the guard
    // asks.
    guardUnsavedEdits(this, m_list.dialogs(), [this] { return holdsUnsavedEdits(m_grid, m_list.rows()); });
}

void SendReferenceWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    // prepare() runs before the open so the subclass can fill its widgets first. The empty
    // statement is what the list opens with on show.
    prepare();
    reopen(QString());
}

void SendReferenceWindow::reopen(const QString &statement)
{
    m_list.open(statement);
    refreshGrid(0);
}

void SendReferenceWindow::refreshGrid(int row)
{
    m_model->refresh();
    showColumns(m_grid, m_model, m_layout.columns);
    if (m_model->rowCount() == 0)
        return;
    // The requested row is clamped into range. With 5 rows, row 9 becomes 4, and row -1 (no
    // current index) becomes 0.
    row = qBound(0, row, m_model->rowCount() - 1);
    // The cell is placed in the column shown at visual position 0, which can differ from logical
    // column 0.
    const int firstShown = m_grid->horizontalHeader()->logicalIndex(0);
    m_grid->setCurrentIndex(m_model->index(row, firstShown));
    m_grid->scrollTo(m_grid->currentIndex());
}

void SendReferenceWindow::filtrar()
{
    commitEditor();
    // What was not saved goes with the old list.
    m_list.rows().cancel();
    reopen(filterStatement());
}

void SendReferenceWindow::commitEditor()
{
    // Leaving the current cell hands an open editor's value to the list.
    const QModelIndex current = m_grid->currentIndex();
    // Clearing the current index and then restoring it makes the grid close an open editor on the
    // same cell.
    m_grid->setCurrentIndex(QModelIndex());
    m_grid->setCurrentIndex(current);
    // Refusals are reported only when the grid is a RowSetGrid.
    if (auto *grid = qobject_cast<RowSetGrid *>(m_grid))
        grid->sayPendingRefusals();
}

void SendReferenceWindow::alterarTodas()
{
    commitEditor();
    const QVariant value = chosenReference();
    // When setAll fails, focus goes to the reference widget only if the value was blank, and the
    // grid keeps its current row.
    if (!m_list.setAll(value, invalidReferenceMessage())) {
        if (SendReferenceList::isBlank(value))
            m_layout.reference->setFocus();
        refreshGrid(m_grid->currentIndex().row());
        return;
    }
    // On success the last row becomes current. With 12 rows, row 11.
    refreshGrid(m_list.rows().rowCount() - 1);
}

void SendReferenceWindow::salvar()
{
    commitEditor();
    // The row is read before saving, so the same row is current afterwards, or the last one if
    // fewer remain.
    const int row = m_grid->currentIndex().row();
    m_list.save();
    refreshGrid(row);
}

void SendReferenceWindow::voltar()
{
    // The model is refreshed after the discard so it stops showing the discarded rows before the
    // dialog closes.
    m_list.discard();
    m_model->refresh();
    done(kResultCancel);
}

void SendReferenceWindow::reject()
{
    // Esc and the title bar's close both come here, so they discard unsaved changes like "Voltar"
    // does.
    voltar();
}
