/*
 * Maintains political agents in a RegisterWindow over the shared agents row set, using two tabs.
 * The Cadastro tab binds its fields to form() by column name: CODIGO is display-only, DATA is a
 * date, TIPO maps the combo's items to type codes, and leaving CPF checks it. The Visualizar tab
 * searches by code or description and shows the result in the base's ListGrid, and choosing a row
 * switches back to Cadastro. The base calls openingQuery, navigationQuery, checkRequired,
 * focusFirstField and listOpened, and this class answers each from AgentRegister.
 */
#include "relations/ui/PoliticalAgentWindow.h"

#include "relations/RegisterSets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "widgets/ControlKinds.h"
#include "widgets/DateField.h"
#include "widgets/ListGrid.h"
#include "widgets/WindowRegistry.h"
#include "config/LaunchContract.h"
#include "data/HostDatabase.h"
#include "base/UserDialogs.h"
#include "relations/AgentRegister.h"
#include "relations/ui/RecordForm.h"

namespace {

// Returns a label four points larger than its default font, bold, in the window's heading color.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: rgb(51, 98, 115);"));
    return l;
}

QLineEdit *lineEdit(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

// The tab order matters: Cadastro is index 0, which focusFirstField and the rowChosen handler rely
// on.
PoliticalAgentWindow::PoliticalAgentWindow(WindowContext &context, QWidget *parent)
    : RegisterWindow(context, sharedRegisterSets(context).agents(), parent)
{
    setObjectName(QStringLiteral("FrmAgPolitico"));
    setWindowTitle(QStringLiteral("Cadastro de Agente Político"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgcCadastro"));
    m_pages->addTab(buildCadastro(), QStringLiteral(" Cadastro "));
    m_pages->addTab(buildVisualizar(), QStringLiteral(" Visualizar "));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // The stretch added after the base's commands keeps them packed to the left.
    QHBoxLayout *commands = commandBar();
    commands->addStretch(1);
    layout->addLayout(commands);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottomBar());
    resize(760, 540);
}

QWidget *PoliticalAgentWindow::buildCadastro()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsCadastro"));
    m_codigo = lineEdit(QStringLiteral("edCodigo"), page);
    m_nome = lineEdit(QStringLiteral("edNome"), page);
    m_tipo = new QComboBox(page);
    m_tipo->setObjectName(QStringLiteral("cbTipo"));
    QStringList codes;
    // The code list runs parallel to the combo: item i stands for codes[i], and addChoice maps
    // between them.
    for (const AgentRegister::AgentType &t : AgentRegister::choosableTypes()) {
        m_tipo->addItem(t.text);
        codes << t.code;
    }
    // Index -1 leaves the combo showing no type until one is chosen or loaded.
    m_tipo->setCurrentIndex(-1);
    m_cpf = lineEdit(QStringLiteral("edCpf"), page);
    m_cidade = lineEdit(QStringLiteral("edCidade"), page);
    m_rg = lineEdit(QStringLiteral("edRg"), page);
    m_orgao = lineEdit(QStringLiteral("edOrgao"), page);
    m_uf = lineEdit(QStringLiteral("edUf"), page);
    m_email = lineEdit(QStringLiteral("edEmail"), page);
    m_data = new DateField(page);
    m_data->setObjectName(QStringLiteral("edData"));
    m_codigo->setMaximumWidth(90);
    m_uf->setMaximumWidth(50);
    m_data->setMaximumWidth(140);

    // Key order: the registration date first, as editing starts there.
    RecordForm &f = form();
    f.addDisplay(QStringLiteral("CODIGO"), m_codigo);
    f.addDate(QStringLiteral("DATA"), QStringLiteral("Data Cadastro"), m_data);
    f.addText(QStringLiteral("NOME"), QStringLiteral("Nome do Agente"), m_nome, 60);
    f.addChoice(QStringLiteral("TIPO"), QStringLiteral("Tipo de Agente Político"), m_tipo, codes);
    f.addText(QStringLiteral("CPF"), QStringLiteral("CPF do Agente"), m_cpf, 15);
    f.addText(QStringLiteral("MUNICIPIO"), QStringLiteral("Cidade"), m_cidade, 60);
    f.addText(QStringLiteral("RG"), QStringLiteral("RG do Agente"), m_rg, 10);
    f.addText(QStringLiteral("ORGAO"), QStringLiteral("Órgão Expeditor"), m_orgao, 10);
    f.addText(QStringLiteral("UF"), QStringLiteral("UF"), m_uf, 2);
    f.addText(QStringLiteral("EMAIL"), QStringLiteral("e-mail"), m_email, 50);
    // When AgentRegister rejects the typed CPF, a warning is shown and false goes back to the
    // form; an acceptable CPF returns true with no message.
    f.setKeyLeaveCheck(QStringLiteral("CPF"), [this] {
        if (AgentRegister::cpfAcceptable(m_cpf->text()))
            return true;
        context().dialogs.message(LaunchContract::processTitle(), AgentRegister::cpfInvalid(),
                                  UserDialogs::Icon::Warning);
        return false;
    });

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    int row = 0;
    // Places a right-aligned label, with the field as its buddy, in column c, and places the field
    // in column c + 1 spanning span columns. The row++ on the right-hand pair puts two pairs on
    // one row: Código takes columns 0–1 and Data Cadastro columns 2–3 of row 0, and then row
    // becomes 1.
    const auto add = [&](const QString &caption, QWidget *field, int r, int c, int span = 1) {
        auto *l = new QLabel(caption, page);
        l->setBuddy(field);
        grid->addWidget(l, r, c, Qt::AlignRight);
        grid->addWidget(field, r, c + 1, 1, span);
    };
    add(QStringLiteral("Código:"), m_codigo, row, 0);
    add(QStringLiteral("Data Cadastro:"), m_data, row++, 2);
    // A span of 3 stretches the name across columns 1 to 3, under both fields of the row above.
    add(QStringLiteral("Nome do Agente:"), m_nome, row++, 0, 3);
    add(QStringLiteral("Tipo de Agente Político"), m_tipo, row, 0);
    add(QStringLiteral("CPF do Agente:"), m_cpf, row++, 2);
    add(QStringLiteral("Cidade:"), m_cidade, row, 0);
    add(QStringLiteral("RG do Agente:"), m_rg, row++, 2);
    add(QStringLiteral("Órgão Expeditor:"), m_orgao, row, 0);
    add(QStringLiteral("UF:"), m_uf, row++, 2);
    add(QStringLiteral("e-mail:"), m_email, row++, 0, 3);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);

    // note() separates its lines with "\r", which the label does not break on, so each one becomes
    // "\n". With word wrap off, the lines break only there.
    auto *warning = new QLabel(QString(note()).replace(QLatin1Char('\r'), QLatin1Char('\n')), page);
    warning->setObjectName(QStringLiteral("lblAtencao"));
    warning->setStyleSheet(QStringLiteral("color: rgb(160, 0, 0); font-weight: bold;"));
    warning->setWordWrap(false);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(heading(QStringLiteral("Cadastro de Agente Político"), page));
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(warning);
    return page;
}

