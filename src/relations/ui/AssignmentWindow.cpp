/*
 * Builds the window that ties an agent to a budget unit for a period, one instance per
 * AssignmentKind (managers or expense ordainers), on top of RegisterWindow's edit cycle, list and
 * bars. The form binds the widgets to the columns of the set the kind edits. Leaving the agent
 * code or unit field looks the row up through AssignmentRegister and fills the display fields, and
 * the search buttons fill the same fields from a picked row. In edit mode the window can also give
 * the agent every unit; outside it, it can delete all rows of the kind, after which the list is
 * reopened.
 */
#include "relations/ui/AssignmentWindow.h"

#include "relations/RegisterSets.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/BackdropHost.h"
#include "widgets/ControlKinds.h"
#include "widgets/DateField.h"
#include "widgets/ListGrid.h"
#include "widgets/WindowParts.h"
#include "widgets/WindowRegistry.h"
#include "config/LaunchContract.h"
#include "data/RowSetModel.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "relations/TypedValues.h"
#include "relations/ui/RecordForm.h"
#include "relations/ui/AgentSearchWindow.h"
#include "relations/ui/BudgetUnitSearchWindow.h"

namespace {


QLineEdit *lineEdit(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Auto-raised tool button with a standard file-dialog icon; the tooltip names the search it opens.
QToolButton *searchButton(const QString &name, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setAutoRaise(true);
    return b;
}

} // namespace

AssignmentWindow *AssignmentWindow::createUnitManagers(WindowContext &context, QWidget *parent)
{
    return new AssignmentWindow(context, AssignmentKind::gestor(), parent);
}

AssignmentWindow *AssignmentWindow::createExpenseOrdainers(WindowContext &context, QWidget *parent)
{
    return new AssignmentWindow(context, AssignmentKind::ordenador(), parent);
}

// editedSet is a member-function pointer called on the shared register sets, so the base window
// edits the set of this kind. m_kind is a reference, so the kind passed in must live as long as
// the window.
AssignmentWindow::AssignmentWindow(WindowContext &context, const AssignmentKind &kind, QWidget *parent)
    : RegisterWindow(context, (sharedRegisterSets(context).*kind.editedSet)(), parent), m_kind(kind)
{
    setObjectName(kind.objectName);
    setWindowTitle(kind.caption);

    QFrame *band = titleBand(kind.title, this, registerBand(), &m_title);

    auto *top = new QGroupBox(this);
    top->setObjectName(QStringLiteral("pnlDados"));
    m_agent = lineEdit(QStringLiteral("edAgente"), top);
    m_cpf = lineEdit(QStringLiteral("edCpf"), top);
    m_name = lineEdit(QStringLiteral("edNome"), top);
    m_unit = lineEdit(QStringLiteral("edUnidade"), top);
    // The field takes the six characters of a unit code.
    m_unit->setMaxLength(6);
    m_unitName = lineEdit(QStringLiteral("edNomeUnidade"), top);
    m_start = new DateField(top);
    m_start->setObjectName(QStringLiteral("edDataInicio"));
    m_end = new DateField(top);
    m_end->setObjectName(QStringLiteral("edDataFinal"));
    m_findAgent = searchButton(QStringLiteral("btnPesquisaAgente"), QStringLiteral("Pesquisa de Agentes Políticos"), top);
    m_findUnit = searchButton(QStringLiteral("btnPesquisaUnidade"), QStringLiteral("Pesquisa Unidade Orçamentária"), top);
    // The caption comes from the kind, so each of the two windows labels its all-units command in
    // its own words.
    m_allUnits = button(QStringLiteral("btTodasUnidades"), kind.allUnitsButton, 66);
    m_allUnits->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    m_agent->setFixedWidth(80);
    m_unit->setFixedWidth(80);
    m_cpf->setFixedWidth(130);
    m_start->setFixedWidth(130);
    m_end->setFixedWidth(130);

    RecordForm &f = form();
    // Agent code, unit and the two dates are bound with the labels that error messages name. CPF,
    // NOME and NOME_UNIDADE are bound without one; they are the fields that the lookups and the
    // searches fill.
    f.addInteger(QStringLiteral("CODIGO_AG"), QStringLiteral("Código do Agente Político"), m_agent);
    f.addDisplay(QStringLiteral("CPF"), m_cpf);
    f.addDisplay(QStringLiteral("NOME"), m_name);
    f.addText(QStringLiteral("UNIDADE"), QStringLiteral("Unidade Orçamentária"), m_unit, 10);
    f.addDisplay(QStringLiteral("NOME_UNIDADE"), m_unitName);
    f.addDate(QStringLiteral("DTINI"), QStringLiteral("Data Início"), m_start);
    f.addDate(QStringLiteral("DTFIM"), QStringLiteral("Data Final"), m_end);
    // Leaving the agent or the unit field runs the lookup that fills its display fields.
    f.setLeaveAction(QStringLiteral("CODIGO_AG"), [this] { agentLeft(); });
    f.setLeaveAction(QStringLiteral("UNIDADE"), [this] { unitLeft(); });

    auto *grid = new QGridLayout(top);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    const auto caption = [top](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, top);
        l->setBuddy(buddy);
        return l;
    };
    // Row 0 holds the agent code, its search button, the CPF and the name across columns 4 to 6.
    // Row 1 holds the unit the same way. Row 2 holds the dates and the all-units button across all
    // seven columns, and only column 6 takes spare width.
    grid->addWidget(caption(QStringLiteral("Selecione o Agente Político:"), m_agent), 0, 0);
    grid->addWidget(m_agent, 0, 1);
    grid->addWidget(m_findAgent, 0, 2);
    grid->addWidget(m_cpf, 0, 3);
    grid->addWidget(m_name, 0, 4, 1, 3);
    grid->addWidget(caption(QStringLiteral("Selecione a Unidade Orçamentária:"), m_unit), 1, 0);
    grid->addWidget(m_unit, 1, 1);
    grid->addWidget(m_findUnit, 1, 2);
    grid->addWidget(m_unitName, 1, 3, 1, 4);
    auto *dates = new QHBoxLayout;
    dates->addWidget(caption(QStringLiteral("Data Início:"), m_start));
    dates->addWidget(m_start);
    dates->addSpacing(16);
    dates->addWidget(caption(QStringLiteral("Data Final:"), m_end));
    dates->addWidget(m_end);
    dates->addStretch(1);
    dates->addWidget(m_allUnits);
    grid->addLayout(dates, 2, 0, 1, 7);
    grid->setColumnStretch(6, 1);

