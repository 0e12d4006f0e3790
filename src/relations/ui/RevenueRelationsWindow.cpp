/*
 * Shows a dialog that edits revenue relationship rows held by the RevenueRelations editor
 * m_editor, in a mode fixed at construction. Only that mode's page, grid and status band are
 * built, so the other mode's widgets stay null. On first show, showEvent fills the entity list,
 * loads the reference list and opens the rows unfiltered; Filtrar reopens them for the chosen
 * entity. Each command first commits the grid's open cell editor, then acts on m_editor, then
 * reloads the grid and refreshes the status band. F2 in the grid reaches relacionar, which runs
 * the code picker and writes its code to the row that was current. The grids read m_editor's row
 * set without owning it.
 */
#include "relations/ui/RevenueRelationsWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "widgets/BackdropHost.h"
#include "widgets/UnsavedEditsGuard.h"
#include "widgets/WindowParts.h"
#include "widgets/WindowRegistry.h"
#include "config/LaunchContract.h"
#include "data/RowSetModel.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "relations/ui/CodePicker.h"
#include "relations/ui/RelationGrid.h"

namespace {

// Field of the code column, shared by the column lists, the code delegate and the missing-value
// colour.
const QString CodTce = QStringLiteral("COD_TCE");

QPushButton *commandButton(const QString &name, const QString &text, QWidget *parent)
{
    return plainButton(text, parent, name, 0, 28);
}

// A sunken panel label whose text the user can select with the mouse but not edit.
QLabel *statusBand(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// m_editor is built from the host database and the mode, and the window never changes mode
// afterwards, so grid(), lblStatus() and the destructor can pick widgets by mode().
RevenueRelationsWindow::RevenueRelationsWindow(WindowContext &context, Mode mode, QWidget *parent)
    : QDialog(parent), m_context(context), m_editor(context.dm, mode)
{
    setObjectName(QStringLiteral("FM9"));
    setWindowTitle(caption(mode));
    QFrame *band = titleBand(topText(mode), this, registerBand(), &m_title);

    auto *group = new QGroupBox(QStringLiteral("Selecione a Entidade"), this);
    group->setObjectName(QStringLiteral("gbEntidade"));
    m_entity = new QComboBox(group);
    m_entity->setObjectName(QStringLiteral("cbEntidade"));
    m_entity->setMinimumWidth(420);
    m_filter = commandButton(QStringLiteral("btnFiltrar"), QStringLiteral("Filtrar"), group);
    m_filter->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(m_filter, &QPushButton::clicked, this, &RevenueRelationsWindow::filtrar);
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_entity);
    groupLayout->addWidget(m_filter);
    groupLayout->addStretch(1);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcPaginas"));
    // Each mode shows exactly its own page.
    if (mode == Mode::Receita)
        m_pages->addTab(buildRevenuePage(), QStringLiteral("RECEITA ORÇAMENTÁRIA"));
    else
        m_pages->addTab(buildDeductionPage(), QStringLiteral("RECEITA DE DEDUÇÃO"));

    auto *hints = new QLabel(QStringLiteral("Setas de Direção = Navegação"), this);
    auto *f2 = new QLabel(QStringLiteral("F2 - para Relacionar com o TCE "), this);
    f2->setObjectName(QStringLiteral("lblF2"));
    QFont bold = f2->font();
    bold.setBold(true);
    f2->setFont(bold);
    m_save = commandButton(QStringLiteral("btnSalvar"), QStringLiteral("&Salvar"), this);
    m_back = commandButton(QStringLiteral("btnVoltar"), QStringLiteral("&Voltar"), this);
    m_save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    for (QPushButton *b : {m_save, m_back})
        b->setMinimumWidth(104);
    connect(m_save, &QPushButton::clicked, this, &RevenueRelationsWindow::salvar);
    connect(m_back, &QPushButton::clicked, this, &RevenueRelationsWindow::reject);
    auto *footer = new QHBoxLayout;
    footer->addWidget(hints);
    footer->addSpacing(24);
    footer->addWidget(f2);
    footer->addStretch(1);
    footer->addWidget(m_save);
    footer->addWidget(m_back);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(band);
    layout->addWidget(group);
    layout->addWidget(m_pages, 1);
    layout->addLayout(footer);
    resize(900, 600);
    // The guard reads grid() and m_editor.rows() each time it asks, which works because the mode's
    // grid was built above.
    guardUnsavedEdits(this, m_context.dialogs, [this] { return holdsUnsavedEdits(grid(), m_editor.rows()); });
}

// The grids point at m_editor's row set. m_editor is a member, and it is destroyed before the
// QDialog base deletes its child widgets, so each grid that exists is detached here first.
RevenueRelationsWindow::~RevenueRelationsWindow()
{
    for (RelationGrid *g : {m_revenueGrid, m_deductionGrid})
        if (g)
            g->detach();
}

QString RevenueRelationsWindow::topText(Mode mode)
{
    return mode == Mode::Receita ? QStringLiteral("   Relacionamento da Receita Orçamentária")
                                 : QStringLiteral("   Relacionamento das Receitas de Deduções");
}

QString RevenueRelationsWindow::caption(Mode mode)
{
    return mode == Mode::Receita ? QStringLiteral("Relacionamento da Receita Orçamentária")
                                 : QStringLiteral("Relacionamento das Receitas de Dedução");
}

// Builds the grid for either page over m_editor's rows. The code cell takes at most 18 characters
// in Receita mode and 25 otherwise. FICHA cannot be edited, and only a COD_TCE cell that the
// editor reports as missing gets the missing colour. F2 reaches relacionar, and every move of the
// current row refreshes the status band.
RelationGrid *RevenueRelationsWindow::makeGrid(QWidget *parent, const QList<QPair<QString, QString>> &columns)
{
    auto *grid = new RelationGrid(&m_editor.rows(), parent);
    grid->setColumns(columns);
    TextCellDelegate::Options code;
    code.maxLength = mode() == Mode::Receita ? 18 : 25;
    grid->setItemDelegateForColumn(grid->gridModel()->columnOf(CodTce), new TextCellDelegate(code, grid));
    grid->gridModel()->setReadOnly(QStringLiteral("FICHA"), true);
    grid->setMissing([this](int row, const QString &field) { return field == CodTce && m_editor.codeMissing(row); });
    grid->sayRefusals(m_context.dialogs);
    connect(grid, &RelationGrid::pickRequested, this, &RevenueRelationsWindow::relacionar);
    connect(grid, &RelationGrid::currentRowMoved, this, [this] { refreshStatus(); });
    return grid;
}

QWidget *RevenueRelationsWindow::buildRevenuePage()
{
    auto *page = new QWidget(this);
    m_markAll = commandButton(QStringLiteral("btnMarcarTodos"), QStringLiteral("Marcar Todos"), page);
    m_unmarkAll = commandButton(QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"), page);
    m_classify = commandButton(QStringLiteral("btnClassificacao"), QStringLiteral("Classificação Automática"), page);
    m_markAll->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    m_unmarkAll->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    m_classify->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(m_markAll, &QPushButton::clicked, this, [this] { marcarTodos(true); });
    connect(m_unmarkAll, &QPushButton::clicked, this, [this] { marcarTodos(false); });
    connect(m_classify, &QPushButton::clicked, this, &RevenueRelationsWindow::classificacaoAutomatica);
    // Stays hidden until loadList finds the reference list loaded.
    m_classify->hide();

    m_revenueGrid = makeGrid(page, {{QStringLiteral("EXP_TCE"), QStringLiteral("TCE")},
                                    {CodTce, QStringLiteral("PLANO TCE [F2]")},
                                    {QStringLiteral("CODRE"), QStringLiteral("COD RECEITA")},
                                    {QStringLiteral("FICHA"), QStringLiteral("FICHA")},
                                    {QStringLiteral("NOMRE"), QStringLiteral("NOME RECEITA")}});
    m_revenueGrid->setObjectName(QStringLiteral("grdReceita"));
    // The send mark is stored as "S" when checked and "N" when not.
    m_revenueGrid->gridModel()->setCheckColumn(QStringLiteral("EXP_TCE"), QStringLiteral("S"), QStringLiteral("N"));
    m_revenueGrid->setWidths({40, 150, 140, 60});

    // Unlike the buttons, the menu entries also go back to the first row and save.
    m_menu = new QMenu(m_revenueGrid);
    m_menu->setObjectName(QStringLiteral("pmReceita"));
    m_menu->addAction(QStringLiteral("Marcar Todos os Itens"), this, [this] { marcarTodosItens(true); });
    m_menu->addAction(QStringLiteral("Desmarcar Todos os Itens"), this, [this] { marcarTodosItens(false); });
    m_revenueGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_revenueGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(m_revenueGrid->viewport()->mapToGlobal(at)); });