QWidget *PoliticalAgentWindow::buildVisualizar()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsVisualizar"));
    m_search = new StyledEdit(page);
    m_search->setObjectName(QStringLiteral("edPesquisa"));
    // A part of a name: no longer than a name.
    m_search->setMaxLength(60);
    auto *options = new StyledRadioGroup(page);
    options->setObjectName(QStringLiteral("rgPesquisa"));
    m_byCode = new QRadioButton(QStringLiteral("&Código"), options);
    m_byName = new QRadioButton(QStringLiteral("&Descrição"), options);
    // Searching by description is the default choice.
    m_byName->setChecked(true);
    auto *optionsLayout = new QHBoxLayout(options);
    optionsLayout->setContentsMargins(6, 2, 6, 2);
    optionsLayout->addWidget(m_byCode);
    optionsLayout->addWidget(m_byName);
    m_pesquisar = button(QStringLiteral("btPesquisar"), QStringLiteral("Pesquisar"), 0);
    m_pesquisar->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(m_pesquisar, &QPushButton::clicked, this, &PoliticalAgentWindow::pesquisar);
    connect(m_search, &QLineEdit::returnPressed, this, &PoliticalAgentWindow::pesquisar);

    ListGrid *list = createGrid(page);
    // Choosing a row in the list brings the Cadastro tab forward.
    connect(list, &ListGrid::rowChosen, this, [this] { m_pages->setCurrentIndex(0); });

    m_count = new QLabel(page);
    m_count->setObjectName(QStringLiteral("lblRegistros"));
    auto *hint = new QLabel(QStringLiteral("Clique no título da coluna para ordenar"), page);
    hint->setObjectName(QStringLiteral("lblDica"));

    auto *searchRow = new QHBoxLayout;
    auto *searchLabel = new QLabel(QStringLiteral("Compo para Pesquisa:"), page);
    searchLabel->setBuddy(m_search);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(options);
    searchRow->addWidget(m_pesquisar);
    auto *footer = new QHBoxLayout;
    footer->addWidget(m_count);
    footer->addStretch(1);
    footer->addWidget(hint);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->addWidget(heading(QStringLiteral("Visualizar Cadastros"), page));
    layout->addLayout(searchRow);
    layout->addWidget(list, 1);
    layout->addLayout(footer);
    return page;
}

