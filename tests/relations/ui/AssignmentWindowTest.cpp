/*
 * Runs one suite of tests on AssignmentWindow for both of its kinds, managers per budget unit and
 * expense ordainers, chosen by the bool parameter. open() builds the window through the matching
 * factory, and kind() gives the AssignmentKind whose table and texts the checks compare against.
 * Because of that pairing, each test reads back the table its own window writes. stored() returns
 * that table's rows in CODIGO order, and shown() joins the seven form fields with '|', so an empty
 * form reads "||||||". The tests drive the agent and unit lookups, the search windows and the bulk
 * commands, then compare the screen, the list and the table.
 */
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "RegisterWindowsFixture.h"
#include "widgets/ListGrid.h"
#include "relations/ui/AssignmentWindow.h"
#include "relations/ui/AgentSearchWindow.h"
#include "relations/ui/BudgetUnitSearchWindow.h"

namespace {

// Each test runs on the managers' window and on the ordainers' window.
class AssignmentWindowTest : public RegisterWindowsTest, public ::testing::WithParamInterface<bool> {
protected:
    // true selects the managers' kind and false the ordainers'. open() and the instance names
    // follow the same mapping, so the kind always matches the window.
    const AssignmentKind &kind() const { return GetParam() ? AssignmentKind::gestor() : AssignmentKind::ordenador(); }
    QString table() const { return kind().table; }

    std::unique_ptr<AssignmentWindow> open()
    {
        // Each factory returns a new window that the unique_ptr owns. present() shows it before
        // the test starts.
        std::unique_ptr<AssignmentWindow> w(GetParam() ? AssignmentWindow::createUnitManagers(context())
                                                       : AssignmentWindow::createExpenseOrdainers(context()));
        present(*w);
        return w;
    }

    static QStringList listed(AssignmentWindow &w) { return listedRows(w.grid()); }

    // where sits between the table name and ORDER BY, so it must be empty or a full clause such as
    // "WHERE CODIGO > 2".
    QStringList stored(const QString &where = QString()) const
    {
        return rows("SELECT CODIGO, CODIGO_AG, UNIDADE, DTINI, DTFIM FROM " + table() + " " + where
                    + " ORDER BY CODIGO");
    }

    // Shown on screen: agent code, CPF, name, unit, unit name, start, end.
    static QString shown(AssignmentWindow &w)
    {
        return QStringList{w.edAgente()->text(),     w.edCpf()->text(),        w.edNome()->text(),
                           w.edUnidade()->text(),    w.edNomeUnidade()->text(), w.edDataInicio()->text(),
                           w.edDataFinal()->text()}
            .join('|');
    }
};

} // namespace

// Runs every TEST_P twice, naming the cases Gestor for true and Ordenador for false.
INSTANTIATE_TEST_SUITE_P(ManagersAndOrdainers, AssignmentWindowTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Gestor" : "Ordenador");
                         });