    m_notice = new QLabel(RevenueRelations::correctedNotice(), page);
    m_notice->setObjectName(QStringLiteral("lblAviso"));
    m_notice->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0); font-weight: bold;"));
    // Shown only when the first load in showEvent corrects codes.
    m_notice->hide();
    m_revenueStatus = statusBand(QStringLiteral("lblStatusReceita"), page);

    auto *commands = new QHBoxLayout;
    commands->addWidget(m_markAll);
    commands->addWidget(m_unmarkAll);
    commands->addStretch(1);
    commands->addWidget(m_classify);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(commands);
    layout->addWidget(m_revenueGrid, 1);
    layout->addWidget(m_notice);
    layout->addWidget(m_revenueStatus);
    return page;
}

QWidget *RevenueRelationsWindow::buildDeductionPage()
{
    auto *page = new QWidget(this);
    m_deductionGrid = makeGrid(page, {{CodTce, QStringLiteral("PLANO TCE [F2]")},
                                      {QStringLiteral("CODRE"), QStringLiteral("REFERÊNCIA")},
                                      {QStringLiteral("FICHA"), QStringLiteral("FICHA")},
                                      {QStringLiteral("NOMRE"), QStringLiteral("NOME RECEITA")}});
    m_deductionGrid->setObjectName(QStringLiteral("grdDeducao"));
    m_deductionGrid->setWidths({150, 140, 60});
    m_deductionStatus = statusBand(QStringLiteral("lblStatusDeducao"), page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_deductionGrid, 1);
    layout->addWidget(m_deductionStatus);
    return page;
}