QString PoliticalAgentWindow::note()
{
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("Atenção! A Data de Cadastro será Usada para que o sistema Exporte as Informações do ") + cr
           + QStringLiteral("Cadastro do Agente Político portanto se quiser que os Cadastros sejam exportados em ")
           + cr + QStringLiteral("janeiro de 2014, preencha esse campo com uma Data dentro da mesma Referência ") + cr
           + QStringLiteral("ex.: 01/01/2014.");
}

QString PoliticalAgentWindow::countText(int rows)
{
    // Twelve rows give ".: 12 Registros encontrados.".
    return QStringLiteral(".: ") + QString::number(rows) + QStringLiteral(" Registros encontrados.");
}

ListQuery PoliticalAgentWindow::openingQuery() const
{
    // The opening list uses AgentRegister's list statement with no bound values.
    return {AgentRegister::listStatement(), {}};
}

ListQuery PoliticalAgentWindow::navigationQuery() const
{
    return AgentRegister::navigationQuery();
}

bool PoliticalAgentWindow::required(const QString &field, const QString &message)
{
    // A value of spaces only counts as missing.
    if (!form().value(field).toString().trimmed().isEmpty())
        return true;
    // The message uses AgentRegister's caption, and focus goes to the missing field.
    context().dialogs.message(AgentRegister::requiredCaption(), message, UserDialogs::Icon::Error);
    form().focus(field);
    return false;
}

bool PoliticalAgentWindow::checkRequired()
{
    // Checked in the order CPF, name and type. && stops at the first missing one, so only one
    // message shows at a time.
    return required(QStringLiteral("CPF"), AgentRegister::cpfRequired())
           && required(QStringLiteral("NOME"), AgentRegister::nameRequired())
           && required(QStringLiteral("TIPO"), AgentRegister::typeRequired());
}

void PoliticalAgentWindow::focusFirstField()
{
    // The Cadastro tab is brought forward first, because DATA sits on that page.
    m_pages->setCurrentIndex(0);
    form().focus(QStringLiteral("DATA"));
}

void PoliticalAgentWindow::listOpened()
{
    // The count is taken from the list's row count each time a list opens.
    m_count->setText(countText(editor().list().rowCount()));
    ListGrid *list = grid();
    // Widths are set only for an open list with at least four columns; the first three are fixed.
    if (editor().list().isOpen() && list->model()->columnCount() >= 4) {
        list->setColumnWidth(0, 70);
        list->setColumnWidth(1, 130);
        list->setColumnWidth(2, 330);
    }
}

void PoliticalAgentWindow::pesquisar()
{
    const AgentRegister::SearchBy by =
        m_byCode->isChecked() ? AgentRegister::SearchBy::Code : AgentRegister::SearchBy::Description;
    QString problem;
    // An empty optional means AgentRegister refused the search text. Its problem text is shown,
    // focus goes back to the search field, and the current list stays as it is.
    const std::optional<ListQuery> query = AgentRegister::searchQuery(by, m_search->text(), &problem);
    if (!query) {
        context().dialogs.message(AgentRegister::requiredCaption(), problem, UserDialogs::Icon::Error);
        m_search->setFocus(Qt::OtherFocusReason);
        return;
    }
    openList(*query);
}
