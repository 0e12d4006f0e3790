/*
 * Edits, for each entity, its SAGRES code and its budget unit in a RelationGrid over a row set
 * that EntityCodes builds on the host connection. Empresa and the unit name are read-only. The
 * code column accepts up to nine digits. The unit column accepts seven characters, is checked
 * against the unit register, and has a button that opens BudgetUnitSearchWindow. Showing the
 * window opens the set. OK saves it through EntityCodes and reports the outcome. Voltar and Esc
 * drop pending edits, and a guard asks before closing with unsaved edits any other way.
 */
#include "relations/ui/EntityCodesWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/BackdropHost.h"
#include "widgets/UnsavedEditsGuard.h"
#include "widgets/WindowParts.h"
#include "widgets/WindowRegistry.h"
#include "config/LaunchContract.h"
#include "data/RowSetModel.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "relations/AssignmentRegister.h"
#include "relations/EntityCodes.h"
#include "relations/ui/RelationGrid.h"
#include "relations/ui/BudgetUnitSearchWindow.h"

namespace {

// One field name shared by the column, its alignment and the search write-back, so all three stay
// on the same field.
const QString Unit = QStringLiteral("CODLO_TCE");

} // namespace

EntityCodesWindow::EntityCodesWindow(WindowContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_rows(EntityCodes::makeSet(context.dm.connection()))
{
    setObjectName(QStringLiteral("FSagreEntidade"));
    setWindowTitle(caption());
    QFrame *band =
        titleBand(QStringLiteral("  Relacionamento do Códigos da Entidade com os Códigos SAGRES"), this, registerBand(), &m_title);

    m_grid = new RelationGrid(&m_rows, this);
    m_grid->setObjectName(QStringLiteral("grdEntidades"));
    m_grid->setColumns({{QStringLiteral("EMPRESA"), QStringLiteral("Empresa")},
                        {QStringLiteral("NOME"), QStringLiteral("Descrição da Unidade")},
                        {QStringLiteral("CODAUDESP"), QStringLiteral("Código SAGRES")},
                        {Unit, QStringLiteral("Cod. Unidade")}});
    RowSetModel *model = m_grid->gridModel();
    model->setReadOnly(QStringLiteral("EMPRESA"), true);
    model->setReadOnly(QStringLiteral("NOME"), true);
    TextCellDelegate::Options code;
    code.digitsOnly = true;
    code.maxLength = 9; // any number of nine digits fits an INTEGER
    m_grid->setItemDelegateForColumn(2, new TextCellDelegate(code, m_grid));
    TextCellDelegate::Options unit;
    unit.maxLength = 7;
    unit.alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The cell's "..." button runs the search for the row of the clicked cell.
    unit.button = [this](const QModelIndex &index) { pesquisarUnidade(index.row()); };
    // A typed unit is one of the unit list, as the search would give it.
    unit.check = [this](const QModelIndex &, const QString &text) {
        // An empty string lets the text through; any other string is the refusal message. A blank
        // cell passes, so the unit can be cleared.
        if (text.trimmed().isEmpty())
            return QString();
        QVariantList found;
        QString error;
        switch (AssignmentRegister::findUnit(m_context.dm, text, &found, &error)) {
        case AssignmentRegister::Lookup::Found:
            return QString();
        case AssignmentRegister::Lookup::NotFound:
            return EntityCodes::unknownUnitMessage(text);
        case AssignmentRegister::Lookup::Failed:
            break;
        }
        // A failed lookup refuses the text with the lookup's own error.
        return error;
    };
    m_grid->setItemDelegateForColumn(3, new TextCellDelegate(unit, m_grid));
    m_grid->setAlignment(Unit, Qt::AlignRight | Qt::AlignVCenter);
    // Widths for Empresa, the unit name and the SAGRES code, in that order.
    m_grid->setWidths({70, 380, 120});
    m_grid->sayRefusals(m_context.dialogs);

    m_ok = plainButton(QStringLiteral("&OK"), this, QStringLiteral("btnOK"), 104, 30);
    m_back = plainButton(QStringLiteral("&Voltar"), this, QStringLiteral("btnVoltar"), 104, 30);
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    connect(m_ok, &QPushButton::clicked, this, &EntityCodesWindow::ok);
    connect(m_back, &QPushButton::clicked, this, &EntityCodesWindow::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_back);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(band);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(780, 480);
    // Closing by any other route asks first while the grid or the set holds unsaved edits.
    guardUnsavedEdits(this, m_context.dialogs, [this] { return holdsUnsavedEdits(m_grid, m_rows); });
}

EntityCodesWindow::~EntityCodesWindow()
{
    m_grid->detach();
}

QString EntityCodesWindow::caption()
{
    return QStringLiteral("Relacionamento das Entidades Contábeis (ZELT - SAGRES)");
}

void EntityCodesWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example after a minimize. Skipping them
    // keeps the set from being reopened and its cursor from being reset.
    if (event->spontaneous())
        return;
    // A failed open is reported, but the cursor move and the reload still run, so the grid matches
    // the set either way.
    if (!m_rows.open())
        m_context.dm.handleDatabaseError(m_rows.lastError());
    m_rows.first();
    m_grid->reload();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void EntityCodesWindow::ok()
{
    // An edit still open in a cell is committed first; otherwise it would be missing from the
    // save.
    m_grid->commitEdit();
    // The busy indicator lives only inside the lambda, so it ends before the result message
    // appears.
    const EntityCodes::SaveOutcome saved = [this] {
        const UserDialogs::Busy busy(m_context.dialogs);
        return EntityCodes::save(m_rows);
    }();
    // The reload runs after success and after failure, so the grid shows the set as the save left
    // it.
    m_grid->reload();
    if (saved.saved)
        m_context.dialogs.message(LaunchContract::processTitle(), EntityCodes::successMessage(),
                                  UserDialogs::Icon::Information);
    else
        m_context.dialogs.message(LaunchContract::processTitle(), EntityCodes::failureMessage(saved.error),
                                  UserDialogs::Icon::Error);
}

void EntityCodesWindow::pesquisarUnidade(int row)
{
    // A closed set or a row outside the set ends the search before anything opens.
    if (!m_rows.isOpen() || !m_rows.seek(row))
        return;
    // Selects the row being edited, so it stays visible behind the search.
    m_grid->reload();
    BudgetUnitSearchWindow search(m_context.dm, m_context.dialogs, this);
    const bool chosen = showBackdrop(&search) == kResultOk;
    // Leaving the search any other way empties the cell.
    const QVariant unit = chosen ? search.value(QStringLiteral("UNIDADE")) : QVariant();
    // The cursor is seeked again, so the value lands on the clicked row even if it moved while the
    // search was open. Any failure in seek, setValue or post is reported, and the pending edit is
    // cancelled.
    if (!m_rows.seek(row) || !m_rows.setValue(Unit, unit) || !m_rows.post()) {
        m_context.dm.handleDatabaseError(m_rows.lastError());
        m_rows.cancel();
    }
    m_grid->reload();
}

void EntityCodesWindow::reject()
{
    // "&Voltar" and Esc drop unsaved edits without asking; the title bar's
    // button asked first.
    m_rows.cancelUpdates();
    QDialog::reject();
}