    auto *listHeading = new QLabel(QStringLiteral("Lista de Ordenadores de Despesa"), this);
    listHeading->setObjectName(QStringLiteral("lblLista"));
    QFont headingFont = listHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSize(headingFont.pointSize() + 2);
    listHeading->setFont(headingFont);
    listHeading->setStyleSheet(QStringLiteral("color: rgb(51, 98, 115);"));

    m_deleteAll = button(QStringLiteral("btExcluirTodos"), QStringLiteral("&Excluir Todos"), 0);
    m_deleteAll->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    m_deleteAll->setMinimumWidth(120);
    // The kind's note breaks lines with '\r'. QLabel only breaks on '\n', so each one is replaced.
    m_note = new QLabel(QString(kind.note).replace(QLatin1Char('\r'), QLatin1Char('\n')), this);
    m_note->setObjectName(QStringLiteral("lblAtencao"));
    m_note->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0); font-weight: bold;"));
    QHBoxLayout *commands = commandBar();
    commands->addWidget(m_deleteAll);
    commands->addSpacing(12);
    commands->addWidget(m_note);
    commands->addStretch(1);

    ListGrid *list = createGrid(this);
    RowSetModel *model = list->listModel();
    // The agent code and the unit code both show as "COD", and the unit's name shows as "UNIDADE".
    model->setHeader(QStringLiteral("CODIGO"), QStringLiteral("COD"));
    model->setHeader(QStringLiteral("UNIDADE"), QStringLiteral("COD"));
    model->setHeader(QStringLiteral("NOME_UNIDADE"), QStringLiteral("UNIDADE"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(band);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 0);
    body->addWidget(top);
    body->addWidget(listHeading);
    body->addLayout(commands);
    body->addWidget(list, 1);
    body->addLayout(bottomBar());
    layout->addLayout(body, 1);
    resize(900, 620);

    // The four commands each check the edit mode themselves, so the buttons stay connected in both
    // modes.
    connect(m_findAgent, &QToolButton::clicked, this, &AssignmentWindow::pesquisarAgente);
    connect(m_findUnit, &QToolButton::clicked, this, &AssignmentWindow::pesquisarUnidade);
    connect(m_allUnits, &QPushButton::clicked, this, &AssignmentWindow::cadastrarTodasUnidades);
    connect(m_deleteAll, &QPushButton::clicked, this, &AssignmentWindow::excluirTodos);
}

