/*
 * Drives the political agent register window through its buttons, keys, grid and dialogs, and
 * checks each result against both the widgets and the rows of TCEPI_AGENTEPOLITICO. Each test
 * builds the window through open(), so the fixture's seven agents are listed before the first
 * step. Messages and questions go to the fixture's dialogs recorder. takeMessages() returns them
 * as "kind|title|text" strings, and dialogs.answers queues the replies for the next questions.
 * After each action, single() and rows() read the database, which shows whether the window wrote,
 * kept or refused an edit.
 */
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "RegisterWindowsFixture.h"
#include "widgets/ControlKinds.h"
#include "widgets/ListGrid.h"
#include "widgets/UnsavedEditsGuard.h"
#include "data/RowSetModel.h"
#include "relations/ui/PoliticalAgentWindow.h"

namespace {

// Adds only helpers that read the grid and fill the form; the database, the dialogs recorder and
// the typing helpers come from RegisterWindowsTest.
class AgentWindow : public RegisterWindowsTest {
protected:
    // Presents the window through the fixture before handing it back, so focus and visibility
    // checks see a shown window; the caller owns it through the unique_ptr.
    std::unique_ptr<PoliticalAgentWindow> open()
    {
        auto w = std::make_unique<PoliticalAgentWindow>(context());
        present(*w);
        return w;
    }

    // The list as shown: "CODIGO|CPF|NOME|TIPO" per row.
    static QStringList listed(PoliticalAgentWindow &w) { return listedRows(w.grid()); }

    // Keeps the third '|' field of each listed row: section(2, 2) of "1|529.982.247-25|ANA
    // SILVA|PREFEITO" gives "ANA SILVA".
    static QStringList names(PoliticalAgentWindow &w)
    {
        QStringList out;
        for (const QString &row : listed(w))
            out << row.section('|', 2, 2);
        return out;
    }

    // Fills a form that passes every check on Ok. The date goes in as bare digits "05032014" and
    // shows as 05/03/2014.
    void fillNewAgent(PoliticalAgentWindow &w, const QString &name)
    {
        type(w.edData(), "05032014");
        type(w.edNome(), name);
        // The combo index is stored as index plus one: index 4 saves TIPO 5 and index 7 saves TIPO
        // 8, as later tests read back.
        w.cbTipo()->setCurrentIndex(4);
        type(w.edCpf(), "390.533.447-05");
        type(w.edEmail(), "a@b.br");
    }
};

} // namespace

