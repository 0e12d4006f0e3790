/*
 * Implements the browse/edit cycle that the registers share over a RegisterEditor. The constructor
 * creates the command and navigation buttons, wires them to inserir, alterar, excluir, ok,
 * cancelar, voltar and navigate, and ties the unsaved-edits guard to m_editMode. Each action first
 * checks the mode, then has the editor act, then refreshes in a fixed order: listChanged() reloads
 * the grid and calls listOpened(), setBrowseMode() or setEditMode() switches the controls, and
 * showRow() loads the edited row into the RecordForm. Subclasses supply the queries, the required
 * check and the first field.
 */
#include "relations/ui/RegisterWindow.h"
#include "relations/RegisterSets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStyle>

#include "widgets/BackdropHost.h"
#include "widgets/BrowseEditSwitch.h"
#include "widgets/ControlKinds.h"
#include "widgets/ListGrid.h"
#include "widgets/UnsavedEditsGuard.h"
#include "widgets/WindowRegistry.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "relations/TypedValues.h"
#include "relations/ui/RecordForm.h"

RegisterSetStore &sharedRegisterSets(WindowContext &context)
{
    // Made on first use and stored in the context, so every window built on the same context gets
    // the same store.
    if (!context.registerSets)
        context.registerSets = std::make_shared<RegisterSetStore>(context.dm);
    return *context.registerSets;
}

RegisterWindow::RegisterWindow(WindowContext &context, RowSet &edited, QWidget *parent)
    : QDialog(parent), m_context(context), m_editor(context.dm, edited),
      m_form(new RecordForm(context.dialogs, this))
{
    // Tag 0 buttons show only in browse mode and tag 66 buttons (Ok, Cancelar) only in edit mode,
    // as the browse/edit switch reads the tags.
    m_inserir = button(QStringLiteral("btInserir"), QStringLiteral("&Inserir"), 0);
    m_alterar = button(QStringLiteral("btAlterar"), QStringLiteral("&Alterar"), 0);
    m_excluir = button(QStringLiteral("btExcluir"), QStringLiteral("&Excluir"), 0);
    m_ok = button(QStringLiteral("btConfirma"), QStringLiteral("&Ok"), 66);
    m_cancelar = button(QStringLiteral("btCancela"), QStringLiteral("&Cancelar"), 66);
    m_voltar = button(QStringLiteral("btVoltar"), QStringLiteral("&Voltar"), 0);
    m_first = button(QStringLiteral("btPrimeiro"), QStringLiteral("|◀"), 0);
    m_prior = button(QStringLiteral("btAnterior"), QStringLiteral("◀"), 0);
    m_next = button(QStringLiteral("btProximo"), QStringLiteral("▶"), 0);
    m_last = button(QStringLiteral("btUltimo"), QStringLiteral("▶|"), 0);
    m_first->setToolTip(QStringLiteral("Primeiro"));
    m_prior->setToolTip(QStringLiteral("Anterior"));
    m_next->setToolTip(QStringLiteral("Próximo"));
    m_last->setToolTip(QStringLiteral("Último"));
    for (QPushButton *b : {m_first, m_prior, m_next, m_last})
        b->setFixedWidth(44);
    m_inserir->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_alterar->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_excluir->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_ok->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_cancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    m_voltar->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));

    connect(m_inserir, &QPushButton::clicked, this, &RegisterWindow::inserir);
    connect(m_alterar, &QPushButton::clicked, this, &RegisterWindow::alterar);
    connect(m_excluir, &QPushButton::clicked, this, &RegisterWindow::excluir);
    connect(m_ok, &QPushButton::clicked, this, &RegisterWindow::ok);
    connect(m_cancelar, &QPushButton::clicked, this, &RegisterWindow::cancelar);
    connect(m_voltar, &QPushButton::clicked, this, &RegisterWindow::voltar);
    connect(m_first, &QPushButton::clicked, this, [this] { navigate(RegisterEditor::Move::First); });
    connect(m_prior, &QPushButton::clicked, this, [this] { navigate(RegisterEditor::Move::Prior); });
    connect(m_next, &QPushButton::clicked, this, [this] { navigate(RegisterEditor::Move::Next); });
    connect(m_last, &QPushButton::clicked, this, [this] { navigate(RegisterEditor::Move::Last); });
    // The guard gets a lambda, so it reads m_editMode at the moment it asks, not at construction.
    guardUnsavedEdits(this, context.dialogs, [this] { return m_editMode; });
}

RegisterWindow::~RegisterWindow()
{
    // m_grid stays null when the subclass never called createGrid.
    if (m_grid)
        m_grid->detach();
    m_editor.closeAll();
}

QPushButton *RegisterWindow::btnInserir() const { return m_inserir; }
QPushButton *RegisterWindow::btnAlterar() const { return m_alterar; }
QPushButton *RegisterWindow::btnExcluir() const { return m_excluir; }
QPushButton *RegisterWindow::btnOk() const { return m_ok; }
QPushButton *RegisterWindow::btnCancelar() const { return m_cancelar; }
QPushButton *RegisterWindow::btnVoltar() const { return m_voltar; }
QPushButton *RegisterWindow::btnPrimeiro() const { return m_first; }
QPushButton *RegisterWindow::btnAnterior() const { return m_prior; }
QPushButton *RegisterWindow::btnProximo() const { return m_next; }
QPushButton *RegisterWindow::btnUltimo() const { return m_last; }