RelationGrid *RevenueRelationsWindow::grid() const
{
    return mode() == Mode::Receita ? m_revenueGrid : m_deductionGrid;
}

QLabel *RevenueRelationsWindow::lblStatus() const
{
    return mode() == Mode::Receita ? m_revenueStatus : m_deductionStatus;
}

// Only a damaged reference list is reported to the user; other load outcomes pass silently. The
// classify button, which exists only in Receita mode, follows whether the list is loaded.
void RevenueRelationsWindow::loadList()
{
    QString error;
    if (m_editor.loadList(&error) == ReferenceList::Load::Damaged)
        m_context.dialogs.message(QStringLiteral("ATENÇÃO"), CodePicker::damagedFileMessage(error),
                                  UserDialogs::Icon::Error);
    if (m_classify)
        m_classify->setVisible(m_editor.list().isLoaded());
}

// On failure the database error is handled, but the grid and status band are still refreshed so
// they match the row set's state. The result lets callers skip the save-and-reopen steps.
bool RevenueRelationsWindow::openRows(bool filtered, std::optional<int> empresa)
{
    QString error;
    const bool opened = m_editor.open(filtered, empresa, &error);
    if (!opened)
        m_context.dm.handleDatabaseError(error);
    grid()->reload();
    refreshStatus();
    return opened;
}

void RevenueRelationsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The setup runs only on the first show; later shows keep the rows and any unsaved edits.
    if (m_shown)
        return;
    m_shown = true;
    setWindowTitle(caption(mode()));
    QString error;
    // A failure is reported, but the combo is still filled from whatever m_items holds.
    if (!m_editor.entityItems(&m_items, &error))
        m_context.dm.handleDatabaseError(error);
    m_entity->clear();
    for (const auto &item : std::as_const(m_items))
        m_entity->addItem(item.text);
    m_entity->setCurrentIndex(0);
    loadList();
    if (!openRows(false, std::nullopt))
        return;
    // In Receita mode the codes are corrected first. salvar writes the corrections and shows its
    // own message, and the rows are then reopened so the grid shows what was stored.
    if (mode() == Mode::Receita) {
        if (m_editor.correctCodes(true))
            m_notice->show();
        salvar();
        openRows(false, std::nullopt);
    }
    // Opened for one revenue code (a finding of the export): start on it.
    if (!m_context.focusKey.isEmpty() && m_editor.rows().locate(QStringLiteral("CODRE"), m_context.focusKey))
        grid()->reload();
    grid()->setFocus(Qt::OtherFocusReason);
}