// Starts in browse mode on the Cadastro page, with the list holding every fixture agent in CODIGO
// order.
TEST_F(AgentWindow, OpensOnTheListInBrowseMode)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "Cadastro de Agente Político");
    EXPECT_EQ(w->pages()->tabText(0), " Cadastro ");
    EXPECT_EQ(w->pages()->tabText(1), " Visualizar ");
    // Agent 4 has no type, so its TIPO column reads empty and the row ends in '|'.
    EXPECT_EQ(listed(*w), (QStringList{"1|529.982.247-25|ANA SILVA|PREFEITO", "2|111.444.777-35|BRUNO COSTA|SECRETARIO MUNICIPAL",
                                       "3|000.000.001-91|CARLA CONTADORA|CONTADOR", "4|000.000.002-72|DAVI SEM TIPO|",
                                       "5|000.000.003-53|EVA DO FUNDO|GESTOR DE FUNDO",
                                       "6|000.000.004-34|FABIO DIRETOR|DIRETOR/PRESIDENTE",
                                       "7|000.000.005-15|GABI SUPER|SUPERINTENDENTE"}));
    EXPECT_EQ(w->lblRegistros()->text(), ".: 7 Registros encontrados.");
    QStringList titles;
    for (int c = 0; c < w->grid()->model()->columnCount(); ++c)
        titles << w->grid()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"CODIGO", "CPF", "NOME", "TIPO"}));

    // In browse mode the form fields are disabled and the navigation and command buttons are live;
    // only Ok and Cancelar wait for an edit.
    EXPECT_FALSE(w->inEditMode());
    for (QWidget *field : {static_cast<QWidget *>(w->edNome()), static_cast<QWidget *>(w->cbTipo()),
                           static_cast<QWidget *>(w->edCpf()), static_cast<QWidget *>(w->edData())})
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    for (QPushButton *b : {w->btnInserir(), w->btnAlterar(), w->btnExcluir(), w->btnVoltar(), w->btnPrimeiro(),
                           w->btnUltimo(), w->btnPesquisar()})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    EXPECT_FALSE(w->btnOk()->isEnabled());
    EXPECT_FALSE(w->btnCancelar()->isEnabled());
    EXPECT_TRUE(w->grid()->isEnabled());
    EXPECT_TRUE(w->edPesquisa()->isEnabled());
    EXPECT_TRUE(w->rbDescricao()->isChecked());
    // The code field never takes focus, because the database numbers new rows.
    EXPECT_EQ(w->edCodigo()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

// Inserir switches from the Visualizar page back to Cadastro, puts focus in the date editor and
// locks the grid and Inserir until the edit ends.
TEST_F(AgentWindow, RequiredFieldsInTheirOrderThenTheDatabaseNumbersTheRow)
{
    auto w = open();
    w->pages()->setCurrentIndex(1);
    w->btnInserir()->click();
    EXPECT_TRUE(w->inEditMode());
    EXPECT_EQ(w->pages()->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w->edData()->editor());
    EXPECT_TRUE(w->edNome()->isEnabled());
    EXPECT_TRUE(w->btnOk()->isEnabled());
    EXPECT_FALSE(w->btnInserir()->isEnabled());
    EXPECT_FALSE(w->grid()->isEnabled());

    // CPF fails first although NOME is empty too, so CPF is checked before NOME. Each failure
    // moves focus to the field it names and keeps the edit open.
    w->btnOk()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|Erro|É Obrigatorio Preencher o Campo CPF!"});
    EXPECT_EQ(dialogs.calls.size(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w->edCpf());
    // A CPF with a leading space counts as filled and is saved with the space, as the stored row
    // shows. A name of spaces only counts as empty.
    type(w->edCpf(), " 390.533.447-05");
    type(w->edNome(), "   ");
    w->btnOk()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|Erro|É Obrigatorio Preencher o Campo NOME!"});
    EXPECT_EQ(QApplication::focusWidget(), w->edNome());
    // Quotes, a semicolon and a comment marker are a name like any other.
    const QString name = "O'BRIEN; DROP TABLE TCEPI_GESTOR; -- \"X\"";
    // The name is saved exactly as typed, and TCEPI_GESTOR keeps its two rows, so the text was
    // only ever data.
    type(w->edNome(), name);
    w->btnOk()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|Erro|É Obrigatorio Preencher o Campo TIPO!"});
    EXPECT_EQ(QApplication::focusWidget(), w->cbTipo());
    EXPECT_TRUE(w->inEditMode());

    // Index 7 is stored as TIPO 8. City and UF go to MUNICIPIO and UF, and the date is stored as
    // 2014-03-05. RG and EMAIL stay empty because they were never typed.
    w->cbTipo()->setCurrentIndex(7);
    type(w->edData(), "05032014");
    type(w->edCidade(), "BOA VISTA");
    type(w->edUf(), "RR");
    w->btnOk()->click();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_FALSE(w->inEditMode());
    // The generator gave the number and the window shows it.
    EXPECT_EQ(w->edCodigo()->text(), "8");
    EXPECT_EQ(rows("SELECT CODIGO, CPF, NOME, TIPO, DATA, MUNICIPIO, UF, RG, EMAIL FROM TCEPI_AGENTEPOLITICO "
                   "WHERE CODIGO = 8"),
              QStringList{"8| 390.533.447-05|" + name + "|8|2014-03-05|BOA VISTA|RR||"});
    EXPECT_EQ(single("SELECT COUNT(*) FROM TCEPI_GESTOR").toInt(), 2);
    // The list grows from seven to eight, with the new agent as its last row, and the form is
    // read-only again.
    EXPECT_EQ(w->lblRegistros()->text(), ".: 8 Registros encontrados.");
    EXPECT_EQ(names(*w).last(), name);
    EXPECT_FALSE(w->edNome()->isEnabled());
}

// Each case types a bad value, checks the message and focus, then types the good value so the next
// case reaches its own check. Every refusal keeps the edit open.
TEST_F(AgentWindow, ValuesThatDoNotFitTheirColumnNameTheField)
{
    auto w = open();
    w->btnInserir()->click();
    fillNewAgent(*w, "AGENTE");
    struct Case {
        QWidget *field;
        QString bad;
        QString good;
        QString message;
    };
    // 31022014 is not a real date and 1503 is too short. The limits are 60 for NOME, 15 for CPF,
    // 10 for RG, 2 for UF and 50 for EMAIL.
    const QList<Case> cases = {
        {w->edData(), "31022014", "28022014", "Data Inválida no Campo Data Cadastro!"},
        {w->edData(), "1503", "15032014", "Data Inválida no Campo Data Cadastro!"},
        {w->edNome(), QString(61, 'N'), QString(60, 'N'), "O Campo Nome do Agente Aceita no Máximo 60 Caracteres!"},
        {w->edCpf(), "390.533.447-05 1", "390.533.447-05", "O Campo CPF do Agente Aceita no Máximo 15 Caracteres!"},
        {w->edRg(), "12345678901", "1234567890", "O Campo RG do Agente Aceita no Máximo 10 Caracteres!"},
        {w->edUf(), "RRR", "RR", "O Campo UF Aceita no Máximo 2 Caracteres!"},
        {w->edEmail(), QString(51, 'e'), "e@x.br", "O Campo e-mail Aceita no Máximo 50 Caracteres!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        type(c.field, c.bad);
        w->btnOk()->click();
        EXPECT_EQ(takeMessages(), QStringList{"message|Erro|" + c.message});
        // A DateField takes focus in its inner editor, so for the date cases the expected focus is
        // editor() and not the field itself.
        const QWidget *input = qobject_cast<DateField *>(c.field) ? static_cast<DateField *>(c.field)->editor()
                                                                  : c.field;
        EXPECT_EQ(QApplication::focusWidget(), input);
        EXPECT_TRUE(w->inEditMode());
        type(c.field, c.good);
    }
    // Still seven rows, so none of the refused clicks stored anything.
    EXPECT_EQ(single("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO").toInt(), 7);
    w->btnOk()->click();
    EXPECT_TRUE(takeMessages().isEmpty());
    // DATA is 2014-03-15 because the second date case's good value replaced 28022014 from the
    // first.
    EXPECT_EQ(rows("SELECT NOME, DATA, RG, UF, EMAIL FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 8"),
              QStringList{QString(60, 'N') + "|2014-03-15|1234567890|RR|e@x.br"});
}

// Return and Down move focus forward and Up moves it back. From the CPF field, these three keys
// also check the number before focus moves.
TEST_F(AgentWindow, KeysMoveThroughTheFieldsAndCheckTheCpf)
{
    auto w = open();
    w->btnInserir()->click();
    QWidget *date = w->edData()->editor();
    ASSERT_EQ(QApplication::focusWidget(), date);
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->edNome());
    QTest::keyClick(w->edNome(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w->cbTipo());
    QTest::keyClick(w->cbTipo(), Qt::Key_Down);
    EXPECT_EQ(w->cbTipo()->currentIndex(), -1); // the key moved on, it chose nothing
    EXPECT_EQ(QApplication::focusWidget(), w->edCpf());
    QTest::keyClick(w->edCpf(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w->cbTipo());
    // Return on the combo moves on to CPF as well.
    QTest::keyClick(w->cbTipo(), Qt::Key_Return);

    // This number is refused, unlike the one fillNewAgent types. The loop shows that each of the
    // three keys reports it, keeps focus in the field and leaves the text for correction.
    type(w->edCpf(), "390.533.447-04");
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Up}) {
        QTest::keyClick(w->edCpf(), key);
        EXPECT_EQ(takeMessages(), QStringList{"message|TCE-RR [SAGRES 2014]|CPF do Agente Político Inválido!"});
        EXPECT_EQ(QApplication::focusWidget(), w->edCpf());
    }
    EXPECT_EQ(w->edCpf()->text(), "390.533.447-04");
    // Leaving by Tab is not checked; an empty field passes.
    leave(w->edCpf());
    EXPECT_TRUE(takeMessages().isEmpty());
    // An empty CPF passes and Return moves on to edCidade. The valid number typed as bare digits
    // also passes, and Key_Enter acts like Return.
    type(w->edCpf(), "");
    QTest::keyClick(w->edCpf(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->edCidade());
    type(w->edCpf(), "39053344705");
    QTest::keyClick(w->edCpf(), Qt::Key_Enter);
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w->edCidade());
    // Enter never reaches a field or a button: nothing was saved or added.
    EXPECT_TRUE(w->inEditMode());
    EXPECT_EQ(single("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO").toInt(), 7);
}

// Alterar and Excluir work only on an agent loaded into the form. With none loaded, they change
// nothing and the seven rows remain.
TEST_F(AgentWindow, AlterAndDeleteNeedAShownAgentAndDeleteDoesNotAsk)
{
    auto w = open();
    w->btnAlterar()->click();
    EXPECT_FALSE(w->inEditMode());
    w->btnExcluir()->click();
    EXPECT_EQ(single("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO").toInt(), 7);

    w->pages()->setCurrentIndex(1);
    // Double-clicking any cell of row 1, here the name column, loads that agent and switches to
    // the Cadastro page.
    const QModelIndex bruno = w->grid()->model()->index(1, 2);
    Q_EMIT w->grid()->doubleClicked(bruno);
    EXPECT_EQ(w->pages()->currentIndex(), 0);
    EXPECT_EQ(w->edCodigo()->text(), "2");
    EXPECT_EQ(w->edNome()->text(), "BRUNO COSTA");
    EXPECT_EQ(w->cbTipo()->currentText(), "SECRETARIO MUNICIPAL");
    // DATA is shown as dd/MM/yyyy.
    EXPECT_EQ(w->edData()->text(), "02/01/2014");

    w->btnAlterar()->click();
    EXPECT_TRUE(w->inEditMode());
    EXPECT_EQ(QApplication::focusWidget(), w->edData()->editor());
    type(w->edNome(), "OUTRO");
    // Cancelar restores the loaded values and writes nothing, as the stored NOME confirms.
    w->btnCancelar()->click();
    EXPECT_FALSE(w->inEditMode());
    EXPECT_EQ(w->edNome()->text(), "BRUNO COSTA");
    EXPECT_EQ(single("SELECT NOME FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 2").toString(), "BRUNO COSTA");

    // Bruno manages a unit: the database refuses, the agent stays on screen.
    w->btnExcluir()->click();
    const QStringList refused = takeMessages();
    ASSERT_EQ(refused.size(), 1);
    // Bruno is referenced by an assignment row, so the delete is refused, and the form and row
    // stay as they were.
    EXPECT_TRUE(refused[0].startsWith("message|Erro|Atenção!!! \r\rExistem Registros que dependem")) << refused[0].toStdString();
    EXPECT_EQ(w->edNome()->text(), "BRUNO COSTA");
    EXPECT_EQ(single("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 2").toInt(), 1);

    // Row 6 is GABI SUPER, code 7, whom no assignment references. The delete goes through at once.
    Q_EMIT w->grid()->doubleClicked(w->grid()->model()->index(6, 0));
    EXPECT_EQ(w->edNome()->text(), "GABI SUPER");
    w->btnExcluir()->click();
    EXPECT_TRUE(takeMessages().isEmpty()); // no question
    EXPECT_EQ(single("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 7").toInt(), 0);
    // The list is refreshed to six rows and the form is cleared, so the next Alterar has no agent
    // and stays in browse mode.
    EXPECT_EQ(w->lblRegistros()->text(), ".: 6 Registros encontrados.");
    EXPECT_EQ(w->edNome()->text(), "");
    w->btnAlterar()->click();
    EXPECT_FALSE(w->inEditMode());
}

TEST_F(AgentWindow, ARefusedSaveKeepsTheEditToSaveAgain)
{
    // The generator is behind the rows already stored: the next number is 1.
    run("ALTER SEQUENCE GEN_TCEPI_AGENTEPOLITICO_ID RESTART WITH 0");
    // After RESTART WITH 0 the generator hands out 1, which clashes with ANA SILVA's code 1. The
    // insert is refused with a primary key message, and every typed value stays in the form.
    auto w = open();
    w->btnInserir()->click();
    fillNewAgent(*w, "NOVO AGENTE");
    w->btnOk()->click();
    const QStringList refused = takeMessages();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("message|Erro|Atenção!!! \r\rViolação de Chave Primária!")) << refused[0].toStdString();
    EXPECT_TRUE(w->inEditMode());
    EXPECT_EQ(w->edNome()->text(), "NOVO AGENTE");
    EXPECT_EQ(w->edCpf()->text(), "390.533.447-05");
    EXPECT_EQ(w->cbTipo()->currentIndex(), 4);
    EXPECT_EQ(w->edData()->text(), "05/03/2014");
    // ANA SILVA is untouched and the count stays at 7, so the refused insert wrote nothing.
    EXPECT_EQ(single("SELECT NOME FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 1").toString(), "ANA SILVA");
    EXPECT_EQ(single("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO").toInt(), 7);

    // Once the generator is put right, the same edit is saved.
    run("ALTER SEQUENCE GEN_TCEPI_AGENTEPOLITICO_ID RESTART WITH 20");
    type(w->edNome(), "NOVO AGENTE CORRIGIDO");
    w->btnOk()->click();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_FALSE(w->inEditMode());
    EXPECT_EQ(w->edCodigo()->text(), "21");
    EXPECT_EQ(rows("SELECT CODIGO, NOME, TIPO FROM TCEPI_AGENTEPOLITICO WHERE CODIGO > 7"),
              QStringList{"21|NOVO AGENTE CORRIGIDO|5"});
}

// Description search matches part of the name as typed, without folding case. Code search accepts
// digits only.
TEST_F(AgentWindow, SearchByDescriptionAndByCode)
{
    auto w = open();
    w->pages()->setCurrentIndex(1);
    type(w->edPesquisa(), "SIL");
    QTest::keyClick(w->edPesquisa(), Qt::Key_Return);
    EXPECT_EQ(names(*w), QStringList{"ANA SILVA"});
    EXPECT_EQ(w->lblRegistros()->text(), ".: 1 Registros encontrados.");
    type(w->edPesquisa(), "sil"); // case as typed
    w->btnPesquisar()->click();
    EXPECT_TRUE(names(*w).isEmpty());

    // The quoted text is matched as plain text and finds no name.
    type(w->edPesquisa(), "x' OR '1'='1");
    w->btnPesquisar()->click();
    EXPECT_TRUE(names(*w).isEmpty());
    // As long as a name can be: nothing found, and no error.
    type(w->edPesquisa(), QString(70, 'A'));
    // The search field stops at 60 characters, the same limit as the name column.
    EXPECT_EQ(w->edPesquisa()->text().size(), 60);
    w->btnPesquisar()->click();
    EXPECT_TRUE(names(*w).isEmpty());
    EXPECT_EQ(takeMessages(), QStringList());

    w->rbCodigo()->click();
    type(w->edPesquisa(), "5");
    w->btnPesquisar()->click();
    EXPECT_EQ(listed(*w), QStringList{"5|000.000.003-53|EVA DO FUNDO|GESTOR DE FUNDO"});
    // A code that is not all digits gets an error and focus back in the search field, and the
    // previous result, EVA DO FUNDO, stays listed.
    type(w->edPesquisa(), "5 OR 1=1");
    w->btnPesquisar()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|Erro|O Campo Código Aceita Somente Números!"});
    EXPECT_EQ(QApplication::focusWidget(), w->edPesquisa());
    EXPECT_EQ(names(*w), QStringList{"EVA DO FUNDO"});
    // An empty search with the code option lists all seven agents again.
    type(w->edPesquisa(), "");
    w->btnPesquisar()->click();
    EXPECT_EQ(w->lblRegistros()->text(), ".: 7 Registros encontrados.");
    EXPECT_EQ(single("SELECT COUNT(*) FROM TCEPI_AGENTEPOLITICO").toInt(), 7);
}

// The buttons walk the register in CODIGO order and stop at either end without wrapping.
TEST_F(AgentWindow, NavigationButtonsWalkTheRegisterByCode)
{
    auto w = open();
    const auto shown = [&] { return w->edCodigo()->text() + " " + w->edNome()->text(); };
    w->btnProximo()->click(); // the list is open: from its first row
    EXPECT_EQ(shown(), "2 BRUNO COSTA");
    w->btnPrimeiro()->click();
    EXPECT_EQ(shown(), "1 ANA SILVA");
    w->btnProximo()->click();
    w->btnProximo()->click();
    EXPECT_EQ(shown(), "3 CARLA CONTADORA");
    EXPECT_EQ(w->cbTipo()->currentIndex(), -1); // CONTADOR cannot be chosen here
    w->btnAnterior()->click();
    EXPECT_EQ(shown(), "2 BRUNO COSTA");
    w->btnUltimo()->click();
    EXPECT_EQ(shown(), "7 GABI SUPER");
    // Proximo on the last agent stays on code 7.
    w->btnProximo()->click();
    EXPECT_EQ(shown(), "7 GABI SUPER");
    EXPECT_FALSE(w->inEditMode());
    // Every type keeps its text in the navigation list.
    EXPECT_EQ(listed(*w).mid(4, 3), (QStringList{"5|000.000.003-53|EVA DO FUNDO|GESTOR DE FUNDO",
                                                 "6|000.000.004-34|FABIO DIRETOR|DIRETOR/PRESIDENTE",
                                                 "7|000.000.005-15|GABI SUPER|SUPERINTENDENTE"}));
    // An agent of a type the drop-down does not offer keeps it through a change.
    w->btnPrimeiro()->click();
    // Two Proximo clicks from code 1 reach agent 3, CONTADOR, whose combo reads -1. Saving after
    // changing only RG keeps its TIPO 0.
    w->btnProximo()->click();
    w->btnProximo()->click();
    w->btnAlterar()->click();
    type(w->edRg(), "123");
    w->btnOk()->click();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(rows("SELECT TIPO, RG FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 3"), QStringList{"0|123"});
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

// Clicks on the header sort the list. The first click on NOME sorts up and the second sorts down,
// and the current row returns to 0.
TEST_F(AgentWindow, ColumnTitlesSortTheList)
{
    auto w = open();
    w->pages()->setCurrentIndex(1);
    QHeaderView *titles = w->grid()->horizontalHeader();
    const auto clickTitle = [&](int column) {
        // The click lands 5 pixels inside the section's left edge and halfway down the header, so
        // it hits that section rather than a border.
        const int x = titles->sectionViewportPosition(column) + 5;
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(x, titles->height() / 2));
    };
    clickTitle(2);
    EXPECT_EQ(names(*w).first(), "ANA SILVA");
    clickTitle(2);
    EXPECT_EQ(names(*w).first(), "GABI SUPER");
    EXPECT_EQ(w->grid()->currentIndex().row(), 0);
    // Sorting on TIPO puts DAVI SEM TIPO, whose type is empty, first.
    clickTitle(3);
    EXPECT_EQ(listed(*w).first().section('|', 3), ""); // DAVI, no type, first
}

TEST_F(AgentWindow, ALostConnectionKeepsTheEditAndFailsNavigationWithItsMessage)
{
    auto w = open();
    w->btnInserir()->click();
    fillNewAgent(*w, "AGENTE SEM CONEXAO");
    // QSqlDatabase copies share one connection, so closing this handle cuts off the window as
    // well.
    QSqlDatabase db = dm->connection();
    db.close();
    // The failed save shows a general error and keeps the edit and its values for another try.
    w->btnOk()->click();
    const QStringList refused = takeMessages();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("message|Erro|Ocorreram Problemas...")) << refused[0].toStdString();
    EXPECT_TRUE(w->inEditMode());
    EXPECT_EQ(w->edNome()->text(), "AGENTE SEM CONEXAO");

    // After reopening, the same edit saves and takes code 8.
    ASSERT_TRUE(db.open());
    w->btnOk()->click();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_FALSE(w->inEditMode());
    EXPECT_EQ(single("SELECT NOME FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 8").toString(), "AGENTE SEM CONEXAO");

    // With the connection closed, Primeiro reports that the record could not be opened and stays
    // in browse mode. After reopening, it loads ANA SILVA.
    db.close();
    w->btnPrimeiro()->click();
    EXPECT_EQ(takeMessages(), QStringList{"message|Erro|Erro ao Abrir o Registro!"});
    EXPECT_EQ(dialogs.calls.size(), 0);
    EXPECT_FALSE(w->inEditMode());
    ASSERT_TRUE(db.open());
    w->btnPrimeiro()->click();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(w->edNome()->text(), "ANA SILVA");
}