StyledGlyphButton *RegisterWindow::button(const QString &name, const QString &text, int tag)
{
    auto *b = new StyledGlyphButton(text, this);
    b->setObjectName(name);
    setControlTag(b, tag);
    // Enter belongs to the fields and the lists, never to a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setMinimumHeight(30);
    return b;
}

QHBoxLayout *RegisterWindow::commandBar()
{
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {m_inserir, m_alterar, m_excluir}) {
        b->setMinimumWidth(96);
        bar->addWidget(b);
    }
    return bar;
}

QHBoxLayout *RegisterWindow::bottomBar()
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    for (QPushButton *b : {m_first, m_prior, m_next, m_last})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->setSpacing(6);
    for (QPushButton *b : {m_ok, m_cancelar, m_voltar}) {
        b->setMinimumWidth(104);
        bar->addWidget(b);
    }
    return bar;
}

ListGrid *RegisterWindow::createGrid(QWidget *parent)
{
    // The grid reads the editor's list set directly; m_grid holds only the latest grid, which is
    // why this is called once.
    m_grid = new ListGrid(&m_editor.list(), parent);
    m_grid->setObjectName(QStringLiteral("grdLista"));
    connect(m_grid, &ListGrid::rowChosen, this, &RegisterWindow::loadListRow);
    return m_grid;
}

void RegisterWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring a minimized window, and every show after the first do
    // not reopen the list.
    if (event->spontaneous() || m_opened)
        return;
    m_opened = true;
    // The list opens before the mode is applied and the row is shown, so the grid and listOpened()
    // already see data when the controls switch.
    openList(openingQuery());
    setBrowseMode();
    showRow();
}

void RegisterWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close a data window: an edit would be lost with it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RegisterWindow::done(int result)
{
    // Every way the dialog ends, voltar() included, closes the editor's sets first.
    m_editor.closeAll();
    QDialog::done(result);
}

void RegisterWindow::setBrowseMode()
{
    m_editMode = false;
    // The form is made inactive before the controls switch, so focus moved by the switch runs no
    // leave action.
    m_form->setActive(false);
    applyBrowseMode(this);
}

void RegisterWindow::setEditMode()
{
    m_editMode = true;
    applyEditMode(this);
    // Activated only after the switch, for the same reason as in setBrowseMode.
    m_form->setActive(true);
}

void RegisterWindow::showRow()
{
    m_form->load(m_editor.edited());
}

bool RegisterWindow::openList(const ListQuery &query)
{
    // listChanged() runs even when opening fails, so the grid and listOpened() reflect the closed
    // or empty list.
    const bool opened = m_editor.openList(query);
    listChanged();
    return opened;
}

void RegisterWindow::listChanged()
{
    if (m_grid)
        m_grid->reload();
    listOpened();
}

void RegisterWindow::inserir()
{
    // If the editor refuses to begin an insert, the window stays in browse mode and nothing
    // changes on screen.
    if (m_editMode || !m_editor.beginInsert())
        return;
    setEditMode();
    // Loads the edit buffer the editor has just begun into the form.
    showRow();
    focusFirstField();
}

void RegisterWindow::alterar()
{
    if (m_editMode || !m_editor.beginEdit())
        return;
    setEditMode();
    showRow();
    focusFirstField();
}

void RegisterWindow::ok()
{
    // The required check runs before store, and store before save; a failing store has already
    // shown its message and focused the field.
    if (!m_editMode || !checkRequired() || !m_form->store(m_editor.edited()))
        return;
    // A refused save keeps the edit on screen, to be corrected and saved again.
    if (!m_editor.save())
        return;
    // Reload first so the grid holds the saved row before browse mode is applied and the row is
    // shown.
    listChanged();
    setBrowseMode();
    showRow();
}

void RegisterWindow::cancelar()
{
    if (!m_editMode)
        return;
    // After the editor drops the edit, showRow() shows the editor's current row in place of what
    // was typed.
    m_editor.cancel();
    setBrowseMode();
    showRow();
}

void RegisterWindow::excluir()
{
    // Without a shown row there is nothing to delete, and the call does nothing.
    if (m_editMode || !m_editor.hasShownRow())
        return;
    m_editor.deleteShown();
    listChanged();
    setBrowseMode();
    showRow();
}

void RegisterWindow::voltar()
{
    // Going through done() means closeAll() runs before the dialog closes.
    done(kResultCancel);
}

void RegisterWindow::navigate(RegisterEditor::Move move)
{
    if (m_editMode)
        return;
    // A failed move shows the error, but the list and row are still refreshed, so the screen
    // matches whatever the editor holds.
    if (!m_editor.move(move, navigationQuery()))
        m_context.dialogs.message(TypedValues::errorCaption(), RegisterEditor::openRecordError(),
                                  UserDialogs::Icon::Error);
    listChanged();
    setBrowseMode();
    showRow();
}

void RegisterWindow::loadListRow(int row)
{
    // Ignored while editing, or when the list cannot seek to the row.
    if (m_editMode || !m_editor.list().seek(row))
        return;
    // The edited row is loaded by the list row's key value; a failed load goes to the database
    // error handler, and the form still shows what the edited set holds.
    if (!m_editor.load(m_editor.list().value(m_editor.keyField())))
        m_context.dm.handleDatabaseError(m_editor.lastError());
    showRow();
}