TEST_P(AssignmentWindowTest, OpensWithItsTextsAndTheList)
{
    auto w = open();
    const bool gestor = GetParam();
    EXPECT_EQ(w->windowTitle(), gestor ? "Cadastro de Gestores por Unidade Orçamentária "
                                       : "Cadastro de Ordenador de Despesa");
    EXPECT_EQ(w->lblTitulo()->text(), gestor ? "  Cadastro de Gestores por Unidade Orçamentária "
                                             : "  Cadastro de Ordenadores de Despesa");
    EXPECT_EQ(w->btnTodasUnidades()->text(), gestor ? "Cadastrar Gestores para todas as Unidade Orçamentárias"
                                                    : "Cadastrar Ordenador para todas as Unidade Orçamentárias");
    EXPECT_EQ(w->lblAtencao()->text(), gestor ? "Atenção! não cadastre o mesmo gestor \npara a mesma unidade no mesmo período!"
                                              : "Atenção! não cadastre o mesmo ordenador \npara a mesma unidade no mesmo período!");
    // Both kinds show the same list caption.
    EXPECT_EQ(w->findChild<QLabel *>("lblLista")->text(), "Lista de Ordenadores de Despesa");
    EXPECT_EQ(w->btnExcluirTodos()->text(), "&Excluir Todos");

    // Hidden columns are skipped, which leaves two COD titles: the agent's code and the unit's
    // code.
    QStringList titles;
    for (int c = 0; c < w->grid()->model()->columnCount(); ++c)
        if (!w->grid()->isColumnHidden(c))
            titles << w->grid()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"COD", "CPF", "NOME", "COD", "UNIDADE", "DTINI", "DTFIM"}));
    // ANA SILVA's assignment has no end date, so its row ends with an empty DTFIM.
    EXPECT_EQ(listed(*w), (QStringList{"1|529.982.247-25|ANA SILVA|0201|GABINETE DO PREFEITO|01/01/2014|",
                                       "2|111.444.777-35|BRUNO COSTA|0202|SECRETARIA DE SAUDE|01/01/2014|30/06/2014"}));

    // Browse mode: searches and the command for all units wait for an edit.
    EXPECT_FALSE(w->edAgente()->isEnabled());
    EXPECT_FALSE(w->edDataInicio()->isEnabled());
    EXPECT_FALSE(w->btnPesquisaAgente()->isEnabled());
    EXPECT_FALSE(w->btnPesquisaUnidade()->isEnabled());
    EXPECT_FALSE(w->btnTodasUnidades()->isEnabled());
    EXPECT_FALSE(w->btnOk()->isEnabled());
    EXPECT_TRUE(w->btnExcluirTodos()->isEnabled());
    EXPECT_TRUE(w->btnInserir()->isEnabled());
    EXPECT_TRUE(w->grid()->isEnabled());

    // A row of the list, loaded: the unit's name is the one of its host code.
    Q_EMIT w->grid()->doubleClicked(w->grid()->model()->index(1, 0));
    EXPECT_EQ(shown(*w), "2|111.444.777-35|BRUNO COSTA|0202|SECRETARIA DE SAUDE|01/01/2014|30/06/2014");
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_P(AssignmentWindowTest, TypedAgentAndUnitAreLookedUpWhenLeft)
{
    auto w = open();
    w->btnInserir()->click();
    EXPECT_TRUE(w->inEditMode());
    EXPECT_EQ(QApplication::focusWidget(), w->edAgente());
    EXPECT_TRUE(w->btnPesquisaAgente()->isEnabled());
    EXPECT_TRUE(w->btnTodasUnidades()->isEnabled());
    EXPECT_FALSE(w->btnExcluirTodos()->isEnabled());

    // The contador (type 0) and an agent without a type cannot be chosen.
    for (const char *code : {"3", "4", "99"}) {
        // Agent 2 is loaded before each bad code, so the empty form afterwards shows that a failed
        // lookup clears every field.
        type(w->edAgente(), "2");
        leave(w->edAgente());
        EXPECT_EQ(w->edNome()->text(), "BRUNO COSTA");
        type(w->edAgente(), code);
        leave(w->edAgente());
        EXPECT_EQ(takeMessages(), QStringList{"message|TCE-RR [SAGRES 2014]|Código do Agente Político não Encontrada!"})
            << code;
        EXPECT_EQ(shown(*w), "||||||");
    }
    // Text that is not all digits gets its own message and also clears the form.
    type(w->edAgente(), "2) OR (1=1");
    leave(w->edAgente());
    EXPECT_EQ(takeMessages(), QStringList{"message|Erro|O Campo Código do Agente Político Aceita Somente Números!"});
    EXPECT_EQ(shown(*w), "||||||");

    // The leading space is accepted. Return looks up the agent and moves on to the unit, filling
    // only the agent's code, CPF and name.
    type(w->edAgente(), " 5");
    QTest::keyClick(w->edAgente(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->edUnidade());
    EXPECT_EQ(shown(*w), "5|000.000.003-53|EVA DO FUNDO||||");

    // An unknown unit code is reported and emptied.
    type(w->edUnidade(), "0900");
    leave(w->edUnidade());
    EXPECT_EQ(takeMessages(), QStringList{"message|TCE-RR [SAGRES 2014]|Unidade Orçamentária não Encontrada!"});
    EXPECT_EQ(w->edUnidade()->text(), "");
    type(w->edUnidade(), "0203");
    leave(w->edUnidade());
    EXPECT_EQ(w->edNomeUnidade()->text(), "SECRETARIA DE EDUCACAO");
    // A unit that only represents an entity is found too.
    type(w->edUnidade(), "0101'");
    // The field keeps the quote as typed and the lookup fails; plain 0101 then finds the unit.
    EXPECT_EQ(w->edUnidade()->text(), "0101'");
    leave(w->edUnidade());
    EXPECT_EQ(takeMessages(), QStringList{"message|TCE-RR [SAGRES 2014]|Unidade Orçamentária não Encontrada!"});
    type(w->edUnidade(), "0101");
    leave(w->edUnidade());
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(w->edNomeUnidade()->text(), "CAMARA MUNICIPAL");

    // Dates are checked only on Ok. 30022014 is refused with focus in the end date's editor, while
    // an empty end date passes and is stored as an empty DTFIM.
    type(w->edDataInicio(), "01022014");
    type(w->edDataFinal(), "30022014");
    w->btnOk()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|Erro|Data Inválida no Campo Data Final!"});
    EXPECT_EQ(QApplication::focusWidget(), w->edDataFinal()->editor());
    type(w->edDataFinal(), "");
    w->btnOk()->click();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_FALSE(w->inEditMode());
    // The new row takes CODIGO 3, after the fixture's two assignments.
    EXPECT_EQ(stored("WHERE CODIGO > 2"), QStringList{"3|5|0101|2014-02-01|"});
    EXPECT_EQ(shown(*w), "5|000.000.003-53|EVA DO FUNDO|0101|CAMARA MUNICIPAL|01/02/2014|");
    EXPECT_EQ(listed(*w).last(), "3|000.000.003-53|EVA DO FUNDO|0101|CAMARA MUNICIPAL|01/02/2014|");
}

TEST_P(AssignmentWindowTest, SearchWindowsFillTheAgentAndTheUnit)
{
    auto w = open();
    w->btnInserir()->click();

    QStringList seen;
    // whenShown registers a callback that runs when a window of that type appears during the next
    // click, so the test drives the search window from inside btnPesquisaAgente's click.
    whenShown<AgentSearchWindow>([&](AgentSearchWindow *s) {
        // The search window opens with no rows, hence "0".
        seen << s->windowTitle() << QString::number(s->grid()->model()->rowCount());
        s->rbOption(SearchWindow::Option::Contains)->click();
        EXPECT_EQ(QApplication::focusWidget(), s->edPesquisa());
        // The lowercase "o" finds upper case names, so this search ignores case, unlike the agent
        // window's description search.
        type(s->edPesquisa(), "o");
        QTest::keyClick(s->edPesquisa(), Qt::Key_Return);
        // Agents of type none or 0 are not offered.
        for (int r = 0; r < s->grid()->model()->rowCount(); ++r)
            seen << s->grid()->model()->data(s->grid()->model()->index(r, 2)).toString();
        seen << s->lblStatus()->text();
        // Ultimo shows 3 of 3, Anterior moves back to the second row, and Return on the grid picks
        // EVA DO FUNDO for the form.
        s->btnUltimo()->click();
        seen << s->lblStatus()->text();
        s->btnAnterior()->click();
        QTest::keyClick(s->grid(), Qt::Key_Return);
    });
    w->btnPesquisaAgente()->click();
    EXPECT_EQ(seen, (QStringList{"Pesquisa de Agentes Políticos", "0", "BRUNO COSTA", "EVA DO FUNDO", "FABIO DIRETOR",
                                 " Registro 1 de 3", " Registro 3 de 3"}));
    EXPECT_EQ(shown(*w), "5|000.000.003-53|EVA DO FUNDO||||");
    // The agent code has the focus when the window is active again.
    EXPECT_EQ(w->focusWidget(), w->edAgente());

    // Escape closes the search and leaves the agent fields empty.
    whenShown<AgentSearchWindow>([&](AgentSearchWindow *s) { QTest::keyClick(s, Qt::Key_Escape); });
    w->btnPesquisaAgente()->click();
    EXPECT_EQ(shown(*w), "||||||");

    seen.clear();
    whenShown<BudgetUnitSearchWindow>([&](BudgetUnitSearchWindow *s) {
        seen << s->windowTitle();
        EXPECT_EQ(QApplication::focusWidget(), s->edPesquisa());
        // The code option with "2" lists 0201 and 0202 plus 0101, and moves focus to the grid.
        s->rbOption(SearchWindow::Option::Code)->click();
        type(s->edPesquisa(), "2");
        s->btnPesquisar()->click();
        // SAGRES codes that begin with 2, and always the entities' units.
        for (int r = 0; r < s->grid()->model()->rowCount(); ++r)
            seen << s->grid()->model()->data(s->grid()->model()->index(r, 0)).toString();
        EXPECT_EQ(s->grid()->model()->headerData(1, Qt::Horizontal).toString(), "DESCRIÇÃO DA UNIDADE");
        EXPECT_EQ(QApplication::focusWidget(), s->grid());
        // The starts-with search reports three rows. Ultimo and Ok pick the last, 0203, which
        // fills only the unit's code and name.
        s->rbOption(SearchWindow::Option::StartsWith)->click();
        type(s->edPesquisa(), "secretaria;educ");
        s->btnPesquisar()->click();
        seen << s->lblStatus()->text();
        s->btnUltimo()->click();
        seen << s->lblStatus()->text();
        s->btnOk()->click();
    });
    w->btnPesquisaUnidade()->click();
    EXPECT_EQ(seen, (QStringList{"Pesquisa Unidade Orçamentária", "0101", "0201", "0202", " Registro 1 de 3",
                                 " Registro 3 de 3"}));
    EXPECT_EQ(shown(*w), "|||0203|SECRETARIA DE EDUCACAO||");

    // Voltar closes the search and leaves the form empty.
    whenShown<BudgetUnitSearchWindow>([&](BudgetUnitSearchWindow *s) { s->btnVoltar()->click(); });
    w->btnPesquisaUnidade()->click();
    EXPECT_EQ(shown(*w), "||||||");
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_P(AssignmentWindowTest, TheCommandForAllUnitsGivesTheAgentEveryUnit)
{
    // Twelve units in the list: the four of the fixture and eight more cards.
    for (int i = 1; i <= 8; ++i) {
        // arg(i, 2, 10, '0') pads to two digits: i = 3 gives CODLO '0503' and CODAUDESP '503', and
        // the DESDIS line gives that unit FICHA 13.
        run(QString("INSERT INTO TABUNIDADE (CODLO, NOME, CODAUDESP) VALUES ('05%1', 'UNIDADE %1', '5%1')").arg(i, 2, 10, QChar('0')));
        run(QString("INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, EXTRA) VALUES (%1, 1, '05%2', 'N')")
                .arg(10 + i)
                .arg(i, 2, 10, QChar('0')));
    }
    auto w = open();
    w->btnInserir()->click();
    // The command first needs an agent, then a start date. Each missing value cancels it with its
    // own message.
    w->btnTodasUnidades()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|TCE-RR [SAGRES 2014]|Selecione um Agente Político Antes de Continuar!, "
                                          "Operação Cancelada."});
    type(w->edAgente(), "6");
    leave(w->edAgente());
    w->btnTodasUnidades()->click();
    EXPECT_EQ(takeMessages(),
              QStringList{"message|TCE-RR [SAGRES 2014]|Data Inicial não pode Ser Vázia!, Operação Cancelada."});
    type(w->edDataInicio(), "15032014");
    // A No to the question stores nothing; the table keeps its two rows.
    dialogs.answers = {UserDialogs::Answer::No};
    w->btnTodasUnidades()->click();
    EXPECT_EQ(takeMessages(), QStringList{"question|TCE-PI|" + kind().allUnitsQuestion});
    EXPECT_EQ(stored().size(), 2);

    dialogs.answers = {UserDialogs::Answer::Yes};
    // Yes gives the question, then the success message. The twelve new rows take CODIGO 3 to 14 in
    // unit order, the list grows from 2 to 14, and the form shows the first unit.
    w->btnTodasUnidades()->click();
    EXPECT_EQ(takeMessages(), (QStringList{"question|TCE-PI|" + kind().allUnitsQuestion,
                                           "message|TCE-RR [SAGRES 2014]|" + kind().allUnitsSuccess}));
    EXPECT_FALSE(w->inEditMode());
    const QStringList units = {"0101", "0201", "0202", "0203", "0501", "0502",
                               "0503", "0504", "0505", "0506", "0507", "0508"};
    QStringList expected;
    for (int i = 0; i < units.size(); ++i)
        expected << QString("%1|6|%2|2014-03-15|").arg(3 + i).arg(units[i]);
    EXPECT_EQ(stored("WHERE CODIGO_AG = 6"), expected);
    EXPECT_EQ(listed(*w).size(), 14);
    EXPECT_EQ(shown(*w), "6|000.000.004-34|FABIO DIRETOR|0101|CAMARA MUNICIPAL|15/03/2014|");

    // A stored row on screen keeps its number and takes the first unit.
    Q_EMIT w->grid()->doubleClicked(w->grid()->model()->index(0, 0));
    w->btnAlterar()->click();
    type(w->edDataFinal(), "31122014");
    dialogs.answers = {UserDialogs::Answer::Yes};
    w->btnTodasUnidades()->click();
    takeMessages();
    // ANA's row keeps code 1 and takes 0101. The other eleven units get 15 to 25, after the 14
    // codes already used: i = 1 gives 15 for 0201.
    QStringList ana = {"1|1|0101|2014-01-01|2014-12-31"};
    for (int i = 1; i < units.size(); ++i)
        ana << QString("%1|1|%2|2014-01-01|2014-12-31").arg(14 + i).arg(units[i]);
    EXPECT_EQ(stored("WHERE CODIGO_AG = 1"), ana);
}