// The kind gives its own list statement, with no bound values.
ListQuery AssignmentWindow::openingQuery() const
{
    return {AssignmentRegister::listStatement(m_kind), {}};
}

ListQuery AssignmentWindow::navigationQuery() const
{
    // Navigation reopens the same full list as the opening.
    return openingQuery();
}

void AssignmentWindow::plainMessage(const QString &text)
{
    // Messages that are not errors carry the process title and no icon.
    context().dialogs.message(LaunchContract::processTitle(), text, UserDialogs::Icon::None);
}

// Only the agent code is required here. Without it the error is shown, focus goes back to the
// field, and false stops the save.
bool AssignmentWindow::checkRequired()
{
    // A row without its agent would vanish from the list, which joins the register.
    if (!form().text(QStringLiteral("CODIGO_AG")).trimmed().isEmpty())
        return true;
    context().dialogs.message(TypedValues::errorCaption(), AssignmentRegister::agentRequired(),
                              UserDialogs::Icon::Error);
    form().focus(QStringLiteral("CODIGO_AG"));
    return false;
}

void AssignmentWindow::focusFirstField()
{
    form().focus(QStringLiteral("CODIGO_AG"));
}

void AssignmentWindow::listOpened()
{
    ListGrid *list = grid();
    // Nothing is hidden or sized until the list is open.
    if (!editor().list().isOpen())
        return;
    // CODIGO_AG is read for the row, not shown.
    list->setColumnHidden(editor().list().fieldIndex(QStringLiteral("CODIGO_AG")), true);
    // Widths go by position. Column 1 keeps the width the grid gives it.
    list->setColumnWidth(0, 50);
    list->setColumnWidth(2, 105);
    list->setColumnWidth(3, 200);
    list->setColumnWidth(4, 65);
    list->setColumnWidth(5, 275);
    list->setColumnWidth(6, 80);
}

const QStringList &AssignmentWindow::agentFields()
{
    // Built once and shared. The order matches the values that findAgent returns and that
    // pesquisarAgente picks: code, CPF, name.
    static const QStringList fields = {QStringLiteral("CODIGO_AG"), QStringLiteral("CPF"), QStringLiteral("NOME")};
    return fields;
}

const QStringList &AssignmentWindow::unitFields()
{
    static const QStringList fields = {QStringLiteral("UNIDADE"), QStringLiteral("NOME_UNIDADE")};
    return fields;
}

// values.value(i) gives an empty QVariant past the end of the list. So setFields(agentFields(),
// {}) empties CODIGO_AG, CPF and NOME, typed code included.
void AssignmentWindow::setFields(const QStringList &fields, const QVariantList &values)
{
    for (int i = 0; i < fields.size(); ++i)
        form().setValue(fields.at(i), values.value(i));
}

void AssignmentWindow::showLookup(AssignmentRegister::Lookup result, const QStringList &fields,
                                  const QVariantList &values, const QString &notFound, const QString &error)
{
    switch (result) {
    case AssignmentRegister::Lookup::Found:
        setFields(fields, values);
        break;
    case AssignmentRegister::Lookup::NotFound:
        setFields(fields, {});
        plainMessage(notFound);
        break;
    // A failed query leaves the fields as they are and passes the error text to the database's
    // handler.
    case AssignmentRegister::Lookup::Failed:
        context().dm.handleDatabaseError(error);
        break;
    }
}

void AssignmentWindow::agentLeft()
{
    const QString typed = m_agent->text();
    // A blank field is left blank with no lookup and no message.
    if (typed.trimmed().isEmpty())
        return;
    const std::optional<int> code = TypedValues::integer(typed);
    // "12a" or "-5" is refused before any query: the agent fields are emptied and the field's
    // label is named in the error.
    if (!code) {
        setFields(agentFields(), {});
        context().dialogs.message(TypedValues::errorCaption(),
                                  TypedValues::notANumber(QStringLiteral("Código do Agente Político")),
                                  UserDialogs::Icon::Error);
        return;
    }
    QVariantList agent;
    QString error;
    // The lookup takes the kind, so each window searches with its own rules.
    const auto result = AssignmentRegister::findAgent(context().dm, m_kind, *code, &agent, &error);
    showLookup(result, agentFields(), agent, AssignmentRegister::agentNotFound(), error);
}

