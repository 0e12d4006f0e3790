/*
 * Tests the register repair window's four boxes: programme, action, unit and card. Each box has a
 * code field, a reference combo, an execute button and a search button. Running a box changes one
 * register's DT_INSERIR to the first day of the chosen month. The tests check that the input is
 * checked before any statement runs, that unknown codes and database errors change nothing, and
 * that the search fills the code through a QueryWindow. The moved helper compares every register
 * with the seeded date to show what changed.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "UtilitiesUiSupport.h"
#include "widgets/BackdropHost.h"
#include "utilities/ReferenceRepair.h"
#include "utilities/ui/RegisterRepairWindow.h"
#include "utilities/ui/QueryWindow.h"

namespace {

// All registers start on 2014-01-01, so any other date in moved marks a change. The DESORC rows
// tie unit 020100 to cards. Card 90 has EXTRA 'S', so it is left out of the card search.
const QString Seed = ClientRow + QStringLiteral(
    "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0001', 'GESTAO ADMINISTRATIVA', '2014-01-01');\n"
    "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, DT_INSERIR) VALUES ('0002', 'SAUDE PARA TODOS', '2014-01-01');\n"
    "INSERT INTO PPATABPROGRAMAS (PROGRAMA, OBJETIVOS) VALUES ('0002', 'Atender a populacao');\n"
    "INSERT INTO TABPROJATIV (PROJATIV, NOME, TIPO, DT_INSERIR) VALUES ('2001', 'MANUTENCAO', '2', '2014-01-01');\n"
    "INSERT INTO TABPROJATIV (PROJATIV, NOME, TIPO, DT_INSERIR) VALUES ('1001', 'CONSTRUCAO', '1', '2014-01-01');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, DT_INSERIR) VALUES ('020100', 'GABINETE', '2014-01-01');\n"
    "INSERT INTO TABUNIDADE (CODLO, NOME, DT_INSERIR) VALUES ('020200', 'ADMINISTRACAO', '2014-01-01');\n"
    "INSERT INTO DESORC (FICHA, CODLO) VALUES (1, '020100');\n"
    "INSERT INTO DESORC (FICHA, CODLO) VALUES (2, '020100');\n"
    "INSERT INTO DESDIS (FICHA, CATEC, EXTRA, DT_INSERIR) VALUES (12, '3.3.90.30', 'N', '2014-01-01');\n"
    "INSERT INTO DESDIS (FICHA, CATEC, EXTRA, DT_INSERIR) VALUES (13, '3.1.90.11', 'N', '2014-01-01');\n"
    "INSERT INTO DESDIS (FICHA, CATEC, EXTRA, DT_INSERIR) VALUES (90, '3.3.90.30', 'S', '2014-01-01');\n");

// Every register's key and date, so that a test sees what changed and what did not.
const QString AllDates = QStringLiteral(
    "SELECT 'P' || PROGRAMA, DT_INSERIR FROM TABPROGRAMA UNION ALL "
    "SELECT 'A' || PROJATIV, DT_INSERIR FROM TABPROJATIV UNION ALL "
    "SELECT 'U' || CODLO, DT_INSERIR FROM TABUNIDADE UNION ALL "
    "SELECT 'F' || FICHA, DT_INSERIR FROM DESDIS ORDER BY 1");

class RepairWindow : public WindowTest<RegisterRepairWindow> {
protected:
    RepairWindow() : WindowTest(Seed) {}

    // Looks up a box by its name, and names the box in the failure if none is found.
    const RegisterRepairWindow::Box &box(const QString &name)
    {
        const RegisterRepairWindow::Box *b = w->box(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return *b;
    }

    // Index -1 leaves no reference chosen. Otherwise the index picks the month, for example 2 is
    // March, so 2014-03-01.
    void run(const QString &name, const QString &code, int referenceIndex)
    {
        const RegisterRepairWindow::Box &b = box(name);
        b.code->clear();
        QTest::keyClicks(b.code, code);
        b.reference->setCurrentIndex(referenceIndex);
        b.executar->click();
    }

    // What changed in the registers, as "key|date" of the rows no longer dated 2014-01-01.
    QStringList moved() const
    {
        QStringList rows;
        for (const QString &r : tableRows(*db.dm, AllDates))
            if (!r.endsWith("2014-01-01"))
                rows << r;
        return rows;
    }
};

} // namespace

TEST_F(RepairWindow, FourBoxesWithTheReferencesOfTheExercise)
{
    open();
    EXPECT_EQ(w->windowTitle(), "Acerta Informações Gerais para Importação");
    QStringList titles;
    for (const RegisterRepairWindow::Box &b : w->boxes()) {
        titles << b.group->title();
        QStringList items;
        for (int i = 0; i < b.reference->count(); ++i)
            items << b.reference->itemText(i);
        EXPECT_EQ(items, referenceList("2014"));
        // No reference is chosen and no code typed when the window opens.
        EXPECT_EQ(b.reference->currentIndex(), -1);
        EXPECT_TRUE(b.code->text().isEmpty());
    }
    EXPECT_EQ(titles, (QStringList{" Acerto de Cadastro de Programas (Orçamento)  - [TABPROGRAMA]",
                                   " Acerto de Cadastro de Ação (Orçamento) - [TABPROJATIV]",
                                   " Acerto de Cadastro de Unidades Orçamentárias (Orçamento) - [TABUNIDADE]",
                                   " Acerto de Dotação (Orçamento)"}));
}

TEST_F(RepairWindow, MovesOneRegisterOfEachKindToTheChosenMonth)
{
    open();
    // Reference index 2 moves programme 0001 to 2014-03-01.
    run("programa", "0001", 2);
    ASSERT_EQ(db.dialogs.calls.size(), 1);
    EXPECT_EQ(db.dialogs.calls[0].caption, "ATENÇÃO");
    EXPECT_EQ(db.dialogs.calls[0].text, "Operação Efetuada Com Sucesso!");
    EXPECT_EQ(db.dialogs.calls[0].icon, UserDialogs::Icon::Information);
    EXPECT_EQ(moved(), QStringList{"P0001|2014-03-01"});
    // The statements ran under the wait window, the message after it.
    EXPECT_EQ(db.dialogs.busyShown, 1);
    EXPECT_EQ(db.dialogs.busyDepth, 0);
    EXPECT_FALSE(db.dialogs.messageWhileBusy);

    run("acao", "1001", 5);
    run("unidade", "020200", 11);
    run("ficha", "13", 6);
    EXPECT_EQ(db.dialogs.texts(), QStringList(4, "Operação Efetuada Com Sucesso!"));
    // Index 5 gives June, 11 gives December and 6 gives July. The list is ordered by key.
    EXPECT_EQ(moved(), (QStringList{"A1001|2014-06-01", "F13|2014-07-01", "P0001|2014-03-01", "U020200|2014-12-01"}));
}

TEST_F(RepairWindow, MissingInputIsAskedForBeforeAnyStatement)
{
    open();
    struct Case {
        QString box, code;
        int reference;
        QString message;
        bool focusOnCode;
    };
    // The reference is checked before the code, so the first case has a code but no reference.
    const QList<Case> cases = {
        {"programa", "0001", -1, "Selecione um Referência Antes de Executar ...", false},
        {"programa", "", 0, "Digite um Programa Antes de Executar ...", true},
        {"acao", "", 0, "Digite uma Ação Antes de Executar ...", true},
        {"unidade", "", 0, "Digite uma Unidade Antes de Executar ...", true},
        {"ficha", "", 0, "Digite uma Ficha Antes de Executar ...", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.box + " " + c.message).toStdString());
        db.dialogs.calls.clear();
        // Focus starts on Voltar, so each focus check shows where the warning put it.
        w->btnVoltar()->setFocus();
        run(c.box, c.code, c.reference);
        EXPECT_EQ(db.dialogs.texts(), QStringList{c.message});
        const RegisterRepairWindow::Box &b = box(c.box);
        EXPECT_EQ(w->focusWidget(), c.focusOnCode ? static_cast<QWidget *>(b.code) : b.reference);
    }
    EXPECT_TRUE(moved().isEmpty());
}

TEST_F(RepairWindow, UnknownCodesAndTypedSqlChangeNothing)
{
    open();
    struct Case {
        QString box, code, message;
    };
    const QList<Case> cases = {
        {"programa", "0009", "Programa Não Encontrada, Verifique a Existencia dessa Conta"},
        {"programa", "0001' OR '1'='1", "Programa Não Encontrada, Verifique a Existencia dessa Conta"},
        {"acao", "9999", "Ação Não Encontrada, Verifique a Existencia dessa Conta"},
        {"unidade", "0201'", "Ação Não Encontrada, Verifique a Existencia dessa Conta"},
        {"ficha", "99", "Ficha Não Encontrada, Verifique a Existencia dessa Ficha"},
        // A card number with letters ends in the message for a failed statement.
        {"ficha", "12A", "Ocorreram Alguns Erros, Operação Cancelada"},
        {"ficha", "12 OR 1=1", "Ocorreram Alguns Erros, Operação Cancelada"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.box + " " + c.code).toStdString());
        db.dialogs.calls.clear();
        // Index 3 is a valid reference, so every message comes from the code alone.
        run(c.box, c.code, 3);
        ASSERT_EQ(db.dialogs.calls.size(), 1);
        EXPECT_EQ(db.dialogs.calls[0].caption, "ATENÇÃO");
        EXPECT_EQ(db.dialogs.calls[0].text, c.message);
    }
    EXPECT_TRUE(moved().isEmpty());
}

TEST_F(RepairWindow, ADatabaseErrorCancelsTheOperation)
{
    db.exec("CREATE EXCEPTION E_BLOQUEADO 'Programa bloqueado';\n");
    // The trigger rejects every update of TABPROGRAMA, so running the programme box fails inside
    // the database.
    db.exec("CREATE TRIGGER TABPROGRAMA_BU FOR TABPROGRAMA BEFORE UPDATE AS BEGIN EXCEPTION E_BLOQUEADO; END;\n");
    open();
    run("programa", "0002", 2);
    EXPECT_EQ(db.dialogs.texts(), QStringList{"Ocorreram Alguns Erros, Operação Cancelada"});
    EXPECT_TRUE(moved().isEmpty());
}

TEST_F(RepairWindow, SearchFillsTheCodeFromTheChosenRow)
{
    open();
    struct Case {
        QString box, caption, typed;
        QStringList listed; // result field of the rows after the search
        int pick;
        QString code;
    };
    // Each case gives the title of the search window, the text searched for, the result-field
    // values listed after the search, the row picked, and the code expected back.
    const QList<Case> cases = {
        {"programa", "Cosulta ...", "", {"0001", "0002"}, 1, "0002"},
        {"acao", "Cosulta ...", "00", {"1001", "2001"}, 0, "1001"},
        // The unit search joins DESORC, which has a CODLO of its own.
        {"unidade", "Cosulta ...", "0202", {"020200"}, 0, "020200"},
        // Cards are searched by category; only the budget's own (EXTRA = 'N').
        {"ficha", "Consulta - CATEC", "3.3", {"12"}, 0, "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        QString caption;
        QStringList listed;
        whenShown<QueryWindow>([&](QueryWindow *q) {
            caption = q->windowTitle();
            q->edtPesquisa()->setText(c.typed);
            q->btnPesquisar()->click();
            // The column read is the target's result field, which is the value copied back into
            // the code field.
            const int field = q->rows().fieldIndex(box(c.box).target->resultField);
            for (int r = 0; r < q->rows().rowCount(); ++r)
                listed << q->rows().value(r, field).toString();
            q->grid()->selectRow(c.pick);
            q->btnOk()->click();
        });
        // The search opens the query window. The whenShown callback searches, records and confirms
        // before control comes back here.
        box(c.box).search->click();
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(box(c.box).code->text(), c.code);
        // After a pick, focus returns to the box's code field.
        EXPECT_EQ(w->focusWidget(), box(c.box).code);
    }
    EXPECT_TRUE(db.dialogs.calls.isEmpty()) << db.dialogs.texts().join("\n").toStdString();
}

TEST_F(RepairWindow, ACancelledSearchKeepsTheTypedCode)
{
    open();
    QTest::keyClicks(box("acao").code, "2001");
    // Voltar leaves the query window without a choice.
    whenShown<QueryWindow>([](QueryWindow *q) { q->btnVoltar()->click(); });
    box("acao").search->click();
    EXPECT_EQ(box("acao").code->text(), "2001");
}