TEST_P(AssignmentWindowTest, DeleteAllAsksFirst)
{
    auto w = open();
    Q_EMIT w->grid()->doubleClicked(w->grid()->model()->index(0, 0));
    // The question is asked before anything is deleted; No keeps both rows in the table and the
    // list.
    dialogs.answers = {UserDialogs::Answer::No};
    w->btnExcluirTodos()->click();
    EXPECT_EQ(takeMessages(), QStringList{"question|TCE-PE|" + kind().deleteAllQuestion});
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(listed(*w).size(), 2);

    dialogs.answers = {UserDialogs::Answer::Yes};
    // Yes empties this kind's table, its list and the form.
    w->btnExcluirTodos()->click();
    EXPECT_EQ(takeMessages(), (QStringList{"question|TCE-PE|" + kind().deleteAllQuestion,
                                           "message|TCE-RR [SAGRES 2014]|Operação Realizada com Sucesso!"}));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(listed(*w).isEmpty());
    EXPECT_EQ(shown(*w), "||||||");
    // The other register is untouched.
    const QString other = GetParam() ? "TCEPI_ORDENADOR" : "TCEPI_GESTOR";
    // The other kind's table keeps its two rows.
    EXPECT_EQ(single("SELECT COUNT(*) FROM " + other).toInt(), 2);
    // With the form cleared, Alterar has nothing to edit and stays in browse mode.
    w->btnAlterar()->click();
    EXPECT_FALSE(w->inEditMode());
}