// An empty entity text refuses the filter with a message. An index outside m_items, such as -1
// with nothing chosen, filters with no empresa.
void RevenueRelationsWindow::filtrar()
{
    if (m_entity->currentText().isEmpty()) {
        m_context.dialogs.message(LaunchContract::processTitle(), RevenueRelations::chooseEntityMessage(),
                                  UserDialogs::Icon::Information);
        return;
    }
    const int at = m_entity->currentIndex();
    const std::optional<int> empresa = at >= 0 && at < m_items.size() ? m_items.at(at).empresa : std::nullopt;
    loadList();
    if (!openRows(true, empresa))
        return;
    if (mode() == Mode::Receita) {
        // The correction count is ignored here, so the notice is not shown again by a filter.
        m_editor.correctCodes(false);
        salvar();
        openRows(true, empresa);
    } else {
        // The title is set to the plural wording that topText uses for deductions.
        setWindowTitle(QStringLiteral("Relacionamento das Receitas de Deduções"));
    }
}

void RevenueRelationsWindow::marcarTodos(bool mark)
{
    // The open edit is committed before marking, so the reload that follows cannot drop what the
    // user was typing.
    grid()->commitEdit();
    m_editor.markAll(mark);
    grid()->reload();
}

// Marks or clears every row, returns the row set to its first row and saves at once.
void RevenueRelationsWindow::marcarTodosItens(bool mark)
{
    marcarTodos(mark);
    m_editor.rows().first();
    grid()->reload();
    salvar();
}

void RevenueRelationsWindow::classificacaoAutomatica()
{
    grid()->commitEdit();
    m_editor.autoClassify();
    grid()->reload();
    refreshStatus();
}

// The busy indicator lives only inside the lambda, so it ends before the reload and before any
// message. An error message takes precedence; with no error and nothing saved, no message is
// shown.
void RevenueRelationsWindow::salvar()
{
    grid()->commitEdit();
    const RevenueRelations::SaveOutcome saved = [this] {
        const UserDialogs::Busy busy(m_context.dialogs);
        return m_editor.save();
    }();
    grid()->reload();
    refreshStatus();
    if (!saved.error.isEmpty())
        m_context.dialogs.message(LaunchContract::processTitle(), RevenueRelations::problemsPrefix() + saved.error,
                                  UserDialogs::Icon::Error);
    else if (saved.saved)
        m_context.dialogs.message(LaunchContract::processTitle(), RevenueRelations::successMessage(),
                                  UserDialogs::Icon::Information);
}

void RevenueRelationsWindow::relacionar()
{
    RowSet &rows = m_editor.rows();
    grid()->commitEdit();
    // F2 does nothing when the rows are closed or empty.
    if (!rows.isOpen() || rows.isEmpty())
        return;
    const RevenueRelations::PickerSettings settings = m_editor.pickerSettings();
    RevenueCodePicker picker(m_context.dm, m_context.dialogs, this);
    picker.setTitle(settings.title);
    picker.setKind(settings.kind);
    picker.presetCode(settings.code, settings.codeEditable);
    picker.setStatus(settings.status);
    // The current position is taken before the modal picker runs. The picked code is written only
    // after seeking back to that row, and only when the picker returned OK with a non-null CODIGO.
    const int row = rows.position();
    if (showBackdrop(&picker) == kResultOk) {
        const QVariant codigo = picker.value(QStringLiteral("CODIGO"));
        if (!codigo.isNull() && rows.seek(row))
            m_editor.setPicked(codigo.toString());
    }
    // The grid and band are refreshed whether or not a code was picked.
    grid()->reload();
    refreshStatus();
}

// The band shows the editor's status text after the "TCE-PI: " prefix.
void RevenueRelationsWindow::refreshStatus()
{
    if (QLabel *status = lblStatus())
        status->setText(QStringLiteral("TCE-PI: ") + m_editor.statusBand());
}