void AssignmentWindow::unitLeft()
{
    const QString typed = m_unit->text();
    if (typed.trimmed().isEmpty())
        return;
    // The unit text goes to findUnit as typed, with no number check.
    QVariantList unit;
    QString error;
    const auto result = AssignmentRegister::findUnit(context().dm, typed, &unit, &error);
    showLookup(result, unitFields(), unit, AssignmentRegister::unitNotFound(), error);
}

void AssignmentWindow::pick(SearchWindow &search, const QStringList &fields, const QStringList &chosen)
{
    // Anything but OK empties the fields.
    QVariantList values;
    // showBackdrop shows the search and waits for it to close. The values are read in the order of
    // chosen and land by position in fields, so the search's CODIGO fills CODIGO_AG.
    if (showBackdrop(&search) == kResultOk)
        for (const QString &field : chosen)
            values << search.value(field);
    setFields(fields, values);
    // Focus returns to the agent code even after a unit is picked.
    form().focus(QStringLiteral("CODIGO_AG"));
}

void AssignmentWindow::pesquisarAgente()
{
    if (!inEditMode())
        return;
    // The search lives on the stack only for this call, so its values are read inside pick before
    // it is destroyed.
    AgentSearchWindow search(context().dm, context().dialogs, this);
    pick(search, agentFields(), {QStringLiteral("CODIGO"), QStringLiteral("CPF"), QStringLiteral("NOME")});
}

void AssignmentWindow::pesquisarUnidade()
{
    if (!inEditMode())
        return;
    BudgetUnitSearchWindow search(context().dm, context().dialogs, this);
    // The unit search's NOME goes into NOME_UNIDADE.
    pick(search, unitFields(), {QStringLiteral("UNIDADE"), QStringLiteral("NOME")});
}

// The checks run in a fixed order, and the first to fail stops the command: edit mode, agent code,
// start date, the person's confirmation, then storing the form.
void AssignmentWindow::cadastrarTodasUnidades()
{
    if (!inEditMode())
        return;
    if (form().text(QStringLiteral("CODIGO_AG")).trimmed().isEmpty()) {
        plainMessage(AssignmentRegister::allUnitsNeedAgent());
        return;
    }
    // Only the start date is required; the final date may stay blank. The text is tested
    // untrimmed.
    if (form().text(QStringLiteral("DTINI")).isEmpty()) {
        plainMessage(AssignmentRegister::allUnitsNeedStart());
        return;
    }
    if (context().dialogs.question(AssignmentRegister::allUnitsCaption(), m_kind.allUnitsQuestion)
        != UserDialogs::Answer::Yes)
        return;
    // assignToAllUnits works from editor(), so the typed values are first stored into its edited
    // row. A value the form refuses stops the command here.
    if (!form().store(editor().edited()))
        return;
    const AssignmentRegister::AllUnits result = AssignmentRegister::assignToAllUnits(editor(), m_kind);
    if (result.status == AssignmentRegister::AllUnits::Status::NoUnits) {
        plainMessage(AssignmentRegister::noUnitFound());
        return;
    }
    // Any result other than Done or NoUnits ends the command with no message from this window.
    if (result.status != AssignmentRegister::AllUnits::Status::Done)
        return;
    // The row on screen now holds the first unit; the form shows it before "&Ok".
    showRow();
    plainMessage(m_kind.allUnitsSuccess);
    // ok() closes the edit once the rows are in.
    ok();
}

void AssignmentWindow::excluirTodos()
{
    // Runs only outside edit mode, so no row being typed is lost.
    if (inEditMode())
        return;
    if (context().dialogs.question(AssignmentRegister::deleteAllCaption(), m_kind.deleteAllQuestion)
        != UserDialogs::Answer::Yes)
        return;
    // The delete goes straight to the database for the kind. A false result returns before the
    // list is touched.
    if (!AssignmentRegister::deleteAll(context().dm, m_kind))
        return;
    // The row on screen is gone with the others.
    editor().clearShown();
    // The list is reopened so it shows the emptied table, then the current row is shown again.
    openList(openingQuery());
    showRow();
    plainMessage(AssignmentRegister::operationDone());
}