TEST_P(AssignmentWindowTest, ARefusedSaveKeepsTheEditAndNeedsAnAgent)
{
    auto w = open();
    w->btnInserir()->click();
    // Ok with no agent is refused and focus goes to the agent code.
    w->btnOk()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|Erro|Selecione um Agente Político Antes de Continuar!"});
    EXPECT_EQ(QApplication::focusWidget(), w->edAgente());

    type(w->edAgente(), "7");
    leave(w->edAgente());
    type(w->edUnidade(), "0202");
    leave(w->edUnidade());
    type(w->edDataInicio(), "01042014");
    // Someone else removes the agent before the save.
    run("DELETE FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 7");
    w->btnOk()->click();
    const QStringList refused = takeMessages();
    ASSERT_EQ(refused.size(), 1);
    // The refusal keeps the edit open with every value, including the removed agent's.
    EXPECT_TRUE(refused[0].contains("Existem Registros que dependem")) << refused[0].toStdString();
    EXPECT_TRUE(w->inEditMode());
    EXPECT_EQ(shown(*w), "7|000.000.005-15|GABI SUPER|0202|SECRETARIA DE SAUDE|01/04/2014|");
    EXPECT_EQ(stored().size(), 2);

    // With agent 1 loaded instead, the same edit saves as exactly one new row.
    type(w->edAgente(), "1");
    leave(w->edAgente());
    w->btnOk()->click();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_FALSE(w->inEditMode());
    EXPECT_EQ(stored("WHERE CODIGO > 2").size(), 1);
    // section(1) drops CODIGO, leaving agent 1, unit 0202, start 2014-04-01 and an empty end date.
    EXPECT_EQ(stored("WHERE CODIGO > 2").first().section('|', 1), "1|0202|2014-04-01|");

    // "&Cancelar" drops an edit of a stored row.
    w->btnAlterar()->click();
    type(w->edDataInicio(), "02042014");
    w->btnCancelar()->click();
    // Cancelar brings back the stored start date, and the table still holds 2014-04-01.
    EXPECT_EQ(w->edDataInicio()->text(), "01/04/2014");
    EXPECT_EQ(stored("WHERE CODIGO > 2").first().section('|', 3, 3), "2014-04-01");

    // "&Excluir" deletes the row on screen without a question.
    w->btnExcluir()->click();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_TRUE(stored("WHERE CODIGO > 2").isEmpty());
    // The list is back to the fixture's two rows and the form is empty.
    EXPECT_EQ(listed(*w).size(), 2);
    EXPECT_EQ(shown(*w), "||||||");
}

TEST_P(AssignmentWindowTest, NavigationButtonsWalkTheList)
{
    auto w = open();
    // Ultimo loads the last row, BRUNO COSTA. Anterior on the first row stays on ANA SILVA,
    // without wrapping.
    w->btnUltimo()->click();
    EXPECT_EQ(w->edNome()->text(), "BRUNO COSTA");
    w->btnAnterior()->click();
    EXPECT_EQ(w->edNome()->text(), "ANA SILVA");
    EXPECT_EQ(w->edNomeUnidade()->text(), "GABINETE DO PREFEITO");
    w->btnAnterior()->click();
    EXPECT_EQ(w->edNome()->text(), "ANA SILVA");
    w->btnProximo()->click();
    // Proximo from ANA loads BRUNO again, with his end date 30/06/2014.
    EXPECT_EQ(w->edDataFinal()->text(), "30/06/2014");
    EXPECT_FALSE(w->inEditMode());
    EXPECT_TRUE(dialogs.calls.isEmpty());
}