// Right after "&Inserir" the registration date has the focus and takes the
// digits typed, with no click or Home first.
TEST_F(AgentWindow, TheDateTakesWhatIsTypedRightAfterInserir)
{
    auto w = open();
    w->btnInserir()->click();
    QWidget *focused = QApplication::focusWidget();
    ASSERT_EQ(focused, w->edData()->editor());
    // keyClicks sends the digits to whatever has focus, and the date field shows them formatted as
    // 05/03/2014.
    QTest::keyClicks(focused, "05032014");
    EXPECT_EQ(w->edData()->text(), "05/03/2014");
}

// Tab goes through the form as it reads: the date, the fields row by row,
// then "&Ok" and "&Cancelar".
TEST_F(AgentWindow, TabGoesThroughTheFormInReadingOrder)
{
    auto w = open();
    w->btnInserir()->click();
    QStringList reached;
    // Ten Tab presses visit eleven widgets: the one focused before each press, plus the one
    // reached by the last press.
    for (int i = 0; i < 10; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        reached << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    reached << QApplication::focusWidget()->objectName();
    // btConfirma and btCancela are the buttons the heading calls "&Ok" and "&Cancelar".
    EXPECT_EQ(reached, (QStringList{"edData", "edNome", "cbTipo", "edCpf", "edCidade", "edRg", "edOrgao", "edUf",
                                    "edEmail", "btConfirma", "btCancela"}));
}

// Closing the window from its title bar during an edit asks first: "Não"
// keeps the window and the edit, "Sim" closes it and drops the edit.
TEST_F(AgentWindow, ClosingDuringAnEditAsksFirst)
{
    auto w = open();
    w->btnPrimeiro()->click();
    w->btnAlterar()->click();
    type(w->edNome(), "NOME NAO SALVO");
    // The queued No answers the unsaved-edits question, so close() returns false and the edit
    // survives.
    dialogs.answers = {UserDialogs::Answer::No};
    EXPECT_FALSE(w->close());
    EXPECT_EQ(takeMessages(), QStringList{"question|TCE-RR [SAGRES 2014]|" + unsavedEditsQuestion()});
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->inEditMode());
    EXPECT_EQ(w->edNome()->text(), "NOME NAO SALVO");

    // Yes lets close() succeed. Code 1 still reads ANA SILVA, so the dropped edit was never
    // written.
    dialogs.answers = {UserDialogs::Answer::Yes};
    EXPECT_TRUE(w->close());
    EXPECT_EQ(takeMessages(), QStringList{"question|TCE-RR [SAGRES 2014]|" + unsavedEditsQuestion()});
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(single("SELECT NOME FROM TCEPI_AGENTEPOLITICO WHERE CODIGO = 1").toString(), "ANA SILVA");

    // Out of an edit the window closes without a word.
    auto browsing = open();
    EXPECT_TRUE(browsing->close());
    EXPECT_TRUE(takeMessages().isEmpty());
}
